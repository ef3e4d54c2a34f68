// The profile grid's table model (see the header).
#include "simulator/app/ProfileGridModel.h"

#include <algorithm>

namespace sondrel
{

// The rows go with the old columns, because a row's cells are addressed by column number and must
// be at least as many as the columns. The reset also makes attached views drop their selection and
// persistent indexes.
void ProfileGridModel::SetColumns(std::vector<ProfileGridColumn> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    m_rows.clear();
    endResetModel();
}

// Captions are matched by position: surplus ones are ignored, and columns beyond the list keep the
// caption they had.
void ProfileGridModel::SetCaptions(const QStringList &captions)
{
    const int count = std::min(columnCount(), static_cast<int>(captions.size()));
    for (int c = 0; c < count; ++c)
        m_columns[static_cast<std::size_t>(c)].caption = captions[c];
    // With nothing changed the last section would be -1, which is no valid range to announce.
    if (count > 0)
        emit headerDataChanged(Qt::Horizontal, 0, count - 1);
}

void ProfileGridModel::SetRows(std::vector<QStringList> rows)
{
    // Rows removed and inserted rather than a reset, so that the views keep their column widths, hidden
    // columns and order.
    if (!m_rows.empty()) {
        beginRemoveRows({}, 0, rowCount() - 1);
        m_rows.clear();
        endRemoveRows();
    }
    if (rows.empty())
        return;
    // Short rows are padded with empty cells, since Text, data and setData check a column against
    // the column count and not against the row's own length.
    for (QStringList &row : rows)
        while (row.size() < static_cast<qsizetype>(m_columns.size()))
            row << QString();
    beginInsertRows({}, 0, static_cast<int>(rows.size()) - 1);
    m_rows = std::move(rows);
    endInsertRows();
}

QString ProfileGridModel::Text(int row, int column) const
{
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return m_rows[static_cast<std::size_t>(row)][column];
}

// Going through setData notifies the views; a cell outside the table gives an invalid index, which
// setData refuses, so nothing changes.
void ProfileGridModel::SetText(int row, int column, const QString &text)
{
    setData(index(row, column), text);
}

// order[place] is the old row that moves to that place, and each old row must appear exactly once.
// With order {2, 0, 1} old row 2 comes first and placeOf becomes {1, 2, 0}. An order of another
// length leaves the table as it is.
void ProfileGridModel::Reorder(const std::vector<int> &order)
{
    if (order.size() != m_rows.size())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> placeOf(order.size());
    std::vector<QStringList> rows;
    rows.reserve(m_rows.size());
    for (std::size_t place = 0; place < order.size(); ++place) {
        const auto from = static_cast<std::size_t>(order[place]);
        placeOf[from] = static_cast<int>(place);
        rows.push_back(std::move(m_rows[from]));
    }
    m_rows = std::move(rows);
    // Read only after layoutAboutToBeChanged, as views may store persistent indexes in answer to
    // it. These still carry the old row numbers, so placeOf leads each to its text's new row, and
    // selection and current cell follow the text.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex &index : before)
        after << this->index(placeOf[static_cast<std::size_t>(index.row())], index.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// A valid parent is a cell, and cells of a flat table have no children.
int ProfileGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ProfileGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant ProfileGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_rows[static_cast<std::size_t>(index.row())][index.column()];
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(Column(index.column()).alignment);
    return {};
}

bool ProfileGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= rowCount() ||
        index.column() >= columnCount())
        return false;
    m_rows[static_cast<std::size_t>(index.row())][index.column()] = value.toString();
    // Both roles are announced because data serves the same text for display and editing.
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags ProfileGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

QVariant ProfileGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const ProfileGridColumn &column = Column(section);
    switch (role) {
    case Qt::DisplayRole:
        return column.caption;
    case Qt::TextAlignmentRole:
        return static_cast<int>(column.headerAlignment);
    // An empty tag is returned as an invalid variant, so a caller can test isValid instead of
    // comparing text.
    case Qt::UserRole:
        return column.tag.isEmpty() ? QVariant() : QVariant(column.tag);
    case Qt::UserRole + 1:
        return column.name;
    default:
        return {};
    }
}

} // namespace sondrel
