#pragma once

#include "DateTime.h"

#include <QTimeEdit>

// A time-of-day editor that holds a whole date-time. The user edits only the
// time; the date part stays as the program last set it.
class TDateTimePicker : public QTimeEdit {
    Q_OBJECT
public:
    explicit TDateTimePicker(QWidget* parent = nullptr);

    TDateTime dateTime() const { return value_; }
    void setDateTime(TDateTime value);

private:
    void timeEdited(QTime time);

    TDateTime value_ = 0;
    bool setting_ = false;
};
