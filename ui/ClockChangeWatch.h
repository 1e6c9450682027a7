#pragma once

#include "core/system/WallClockAlarm.h"

#include <QObject>
#include <QSocketNotifier>

// Wakes the program when the wall clock reaches the moment its sleep was
// planned to end, though the toolkit's timers, which count only while the
// machine runs, have not seen it: on a resume from suspend past the moment,
// and at once when the clock is set forward past it. The moment lies before
// the next entry's firing window, so that no sleep oversleeps an entry.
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
