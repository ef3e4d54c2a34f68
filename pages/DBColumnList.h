// A data-bound list with columns (the pages' tree lists and grids): a tree view over the data-aware model
// whose columns carry what the column customizer and the grid report work from (caption, field, width,
// alignment, visibility, an integer tag) and whose layout (positions, widths, visibility) is stored under
// the list's layout section of the program's INI file.
//
// Positions are the columns' places on the screen (0 = leftmost); a column keeps its number (the order in
// which SetColumns gave it) wherever it stands.
//
// The stored layout: key "Layout.<column number>", value "<field>,<position>,<width>,<visible 0|1>"; an
// entry whose field is not the column's (a list whose columns changed) is ignored. Every key starts with
// "Layout.", so the layout shares its section with keys of other meaning (the dive list writes its column
// order as plain column names into the same section) without a collision.
#pragma once

#include <QList>
#include <QString>
#include <QTreeView>

class TADODataSet;
class TDataAwareModel;
class TDataSource;

struct TDBListColumn {
    QString field;
    QString caption;
    int width = 100;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool visible = true;
    int tag = 0;
};

class TDBColumnList : public QTreeView
{
    Q_OBJECT
public:
    static constexpr const char *LayoutKeyPrefix = "Layout.";

    explicit TDBColumnList(QWidget *parent = nullptr);
    ~TDBColumnList() override;

    // The design-time columns, in column order and at positions 0 to n-1; rebuilds the model's columns.
    void SetColumns(const QList<TDBListColumn> &columns);
    void SetDataSource(TDataSource *source); // null unbinds
    void SetKeyField(const QString &field);
    void SetParentField(const QString &field); // empty: a flat list (a grid)
    TDataAwareModel *Model() const { return m_model; }
    TADODataSet *DataSet() const; // null when unbound

    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    int ColumnAt(int position) const; // the column standing at the position; -1 outside
    int PositionOf(int column) const;
    void MoveColumn(int column, int position); // the others shift along
    QString Caption(int column) const { return m_columns.at(column).caption; }
    // A column's caption in the language in force; rows, places, widths and the selection stay.
    void SetCaption(int column, const QString &caption);
    // Widens every captioned column whose width cuts its caption.
    void FitCaptions();
    QString Field(int column) const { return m_columns.at(column).field; }
    Qt::Alignment Alignment(int column) const { return m_columns.at(column).alignment; }
    int Tag(int column) const { return m_columns.at(column).tag; }
    int Width(int column) const;
    // The width the column's caption needs in the header, margins included.
    int CaptionWidth(int column) const;
    void SetWidth(int column, int width);
    bool IsVisible(int column) const;
    void SetVisible(int column, bool visible);

    void SetLayoutSection(const QString &section) { m_layoutSection = section; }
    QString LayoutSection() const { return m_layoutSection; }
    // Writes every column's position, width and visibility; false when the file could not be written.
    bool StoreLayout() const;
    // Applies what the section holds; columns without a stored entry keep their place. False when the
    // section holds no layout (the list is left as it was).
    bool RestoreLayout();

private:
    QList<TDBListColumn> m_columns;
    TDataAwareModel *m_model;
    QString m_layoutSection;
};
