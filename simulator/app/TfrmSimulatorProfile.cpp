// The plan chart's series and the profile grid, both rebuilt from the plan after every change, the
// selected point, and the simulated state shown for a time in the instrument display, the tissue bars and
// the cylinder gauges.
#include "simulator/app/TfrmSimulator.h"

#include "datastore/helpers/FixString.h"
#include "datastore/helpers/UnitFactors.h"
#include "datastore/helpers/ZyloMath.h"
#include "platform/ChartTools.h"
#include "platform/Clipboard.h"
#include "platform/SeriesChart.h"
#include "platform/widgets/FormPlacement.h"
#include "simulator/app/ProfileGridModel.h"
#include "simulator/widgets/TfraCylinder.h"
#include "simulator/widgets/TfraDiveComputer.h"
#include "simulator/widgets/TfraTissue.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

namespace sondrel
{

namespace
{

// One column of the profile grid. The entry's position in kColumns is the column's index in the
// model, and BuildProfile uses that same index for the width and the hidden state, so the entries
// must not be reordered on their own.
struct ColumnSpec {
    const char *name;
    // Source text marked for translation. RetranslateProfile looks it up again each time it runs,
    // so no translated text is kept here.
    const char *caption;
    int width;
    // A hidden column stays in the model and can still be read: dx_col12 is hidden, yet its
    // seconds are the key for sorting and for finding a row.
    bool shown;
    bool right;
    // Centres the heading instead of setting it left; the cells follow the separate flag above.
    bool numericHeader;
};

// In display order.
const ColumnSpec kColumns[TfrmSimulator::ProfileColumnCount] = {
    {"dx_col01", QT_TRANSLATE_NOOP("TfrmSimulator", "Runtime"), 72, true, false, false},    {"dx_col02", QT_TRANSLATE_NOOP("TfrmSimulator", "Depth"), 51, true, true, true},
    {"dx_col04", QT_TRANSLATE_NOOP("TfrmSimulator", "Ceiling"), 72, true, true, true},      {"dx_col03", QT_TRANSLATE_NOOP("TfrmSimulator", "Gas"), 60, true, false, false},
    {"dx_col05", QT_TRANSLATE_NOOP("TfrmSimulator", "Stop time"), 72, false, false, false}, {"dx_col06", QT_TRANSLATE_NOOP("TfrmSimulator", "O2 %"), 45, true, true, true},
    {"dx_col07", QT_TRANSLATE_NOOP("TfrmSimulator", "PO2"), 50, true, true, true},          {"dx_col10", QT_TRANSLATE_NOOP("TfrmSimulator", "OTU"), 64, true, true, true},
    {"dx_col08", QT_TRANSLATE_NOOP("TfrmSimulator", "End"), 66, false, true, true},         {"dx_col09", QT_TRANSLATE_NOOP("TfrmSimulator", "CNS"), 78, true, true, true},
    {"dx_col11", QT_TRANSLATE_NOOP("TfrmSimulator", "Alarms"), 125, true, false, false},    {"dx_col12", QT_TRANSLATE_NOOP("TfrmSimulator", "seconds"), 96, false, false, false},
};

using UnitFactors::FeetPerMetre;

// The pictures of the mark series, drawn here.
QPixmap Square(const QColor &colour)
{
    QPixmap picture(8, 8);
    picture.fill(colour);
    return picture;
}

QPixmap Diamond(const QColor &colour, int size)
{
    QPixmap picture(size, size);
    // A new pixmap starts with undefined contents, so it is cleared before the painter is opened
    // on it.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::black);
    const double h = size / 2.0;
    // The right and lower tips stay half a pixel inside the picture so that the outline is not cut
    // off. With size 11, h is 5.5 and the corners are (5.5, 0), (10.5, 5.5), (5.5, 10.5) and (0,
    // 5.5).
    painter.drawPolygon(QPolygonF{{h, 0}, {size - 0.5, h}, {h, size - 0.5}, {0, h}});
    return picture;
}

QPixmap RightTriangle()
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setBrush(QColor(0, 128, 0));
    painter.setPen(Qt::black);
    painter.drawPolygon(QPolygonF{{0, 15}, {15, 15}, {0, 0}});
    return picture;
}

// The depth axis' labels through the window's label handler; the axis itself stays in metres.
class DepthTicker : public QCPAxisTicker
{
public:
    explicit DepthTicker(const TfrmSimulator *window) : m_window(window) {}

protected:
    // The base class writes the label from the tick in metres, and the window then rewrites that
    // text if the plan is in feet. Tick positions are not touched, so the axis range and the
    // series keep one unit.
    QString getTickLabel(double tick, const QLocale &locale, QChar formatChar, int precision) override
    {
        QString label = QCPAxisTicker::getTickLabel(tick, locale, formatChar, precision);
        m_window->Chart1GetAxisLabel(tick, label);
        return label;
    }

private:
    // Not owned. The plan's unit is asked for through it whenever a label is made, so the window
    // must outlive the axis that holds this ticker.
    const TfrmSimulator *m_window;
};

QString Number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

} // namespace

// Minutes are not carried into hours: 3725 s gives "62:05". The padding only adds a zero below
// ten, so 100 minutes or more take three digits.
QString TfrmSimulator::FormatMinSec(int seconds)
{
    const auto two = [](int v) {
        return v <= 9 ? QStringLiteral("0") + QString::number(v) : QString::number(v);
    };
    return two(seconds / 60) + QLatin1Char(':') + two(seconds % 60);
}

void TfrmSimulator::RetranslateProfile()
{
    QStringList captions;
    for (const ColumnSpec &layout : kColumns)
        captions << QCoreApplication::translate("TfrmSimulator", layout.caption);
    // One caption for each entry of kColumns, in the same order as the columns BuildProfile hands
    // to the model.
    m_profileModel->SetCaptions(captions);
    WidenSectionsToCaptions(dxProfile->horizontalHeader());
    Chart1->xAxis->setLabel(tr("Dive time (min)"));
    ShowUnitCaptions();
}

// Meant to run once, since a second call would make another set of series, tools and connections.
// The order matters: the series come first because the tools are built on them, and the tools come
// before tbEditClick, which switches them.
void TfrmSimulator::BuildProfile()
{
    Chart1->legend->setVisible(false);
    Chart1->setInteractions({});
    // With automatic margins on, the plot would replace the fixed ones set next. UpDown1Change
    // reads those margins to work out the width of the time axis.
    Chart1->axisRect()->setAutoMargins(QCP::msNone);
    Chart1->axisRect()->setMargins(QMargins(25 + 40, 15, 15, 15 + 30));
    Chart1->xAxis->setOffset(5);
    Chart1->yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new DepthTicker(this)));
    Chart1->yAxis->setTickLabelFont(QFont(QStringLiteral("Tahoma"), 8));
    for (QCPAxis *axis : {Chart1->xAxis, Chart1->yAxis}) {
        // Width 0 is a cosmetic pen, drawn one pixel wide at any scale.
        QPen grid(Qt::blue, 0, Qt::DotLine);
        axis->grid()->setPen(grid);
    }
    Chart1->xAxis2->setVisible(false);
    Chart1->yAxis2->setVisible(false);

    // The filled area and the line below get the same points in FillProfileGrid, so an index means
    // the same point in both. FormKeyDown relies on this when it checks an index of the line
    // against the area's count.
    serProfile = new platform::AreaSeries(Chart1);
    serProfile->SetColor(QColor(0xa6, 0xca, 0xf0));
    serProfile->SetPenColor(Qt::transparent);
    serProfile->SetShowInLegend(false);
    serProfileReal = new platform::LineSeries(Chart1);
    serProfileReal->SetColor(Qt::black);
    serProfileReal->SetPointerVisible(true, 9);
    serProfileReal->SetPointerLook(QCPScatterStyle::ssDiamond, Qt::black, QColor(255, 165, 0));
    serProfileReal->SetShowInLegend(false);
    serProfileReal->SetCursor(Qt::PointingHandCursor);
    serProfileReal->OnGetMarkText = [this](int index, QString &text) {
        serProfileRealGetMarkText(index, text);
    };
    // Builds a series that draws the same picture for each of its points. The picture is captured
    // by value, because the pixmap passed in is a temporary that is gone when the chart is
    // painted.
    const auto marks = [this](const QPixmap &picture) {
        auto *series = new platform::PicturePointSeries(Chart1);
        series->SetOrdered(false);
        series->SetShowInLegend(false);
        series->OnGetImage = [picture](int) { return picture; };
        series->SetPointerSize(picture.size());
        return series;
    };
    serAlarms = marks(Square(Qt::red));
    serWarnings = marks(Square(Qt::green));
    serGasChanges = marks(RightTriangle());
    serDeco = marks(Square(Qt::red));
    serSelectedPoint = marks(Diamond(Qt::red, 11));
    serSelectedPoint->SetColor(Qt::yellow);
    serDeco->SetCursor(Qt::PointingHandCursor);
    serWarnings->ShowTips([this](int index) { return serWarnings->MarkText(index); }, m_warningTip);
    platform::MarkLabelStyle gasLabels;
    gasLabels.visible = true;
    gasLabels.font = Chart1->font();
    gasLabels.font.setBold(true);
    gasLabels.transparency = 50;
    gasLabels.rounded = true;
    serGasChanges->SetMarkLabels(gasLabels);

    // The tools, made before the window's own mouse handlers so that they act first.
    toolAddSample = new platform::ChartCursorLine(Chart1, serProfile);
    toolAddSample->SetPen(QPen(Qt::red, 1, Qt::DotLine));
    // This callback is where a new point enters the plan. Chart1MouseUp only sets AddPointState;
    // toolAddSampleChange adds the point at the next cursor movement, provided LeftButtonState is
    // still set from the press.
    toolAddSample->OnChange = [this](double x, double y) { toolAddSampleChange(x, y); };
    // FormKeyDown asks this tool for the nearest point of the line when Delete is pressed.
    ChartTool1 = new platform::ChartNearestMarker(Chart1, serProfileReal);
    ChartTool1->SetLook(5, QPen(Qt::white, 1, Qt::DotLine));
    MoveProfilePoint = new platform::ChartDragPoint(Chart1, serProfileReal);
    // During a drag the callback only notes the index in DraggedPointIndex. The plan is rebuilt at
    // Chart1MouseUp, which snaps the time and removes overtaken points.
    MoveProfilePoint->OnDragPoint = [this](int index) { MoveProfilePointDragPoint(index); };
    MoveSelectedPoint = new platform::ChartDragPoint(Chart1, serSelectedPoint);
    MoveSelectedPoint->OnDragPoint = [this](int index) { MoveSelectedPointDragPoint(index); };
    // Gas changes are not dragged: the tool exists and stays off.
    MoveGasChange = new platform::ChartDragPoint(Chart1, serGasChanges);
    MoveGasChange->OnDragPoint = [this](int index) { MoveGasChangeDragPoint(index); };
    MoveGasChange->SetActive(false);
    // Brings the drag tools and the chart background in line with the edit button. It calls into
    // three of the tools made above, so it cannot run earlier.
    tbEditClick();

    serProfile->SetClickableFill(true);
    serProfile->OnMouseEnter = [this](int) { serProfileMouseEnter(); };
    // Enter and leave belong together: entering a point stops the cursor line and leaving starts
    // it again. Without the second handler the line would stand still until the edit button is
    // next used.
    serProfileReal->OnMouseEnter = [this](int) { serProfileRealMouseEnter(); };
    serProfileReal->OnMouseLeave = [this] { serProfileRealMouseLeave(); };
    serGasChanges->OnMouseEnter = [this](int) { serGasChangesMouseEnter(); };
    serGasChanges->OnMouseLeave = [this] { serGasChangesMouseLeave(); };

    QTableView &grid = *dxProfile;
    std::vector<ProfileGridColumn> columns;
    for (const ColumnSpec &layout : kColumns) {
        ProfileGridColumn column;
        column.name = QString::fromLatin1(layout.name);
        column.alignment = (layout.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        column.headerAlignment = layout.numericHeader ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
        columns.push_back(column);
    }
    // The columns go in before RetranslateProfile sets their captions, and before the widths and
    // hidden states below, which need existing sections.
    m_profileModel->SetColumns(std::move(columns));
    RetranslateProfile();
    for (int c = 0; c < ProfileColumnCount; ++c) {
        grid.setColumnWidth(c, kColumns[c].width);
        grid.setColumnHidden(c, !kColumns[c].shown);
    }
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setSelectionMode(QAbstractItemView::SingleSelection);
    grid.verticalHeader()->setDefaultSectionSize(20);
    grid.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Once the user moves a column its position differs from its index in the model. Copy1Click
    // translates between the two; other code should keep to model indexes.
    grid.horizontalHeader()->setSectionsMovable(true);
    grid.setShowGrid(true);
    // The grid's own sorting stays off: a header click sorts only the columns that
    // dxProfileColumnSorting allows, by dxProfileCompare.
    grid.setSortingEnabled(false);
    connect(grid.horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!dxProfileColumnSorting(column))
            return;
        QHeaderView *header = dxProfile->horizontalHeader();
        // A click on the column already marked as sorted upwards turns the order round; any other
        // click sorts upwards. FillProfileGrid takes the mark away, so the first click after a
        // refill sorts upwards again.
        const Qt::SortOrder order = header->isSortIndicatorShown() &&
                                            header->sortIndicatorSection() == column &&
                                            header->sortIndicatorOrder() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        SortProfileGrid(column, order);
    });
    connect(&grid, &QTableView::clicked, this, [this] { dxProfileClick(); });
    grid.installEventFilter(this);
    lblCopyProfile->installEventFilter(this);
    connect(Copy1, &QAction::triggered, this, [this] { Copy1Click(); });
    connect(Chart1, &QCustomPlot::mousePress, this,
            [this](QMouseEvent *event) { Chart1MouseDown(event->button(), event->position()); });
    connect(Chart1, &QCustomPlot::mouseMove, this,
            [this](QMouseEvent *event) { Chart1MouseMove(event->position()); });
    connect(Chart1, &QCustomPlot::mouseRelease, this,
            [this](QMouseEvent *event) { Chart1MouseUp(event->position()); });
    // keyPressEvent passes the arrow keys to Chart1KeyDown only while the chart has the focus, so
    // the chart must be able to take it.
    Chart1->setFocusPolicy(Qt::ClickFocus);
    // Slots run in the order they were connected, so Chart1MouseUp has finished with the release
    // before the chart takes the focus here.
    connect(Chart1, &QCustomPlot::mouseRelease, this, [this](QMouseEvent *event) {
        if (event->button() == Qt::LeftButton)
            Chart1Click();
    });
    Chart1->installEventFilter(this);
    // Gives both axes their first ranges from the scroll bars' values.
    UpDown1Change();
    UpDown2Change();
}

void TfrmSimulator::Chart1GetAxisLabel(double, QString &text) const
{
    // The finished label is read back as a number and converted, so "10" becomes "33" and "20"
    // becomes "66". In metres the text stays as the ticker wrote it.
    if (m_plan->DepthInFeet())
        text = QString::number(MakeDouble(text, false) * FeetPerMetre, 'f', 0);
}

void TfrmSimulator::serProfileRealGetMarkText(int, QString &text) const
{
    // Emptying the text keeps the points of the line without labels.
    text.clear();
}

void TfrmSimulator::UpDown1Change()
{
    // The time 0 and the maximum stand 5 pixels inside the axis' ends.
    const double maximum = UpDown1->value();
    const QMargins margins = Chart1->axisRect()->margins();
    const int width = Chart1->width() - margins.left() - margins.right();
    // The padded range covers the full width, so the pad in minutes is 5 * maximum / (width - 10).
    // With 510 pixels and 50 minutes it is 0.5: the axis runs from -0.5 to 50.5 at 10 pixels a
    // minute, and 0.5 minutes are 5 pixels. The test on the width keeps the divisor above zero
    // while the chart is still very narrow.
    const double pad = width > 20 ? 5 * maximum / (width - 10) : 0;
    Chart1->xAxis->setRange(-pad, maximum + pad);
    Chart1->replot();
}

void TfrmSimulator::UpDown2Change()
{
    // The scroll bar's value is in metres whatever unit the labels show; SimuDescentClick converts
    // feet before setting it.
    Chart1->yAxis->setRange(0, UpDown2->value());
    Chart1->replot();
}

bool TfrmSimulator::dxProfileColumnSorting(int column) const
{
    // The column is recognised by its name rather than its index, so the answer does not depend on
    // the order of kColumns.
    return m_profileModel->headerData(column, Qt::Horizontal, Qt::UserRole + 1).toString() ==
           QLatin1String("dx_col12");
}

int TfrmSimulator::dxProfileCompare(int row1, int row2, int sortedColumn, Qt::SortOrder order) const
{
    const auto text = [this](int row, int column) { return m_profileModel->Text(row, column); };
    int result = 0;
    // Runtime is sorted by the hidden seconds, because as text "100:00" would come before "99:00".
    if (sortedColumn == dx_col12 || sortedColumn == dx_col01) {
        // An empty or unreadable cell counts as 0.
        const int a = text(row1, dx_col12).toInt();
        const int b = text(row2, dx_col12).toInt();
        result = a < b ? -1 : a > b ? 1 : 0;
    } else {
        result = QString::localeAwareCompare(text(row1, sortedColumn), text(row2, sortedColumn));
        // Only the sign of the text comparison has a meaning, so it is reduced to -1, 0 or 1 like
        // the numeric branch.
        result = result < 0 ? -1 : result > 0 ? 1 : 0;
    }
    // Equal rows give 0 in both directions, which lets the stable sort keep them in their present
    // order.
    return order == Qt::AscendingOrder ? result : -result;
}

void TfrmSimulator::SortProfileGrid(int column, Qt::SortOrder order)
{
    // Row numbers are sorted instead of the rows themselves. The comparison reads the model by
    // these numbers, so the model must stay unchanged until the sort is done and Reorder takes the
    // result.
    std::vector<int> rows(static_cast<std::size_t>(m_profileModel->rowCount()));
    for (int r = 0; r < m_profileModel->rowCount(); ++r)
        rows[static_cast<std::size_t>(r)] = r;
    // Stability matters when a plan point and a deco alarm share a second: FillProfileGrid adds
    // the plan point first, and it stays first.
    std::stable_sort(rows.begin(), rows.end(),
                     [&](int a, int b) { return dxProfileCompare(a, b, column, order) < 0; });
    m_profileModel->Reorder(rows);
    dxProfile->horizontalHeader()->setSortIndicatorShown(true);
    dxProfile->horizontalHeader()->setSortIndicator(column, order);
}

void TfrmSimulator::ClearChartSeries()
{
    // The selected point's marker is not in this list; SelectPoint clears and places it. The list
    // type is spelled out because the series are of different classes and share only the base
    // pointer.
    for (platform::ChartSeries *series : std::initializer_list<platform::ChartSeries *>{
             serProfile, serProfileReal, serAlarms, serWarnings, serGasChanges, serDeco})
        series->Clear();
}

// Redraws the chart and the grid from the plan, so edits must be in the plan before the call;
// anything changed only in the chart is lost here. Point indexes may shift, which is why callers
// select a point afterwards.
void TfrmSimulator::FillProfileGrid()
{
    ClearChartSeries();
    std::vector<QStringList> rows;
    const TSimulation &plan = *m_plan;
    // Finds the simulated sample of the step that contains the time. A negative time counts as 0,
    // which happens when the step before the first point is asked for, and a time past the run
    // gives a default sample instead of reading outside the vector.
    const auto sampleAt = [&plan](int time) {
        const std::size_t index = static_cast<std::size_t>(std::max(0, time) / TSimulation::Step);
        return index < plan.samples.size() ? plan.samples[index] : samplepoint{};
    };
    for (const samplepoint &point : plan.plan) {
        // Unlisted points get neither a row nor a chart point, so an index into the line counts
        // listed points only and is not an index into plan.plan.
        if (!point.listed)
            continue;
        const samplepoint sample = sampleAt(point.time);
        const samplepoint previous = sampleAt(point.time - TSimulation::Step);
        QStringList cells;
        for (int c = 0; c < ProfileColumnCount; ++c)
            cells << QString();
        cells[dx_col01] = FormatMinSec(point.time);
        cells[dx_col02] = Number(point.depth, 0) + QStringLiteral(" m");
        cells[dx_col04] = Number(sample.ceiling, 1) + QStringLiteral(" m");
        // The split lies at 22: 21 takes the first text, 22 and above the second. Deco alarm rows
        // leave this cell empty, and dxProfileClick uses that to tell them from plan points.
        cells[dx_col03] = sample.o2 < 22 ? FixString(12113) : FixString(12122);
        cells[dx_col06] = QString::number(sample.o2) + QLatin1Char('%');
        cells[dx_col07] = Number(sample.po2, 1);
        cells[dx_col10] = Number(sample.otu, 1);
        cells[dx_col08] = Number(point.depth, 1) + QStringLiteral(" m");
        cells[dx_col09] = Number(sample.cns, 1);
        // If the oxygen share differs from the sample one step earlier, for instance 21 and then
        // 32, the gas change text is put before the point's own text.
        cells[dx_col11] =
            (point.time >= TSimulation::Step && sample.o2 != previous.o2 ? FixString(12124) + QLatin1Char(' ')
                                                                         : QString()) +
            point.text;
        cells[dx_col12] = QString::number(point.time);
        rows.push_back(cells);
        serProfileReal->AddXY(point.time / 60.0, point.depth);
        serProfile->AddXY(point.time / 60.0, point.depth);
    }
    // The label is also data: ReReadGasChanges reads the oxygen percentage back from it after a
    // move, so it must go on starting with the number, as in "32%".
    for (const gaschange &change : plan.gaschanges)
        serGasChanges->AddXY(change.time / 60.0, plan.DepthAt(change.time),
                             QString::number(change.o2) + QLatin1Char('%'));
    for (const alarm &a : plan.alarms) {
        const QString text = a.type == alarm::Deco         ? FixString(12116)
                             : a.type == alarm::AscentRate ? FixString(12201)
                             : a.type == alarm::LowGas     ? FixString(12202)
                                                           : QString();
        // An alarm type other than deco and ascent rate lands among the warnings, with an empty
        // text unless it is low gas.
        platform::PicturePointSeries *series = a.type == alarm::Deco         ? serDeco
                                               : a.type == alarm::AscentRate ? serAlarms
                                                                             : serWarnings;
        series->AddXY(a.time / 60.0, plan.DepthAt(a.time), text);
        // Deco alarms also get a grid row, with the gas and sample cells left empty. The other
        // alarms appear on the chart alone.
        if (a.type == alarm::Deco) {
            QStringList cells;
            for (int c = 0; c < ProfileColumnCount; ++c)
                cells << QString();
            cells[dx_col01] = FormatMinSec(a.time);
            cells[dx_col02] = Number(plan.DepthAt(a.time), 0) + QStringLiteral(" m");
            cells[dx_col11] = FixString(12116);
            cells[dx_col12] = QString::number(a.time);
            rows.push_back(cells);
        }
    }
    // Deco rows were added after the plan points, so it is the sort by seconds that puts them in
    // their place between them.
    m_profileModel->SetRows(std::move(rows));
    // The rows in time order, earliest first; the sort mark goes again.
    SortProfileGrid(dx_col12, Qt::AscendingOrder);
    dxProfile->horizontalHeader()->setSortIndicatorShown(false);

    // Both looks are reset first because the previous fill may have changed them. If the last
    // point is deeper than 1 m, the plan has not surfaced: a plan ending at 30 m shows as a plain
    // line, one ending at 0 m as the filled area. An empty plan keeps the reset state.
    serProfile->SetActive(true);
    serProfileReal->SetPenStyle(Qt::NoPen);
    const int last = serProfileReal->Count() - 1;
    if (last >= 0 && serProfileReal->YValue(last) > 1) {
        serProfile->SetActive(false);
        serProfileReal->SetPenStyle(Qt::SolidLine);
    }
    Chart1->replot();
    // The display and the bars show the plan as it now is at the time they showed, without waiting
    // for the mouse to move (after a drag, a Delete, a load or New).
    ShowStateAt(m_stateTime);
    // The hook is optional, and calling it unset would throw. It runs last, when chart, grid and
    // display already show the new plan.
    if (Document.FillProfileGrid)
        Document.FillProfileGrid();
}

void TfrmSimulator::SelectPoint(int index)
{
    // The index is stored before it is checked, here and in the plan. One outside the line, such
    // as -1, therefore means no selection: the marker is cleared and the grid's current row is
    // left alone.
    SelectedPointIndex = index;
    m_plan->SetSelPoint(index);
    serSelectedPoint->Clear();
    if (index < 0 || index >= serProfileReal->Count())
        return;
    const double x = serProfileReal->XValue(index);
    serSelectedPoint->AddXY(x, serProfileReal->YValue(index));
    Chart1->replot();
    // The chart holds minutes, and a time such as 123 s may come back slightly below 123. Rounding
    // restores the whole second so that it matches the text in dx_col12.
    const QString seconds = QString::number(qRound(x * 60));
    const ProfileGridModel &rows = *m_profileModel;
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.Text(r, dx_col12) == seconds) {
            // Setting the current row from code does not emit the clicked signal, so
            // dxProfileClick is not started from here.
            dxProfile->setCurrentIndex(rows.index(r, dx_col01));
            lblMessage->setText(FixString(12114) + QStringLiteral(": ") + rows.Text(r, dx_col01) +
                                QLatin1Char(' ') + FixString(12115) + QStringLiteral(": ") +
                                rows.Text(r, dx_col02));
            return;
        }
}

void TfrmSimulator::dxProfileClick()
{
    const int row = dxProfile->currentIndex().row();
    if (row < 0)
        return;
    const int t = m_profileModel->Text(row, dx_col12).toInt();
    // The cursor line and the display follow any row, but the selection changes only for plan
    // points, which have a gas text. Clicking a deco row leaves the selected point as it was.
    toolAddSample->SetXY(t / 60.0, m_plan->DepthAt(t));
    ShowStateAt(t);
    if (!m_profileModel->Text(row, dx_col03).isEmpty())
        for (int i = 0; i < serProfileReal->Count(); ++i)
            if (qRound(serProfileReal->XValue(i) * 60) == t) {
                SelectPoint(i);
                break;
            }
}

void TfrmSimulator::ShowStateAt(int time)
{
    // Kept as asked for, before the clamping and before the early return, so that FillProfileGrid
    // can show the same moment again even if the plan has become longer or was empty in between.
    m_stateTime = time;
    if (m_plan->plan.empty()) {
        fraDiveComputer1->Clear();
        fraTissue1->ShowCompartments({});
        return;
    }
    // The mouse can be left of the start or past the end of the dive; the state shown is then that
    // of the first or last moment.
    const int t = std::max(0, std::min(time, m_plan->GetDiveTime()));
    const std::size_t index = static_cast<std::size_t>(t / TSimulation::Step);
    const samplepoint sample = index < m_plan->samples.size() ? m_plan->samples[index] : samplepoint{};
    std::vector<int> percents;
    for (double v : sample.tissue)
        percents.push_back(static_cast<int>(v));
    fraTissue1->ShowCompartments(percents);

    TfraDiveComputer &display = *fraDiveComputer1;
    double depth = m_plan->DepthAt(t);
    double ceiling = sample.ceiling;
    // A ceiling above 0 but shallower than 3 m is shown as 3 m, so 1.2 becomes 3 while 0 stays 0.
    // This must come before the conversion to feet, as the limit is in metres.
    if (ceiling > 0 && ceiling < 3)
        ceiling = 3;
    if (m_plan->DepthInFeet()) {
        depth *= FeetPerMetre;
        ceiling *= FeetPerMetre;
    }
    display.depth = depth;
    display.ceiling = ceiling;
    display.divetime = t;
    // The run keeps bar; the display shows the user's unit.
    display.tankpressure = m_plan->PressureInPsi() && sample.pressure > 0
                               ? static_cast<int>(std::lround(sample.pressure * kPsiPerBar))
                               : static_cast<int>(sample.pressure);
    display.time = sample.stoptime;
    display.po2 = sample.po2;
    // The larger of the two values is shown, cut to a whole number: 12.7 and 30.2 give 30.
    display.olf = static_cast<int>(std::max(sample.cns, sample.otu));
    display.o2percent = sample.o2;
    display.sacrate = m_plan->GetSacRate();
    display.deco = sample.deco;
    display.airtime = sample.gastime;
    display.UpdateDisplay();
    UpdateCylinderGauges(t, sample.gasused);
}

void TfrmSimulator::UpdateCylinderGauges(int time, int used)
{
    // A cylinder in litres holds pressure x size; one in cubic feet the frame's gas volume, which the run
    // uses for it too.
    const auto full = [](const TfraCylinder &frame) {
        // A frame in litres with pressure 200 and size 12 holds 2400.
        return frame.sizeunit == 1 ? frame.gasvolume : static_cast<int>(frame.pressure * frame.size);
    };
    // In the first minute each gauge shows its full content, limited to the gauge's maximum.
    if (time < 60) {
        for (TfraCylinder *frame : fraCylinders)
            frame->prgSize->setValue(std::min(full(*frame), frame->prgSize->maximum()));
        return;
    }
    // The dive starts on 21 % until a gas change says otherwise. The loop does not stop at the
    // first match, so the last listed change at or before the time decides.
    int gas = 21;
    int changed = 0;
    for (const gaschange &change : m_plan->gaschanges)
        if (change.time <= time) {
            gas = static_cast<int>(change.o2);
            changed = change.time;
        }
    for (int i = 0; i < 3; ++i) {
        TfraCylinder &frame = *fraCylinders[i];
        // The cylinder in use is found by its oxygen percentage. The second and third count only
        // after a change later than time 0, so one that also holds 21 % is not drained from the
        // start. Frames passed over keep the value their gauge had.
        if (frame.o2percent != gas || (i > 0 && changed == 0))
            continue;
        // With nothing used yet, the first cylinder shows its full content, so a negative amount
        // cannot raise it above that.
        const int value = i == 0 && used <= 0 ? full(frame) : full(frame) - used;
        // More gas used than the cylinder held would give a negative value; the gauge then stands
        // at its minimum.
        frame.prgSize->setValue(std::clamp(value, frame.prgSize->minimum(), frame.prgSize->maximum()));
    }
}

void TfrmSimulator::Copy1Click()
{
    QStringList lines;
    QStringList captions;
    std::vector<int> columns;
    const QHeaderView *header = dxProfile->horizontalHeader();
    const ProfileGridModel &rows = *m_profileModel;
    for (int position = 0; position < rows.columnCount(); ++position) {
        // Walks the columns as they stand on the screen, so the copied text follows the user's
        // column order and leaves out hidden columns. The captions and the rows share this one
        // list and therefore line up.
        const int column = header->logicalIndex(position);
        if (dxProfile->isColumnHidden(column))
            continue;
        columns.push_back(column);
        captions << rows.Column(column).caption;
    }
    lines << captions.join(QLatin1Char('\t'));
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList cells;
        for (int column : columns)
            cells << rows.Text(r, column);
        lines << cells.join(QLatin1Char('\t'));
    }
    // Tabs between cells and a line end after each row, the last included, let a spreadsheet split
    // the text. An empty grid copies the caption line alone.
    platform::SystemClipboard().SetText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    lblMessage->setText(tr("Copied to clipboard"));
}

} // namespace sondrel
