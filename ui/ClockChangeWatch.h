#pragma once

#include "core/system/WallClockAlarm.h"

#include <QObject>
#include <QSocketNotifier>

// Wakes the program when its sleep on the wall clock is over though the
// toolkit's timers, which count only while the machine runs, have not seen
// it: at once when the clock is set, and on a resume from suspend that
// passed the moment.
class ClockChangeWatch : public QObject {
    Q_OBJECT
public:
    explicit ClockChangeWatch(QObject* parent = nullptr);

    // Watches until `seconds` from now.
    void watchFor(double seconds);

signals:
    void woken();

private:
    WallClockAlarm alarm_;
    QSocketNotifier* notifier_ = nullptr;
};
