/*
 * Lets the line place its cursor first, then reports left clicks without selection.
 */
#include "ui/PickerLineEdit.h"

#include <QMouseEvent>

void PickerLineEdit::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && !hasSelectedText()) {
        emit clicked();
    }
}
