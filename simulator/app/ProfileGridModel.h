// The rows of the simulator's profile grid as a table model: columns described by name, caption,
// alignments and tag, rows of texts that the refill sets whole. Cells take edits, which nothing reads
// back: the next refill replaces them.
//
// Header data per column: Qt::DisplayRole the caption, Qt::TextAlignmentRole the header's alignment,
// Qt::UserRole the tag (the grid report's printed width), Qt::UserRole + 1 the column's name.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

namespace sondrel
{

struct ProfileGridColumn {
    QString name;
    QString caption;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment headerAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString tag;
};

class ProfileGridModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Drops the rows.
    void SetColumns(std::vector<ProfileGridColumn> columns);
    const ProfileGridColumn &Column(int column) const
    {
        return m_columns.at(static_cast<std::size_t>(column));
    }
    // The columns' captions in order, for a language change; the views are told.
    void SetCaptions(const QStringList &captions);
    // Each row one text per column; shorter rows are padded with empty texts.
    void SetRows(std::vector<QStringList> rows);
    // Empty outside the table.
    QString Text(int row, int column) const;
    void SetText(int row, int column, const QString &text);
    // order[i] is the row that comes to place i; views keep their current and selected rows.
    void Reorder(const std::vector<int> &order);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<ProfileGridColumn> m_columns;
    std::vector<QStringList> m_rows;
};

} // namespace sondrel
