#pragma once

#include <QListView>

// The list of entries as large icons with their captions centred below.
// Rows stay where the grid puts them; one row at a time can be selected,
// and the selection shows only while the list has the focus.
class TListView : public QListView {
    Q_OBJECT
public:
    explicit TListView(QWidget* parent = nullptr);

    // The selected row, or -1 when none is selected.
    int ItemIndex() const;
    void setItemIndex(int row);

signals:
    // A left click anywhere in the list, on a row or on empty space, after the
    // selection has followed it.
    void Click();

protected:
    // Tells screen readers of a row's new caption or description.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void initViewItemOption(QStyleOptionViewItem* option) const override;
    // The selection is drawn only while the list has the focus.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
