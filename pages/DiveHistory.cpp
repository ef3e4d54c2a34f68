// The dive history window: the day list and the daily profile chart.
#include "DiveHistory.h"

#include "FormPlacement.h"
#include "GuardedCall.h"
#include "SectionStrip.h"
#include "datastore/TNembo9Data.h"
#include "datastore/ZyloDateTime.h"
#include "datastore/helpers/FixString.h"
#include "datastore/helpers/UnitFactors.h"
#include "platform/ChartPoints.h"
#include "platform/ClassLibraryColour.h"
#include "platform/RegionalSettings.h"
#include "platform/SeriesChart.h"

#include <QApplication>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

// Lists a user's logs of one gas mode day by day and draws the depth curve of the day that is
// clicked. LoadHistory reads the logs in date order and folds each run of equal dates into one
// row, with year, month and day in hidden columns. dxProfileClick reads these back and has
// ShowDailyProfile string that day's samples together. Both queries go through Query and share one
// data set slot, so each replaces the rows of the other. The data must be set before either can
// show anything.
QPointer<TfrmDiveHistory> frmDiveHistory;

namespace
{

using UnitFactors::FeetPerMetre;
// The value of I_CUSTOM1 by which the queries pick the logs of this window; the free-dive tab
// carries it as its tag.
constexpr int kFreeDiving = 3;

// The surface mark: a small white wave on blue, drawn in code.
QPixmap SurfaceMark()
{
    QPixmap pixmap(9, 9);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 64, 160), 1));
    p.setBrush(QColor(0, 128, 255));
    // The half-pixel offset lets the one-pixel pen cover 0 to 9, so the circle just fills the
    // picture.
    p.drawEllipse(QRectF(0.5, 0.5, 8, 8));
    p.setPen(QPen(Qt::white, 1));
    p.drawLine(QPointF(2, 5), QPointF(4.5, 3.5));
    p.drawLine(QPointF(4.5, 3.5), QPointF(7, 5));
    return pixmap;
}

QString ShortDate(int year, int month, int day)
{
    // Values that make no real date, such as month 0, give an empty text.
    return QDate(year, month, day).toString(platform::Regional().shortDateFormat);
}

// Durations are shown as hours, minutes and seconds with the hours going on past a day: the day list's
// cumulative time passes 24 hours, where a time of day would start again at 0.
QString DurationText(double seconds)
{
    return SecToTimeStr(seconds, false, true);
}

} // namespace

TfrmDiveHistory::TfrmDiveHistory(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmDiveHistory"));
    resize(900, 600);
    auto *layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("pcHistory"));
    m_tabs->setDocumentMode(true);
    auto *scuba = new QWidget;
    auto *freeDives = new QWidget;
    auto *chartTab = new QWidget;
    for (QWidget *tab : {scuba, freeDives, chartTab})
        m_tabs->addTab(tab, QString());
    // Only the free-dive tab shows; its tag is the gas mode it lists.
    m_tabs->setTabVisible(0, false);
    m_tabs->setTabVisible(2, false);
    freeDives->setProperty("tag", kFreeDiving);
    scuba->setProperty("tag", 0);
    m_tabs->setCurrentWidget(freeDives);
    layout->addWidget(m_tabs, 1);

    auto *tabLayout = new QVBoxLayout(freeDives);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Vertical, freeDives);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setChildrenCollapsible(false);
    tabLayout->addWidget(splitter);
    auto *top = new QWidget(splitter);
    BuildDayList(top);
    m_chartPanel = new QWidget(splitter);
    m_chartPanel->setObjectName(QStringLiteral("pnlDailyChart"));
    BuildChartPanel(m_chartPanel);
    splitter->addWidget(top);
    splitter->addWidget(m_chartPanel);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    // Handle 1 stands between the list and the chart panel; handle 0 belongs to the first widget
    // and is never shown. It is fetched after both widgets have their final order.
    m_splitterHandle = splitter->handle(1);
    // The chart stays away until a day is clicked.
    ShowChartPanel(false);

    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    // Comes last, because it sets texts on the list, the bands and the chart, which must all exist
    // by now.
    retranslateUi();
}

void TfrmDiveHistory::retranslateUi()
{
    setWindowTitle(tr("Dive History"));
    m_tabs->setTabText(0, tr("Scuba Dive history"));
    m_tabs->setTabText(1, tr("Free dive history"));
    m_tabs->setTabText(2, tr("Chart"));
    m_close->setText(tr("&Close"));
    // "Max. depth" and "Dive time" each appear twice; the bands set below tell the longest dive's
    // pair from the deepest dive's. The last three columns are hidden and need no caption.
    m_dayList->setHeaderLabels({tr("Date"), tr("Max. depth"), tr("Dive time"), tr("Max. depth"),
                                tr("Dive time"), tr("Total dive time"), tr("Total dives"), tr("Avg. depth"),
                                tr("Cumulative divetime"), QString(), QString(), QString()});
    // A column is at least as wide as its caption.
    WidenSectionsToCaptions(m_dayList->header());
    m_bands->SetBands({{QString(), {colDate}},
                       {tr("Longest dive"), {colLongestDepth, colLongestTime}},
                       {tr("Deepest dive"), {colDeepestDepth, colDeepestTime}},
                       {QString(), {colTotalTime}},
                       {QString(), {colTotalDives}},
                       {QString(), {colAvgDepth}},
                       {QString(), {colCumulative}}});
    m_hide->setText(tr("Hide daily view"));
    m_chart->xAxis->setLabel(tr("Dive time (min)"));
    ShowChartCaptions();
    // Axis labels are painted by the plot itself, so the new ones appear only with a replot.
    m_chart->replot();
}

void TfrmDiveHistory::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TfrmDiveHistory::ShowChartCaptions()
{
    // The constructor gets here through retranslateUi before any data is set, so a null m_data is
    // normal and counts as metres.
    const bool feet = m_data != nullptr && m_data->DepthUnit == 1;
    m_chart->yAxis->setLabel(FixString(12111).toUpper() +
                             (feet ? QStringLiteral(" (ft)") : QStringLiteral(" (m)")));
    // The date joins the title once ShowDailyProfile has set a day; until then the title stands
    // alone.
    m_chartTitle->setText(m_shownDay.isValid()
                              ? FixString(12180) + QStringLiteral(": ") +
                                    ShortDate(m_shownDay.year(), m_shownDay.month(), m_shownDay.day())
                              : FixString(12180));
}

void TfrmDiveHistory::BuildDayList(QWidget *top)
{
    auto *layout = new QVBoxLayout(top);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_dayList = new QTreeWidget(top);
    m_dayList->setObjectName(QStringLiteral("dxProfile"));
    m_dayList->setColumnCount(ColumnCount);
    m_dayList->setRootIsDecorated(false);
    m_dayList->setUniformRowHeights(true);
    m_dayList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_dayList->setFrameShape(QFrame::NoFrame);
    m_dayList->setStyleSheet(QStringLiteral("QTreeView::item { height: 20px; }"));
    // The bands above cover neighbouring columns, so a column dragged elsewhere would end up under
    // the wrong heading.
    m_dayList->header()->setSectionsMovable(false);
    m_dayList->header()->setSectionResizeMode(QHeaderView::Interactive);
    // One width for each column before colYear, in column order; a new visible column needs its
    // entry here, or the loop reads past the end.
    const int widths[] = {90, 80, 75, 80, 75, 100, 75, 80, 120};
    for (int c = 0; c < colYear; ++c)
        m_dayList->setColumnWidth(c, widths[c]);
    for (int c = colYear; c < ColumnCount; ++c)
        m_dayList->setColumnHidden(c, true);
    for (int c = colLongestDepth; c < colYear; ++c)
        m_dayList->headerItem()->setTextAlignment(c, Qt::AlignCenter);

    m_bands = new TSectionStrip(m_dayList->header(), top);
    m_bands->setObjectName(QStringLiteral("dxProfileBands"));
    layout->addWidget(m_bands);
    layout->addWidget(m_dayList, 1);
    connect(m_dayList, &QTreeWidget::itemClicked, this, [this] { dxProfileClick(); });
}

void TfrmDiveHistory::BuildChartPanel(QWidget *panel)
{
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *titleBar = new QWidget(panel);
    titleBar->setObjectName(QStringLiteral("pnlChartTitle"));
    // A plain child widget paints its palette's window colour only with this switched on.
    titleBar->setAutoFillBackground(true);
    QPalette palette = titleBar->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Mid));
    titleBar->setPalette(palette);
    auto *titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(6, 2, 6, 2);
    m_chartTitle = new QLabel(titleBar);
    m_chartTitle->setObjectName(QStringLiteral("lblChartTitle"));
    QFont bold = m_chartTitle->font();
    bold.setBold(true);
    m_chartTitle->setFont(bold);
    m_hide = new QPushButton(titleBar);
    m_hide->setObjectName(QStringLiteral("btnHideDailyView"));
    titleLayout->addWidget(m_chartTitle, 1);
    titleLayout->addWidget(m_hide);
    layout->addWidget(titleBar);
    connect(m_hide, &QPushButton::clicked, this, [this] { btnHideDailyViewClick(); });

    auto *plotArea = new QWidget(panel);
    auto *grid = new QGridLayout(plotArea);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    m_chart = new platform::SeriesChart(plotArea);
    m_chart->setObjectName(QStringLiteral("Chart1"));
    m_chart->setBackground(Qt::white);
    m_chart->setMinimumHeight(160);
    m_chart->legend->setVisible(false);
    // Depth counts downwards, with the surface at the top of the plot.
    m_chart->yAxis->setRangeReversed(true);
    // The axis runs in seconds and its labels show minutes, turned by Chart1GetAxisLabel.
    m_chart->xAxis->setTicker(platform::LabelTicker::Make(
        [this](double v) {
            return GuardedCall("TfraDiveList::ChartDiveLogGetAxisLabel -> ", QString(),
                               [&] { return Chart1GetAxisLabel(m_chart->xAxis, v); });
        },
        60));
    m_profile = new platform::AreaSeries(m_chart);
    m_profile->SetColor(platform::ClassLibraryColour(14655841));
    m_profile->SetPenColor(Qt::transparent);
    m_profile->SetShowInLegend(false);
    m_surface = new platform::PicturePointSeries(m_chart);
    m_surface->SetShowInLegend(false);
    const QPixmap mark = SurfaceMark();
    // The picture is captured by value, since the local variable is gone when the series asks for
    // it.
    m_surface->OnGetImage = [mark](int) { return mark; };
    m_surface->SetPointerSize(mark.size());

    // The cursor: a red dotted line that follows the mouse over the plot.
    m_cursor = new QCPItemStraightLine(m_chart);
    m_cursor->setPen(QPen(Qt::red, 1, Qt::DotLine));
    // The line runs endlessly through its two points. Equal x values make it vertical, and the y
    // values need only differ.
    m_cursor->point1->setCoords(0, 0);
    m_cursor->point2->setCoords(0, 1);
    m_cursor->setVisible(false);
    connect(m_chart, &QCustomPlot::mouseMove, this, [this](QMouseEvent *event) {
        const bool inside = m_chart->axisRect()->rect().contains(event->pos());
        if (inside) {
            const double x = m_chart->xAxis->pixelToCoord(event->pos().x());
            m_cursor->point1->setCoords(x, 0);
            m_cursor->point2->setCoords(x, 1);
        }
        // When the mouse leaves the plot one more replot is needed to wipe the line; after that,
        // moves outside cost nothing. The queued replot merges a burst of mouse moves into fewer
        // redraws.
        if (inside || m_cursor->visible()) {
            m_cursor->setVisible(inside);
            m_chart->replot(QCustomPlot::rpQueuedReplot);
        }
    });

    m_horizontal = new QScrollBar(Qt::Horizontal, plotArea);
    m_horizontal->setObjectName(QStringLiteral("sbHorizontal"));
    // The bar's value is the end of the time axis in seconds, here up to 30000, which is 500
    // minutes.
    m_horizontal->setRange(5, 30000);
    m_vertical = new QScrollBar(Qt::Vertical, plotArea);
    m_vertical->setObjectName(QStringLiteral("sbVertical"));
    // The value is the lower edge of the plot in the depth unit shown, so the same limits hold for
    // metres and feet.
    m_vertical->setRange(9, 250);
    connect(m_horizontal, &QScrollBar::valueChanged, this, [this](int value) {
        m_chart->xAxis->setRangeUpper(value);
        m_chart->replot();
    });
    connect(m_vertical, &QScrollBar::valueChanged, this, [this](int value) {
        m_chart->yAxis->setRangeUpper(value);
        m_chart->replot();
    });
    grid->addWidget(m_chart, 0, 0);
    grid->addWidget(m_vertical, 0, 1);
    grid->addWidget(m_horizontal, 1, 0);
    layout->addWidget(plotArea, 1);
}

void TfrmDiveHistory::ShowChartPanel(bool show)
{
    // Panel and handle go together, which leaves the day list the full height while no chart
    // shows.
    m_chartPanel->setVisible(show);
    m_splitterHandle->setVisible(show);
}

bool TfrmDiveHistory::Query(const QString &sql, const QVariantList &params)
{
    // The first call creates and opens the slot; later calls run their own statement in it.
    if (m_slot < 0) {
        const int slot =
            m_data->CreateDataSet(sql, nullptr, {}, {}, clUseClient, ltPessimistic, 1000, ctKeyset, params);
        // m_slot stays negative after a failure, so the next call tries to create the data set
        // again.
        if (slot < 0)
            return false;
        m_slot = slot;
        m_data->OpenDataSet(slot);
    } else {
        m_data->RefreshDataSet2(m_slot, sql, params);
    }
    TADODataSet *rows = m_data->GetDataSet(m_slot);
    // True means that the data set is open; it may still hold no rows, and the callers' loops then
    // run zero times.
    return rows != nullptr && rows->Active();
}

// The value must already be in the unit shown, because only the unit's name is added here.
QString TfrmDiveHistory::DepthText(double value) const
{
    // "0.0" with the regional decimal separator, then the unit.
    QString text = QString::asprintf("%.1f", value);
    // asprintf writes a point whatever the locale: 12.34 gives "12.3", which becomes "12,3" where
    // the comma is the separator.
    text.replace(QLatin1Char('.'), platform::Regional().decimalSeparator);
    return text +
           (m_data != nullptr && m_data->DepthUnit == 1 ? QStringLiteral(" ft") : QStringLiteral(" m"));
}

void TfrmDiveHistory::LoadHistory(int gasMode)
{
    // The chart belongs to a day of the old list, so it goes before the list is emptied.
    ShowChartPanel(false);
    m_dayList->clear();
    if (m_data == nullptr)
        return;
    GuardedCall("Grid:", [&] {
        // Ignored logs count like the others. Within a day the logs come in the order of their start.
        if (!Query(
                QStringLiteral("SELECT Year(STARTTIME) AS Y, Month(STARTTIME) AS M, Day(STARTTIME) AS D, "
                               "DISTANCE, D_CUSTOM9, D_CUSTOM10 FROM ITEMS WHERE TYPE = ? AND USERID = ? AND "
                               "I_CUSTOM1 = ? ORDER BY Year(STARTTIME), Month(STARTTIME), Day(STARTTIME), "
                               "STARTTIME, ITEMID"),
                {int(ikDiveLog), m_data->CurrentUserId, gasMode}))
            return;
        TADODataSet *rows = m_data->GetDataSet(m_slot);
        TField *year = rows->FieldByName(QStringLiteral("Y"));
        TField *month = rows->FieldByName(QStringLiteral("M"));
        TField *day = rows->FieldByName(QStringLiteral("D"));
        TField *time = rows->FieldByName(QStringLiteral("DISTANCE"));
        TField *depth = rows->FieldByName(QStringLiteral("D_CUSTOM9"));
        TField *mean = rows->FieldByName(QStringLiteral("D_CUSTOM10"));
        const bool feet = m_data->DepthUnit == 1;

        // The running sums are in metres and whole seconds. All but cumulative start again with
        // each day: days of 300 and 200 seconds show 300 and then 500 as cumulative time.
        qint64 dayTime = 0, cumulative = 0, longest = 0, deepestTime = 0;
        int count = 0;
        double meanSum = 0, deepest = 0, longestDepth = 0;
        const int total = rows->RecordCount();
        for (int recNo = 1; recNo <= total; ++recNo) {
            int y, m, d;
            {
                // This peek ends with its block, before the one on the following record is made.
                // The date is copied to y, m and d so that it can still be compared and shown
                // afterwards.
                TADODataSet::TRowPeek peek(*rows, recNo);
                y = year->AsInteger();
                m = month->AsInteger();
                d = day->AsInteger();
                const qint64 t = std::llround(time->AsFloat());
                const double metres = depth->AsFloat();
                dayTime += t;
                cumulative += t;
                ++count;
                meanSum += mean->AsFloat();
                // Of two equally deep dives the earlier one stays. On a day without any depth
                // above 0, both the greatest depth and its time stay 0.
                if (metres > deepest) {
                    deepest = metres;
                    deepestTime = t;
                }
                // Keeps the depth of the longest dive, which need not be the deepest: 60 s to 20 m
                // and 90 s to 12 m give 12 m here.
                if (t > longest) {
                    longest = t;
                    longestDepth = metres;
                }
            }
            // The last record closes its day without a look at the next one, which does not exist.
            bool dayEnds = recNo == total;
            if (!dayEnds) {
                TADODataSet::TRowPeek next(*rows, recNo + 1);
                // Works because the query sorts by date, so the logs of one day stand next to each
                // other. Without that order a day would be split over several rows.
                dayEnds = year->AsInteger() != y || month->AsInteger() != m || day->AsInteger() != d;
            }
            if (!dayEnds)
                continue;
            // Converted once, when the day is complete. The sums are cleared below, so the next
            // day starts in metres again.
            if (feet) {
                deepest *= FeetPerMetre;
                longestDepth *= FeetPerMetre;
                meanSum *= FeetPerMetre;
            }
            auto *item = new QTreeWidgetItem(m_dayList);
            item->setText(colDate, ShortDate(y, m, d));
            item->setText(colLongestDepth, DepthText(longestDepth));
            item->setText(colLongestTime, DurationText(double(longest)));
            item->setText(colDeepestDepth, DepthText(deepest));
            item->setText(colDeepestTime, DurationText(double(deepestTime)));
            item->setText(colTotalTime, DurationText(double(dayTime)));
            item->setText(colTotalDives, QString::number(count));
            // The plain mean of the dives' own means, whatever their length: 4 m and 8 m give 6 m.
            // The count is at least 1 here, as the record just read belongs to the day.
            item->setText(colAvgDepth, DepthText(meanSum / count));
            item->setText(colCumulative, DurationText(double(cumulative)));
            // The date is kept as plain numbers for the click, since the visible text follows the
            // regional format and would be hard to read back.
            item->setText(colYear, QString::number(y));
            item->setText(colMonth, QString::number(m));
            item->setText(colDay, QString::number(d));
            for (int c = colLongestDepth; c < colYear; ++c)
                item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
            // The cumulative time is left out on purpose of this reset, as it runs on through the
            // whole list.
            dayTime = longest = deepestTime = 0;
            count = 0;
            meanSum = deepest = longestDepth = 0;
        }
    });
}

void TfrmDiveHistory::dxProfileClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QTreeWidgetItem *item = m_dayList->currentItem();
    if (item != nullptr) {
        ShowDailyProfile(item->text(colYear).toInt(), item->text(colMonth).toInt(), kFreeDiving,
                         item->text(colDay).toInt());
        ShowChartPanel(true);
        // Lets the splitter lay out the panel just shown. The list gets shorter by that, and the
        // scrolling below has to work with its new height to bring the clicked day to the top.
        QApplication::processEvents();
        m_dayList->setCurrentItem(item);
        item->setSelected(true);
        m_dayList->scrollToItem(item, QAbstractItemView::PositionAtTop);
    } else {
        ShowChartPanel(false);
    }
    // Each override cursor set needs one restore, so both branches end here.
    QApplication::restoreOverrideCursor();
}

void TfrmDiveHistory::btnHideDailyViewClick()
{
    // The curve and its day stay in the chart; clicking a day replaces them and shows the panel
    // again.
    ShowChartPanel(false);
}

void TfrmDiveHistory::ShowDailyProfile(int year, int month, int gasMode, int day)
{
    if (m_data == nullptr)
        return;
    GuardedCall("Grid:", [&] {
        const bool feet = m_data->DepthUnit == 1;
        // Half a metre in the unit shown, about 1.64 when depths are in feet, because it is
        // compared with converted depths.
        const double threshold = feet ? 0.5 * FeetPerMetre : 0.5;
        m_profile->Clear();
        m_surface->Clear();
        // The curve starts at the surface, one interval before the first sample.
        m_profile->AddXY(0, 0);
        double time = 0;
        int maxDepth = 0;
        // A log without samples still gives one row (without a depth).
        if (Query(QStringLiteral(
                      "SELECT I.I_CUSTOM4 AS INTERVAL, T.ALTITUDE AS ALTITUDE FROM ITEMS I LEFT JOIN "
                      "TRACKPOINTS T ON T.LOGID = I.ITEMID WHERE I.TYPE = ? AND I.USERID = ? AND "
                      "I.I_CUSTOM1 = ? AND Year(I.STARTTIME) = ? AND Month(I.STARTTIME) = ? AND "
                      "Day(I.STARTTIME) = ? ORDER BY I.STARTTIME, I.ITEMID, T.SAMPLETIME"),
                  {int(ikDiveLog), m_data->CurrentUserId, gasMode, year, month, day})) {
            TADODataSet *rows = m_data->GetDataSet(m_slot);
            TField *interval = rows->FieldByName(QStringLiteral("INTERVAL"));
            TField *altitude = rows->FieldByName(QStringLiteral("ALTITUDE"));
            const int total = rows->RecordCount();
            for (int recNo = 1; recNo <= total; ++recNo) {
                TADODataSet::TRowPeek peek(*rows, recNo);
                // Each row moves the time on by its own log's interval: three samples at 2 seconds
                // stand at 2, 4 and 6. The sum is not reset between logs, so the day's dives
                // follow one another without the real pauses between them.
                time += interval->AsInteger();
                // A missing depth, as in the single row of a log without samples, is drawn at the
                // surface.
                double depth = altitude->IsNull() ? 0.0 : altitude->AsFloat();
                if (feet)
                    depth *= FeetPerMetre;
                // Holds whole units, cut off: a greatest depth of 12.7 gives 12, and the axis then
                // ends at 12 + 5 = 17, still below the curve.
                if (depth > maxDepth)
                    maxDepth = static_cast<int>(depth);
                m_profile->AddXY(time, depth);
                // The marks stand in a line at the threshold and not at the sample's depth: a
                // sample at 0.2 m gets its mark at 0.5 m.
                if (depth <= threshold)
                    m_surface->AddXY(time, threshold);
            }
        }
        m_chart->xAxis->setRange(0, time);
        m_chart->yAxis->setRange(0, maxDepth + 5);
        // The bars show where the axes end; moving them moves the ends.
        const QSignalBlocker blockH(m_horizontal);
        const QSignalBlocker blockV(m_vertical);
        // A bar clamps its value to its range, but with its signals blocked the axis keeps the
        // true end. After 40000 seconds the bar stands at 30000 while the whole day is drawn.
        m_horizontal->setValue(static_cast<int>(time));
        m_vertical->setValue(maxDepth + 5);
        // Has to be set before the captions are shown, since the title takes its date from it.
        m_shownDay = QDate(year, month, day);
        ShowChartCaptions();
        m_chart->replot();
    });
}

QString TfrmDiveHistory::Chart1GetAxisLabel(const QCPAxis *axis, double value) const
{
    // Whole minutes, cut off: 150 seconds read "2". Another axis would get its value unchanged.
    if (axis == m_chart->xAxis)
        return QString::number(static_cast<qint64>(value / 60));
    return QString::number(value);
}

// Opens the window modally and returns when it is closed. One window is made and then used again;
// the pointer turns null if its owner deletes it, and the next call makes a new one. The data is
// set first and the list loaded on each opening, so logs added in between are included.
void ShowFreeDiveHistory(TNembo9Data *data, QWidget *owner)
{
    GuardedCall("TfrmMain::FreeDiveHistory1Click -> ", [&] {
        if (frmDiveHistory == nullptr)
            frmDiveHistory = new TfrmDiveHistory(owner);
        frmDiveHistory->SetDB(data);
        frmDiveHistory->LoadHistory(kFreeDiving);
        frmDiveHistory->exec();
    });
}
