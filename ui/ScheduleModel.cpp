#include "ui/ScheduleModel.h"

#include "core/RowStatus.h"
#include "ui/AnsiQt.h"

#include <utility>

const QSize ScheduleModel::cellSize{84, 122};

ScheduleModel::ScheduleModel(ItemTable& itms, const TImageList& images, const Clock& clock,
                             QObject* parent)
    : QAbstractListModel(parent), itms_(itms), images_(images), clock_(clock) {}

int ScheduleModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ScheduleModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= rows_.size()) {
        return {};
    }
    const auto i = static_cast<std::size_t>(index.row());
    // Read through the const table: a query changes nothing.
    const TItm& it = std::as_const(itms_)[i];
    switch (role) {
    case Qt::DisplayRole:
        return fromAnsi(it.title.view());
    case Qt::AccessibleDescriptionRole:
        // The status text's leading blanks only set it off in the bar.
        return fromAnsi(rowStatus(it, clock_.now())).trimmed();
    case Qt::DecorationRole:
        return images_.icon(rows_[i]);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignTop);
    case Qt::SizeHintRole:
        return cellSize;
    default:
        return {};
    }
}

Qt::ItemFlags ScheduleModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void ScheduleModel::appendRows(const std::vector<RowImage>& images) {
    if (images.empty()) {
        return;
    }
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(images.size()) - 1);
    rows_.insert(rows_.end(), images.begin(), images.end());
    endInsertRows();
}

void ScheduleModel::removeRowAndEntry(std::size_t i) {
    const int row = static_cast<int>(i);
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    itms_.remove(i);
    endRemoveRows();
}

void ScheduleModel::setImage(std::size_t i, RowImage image) {
    rows_[i] = image;
    const QModelIndex at = index(static_cast<int>(i));
    emit dataChanged(at, at, {Qt::DecorationRole, Qt::AccessibleDescriptionRole});
}

void ScheduleModel::setImages(std::vector<RowImage> images) {
    rows_ = std::move(images);
    if (!rows_.empty()) {
        emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1),
                         {Qt::DecorationRole, Qt::AccessibleDescriptionRole});
    }
}

void ScheduleModel::captionChanged(std::size_t i) {
    const QModelIndex at = index(static_cast<int>(i));
    emit dataChanged(at, at, {Qt::DisplayRole});
}
