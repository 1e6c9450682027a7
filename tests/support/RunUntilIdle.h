#pragma once

#include <QAbstractEventDispatcher>
#include <QEventLoop>

// Handles events until none is waiting: what the event loop does before it
// goes to sleep. A timer that is not yet due does not count.
inline void runUntilIdle() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    while (dispatcher->processEvents(QEventLoop::AllEvents)) {
    }
}
