/*
 * Turns expiries of a wall-clock alarm into the woken() signal, taking each one first; without a
 * descriptor no signal is emitted.
 */
#include "ui/ClockChangeWatch.h"

ClockChangeWatch::ClockChangeWatch(QObject* parent) : QObject(parent) {
    if (alarm_.fd() < 0) {
        return;
    }
    notifier_ = new QSocketNotifier(alarm_.fd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        alarm_.take();
        emit woken();
    });
}

void ClockChangeWatch::watchFor(double seconds) {
    alarm_.arm(seconds);
}
