/*
 * Paints from a copy of the option, clearing its selected and focus states without list focus; the
 * selection itself is untouched.
 */
#include "ui/RowDelegate.h"

#include <QWidget>

void RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    QStyleOptionViewItem shown(option);
    const QWidget* list = option.widget;
    if (list && !list->hasFocus()) {
        shown.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    }
    QStyledItemDelegate::paint(painter, shown, index);
}
