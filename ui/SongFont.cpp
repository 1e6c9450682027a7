#include "ui/SongFont.h"

#include <QStringList>

namespace {

const QString song = QStringLiteral("宋体");

} // namespace

void useSongFont() {
    QFont::insertSubstitutions(
        song, QStringList{QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC")});
}

QFont songFont(int points) {
    QFont f(song, points);
    f.setStyleHint(QFont::Serif);
    return f;
}
