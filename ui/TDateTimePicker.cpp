#include "TDateTimePicker.h"

TDateTimePicker::TDateTimePicker(QWidget* parent) : QTimeEdit(parent) {
    setDisplayFormat("HH:mm:ss");
    setCalendarPopup(false);
    setWrapping(true);
    connect(this, &QTimeEdit::timeChanged, this, &TDateTimePicker::timeEdited);
}

void TDateTimePicker::setDateTime(TDateTime value) {
    value_ = value;
    const CivilDateTime c = decodeDateTime(value).value_or(CivilDateTime{});
    setting_ = true;
    setTime(QTime(c.hour, c.minute, c.second, c.msec));
    setting_ = false;
}

void TDateTimePicker::timeEdited(QTime time) {
    if (setting_) {
        return;
    }
    const TDateTime day = dateOf(value_);
    const double ms = time.msecsSinceStartOfDay();
    value_ = day + (day < 0 ? -ms : ms) / static_cast<double>(MSecsPerDay);
}
