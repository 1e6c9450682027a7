// Showing, hiding and closing the window, and the tray icon's commands.
#include "Unit1.h"

#include <QCloseEvent>
#include <QTimer>

void TForm1::Show() {
    if (isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    show();
    raise();
    activateWindow();
}

void TForm1::RxTrayIcon1Click() {
    Show();
}

void TForm1::N5Click() {
    Show();
}

void TForm1::Button3Click() {
    hide();
}

void TForm1::N4Click() {
    MediaPlayer1->Close();
}

void TForm1::N6Click() {
    close();
}

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        syscmd();
    }
}

void TForm1::syscmd() {
    // Without a tray to come back from, a minimised window stays reachable
    // from the taskbar; with one, a minimise request hides the window.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return;
    }
    QTimer::singleShot(0, this, [this] {
        hide();
        setWindowState(windowState() & ~Qt::WindowMinimized);
    });
}

void TForm1::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closed();
}
