/*
 * Lays rows out as a wrapping grid in list mode and reduces Qt's selection to one row number. The
 * constructor fixes the layout, and initViewItemOption gives each row its picture-above-caption
 * look. The mouse handlers let the base class settle the selection first, then a press on empty
 * space clears it and a left release emits Click.
 */
#include "ui/TListView.h"

#include "ui/RowDelegate.h"
#include "ui/TImageList.h"

#include <QAccessible>
#include <QMouseEvent>

TListView::TListView(QWidget* parent) : QListView(parent) {
    // The list mode lays out rows of one size in constant time per row, where
    // the icon mode keeps a record per row and re-lays them all on each insert.
    setViewMode(QListView::ListMode);
    // List mode by itself runs top to bottom without wrapping; these two calls turn it into lines
    // filled from the left.
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setIconSize(TImageList::size());
    setSpacing(2);
    setUniformItemSizes(true);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWordWrap(true);
    setTextElideMode(Qt::ElideRight);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setItemDelegate(new RowDelegate(this));
}

void TListView::initViewItemOption(QStyleOptionViewItem* option) const {
    QListView::initViewItemOption(option);
    // Set after the base call, which fills in list mode's own placement with the picture beside
    // the caption.
    option->decorationPosition = QStyleOptionViewItem::Top;
    option->decorationAlignment = Qt::AlignCenter;
    option->displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
    option->features |= QStyleOptionViewItem::WrapText;
}

void TListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                            const QList<int>& roles) {
    QListView::dataChanged(topLeft, bottomRight, roles);
    if (!QAccessible::isActive()) {
        return;
    }
    // The view's own notice of changed rows does not reach screen readers.
    const auto changed = [&roles](int role) { return roles.isEmpty() || roles.contains(role); };
    QAccessibleTableInterface* table =
        QAccessible::queryAccessibleInterface(this)->tableInterface();
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        QAccessibleInterface* item = table->cellAt(row, 0);
        // An empty role list means that any role may have changed, so both notices go out.
        if (changed(Qt::DisplayRole)) {
            QAccessibleEvent event(item, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
        if (changed(Qt::AccessibleDescriptionRole)) {
            QAccessibleEvent event(item, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&event);
        }
    }
}

int TListView::ItemIndex() const {
    // A view without a model has no selection model yet, and the answer is then -1.
    const QModelIndexList selected =
        selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList{};
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TListView::setItemIndex(int row) {
    if (row < 0) {
        clearSelection();
        return;
    }
    // With single selection, making a row current also selects it. A model must already be set.
    setCurrentIndex(model()->index(row, 0));
}

void TListView::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    viewport()->update();
}

void TListView::focusOutEvent(QFocusEvent* event) {
    QListView::focusOutEvent(event);
    viewport()->update();
}

void TListView::mousePressEvent(QMouseEvent* event) {
    QListView::mousePressEvent(event);
    // Any button counts, so a right press on empty space also leaves no row selected.
    if (!indexAt(event->position().toPoint()).isValid()) {
        clearSelection();
    }
}

void TListView::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit Click();
    }
}
