#include "ui/SongFont.h"

#include <QFont>
#include <QStringList>

void useSongFont() {
    QFont::insertSubstitutions(
        QStringLiteral("宋体"),
        QStringList{QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC")});
}
