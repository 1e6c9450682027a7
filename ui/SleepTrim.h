#pragma once

#include <QObject>

// Gives the program's own code and constants back to the system's file cache
// each time the event loop goes to sleep while asked to (trimImage): from the
// event loop's last step before it waits, so that no code of the program
// runs between the trim and the sleep and pages it back in. For a program
// that sleeps hidden in the tray for most of each minute; a shown window,
// whose code runs at every event, is better left as it is.
class SleepTrim : public QObject {
    Q_OBJECT
public:
    explicit SleepTrim(QObject* parent = nullptr);

    // Whether the sleeps from now on trim.
    void setTrimming(bool trimming) { trimming_ = trimming; }
    bool trimming() const { return trimming_; }

private:
    bool trimming_ = false;
};
