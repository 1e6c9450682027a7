#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>

// Looks every 5 ms, inside whatever event loop runs, for the application's
// active modal widget, and calls `seen` with it while one is open and
// visible. It looks for as long as it lives, or until stop().
class ModalPoller {
public:
    explicit ModalPoller(std::function<void(QWidget* modal)> seen);

    void stop() { timer_.stop(); }

private:
    std::function<void(QWidget*)> seen_;
    QTimer timer_;
};
