#include "SongFont.h"
#include "ToolkitSettings.h"
#include "Unit1.h"

#include <QApplication>
#include <memory>

namespace {

// The program reads no command line, and Qt's own options (-style, -reverse,
// -qwindowgeometry, -platform and the others) would change the window, so
// the toolkit is given the program's name and nothing else.
std::unique_ptr<QApplication> startToolkit(char* programName) {
    static char fallbackName[] = "velmora";
    static char* args[] = {programName ? programName : fallbackName, nullptr};
    static int count = 1;
    return std::make_unique<QApplication>(count, args);
}

} // namespace

int main(int argc, char* argv[]) {
    const std::unique_ptr<QApplication> app = startToolkit(argc > 0 ? argv[0] : nullptr);
    app->setQuitOnLastWindowClosed(false);
    useSongFont();
    keepNoToolkitSettings();

    TForm1 Form1;
    QObject::connect(&Form1, &TForm1::closed, app.get(), &QApplication::quit);
    // Windows hands a program a show command for its first window; this
    // platform has none, so the window keeps its designed state. It starts
    // hidden in the tray, unless there is no tray to reach it from.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        Form1.Show();
    }
    return app->exec();
}
