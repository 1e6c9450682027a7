#pragma once

#include "core/system/ShowRequestServer.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

// The holder's socket watched by the event loop: a later start's request to
// show the window is answered as soon as it arrives, and silent connections
// are dropped in time, all without waiting on anything.
class ShowRequestWatch : public QObject {
    Q_OBJECT

public:
    // Watches the holder's listening socket `listener`, which outlives it.
    explicit ShowRequestWatch(int listener, QObject* parent = nullptr);

signals:
    // Once for each request for the window.
    void showRequested();

private:
    void serve();

    ShowRequestServer server_;
    QSocketNotifier notifier_;
    QTimer deadline_;
};
