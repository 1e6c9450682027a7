#pragma once

#include "core/Clock.h"
#include "core/DateTime.h"

#include <QTimeEdit>

// A time-of-day editor that holds a whole date-time. The user edits only the
// time; the date part stays as the program last set it. It is one stop of the
// window's tab cycle: Tab leaves it, the arrow keys and the mouse reach its
// fields. A click on a field selects it, and digits typed then replace it;
// two fill it and move on to the next.
class TDateTimePicker : public QTimeEdit {
    Q_OBJECT
public:
    // `clock` gives the day that a value the picker cannot hold is replaced by.
    explicit TDateTimePicker(const Clock& clock, QWidget* parent = nullptr);

    TDateTime dateTime() const { return value_; }
    // A value that is not a date-time of the years 1 to 9999 (not a number,
    // infinite, far out of range) is shown and held as today at 00:00:00, so
    // that what the user then sets is what a save stores.
    void setDateTime(TDateTime value);
    // Moves the value to `day`, keeping its time of day.
    void moveToDay(TDateTime day);

protected:
    bool event(QEvent* event) override;

private:
    void timeEdited(QTime time);

    const Clock& clock_;
    TDateTime value_ = 0;
    bool setting_ = false;
};
