/*
 * A repeating timer passes the visible active modal widget to the callback at each tick, so one
 * box can be reported many times.
 */
#include "tests/support/ModalPoller.h"

#include <QApplication>

ModalPoller::ModalPoller(std::function<void(QWidget* modal)> seen) : seen_(std::move(seen)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            seen_(modal);
        }
    });
    timer_.start();
}
