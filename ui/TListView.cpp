#include "TListView.h"

#include <QMouseEvent>

TListView::TListView(QWidget* parent) : QListView(parent) {
    setViewMode(QListView::IconMode);
    setIconSize({64, 64});
    setGridSize({88, 112});
    setUniformItemSizes(true);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWordWrap(true);
    setTextElideMode(Qt::ElideRight);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

int TListView::ItemIndex() const {
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedIndexes()
                                                      : QModelIndexList{};
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TListView::setItemIndex(int row) {
    if (row < 0) {
        clearSelection();
        return;
    }
    setCurrentIndex(model()->index(row, 0));
}

void TListView::mousePressEvent(QMouseEvent* event) {
    QListView::mousePressEvent(event);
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
