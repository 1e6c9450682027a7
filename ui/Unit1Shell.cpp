// Showing, hiding and closing the window, and the tray icon's commands.
//
// On X11 the window manager carries out a minimise or maximise request by
// itself and tells the program afterwards, as a change of the window state.
#include "ui/Unit1.h"

#include "ui/ExceptionDisplay.h"

#include <QCloseEvent>
#include <QTimer>

void TForm1::Show() {
    // A window hidden after a minimise still counts as minimised for Qt.
    // Clearing that first would map it before show() has set its stay-on-top
    // state, and the window manager would take it as an ordinary window; so
    // it is shown first and made normal after.
    show();
    if (isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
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
    // Without a tray nothing could bring a hidden window back.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        showMinimized();
        return;
    }
    hide();
}

void TForm1::N4Click() {
    tick_.stopSound();
}

void TForm1::N6Click() {
    close();
}

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) {
        return;
    }
    if (isMinimized()) {
        syscmd();
    } else if (isMaximized()) {
        // The window offers no maximise command; a window manager that adds
        // one anyway (a caption button, a double click on the caption) sees
        // it undone, and the window keeps its place and size.
        QTimer::singleShot(0, this,
                           [this] { setWindowState(windowState() & ~Qt::WindowMaximized); });
    }
}

void TForm1::syscmd() {
    // Without a tray to come back from, a minimised window stays reachable
    // from the taskbar; with one, a minimise request hides the window. The
    // window manager has iconified it already; hiding withdraws it, so that
    // it leaves the taskbar and comes back normal from the tray.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return;
    }
    QTimer::singleShot(0, this, [this] { hide(); });
}

void TForm1::closeEvent(QCloseEvent* event) {
    event->accept();
    closed_ = true;
    // A box still open, such as the start-up's, goes with the program.
    ExceptionDisplay::closeAll();
    emit closed();
}
