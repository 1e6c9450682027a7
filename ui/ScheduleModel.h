#pragma once

#include "core/Clock.h"
#include "core/ItemTable.h"
#include "core/RowImage.h"
#include "ui/TImageList.h"

#include <QAbstractListModel>
#include <vector>

// The list's rows over the schedule table: row i shows entry i's title and
// the picture the row was last given. The model follows the table's own
// notifications, so that whoever changes the table leaves the rows to it:
// an entry added, loaded or modified gets its picture by the row image rule,
// a marked entry the picture of its flag, a fired one the announced picture,
// and a re-dated table every row's picture anew. A row also describes its
// entry to screen readers: its state and due time at the clock's present
// moment, as the status bar shows them for a clicked row.
class ScheduleModel : public QAbstractListModel, private ItemTable::Observer {
    Q_OBJECT
public:
    ScheduleModel(ItemTable& itms, const TImageList& images, const Clock& clock,
                  QObject* parent = nullptr);
    ~ScheduleModel() override;

    // Every row takes the same place: its picture and up to three lines of caption.
    static const QSize cellSize;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    RowImage image(std::size_t i) const { return rows_[i]; }

private:
    void tableChanging(const TableChange& change) override;
    void tableChanged(const TableChange& change) override;
    // Appends the row of an entry just added: its caption the title, its
    // picture by the row image rule.
    void additm(const TItm& itm);
    void setImage(std::size_t i, RowImage image, const QList<int>& roles);

    ItemTable& itms_;
    const TImageList& images_;
    const Clock& clock_;
    std::vector<RowImage> rows_;
};
