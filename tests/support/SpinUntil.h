#pragma once

#include <QEventLoop>
#include <QTimer>

// Runs the event loop until `done` holds or `ms` milliseconds have passed, a
// bound that only a fault reaches, even on a busy machine.
template <class Pred> void spinUntil(Pred done, int ms = 60000) {
    if (done()) {
        return;
    }
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done()) {
            loop.quit();
        }
    });
    poll.start(5);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
