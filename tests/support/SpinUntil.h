#pragma once

#include <QEventLoop>
#include <QTimer>

// Runs the event loop until `done` holds or `ms` milliseconds have passed.
template <class Pred> void spinUntil(Pred done, int ms = 5000) {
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
