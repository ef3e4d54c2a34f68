// A strip of cells that stands above or below a list and follows its header's sections: each cell lies
// under (or over) its column wherever the column is moved, resized or scrolled. The dive list's footer
// draws one cell per column; the dive history's bands draw one caption over several columns.
#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QHeaderView;

class TSectionStrip : public QWidget
{
    Q_OBJECT
public:
    struct Band {
        QString caption;
        QList<int> columns; // logical columns; the band spans those that are visible
    };

    TSectionStrip(QHeaderView *header, QWidget *parent = nullptr);

    // One cell's text under or over a logical column; an empty text leaves the cell blank.
    void SetCellText(int column, const QString &text, Qt::Alignment alignment = Qt::AlignLeft);
    QString CellText(int column) const { return m_cells.value(column).text; }
    void ClearCells();
    void SetBands(const QList<Band> &bands);
    // The strip's rectangle of a logical column (a band's rectangle for its first column); empty while
    // the column is hidden.
    QRect CellRect(int column) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Cell {
        QString text;
        Qt::Alignment alignment = Qt::AlignLeft;
    };
    int HeaderOffset() const; // the header's left edge in this strip's coordinates
    QRect SpanRect(const QList<int> &columns) const;

    QPointer<QHeaderView> m_header;
    QHash<int, Cell> m_cells;
    QList<Band> m_bands;
};
