#include "ui/ZoneChangeWatch.h"

#include "core/system/LocalZone.h"

#include <QSocketNotifier>

ZoneChangeWatch::ZoneChangeWatch(QObject* parent) : QObject(parent) {
    // The zone as the file holds it now, and the file it was read from.
    reloadLocalZone();
    if (watch_.fileFd() >= 0) {
        auto* files = new QSocketNotifier(watch_.fileFd(), QSocketNotifier::Read, this);
        connect(files, &QSocketNotifier::activated, this, &ZoneChangeWatch::look);
    }
    if (watch_.mountFd() >= 0) {
        auto* mounts = new QSocketNotifier(watch_.mountFd(), QSocketNotifier::Exception, this);
        connect(mounts, &QSocketNotifier::activated, this, &ZoneChangeWatch::look);
    }
}

void ZoneChangeWatch::look() {
    watch_.take();
    if (reloadLocalZone()) {
        emit changed();
    }
}
