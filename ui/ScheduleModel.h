#pragma once

#include "core/Clock.h"
#include "core/ItemTable.h"
#include "core/RowImage.h"
#include "ui/TImageList.h"

#include <QAbstractListModel>
#include <vector>

// The list's rows over the schedule table: row i shows entry i's title and
// the picture the row was last given. Rows are added, removed and changed
// one at a time, in step with the table. A row also describes its entry to
// screen readers: its state and due time at the clock's present moment, as
// the status bar shows them for a clicked row.
class ScheduleModel : public QAbstractListModel {
    Q_OBJECT
public:
    ScheduleModel(ItemTable& itms, const TImageList& images, const Clock& clock,
                  QObject* parent = nullptr);

    // Every row takes the same place: its picture and up to three lines of caption.
    static const QSize cellSize;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Adds rows for the entries behind the last row, each with its picture.
    void appendRows(const std::vector<RowImage>& images);
    // Removes row i together with entry i.
    void removeRowAndEntry(std::size_t i);
    // Entry i has a new picture; its state or time may have changed with it.
    void setImage(std::size_t i, RowImage image);
    // Gives every row its picture anew, one per row; the entries' states and
    // times may have changed with them.
    void setImages(std::vector<RowImage> images);
    RowImage image(std::size_t i) const { return rows_[i]; }
    // Entry i's title has changed.
    void captionChanged(std::size_t i);

private:
    ItemTable& itms_;
    const TImageList& images_;
    const Clock& clock_;
    std::vector<RowImage> rows_;
};
