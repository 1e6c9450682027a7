#pragma once

#include <QObject>

// Gives the program's own code and constants back to the system's file cache
// each time the event loop goes to sleep while asked to (trimImage): from the
// event loop's last step before it waits, so that of the program's code only
// the rest of that step runs between the trim and the sleep, and keeps its
// pages. For a program that sleeps hidden in the tray for most of each
// minute; a shown window, whose code runs at every event, is better left as
// it is.
class SleepTrim : public QObject {
    Q_OBJECT
public:
    explicit SleepTrim(QObject* parent = nullptr);

    // Whether the sleeps from now on trim.
    void setTrimming(bool trimming) { trimming_ = trimming; }

private:
    void sleeping();

    bool trimming_ = false;
};
