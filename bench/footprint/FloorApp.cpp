// The toolkit's floor for the footprint measurement: what any hidden Qt
// program with a tray icon and a one-second timer costs.
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    QWidget window;
    QPixmap picture(64, 64);
    picture.fill(Qt::darkCyan);
    QSystemTrayIcon icon{QIcon(picture)};
    icon.show();

    QTimer timer;
    timer.setInterval(1000);
    int ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, &window, [&ticks] { ++ticks; });
    timer.start();
    return app.exec();
}
