#include "ui/TDateTimePicker.h"

#include "ui/PickerLineEdit.h"

#include <QKeyEvent>

namespace {

// The date-time of `day` at the time of day `ms` milliseconds after midnight;
// a day before 30 December 1899 counts its time of day away from zero.
TDateTime onDay(TDateTime day, int ms) {
    const double fraction = ms / static_cast<double>(MSecsPerDay);
    return day + (day < 0 ? -fraction : fraction);
}

} // namespace

TDateTimePicker::TDateTimePicker(const Clock& clock, QWidget* parent)
    : QTimeEdit(parent), clock_(clock) {
    // A click selects the field under the pointer, so that the digits typed
    // next take its place.
    auto* line = new PickerLineEdit(this);
    setLineEdit(line);
    connect(line, &PickerLineEdit::clicked, this, [this] { setSelectedSection(currentSection()); });
    setDisplayFormat("HH:mm:ss");
    setCalendarPopup(false);
    setWrapping(true);
    connect(this, &QTimeEdit::timeChanged, this, &TDateTimePicker::timeEdited);
}

void TDateTimePicker::setDateTime(TDateTime value) {
    const std::optional<CivilDateTime> c = decodeDateTime(value);
    value_ = c ? value : dateOf(clock_.now());
    const CivilDateTime shown = c.value_or(CivilDateTime{});
    setting_ = true;
    setTime(QTime(shown.hour, shown.minute, shown.second, shown.msec));
    setting_ = false;
}

void TDateTimePicker::moveToDay(TDateTime day) {
    value_ = onDay(day, time().msecsSinceStartOfDay());
}

bool TDateTimePicker::event(QEvent* event) {
    // The time editor takes Tab to its next field; here Tab leaves the picker.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const bool back =
                key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            QWidget::focusNextPrevChild(!back);
            return true;
        }
    }
    return QTimeEdit::event(event);
}

void TDateTimePicker::timeEdited(QTime time) {
    if (setting_) {
        return;
    }
    value_ = onDay(dateOf(value_), time.msecsSinceStartOfDay());
}
