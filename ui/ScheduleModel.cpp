/*
 * Serves the schedule table to a list view and keeps one picture per entry in step with it. Titles
 * and status texts are read from the table at each request, while the pictures are held in rows_
 * and change only on the table's notifications. A removal spans two of these: tableChanging()
 * begins it and tableChanged() ends it, so they have to come as a pair. The other kinds are
 * handled wholly in tableChanged().
 */
#include "ui/ScheduleModel.h"

#include "core/RowStatus.h"
#include "ui/AnsiQt.h"

const QSize ScheduleModel::cellSize{84, 122};

namespace {

const QList<int> pictureRoles{Qt::DecorationRole, Qt::AccessibleDescriptionRole};

} // namespace

ScheduleModel::ScheduleModel(ItemTable& itms, const TImageList& images, const Clock& clock,
                             QObject* parent)
    : QAbstractListModel(parent), itms_(itms), images_(images), clock_(clock) {
    itms_.addObserver(*this);
}

// The table would otherwise go on notifying a destroyed model, so it has to outlive this one.
ScheduleModel::~ScheduleModel() {
    itms_.removeObserver(*this);
}

int ScheduleModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ScheduleModel::data(const QModelIndex& index, int role) const {
    // The bound is rows_ and not the table, which already holds an appended entry before its row
    // is announced.
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= rows_.size()) {
        return {};
    }
    const auto i = static_cast<std::size_t>(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return fromAnsi(itms_[i].title.text());
    case Qt::AccessibleDescriptionRole:
        // The status text's leading blanks only set it off in the bar.
        return fromAnsi(rowStatus(itms_[i], clock_.now())).trimmed();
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

void ScheduleModel::tableChanging(const TableChange& change) {
    // Rows leave before their entries do, while the entries behind them can
    // still be read where they were.
    if (change.kind == TableChange::Kind::Removed) {
        const int row = static_cast<int>(change.first);
        beginRemoveRows({}, row, row);
    }
}

void ScheduleModel::tableChanged(const TableChange& change) {
    const std::size_t i = change.first;
    switch (change.kind) {
    case TableChange::Kind::Appended:
        additm(itms_[i]);
        break;
    case TableChange::Kind::Loaded:
        if (change.count > 0) {
            const TDateTime now = clock_.now();
            const int first = static_cast<int>(rows_.size());
            // With 5 rows and 3 loaded entries this announces rows 5 to 7. A count of 0 would put
            // the last row before the first, hence the check above. One reading of the clock
            // judges all the new rows alike.
            beginInsertRows({}, first, first + static_cast<int>(change.count) - 1);
            for (std::size_t k = i; k < i + change.count; ++k) {
                rows_.push_back(rowImage(itms_.time(k), now));
            }
            endInsertRows();
        }
        break;
    case TableChange::Kind::Replaced:
        setImage(i, rowImage(itms_.time(i), clock_.now()),
                 {Qt::DisplayRole, Qt::DecorationRole, Qt::AccessibleDescriptionRole});
        break;
    case TableChange::Kind::Removed:
        // The picture goes between the begin call in tableChanging() and the end call here, so
        // that the view sees the row count change at the right moment.
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(i));
        endRemoveRows();
        break;
    case TableChange::Kind::Marked:
        setImage(i, itms_.done(i) ? ImagePast : ImagePending, pictureRoles);
        break;
    case TableChange::Kind::Fired:
        setImage(i, ImagePast, pictureRoles);
        break;
    case TableChange::Kind::Redated:
        // An empty table has no last row to name in the signal. The titles are unchanged, so only
        // the picture roles are announced.
        if (!rows_.empty()) {
            const TDateTime now = clock_.now();
            for (std::size_t k = 0; k < rows_.size(); ++k) {
                rows_[k] = rowImage(itms_.time(k), now);
            }
            emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1), pictureRoles);
        }
        break;
    }
}

void ScheduleModel::additm(const TItm& itm) {
    const int row = static_cast<int>(rows_.size());
    beginInsertRows({}, row, row);
    rows_.push_back(rowImage(itm.time, clock_.now()));
    endInsertRows();
}

void ScheduleModel::setImage(std::size_t i, RowImage image, const QList<int>& roles) {
    // Stored before the signal, because a view may ask data() for the new picture at once.
    rows_[i] = image;
    const QModelIndex at = index(static_cast<int>(i));
    emit dataChanged(at, at, roles);
}
