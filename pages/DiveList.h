// The dive list page: the frame that the main window shows in its bottom page area for a folder, the
// "All dives" folder, several selected items, a site, a location or the user. It lists the items in a
// data-bound grid (one row per ITEMS row) with totals in the footer, a statistics tab with a chart, and
// the name and description of the item selected in the logbook tree.
//
// What the owner relies on:
// - The main window makes one page, sets OnDiveSelected, OnContentsLoaded and the state images, calls
//   SetDB after every log-in and ReLoad with a TDiveListSource whenever the tree's selection shows this
//   page. The source's lists are read during the call only.
// - OnDiveSelected fires when one dive row becomes the single selected row, with SelectedDiveId set
//   before; holding an arrow key fires it once, for the row reached on release. OnContentsLoaded fires
//   after each load; the owner may read FirstItemIsDive there. A ReLoad issued inside a load is dropped.
// - A double click on a dive row asks the owner to select that item (NotifyCode::SelectItem, ITEMID, -1).
// - Print1Click prints the grid through the grid report; the main window's print command calls it.
// - The column positions of fourteen columns are kept in section "DiveList" of the program's INI file by
//   column name; the grid's whole layout is kept in the same section by the data-bound list's own keys,
//   and only while the dive layout is in force.
// - Every query passes the user and the ids as numbers; text never reaches SQL.
#pragma once

#include "DBColumnList.h"
#include "Notifier.h"

#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QStringList>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class TDBEdit;
class TDBMemo;
class TColumnSorter;
class TImageList;
class TNembo9Data;
class TSectionStrip;
class TfraDiveList;

namespace platform
{
class SeriesChart;
class PointSeries;
} // namespace platform
class QCPAxis;

// What the main window asks the page to show.
struct TDiveListSource {
    QStringList ItemIds;   // the selected logbook items' ITEMIDs as decimal text
    QStringList ItemTypes; // their TYPEs, in the same order (the page does not read them)
    bool IsFolder = false; // true: the items' contents; false: the items themselves
};

// The statistics of the last load as numbers, beside the texts the panel shows.
struct TDiveListStatistics {
    int numberOfDives = 0; // air + nitrox + gauge + free
    int countedRows = 0;   // dive logs and shortcuts whose time was summed
    int air = 0, nitrox = 0, gauge = 0, freeDives = 0;
    qint64 totalSeconds = 0;
    qint64 averageSeconds = 0;
    int maxDepthMetres = 0;
};

// The grid of the page: the data-bound list that reports key, click and focus changes to the page in the
// order the page's rules need them (a mouse press moves the focus before it selects; the page hears the
// change after both).
class TDiveListGrid : public TDBColumnList
{
    Q_OBJECT
public:
    TDiveListGrid(TfraDiveList *page, QWidget *parent);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    TfraDiveList *m_page;
    bool m_inPress = false;
    bool m_changedInPress = false;
};

class TfraDiveList : public QFrame
{
    Q_OBJECT
public:
    // The grid's columns in their design order.
    enum Column {
        colID,
        colType,
        colIcon,
        colStateImage,
        colDiveNumber,
        colName,
        colDate,
        colLocation,
        colSite,
        colMaxDepth,
        colNotes,
        colGasMode,
        colSampleRate,
        colDCModel,
        colAnnotations,
        colDuration,
        colDCNumber,
        colCustom1,
        colCustom2,
        colCustom3,
        colCustom4,
        colCustom5,
        colVisibility,
        colPartner,
        colBoat,
        colWeight,
        colAltMode,
        colPMode,
        ColumnCount
    };
    static constexpr const char *Section = "DiveList";

    explicit TfraDiveList(QWidget *owner = nullptr);
    ~TfraDiveList() override;

    void SetDB(TNembo9Data *data, MNotifier *owner);
    void SetStateImages(const TImageList *images);
    void ReLoad(const TDiveListSource &source);
    bool FirstItemIsDive() const;
    void Print1Click();

    // The ITEMID of the last dive row selected, or of the first row after a load when it is a dive or a
    // simulation.
    int SelectedDiveId = 0;
    std::function<void(TfraDiveList *page)> OnDiveSelected;
    std::function<void(TfraDiveList *page)> OnContentsLoaded;

    // ----- operations of the page, public for the owner's menus and for tests
    void ReadColumnOrder();
    void SaveColumnOrder();
    void SetupColumns(const TDiveListSource &source, bool allDives);
    void LoadRows(const TDiveListSource &source);
    void gridItemsChangeNodeEx();
    void gridItemsClick();
    void gridItemsDblClick();
    void gridItemsKeyDown(int key);
    void gridItemsKeyUp(int key);
    void tabStatisticsShow();
    // The label of a tick of one of the statistics chart's axes.
    QString ChartStatisticsGetAxisLabel(const QCPAxis *axis, double value) const;
    void colMaxDepthDrawSummaryFooter();
    void colDurationDrawSummaryFooter();
    // The text a cell shows: a blank in the dive-only columns of a row that is no dive or simulation.
    QString gridItemsCustomDrawCell(int column, int recNo, const QString &text) const;
    void Copy1Click();
    void Customizecolumns1Click();
    void Delete1Click();
    void ChartStatisticsDblClick();

    // ----- what the page shows
    TDiveListGrid *Grid() const { return m_grid; }
    TSectionStrip *Footer() const { return m_footer; }
    QTabWidget *PageControl() const { return m_tabs; }
    platform::SeriesChart *ChartStatistics() const { return m_chart; }
    TDBEdit *NameEdit() const { return m_nameEdit; }
    TDBMemo *DescriptionEdit() const { return m_descriptionEdit; }
    QMenu *DiveMenu() const { return m_diveMenu; }
    QMenu *PlainMenu() const { return m_plainMenu; }
    QAction *Copy1() const { return m_copy; }
    QAction *Customizecolumns1() const { return m_customize; }
    QAction *Print1() const { return m_print; }
    QAction *Delete1() const { return m_delete; }
    // The value text of a statistics label ("Number of dives: ", "Max depth:" ...); empty for none.
    QString StatisticText(const QString &label) const;
    const TDiveListStatistics &Statistics() const { return m_statistics; }
    bool DiveLayout() const { return m_diveLayout; }
    bool Loading() const { return m_loading; }
    bool ArrowKeyHeld() const { return m_arrowKey; }
    double RunningMaxDepth() const { return m_runningMaxDepth; }
    int ListSlot() const { return m_listSlot; }
    // Where Print1Click's report goes: the print preview (empty, the default) or a PDF file.
    void SetPrintOutput(const QString &pdfPath) { m_printPdf = pdfPath; }

protected:
    void changeEvent(QEvent *event) override;

private:
    // Every text of the page in the language in force, the state-dependent ones recomputed.
    void retranslateUi();
    void BuildColumns();
    void BuildDetailsTab(QWidget *tab);
    void BuildStatisticsTab(QWidget *tab);
    void BuildChart();
    // The "All dives" folder is the item selected in the tree when it is the user's "All dives" folder.
    bool SelectedIsAllDives() const;
    void AttachDisplayHandlers();
    void ApplyCustomCaptions();
    void UpdateFooters();
    // The statistics panel's values of the last load (m_statistics).
    void ShowStatisticTexts();
    // The statistics panel's captions, the chart's axis labels and series titles.
    void RetranslateStatistics();
    void SetStatisticText(const QString &label, const QString &value);
    void ShowGrid(bool show);
    void ApplyPlainLayout();
    void ApplyDiveLayout();
    QString TypeTextOf(const QModelIndex &index) const;
    QList<int> IdsOf(const QStringList &texts) const;

    TNembo9Data *m_data = nullptr;
    MNotifier *m_owner = nullptr;
    int m_listSlot = -1;
    bool m_loading = false;
    bool m_arrowKey = false;
    bool m_diveLayout = true;
    double m_runningMaxDepth = 0;
    TDiveListStatistics m_statistics;
    QString m_printPdf;
    TColumnSorter *m_sorter = nullptr;

    QTabWidget *m_tabs = nullptr;
    QWidget *m_tabDetails = nullptr;
    QWidget *m_tabContents = nullptr;
    QWidget *m_tabIgnored = nullptr;
    QWidget *m_tabStatistics = nullptr;
    TDiveListGrid *m_grid = nullptr;
    TSectionStrip *m_footer = nullptr;
    TDBEdit *m_nameEdit = nullptr;
    TDBMemo *m_descriptionEdit = nullptr;
    QMenu *m_diveMenu = nullptr;
    QMenu *m_plainMenu = nullptr;
    QAction *m_copy = nullptr;
    QAction *m_customize = nullptr;
    QAction *m_print = nullptr;
    QAction *m_delete = nullptr;
    platform::SeriesChart *m_chart = nullptr;
    platform::PointSeries *m_seriesDiveTime = nullptr;
    platform::PointSeries *m_seriesMaxDepth = nullptr;
    platform::PointSeries *m_seriesCumulative = nullptr;
    QCPAxis *m_customAxis = nullptr;
    QHash<QString, QLabel *> m_statisticValues;
    QList<QLabel *> m_statisticCaptions;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_descriptionLabel = nullptr;
};
