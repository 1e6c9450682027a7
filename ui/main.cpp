#include "SongFont.h"
#include "ToolkitSettings.h"
#include "ToolkitTranslations.h"
#include "Unit1.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // A tray shown over D-Bus (StatusNotifierItem) titles the icon with the
    // application's name, by default the executable's. (The display name
    // stays unset: the toolkit would append it to every window caption.)
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    app.setQuitOnLastWindowClosed(false);
    useSongFont();
    keepNoToolkitSettings();
    useChineseToolkitTexts();

    TForm1 Form1;
    if (Form1.wasClosed()) {
        return 0;
    }
    QObject::connect(&Form1, &TForm1::closed, &app, &QApplication::quit);
    // Windows hands a program a show command for its first window; this
    // platform has none, so the window keeps its designed state. It starts
    // hidden in the tray, unless there is no tray to reach it from.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        Form1.Show();
    }
    return app.exec();
}
