// The pages' data-bound column list and its stored layout.
#include "DBColumnList.h"

#include "DataAwareModel.h"
#include "FormCaptions.h"
#include "datastore/TADODataSet.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"

#include <QHeaderView>

#include <algorithm>
#include <map>

// Lets pages address columns by a fixed number while the user drags them about: the number is the
// header's logical index, the position its visual index. Order and visibility live in the header,
// while m_columns keeps field, caption and the width to which a hidden column returns. SetColumns
// has to run before single columns are asked for. StoreLayout writes what the getters report, and
// RestoreLayout plays it back through the setters, both under the section set beforehand.
TDBColumnList::TDBColumnList(QWidget *parent) : QTreeView(parent), m_model(new TDataAwareModel(this))
{
    setModel(m_model);
    header()->setSectionsMovable(true);
    header()->setStretchLastSection(false);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
}

TDBColumnList::~TDBColumnList() = default;

void TDBColumnList::SetColumns(const QList<TDBListColumn> &columns)
{
    m_columns = columns;
    QList<TDataAwareColumn> modelColumns;
    for (const TDBListColumn &c : columns)
        modelColumns.push_back({c.field, c.caption});
    // The header gets its sections from the model, so places, widths and visibility can be set
    // only after this.
    m_model->SetColumns(modelColumns);
    QHeaderView *head = header();
    for (int c = 0; c < ColumnCount(); ++c) {
        // Undoes earlier moves from left to right. From the order 2, 0, 1, placing column 0 gives
        // 0, 2, 1 and placing column 1 gives 0, 1, 2.
        head->moveSection(head->visualIndex(c), c);
        head->resizeSection(c, columns.at(c).width);
        head->setSectionHidden(c, !columns.at(c).visible);
    }
}

void TDBColumnList::SetCaption(int column, const QString &caption)
{
    if (column < 0 || column >= ColumnCount())
        return;
    // The caption is kept twice: here for Caption and the width reckoning, and in the model for
    // the header.
    m_columns[column].caption = caption;
    m_model->SetColumnCaption(column, caption);
}

void TDBColumnList::FitCaptions()
{
    // Widths only grow: a width of 100 becomes 130 for a caption that needs 130 and stays 100 for
    // one that needs 60.
    for (int c = 0; c < ColumnCount(); ++c)
        if (!m_columns.at(c).caption.isEmpty())
            SetWidth(c, std::max(Width(c), CaptionWidth(c)));
}

int TDBColumnList::CaptionWidth(int column) const
{
    return HeaderCaptionWidth(header(), m_columns.at(column).caption);
}

void TDBColumnList::SetDataSource(TDataSource *source)
{
    m_model->SetDataSource(source);
}
void TDBColumnList::SetKeyField(const QString &field)
{
    m_model->SetKeyField(field);
}
void TDBColumnList::SetParentField(const QString &field)
{
    m_model->SetParentField(field);
    setRootIsDecorated(!field.isEmpty());
}

TADODataSet *TDBColumnList::DataSet() const
{
    return m_model->DataSet();
}

int TDBColumnList::ColumnAt(int position) const
{
    if (position < 0 || position >= ColumnCount())
        return -1;
    return header()->logicalIndex(position);
}

int TDBColumnList::PositionOf(int column) const
{
    return header()->visualIndex(column);
}

void TDBColumnList::MoveColumn(int column, int position)
{
    position = std::clamp(position, 0, ColumnCount() - 1);
    header()->moveSection(PositionOf(column), position);
}

int TDBColumnList::Width(int column) const
{
    // A hidden section reports 0; the list keeps the width it had when it was shown.
    return header()->isSectionHidden(column) ? m_columns.at(column).width : header()->sectionSize(column);
}

void TDBColumnList::SetWidth(int column, int width)
{
    // Remembered for a hidden column too, so that SetVisible can give it this width when it is
    // shown.
    m_columns[column].width = width;
    if (!header()->isSectionHidden(column))
        header()->resizeSection(column, width);
}

bool TDBColumnList::IsVisible(int column) const
{
    return !header()->isSectionHidden(column);
}

void TDBColumnList::SetVisible(int column, bool visible)
{
    if (visible == IsVisible(column))
        return;
    // The size must be read before the section is hidden, because afterwards the header reports 0.
    if (!visible)
        m_columns[column].width = header()->sectionSize(column);
    header()->setSectionHidden(column, !visible);
    if (visible)
        header()->resizeSection(column, m_columns.at(column).width);
}

bool TDBColumnList::StoreLayout() const
{
    TIniFile ini(platform::IniFilePath());
    for (int c = 0; c < ColumnCount(); ++c) {
        // For example "NAME,2,120,1" for a visible column at position 2 that is 120 wide.
        const QString value = QStringLiteral("%1,%2,%3,%4")
                                  .arg(Field(c))
                                  .arg(PositionOf(c))
                                  .arg(Width(c))
                                  .arg(IsVisible(c) ? 1 : 0);
        // The first failed write ends the run; entries written before it stay in the file.
        if (!ini.WriteString(m_layoutSection, QLatin1String(LayoutKeyPrefix) + QString::number(c), value))
            return false;
    }
    return true;
}

bool TDBColumnList::RestoreLayout()
{
    const TIniFile ini(platform::IniFilePath());
    // Positions are applied from the lowest up, so that each column lands where it was stored.
    std::map<int, int> byPosition;
    bool found = false;
    for (int c = 0; c < ColumnCount(); ++c) {
        const QString value =
            ini.ReadString(m_layoutSection, QLatin1String(LayoutKeyPrefix) + QString::number(c), {});
        const QStringList parts = value.split(QLatin1Char(','));
        if (parts.size() != 4 || parts[0].compare(Field(c), Qt::CaseInsensitive) != 0)
            continue;
        bool okPosition = false, okWidth = false, okVisible = false;
        const int position = parts[1].trimmed().toInt(&okPosition);
        const int width = parts[2].trimmed().toInt(&okWidth);
        const int visible = parts[3].trimmed().toInt(&okVisible);
        if (!okPosition || !okWidth || !okVisible)
            continue; // a damaged entry leaves its column as it is
        found = true;
        // The width goes before the visibility: a column about to be shown takes it from
        // m_columns, and one about to be hidden has its new size saved from the header.
        if (width > 0)
            SetWidth(c, width);
        SetVisible(c, visible != 0);
        // When two entries claim the same position, the lower column number keeps it and the other
        // column is not moved to a place of its own.
        byPosition.emplace(position, c);
    }
    for (const auto &[position, column] : byPosition)
        MoveColumn(column, position);
    return found;
}
