// The toolkit's floor for the footprint measurement: what any hidden Qt
// program with a tray icon, its three-item menu and a one-second timer
// costs, and the same with its window shown, as a click on the icon does.
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    // As large as the program's window and at the same place, clear of the
    // tray.
    QWidget window;
    window.move(192, 114);
    window.resize(383, 446);
    QPixmap picture(64, 64);
    picture.fill(Qt::darkCyan);
    QSystemTrayIcon icon{QIcon(picture)};
    QMenu menu;
    menu.addAction(QStringLiteral("Show"), &window, &QWidget::show);
    menu.addAction(QStringLiteral("Stop"))->setEnabled(false);
    menu.addAction(QStringLiteral("Quit"), &app, &QApplication::quit);
    icon.setContextMenu(&menu);
    QObject::connect(&icon, &QSystemTrayIcon::activated, &window,
                     [&window](QSystemTrayIcon::ActivationReason why) {
                         if (why == QSystemTrayIcon::Trigger) {
                             window.show();
                         }
                     });
    icon.show();

    QTimer timer;
    timer.setInterval(1000);
    int ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, &window, [&ticks] { ++ticks; });
    timer.start();
    return app.exec();
}
