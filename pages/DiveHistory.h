// The dive history window "Dive History": the diver's dive logs of one gas mode summed up day by day (the
// longest and the deepest dive, the day's total, count, average depth and the cumulative time so far),
// and for a clicked day the depth profiles of that day's free dives drawn one after the other.
//
// The window is made once at start-up (frmDiveHistory) and reused: the caller stores the data module,
// calls LoadHistory with the gas mode and shows the window modally; ShowFreeDiveHistory does the three
// steps for the main window's "Free Dive History..." command. Queries run in the window's own data-set
// slot with the user, the gas mode and the date bound as parameters.
#pragma once

#include <QDate>
#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;
class QScrollBar;
class QTabWidget;
class QTreeWidget;
class QWidget;
class QCPAxis;
class QCPItemStraightLine;
class TNembo9Data;
class TSectionStrip;

namespace platform
{
class AreaSeries;
class PicturePointSeries;
class SeriesChart;
} // namespace platform

class TfrmDiveHistory : public QDialog
{
    Q_OBJECT
public:
    // The day list's columns; the last three are hidden and hold the row's date.
    enum Column {
        colDate,
        colLongestDepth,
        colLongestTime,
        colDeepestDepth,
        colDeepestTime,
        colTotalTime,
        colTotalDives,
        colAvgDepth,
        colCumulative,
        colYear,
        colMonth,
        colDay,
        ColumnCount
    };

    explicit TfrmDiveHistory(QWidget *owner = nullptr);

    void SetDB(TNembo9Data *data) { m_data = data; }
    TNembo9Data *DB() const { return m_data; }

    // gasMode: the I_CUSTOM1 code of the logs to sum up (0 air, 1 nitrox, 2 gauge, 3 free, 4 mixed air).
    void LoadHistory(int gasMode);
    void ShowDailyProfile(int year, int month, int gasMode, int day);
    void dxProfileClick();
    void btnHideDailyViewClick();
    // The label of a tick of the daily chart's bottom axis: whole minutes of the seconds.
    QString Chart1GetAxisLabel(const QCPAxis *axis, double value) const;

    QTreeWidget *DayList() const { return m_dayList; }
    TSectionStrip *Bands() const { return m_bands; }
    QTabWidget *PageControl() const { return m_tabs; }
    QWidget *ChartPanel() const { return m_chartPanel; }
    QWidget *Splitter() const { return m_splitterHandle; }
    QLabel *ChartTitle() const { return m_chartTitle; }
    QPushButton *HideDailyView() const { return m_hide; }
    platform::SeriesChart *Chart() const { return m_chart; }
    platform::AreaSeries *ProfileSeries() const { return m_profile; }
    platform::PicturePointSeries *SurfaceMarks() const { return m_surface; }
    QCPItemStraightLine *CursorLine() const { return m_cursor; }
    QScrollBar *HorizontalBar() const { return m_horizontal; }
    QScrollBar *VerticalBar() const { return m_vertical; }
    int Slot() const { return m_slot; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();
    // The chart's title (the day shown, when one is) and its depth axis label.
    void ShowChartCaptions();
    void BuildDayList(QWidget *tab);
    void BuildChartPanel(QWidget *tab);
    // Runs the query in the window's slot (made on first use); false when there is no slot.
    bool Query(const QString &sql, const QVariantList &params);
    void ShowChartPanel(bool show);
    QString DepthText(double value) const;

    TNembo9Data *m_data = nullptr;
    int m_slot = -1;

    QTabWidget *m_tabs = nullptr;
    QTreeWidget *m_dayList = nullptr;
    TSectionStrip *m_bands = nullptr;
    QWidget *m_chartPanel = nullptr;
    QWidget *m_splitterHandle = nullptr;
    QLabel *m_chartTitle = nullptr;
    QPushButton *m_hide = nullptr;
    platform::SeriesChart *m_chart = nullptr;
    platform::AreaSeries *m_profile = nullptr;
    platform::PicturePointSeries *m_surface = nullptr;
    QCPItemStraightLine *m_cursor = nullptr;
    QScrollBar *m_horizontal = nullptr;
    QScrollBar *m_vertical = nullptr;
    QPushButton *m_close = nullptr;
    QDate m_shownDay; // the day whose profiles the chart shows; null before the first
};

extern QPointer<TfrmDiveHistory> frmDiveHistory;

// The main window's "Free Dive History...": the resident window (made here when there is none) gets the
// data module, loads gas mode 3 and is shown modally.
void ShowFreeDiveHistory(TNembo9Data *data, QWidget *owner);
