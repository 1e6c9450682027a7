#pragma once

#include <QStyledItemDelegate>

// Draws the list's rows; the selected row shows as selected only while the
// list has the keyboard focus.
class RowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
