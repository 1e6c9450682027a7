#pragma once

#include "core/system/ZoneFileWatch.h"

#include <QObject>

// Tells the program at once when the system's time zone changes, with the
// zone read again: the local clock has moved as if it had been set, and the
// tick is wanted now. A zone file that holds no whole zone is passed over
// and the zone stays as it was. Idle, it costs no wake-up.
class ZoneChangeWatch : public QObject {
    Q_OBJECT
public:
    explicit ZoneChangeWatch(QObject* parent = nullptr);

signals:
    void changed();

private:
    void look();

    ZoneFileWatch watch_;
};
