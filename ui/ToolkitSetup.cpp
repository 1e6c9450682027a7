#include "ui/ToolkitSetup.h"

#include "ui/SaveLog.h"
#include "ui/SongFont.h"

#include <QCoreApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QSettings>
#include <QStringList>
#include <QTranslator>

namespace {

// The window's texts are set in "宋体". Linux has no face of that name, so it
// is mapped to an installed Song (Ming) face with Chinese glyphs.
void useSongFont() {
    QFont::insertSubstitutions(songFace, QStringList{QStringLiteral("AR PL UMing CN"),
                                                     QStringLiteral("Noto Serif CJK SC")});
}

// The program writes nothing but bs.dat. Qt's file chooser keeps its last
// folder and view in the toolkit's own settings file under the user's home;
// those settings point at a place where nothing can be written, so the
// chooser neither reads another program's choices nor leaves a file behind.
void keepNoToolkitSettings() {
    const QString nowhere = QStringLiteral("/dev/null");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
}

// The toolkit's own texts (the buttons of the boxes, the file chooser's
// labels) are Chinese like the program's, whatever the user's locale.
void useChineseToolkitTexts() {
    static QTranslator qtbase;
    if (qtbase.load(QStringLiteral("qtbase_zh_CN"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&qtbase);
    }
}

} // namespace

void setUpToolkit() {
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    useSongFont();
    keepNoToolkitSettings();
    useChineseToolkitTexts();
    logFailureNotices();
}
