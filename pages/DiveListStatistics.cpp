// The dive list page's statistics (the panel and the chart over every listed dive) and its two redrawn
// footers (the running depth maximum and the total dive time).
#include "ChartEditor.h"
#include "DataAwareModel.h"
#include "DiveList.h"
#include "GuardedCall.h"
#include "SectionStrip.h"
#include "datastore/TNembo9Data.h"
#include "datastore/ZyloDateTime.h"
#include "datastore/helpers/FixString.h"
#include "datastore/helpers/UnitFactors.h"
#include "datastore/helpers/ZyloMath.h"
#include "platform/ChartPoints.h"
#include "platform/ClassLibraryColour.h"
#include "platform/RegionalSettings.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

namespace
{

using UnitFactors::FeetPerMetre;

// The statistics labels in the panel's order; the English texts also name the values for StatisticText.
const char *const kStatisticLabels[] = {
    QT_TRANSLATE_NOOP("TfraDiveList", "Number of dives: "),
    QT_TRANSLATE_NOOP("TfraDiveList", "Start dive time:"),
    QT_TRANSLATE_NOOP("TfraDiveList", "Current dive time:"),
    QT_TRANSLATE_NOOP("TfraDiveList", "Total dive time:"),
    QT_TRANSLATE_NOOP("TfraDiveList", "Avg. dive time:"),
    QT_TRANSLATE_NOOP("TfraDiveList", "Air dives:"),
    QT_TRANSLATE_NOOP("TfraDiveList", "Nitrox dives:"),
    QT_TRANSLATE_NOOP("TfraDiveList", "Gauge dives:"),
    QT_TRANSLATE_NOOP("TfraDiveList", "Free dives:"),
    QT_TRANSLATE_NOOP("TfraDiveList", "Max depth:"),
};

// Cuts to whole seconds and drops what is left below a minute: 5430 gives 1 hour and (5430 % 3600)
// / 60 = 30, so "1:30". The hours carry the sign and llabs keeps it out of the minutes, so -5400
// reads "-1:30"; the margin tabStatisticsShow puts below the lowest point can bring such negative
// values onto a time axis.
QString HoursMinutes(double seconds)
{
    const qint64 whole = static_cast<qint64>(seconds);
    const qint64 h = whole / 3600;
    const qint64 m = (std::llabs(whole) % 3600) / 60;
    return QStringLiteral("%1:%2").arg(h).arg(m, 2, 10, QLatin1Char('0'));
}

} // namespace

// Makes one row per entry of kStatisticLabels. The captions stay blank here: RetranslateStatistics
// fills them later by matching m_statisticCaptions to kStatisticLabels by index. The list must
// therefore keep the array's order and length, and a second run of this method would make it
// longer than the array.
void TfraDiveList::BuildStatisticsTab(QWidget *tab)
{
    auto *layout = new QHBoxLayout(tab);
    auto *panel = new QWidget(tab);
    panel->setObjectName(QStringLiteral("pnlStatistics"));
    auto *grid = new QGridLayout(panel);
    int row = 0;
    for (const char *label : kStatisticLabels) {
        auto *caption = new QLabel(panel);
        grid->addWidget(caption, row, 0);
        m_statisticCaptions.push_back(caption);
        auto *value = new QLabel(panel);
        value->setProperty("showsData", true);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont bold = value->font();
        bold.setBold(true);
        value->setFont(bold);
        // Measured after the bold font is set, because bold digits are wider. The reserved width
        // keeps the column steady while the values change.
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("0000:00:00")));
        grid->addWidget(value, row, 1);
        // The key is the untranslated English text, down to the blank that ends "Number of dives:
        // ". A caller of SetStatisticText has to spell it exactly so, or the lookup finds no
        // label.
        m_statisticValues.insert(QString::fromLatin1(label), value);
        ++row;
    }
    // The empty row after the last one takes the spare height, so the statistics stay together at
    // the top.
    grid->setRowStretch(row, 1);
    layout->addWidget(panel);
    BuildChart();
    m_chart->setParent(tab);
    layout->addWidget(m_chart, 1);
}

// Stacks two plots over one span of dates: dive times (left scale) and depths (right scale) above,
// the cumulative time below. The axes and series made here are used unchecked by
// RetranslateStatistics and tabStatisticsShow, so this has to run before either of them.
void TfraDiveList::BuildChart()
{
    m_chart = new platform::SeriesChart;
    m_chart->setObjectName(QStringLiteral("ChartStatistics"));
    m_chart->setBackground(Qt::white);
    m_chart->setMinimumSize(300, 200);

    // Rows: the legend at the top, the dive times and depths over 45 % of the height, a gap, the
    // cumulative dive time over the last 45 %.
    QCPLayoutGrid *grid = m_chart->plotLayout();
    QCPAxisRect *top = m_chart->axisRect();
    m_chart->legend->setVisible(true);
    // The legend starts out in the inset layout inside the plot area and is taken out of it to get
    // a grid row of its own.
    top->insetLayout()->take(m_chart->legend);
    m_chart->legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    m_chart->legend->setBorderPen(Qt::NoPen);
    // The new row 0 pushes the existing axis rectangle down to row 1. That is why the legend goes
    // to row 0, the gap to row 2 and the lower plot to row 3, and why the stretch factors below
    // have four entries.
    grid->insertRow(0);
    grid->addElement(0, 0, m_chart->legend);
    grid->addElement(2, 0, new QCPLayoutElement(m_chart));
    auto *bottom = new QCPAxisRect(m_chart, true);
    grid->addElement(3, 0, bottom);
    // QCustomPlot accepts only stretch factors above zero, so the legend's row gets a tiny one and
    // stays at about the height the legend needs.
    grid->setRowStretchFactors({0.001, 45, 10, 45});
    // The shared margin group gives both plots the same left and right edges even when their tick
    // labels differ in width, so a date stands at the same x position in both.
    auto *margins = new QCPMarginGroup(m_chart);
    top->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
    bottom->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
    bottom->axis(QCPAxis::atRight)->setVisible(true);
    bottom->axis(QCPAxis::atRight)->setTickLabels(false);
    bottom->axis(QCPAxis::atRight)->setTicks(false);
    m_customAxis = bottom->axis(QCPAxis::atLeft);
    QCPAxis *dates = bottom->axis(QCPAxis::atBottom);

    // The upper plot goes without date labels; the bottom axis of the lower plot shows the dates
    // for both.
    m_chart->xAxis->setTickLabels(false);
    m_chart->yAxis2->setVisible(true);
    // Reversed, so that depth grows downwards from the surface.
    m_chart->yAxis2->setRangeReversed(true);
    // The link runs one way, from the upper date axis to the lower one. A range meant for both
    // plots has to be set on xAxis; one set on the lower axis stays there.
    connect(m_chart->xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), dates,
            qOverload<const QCPRange &>(&QCPAxis::setRange));

    // The time axes tick at whole minutes and hours, the date axes at whole days.
    auto labels = [this](QCPAxis *axis, double step) {
        // The lambda holds its own axis, because ChartStatisticsGetAxisLabel chooses the text
        // format by comparing axis pointers.
        axis->setTicker(platform::LabelTicker::Make(
            [this, axis](double v) {
                return GuardedCall("TfraDiveList::ChartStatisticsGetAxisLabel -> ", QString(),
                                   [&] { return ChartStatisticsGetAxisLabel(axis, v); });
            },
            step));
    };
    labels(m_chart->xAxis, 1);
    labels(dates, 1);
    labels(m_chart->yAxis, 60);
    labels(m_customAxis, 60);
    labels(m_chart->yAxis2, 0);

    m_seriesDiveTime = new platform::PointSeries(m_chart, QCPScatterStyle::ssSquare, 2);
    m_seriesDiveTime->SetColor(Qt::red);
    m_seriesMaxDepth = new platform::PointSeries(m_chart, QCPScatterStyle::ssTriangle, 2);
    m_seriesMaxDepth->SetColor(platform::ClassLibraryColour(12615680));
    // Depths are metres and dive times are seconds, so the two upper series need separate value
    // scales.
    m_seriesMaxDepth->Graph()->setValueAxis(m_chart->yAxis2);
    m_seriesCumulative = new platform::PointSeries(m_chart, QCPScatterStyle::ssDiamond, 2);
    m_seriesCumulative->SetColor(Qt::blue);
    // Both axes have to come from the lower rectangle, since a graph is drawn only where the
    // rectangles of its two axes overlap.
    m_seriesCumulative->Graph()->setKeyAxis(dates);
    m_seriesCumulative->Graph()->setValueAxis(m_customAxis);

    connect(m_chart, &QCustomPlot::mouseDoubleClick, this, [this] { ChartStatisticsDblClick(); });
}

// Needs the labels and the chart to be built already. Only the captions are translated; the keys
// of m_statisticValues stay English, so lookups work in whatever language is shown. The dives are
// not read again: the values are written anew from m_statistics.
void TfraDiveList::RetranslateStatistics()
{
    for (int i = 0; i < m_statisticCaptions.size(); ++i)
        m_statisticCaptions[i]->setText(QCoreApplication::translate("TfraDiveList", kStatisticLabels[i]));
    m_chart->yAxis->setLabel(tr("Dive time"));
    m_chart->yAxis2->setLabel(tr("Depth"));
    // No member holds the lower date axis, so it is reached through the rectangle it shares with
    // m_customAxis.
    m_customAxis->axisRect()->axis(QCPAxis::atBottom)->setLabel(tr("Date"));
    m_seriesDiveTime->SetTitle(tr("Dive time"));
    m_seriesMaxDepth->SetTitle(tr("Max depth"));
    m_seriesCumulative->SetTitle(tr("Cumulative dive time"));
    // The depth value carries the catalogue's unit.
    ShowStatisticTexts();
    m_chart->replot();
}

QString TfraDiveList::ChartStatisticsGetAxisLabel(const QCPAxis *axis, double value) const
{
    // Both time axes carry seconds, the one per dive and the other summed up.
    if (axis == m_chart->yAxis || axis == m_customAxis)
        return HoursMinutes(value);
    if (axis == m_chart->yAxis2) {
        // The plotted depths stay in metres whatever the unit; DepthUnit 1 changes just the tick's
        // text. The value is cut to whole metres and the product to whole feet, so a tick at 20 m
        // reads 65.
        if (m_data != nullptr && m_data->DepthUnit == 1)
            return QString::number(static_cast<qint64>(static_cast<qint64>(value) * FeetPerMetre));
        return QString::number(value);
    }
    // The date axes keep their date labels.
    return TDateTime(value).Date().toString(platform::Regional().shortDateFormat);
}

// A label that is not in the map is passed over silently; value() returns null for it and adds no
// entry.
void TfraDiveList::SetStatisticText(const QString &label, const QString &value)
{
    if (QLabel *target = m_statisticValues.value(label))
        target->setText(value);
}

// Returns the text as it is displayed, unit included, not the number behind it. An unknown label
// gives an empty string.
QString TfraDiveList::StatisticText(const QString &label) const
{
    QLabel *value = m_statisticValues.value(label);
    return value != nullptr ? value->text() : QString();
}

// Builds the statistics and the three series from nothing at each call, in one pass over the list.
// The series are cleared before the list is looked at, so a missing or closed list ends in zeros
// and an empty chart instead of the previous figures.
void TfraDiveList::tabStatisticsShow()
{
    m_seriesDiveTime->Clear();
    m_seriesMaxDepth->Clear();
    m_seriesCumulative->Clear();
    TDiveListStatistics s;
    qint64 cumulative = 0;
    TADODataSet *list = m_data != nullptr && m_listSlot >= 0 ? m_data->GetDataSet(m_listSlot) : nullptr;
    if (list != nullptr && list->Active()) {
        // Each row is read where it stands, so the list's current record and its controls stay put.
        TField *type = list->FindField(QStringLiteral("TYPE"));
        // The column names do not tell their use here: DISTANCE supplies the dive time in seconds,
        // D_CUSTOM9 the depth in metres and I_CUSTOM1 the gas mode. Without one of these, its
        // value counts as 0 for every row.
        TField *time = list->FindField(QStringLiteral("DISTANCE"));
        TField *start = list->FindField(QStringLiteral("STARTTIME"));
        TField *depth = list->FindField(QStringLiteral("D_CUSTOM9"));
        TField *gas = list->FindField(QStringLiteral("I_CUSTOM1"));
        const int rows = list->RecordCount();
        // Record numbers run from 1 up to and including RecordCount. Without a TYPE column the
        // loop ends before its first row, as no row could be recognised as a dive.
        for (int recNo = 1; recNo <= rows && type != nullptr; ++recNo) {
            // The peek has to exist before the fields are read and last until the end of the pass,
            // because the field pointers fetched above deliver the values of the row it stands on.
            TADODataSet::TRowPeek peek(*list, recNo);
            const int kind = type->AsInteger();
            // Rows of other kinds are left here, before anything is summed, so they add neither
            // time nor a point to the chart.
            if (kind != ikDiveLog && kind != ikShortcut)
                continue;
            // Rounded to whole seconds before summing, so 59.6 counts as 60. As the sums are
            // integers, the last cumulative point equals the total exactly.
            const qint64 t = time != nullptr ? std::llround(time->AsFloat()) : 0;
            cumulative += t;
            s.totalSeconds += t;
            ++s.countedRows;
            // The start time is used as a day number, the form in which
            // ChartStatisticsGetAxisLabel turns a position on the date axis back into a date.
            const double x = start != nullptr ? start->AsFloat() : 0.0;
            const double metres = depth != nullptr ? depth->AsFloat() : 0.0;
            m_seriesDiveTime->AddXY(x, static_cast<double>(t));
            m_seriesMaxDepth->AddXY(x, metres);
            // The running total includes the present row and follows the order of the list: dive
            // times of 1800 and 2400 are plotted as 1800 and 4200.
            m_seriesCumulative->AddXY(x, static_cast<double>(cumulative));
            // A missing gas column gives 0, so such dives count as air.
            switch (gas != nullptr ? gas->AsInteger() : 0) {
            case 0:
                ++s.air;
                break;
            case 1:
                ++s.nitrox;
                break;
            case 2:
                ++s.gauge;
                break;
            case 3:
                ++s.freeDives;
                break;
            default:
                break; // mixed air and unknown modes count in none of the four
            }
            // Each depth is rounded to a whole metre before it is compared, so 18.6 enters as 19.
            s.maxDepthMetres = std::max(s.maxDepthMetres, static_cast<int>(std::lround(metres)));
        }
    }
    // A row of another mode is missing from this number, although its time is in the total and in
    // the average. With 1800, 2400 and 3000 s, one of them mixed air, the number is 2 and the
    // average 7200 / 3 = 2400.
    s.numberOfDives = s.air + s.nitrox + s.gauge + s.freeDives;
    // Over every row whose time was summed: dividing by the four modes' count alone would stretch the
    // average by every mixed-air dive and show 0 for a list of mixed-air dives only.
    s.averageSeconds = s.countedRows > 0 ? s.totalSeconds / s.countedRows : 0;
    // Has to be stored before the texts are shown, since ShowStatisticTexts reads m_statistics and
    // not the local copy.
    m_statistics = s;
    ShowStatisticTexts();

    m_chart->SyncSeries();
    // An empty series is skipped and leaves its axes as they were. The two upper series got the
    // same x values row by row, so rescaling for the second does not upset the date range set for
    // the first.
    for (platform::PointSeries *series : {m_seriesDiveTime, m_seriesMaxDepth, m_seriesCumulative})
        if (series->Count() > 0)
            series->Graph()->rescaleAxes();
    // A margin around the points, so that the first and the last are drawn whole.
    for (QCPAxis *axis : {m_chart->xAxis, m_chart->yAxis, m_chart->yAxis2, m_customAxis}) {
        const QCPRange range = axis->range();
        // Five percent on each side: a range from 0 to 3000 becomes -150 to 3150. A range of no
        // width would gain nothing from a percentage, hence the fixed 1.0.
        const double pad = range.size() > 0 ? range.size() * 0.05 : 1.0;
        axis->setRange(range.lower - pad, range.upper + pad);
    }
    m_chart->replot();
}

// Formats what m_statistics holds and reads no dive, so it can run again after a change of
// language or unit. The start time comes from PreviousDiveTime, the current time from the list,
// and the total is their sum: 3600 s before and 7200 s listed make 10800 s.
void TfraDiveList::ShowStatisticTexts()
{
    const TDiveListStatistics &s = m_statistics;
    const int previous = m_data != nullptr ? m_data->PreviousDiveTime : 0;
    SetStatisticText(QStringLiteral("Number of dives: "), QString::number(s.numberOfDives));
    SetStatisticText(QStringLiteral("Start dive time:"), SecToTimeStr(previous, false, true));
    SetStatisticText(QStringLiteral("Current dive time:"), SecToTimeStr(double(s.totalSeconds), false, true));
    SetStatisticText(QStringLiteral("Total dive time:"),
                     SecToTimeStr(double(previous + s.totalSeconds), false, true));
    // Hours, then minutes and seconds in two digits each, with a point before the seconds: 3725 s
    // reads "1:02.05".
    SetStatisticText(QStringLiteral("Avg. dive time:"),
                     QStringLiteral("%1:%2.%3")
                         .arg(s.averageSeconds / 3600)
                         .arg((s.averageSeconds % 3600) / 60, 2, 10, QLatin1Char('0'))
                         .arg(s.averageSeconds % 60, 2, 10, QLatin1Char('0')));
    SetStatisticText(QStringLiteral("Air dives:"), QString::number(s.air));
    SetStatisticText(QStringLiteral("Nitrox dives:"), QString::number(s.nitrox));
    SetStatisticText(QStringLiteral("Gauge dives:"), QString::number(s.gauge));
    SetStatisticText(QStringLiteral("Free dives:"), QString::number(s.freeDives));
    // The feet are worked out from the rounded metres and then cut, so a deepest dive of 18.6 m is
    // held as 19 and shown as 62.
    const bool feet = m_data != nullptr && m_data->DepthUnit == 1;
    SetStatisticText(QStringLiteral("Max depth:"),
                     feet ? QString::number(static_cast<qint64>(s.maxDepthMetres * FeetPerMetre)) +
                                QLatin1Char(' ') + FixString(12333)
                          : QString::number(s.maxDepthMetres) + QLatin1Char(' ') + FixString(12332));
}

void TfraDiveList::ChartStatisticsDblClick()
{
    // The editor works on the live chart itself, and exec() holds this method until it is closed.
    TfrmChartEditor editor(m_chart, this);
    editor.exec();
}

// ------------------------------------------------------------------------------------------ footers

void TfraDiveList::UpdateFooters()
{
    // Works in two steps: the raw maximum and sum are first written into the footer cells as plain
    // numbers, then the two draw methods read them back and put the formatted texts in their
    // place.
    TDataAwareModel *model = m_grid->Model();
    TADODataSet *list = model->DataSet();
    int rows = 0;
    double deepest = 0, seconds = 0;
    if (list != nullptr && list->Active()) {
        rows = list->RecordCount();
        TField *depth = list->FindField(QStringLiteral("D_CUSTOM9"));
        TField *time = list->FindField(QStringLiteral("DISTANCE"));
        // Every row of the list is taken here whatever its TYPE, unlike in tabStatisticsShow.
        for (int recNo = 1; recNo <= rows; ++recNo) {
            TADODataSet::TRowPeek peek(*list, recNo);
            // An empty cell leaves the maximum, or below the sum, as it was. The depth of the
            // first row is taken as it is, without a comparison with the starting 0.
            if (depth != nullptr && !depth->IsNull())
                deepest = recNo == 1 ? depth->AsFloat() : std::max(deepest, depth->AsFloat());
            if (time != nullptr && !time->IsNull())
                seconds += time->AsFloat();
        }
    }
    m_footer->SetCellText(colName, QString::number(rows));
    m_footer->SetCellText(colMaxDepth, platform::FloatToStr(deepest), Qt::AlignRight);
    m_footer->SetCellText(colDuration, platform::FloatToStr(seconds), Qt::AlignRight);
    // Both calls must follow the raw numbers written just above. They overwrite the cell they
    // read, so before a further call the number has to be written again.
    colMaxDepthDrawSummaryFooter();
    colDurationDrawSummaryFooter();
    // No footer text is cut: its column grows to the text (the cell draws 4 px in from each side).
    for (int column : {colMaxDepth, colDuration}) {
        // The 10 covers the two 4 px insets and leaves 2 px to spare. Columns are only widened
        // here, and hidden ones are left alone.
        const int needed = m_footer->fontMetrics().horizontalAdvance(m_footer->CellText(column)) + 10;
        if (m_grid->IsVisible(column) && m_grid->Width(column) < needed)
            m_grid->SetWidth(column, needed);
    }
}

// The maximum is kept in m_runningMaxDepth and does not fall here: after a list with 30, one whose
// deepest dive is 20 still shows 30. A cell value of 0, or no data module, empties the footer
// instead.
void TfraDiveList::colMaxDepthDrawSummaryFooter()
{
    GuardedCall("TfraDiveList::colMaxDepthDrawSummaryFooter :", [&] {
        const double v = MakeDouble(m_footer->CellText(colMaxDepth), false);
        m_runningMaxDepth = std::max(m_runningMaxDepth, v);
        m_footer->SetCellText(colMaxDepth,
                              v != 0 && m_data != nullptr
                                  ? tr("Max: %1").arg(m_data->DepthToStr(m_runningMaxDepth))
                                  : QString(),
                              Qt::AlignRight);
    });
}

// Takes the summed seconds from the cell and replaces them with the time text; a sum of 0 leaves
// the footer blank.
void TfraDiveList::colDurationDrawSummaryFooter()
{
    GuardedCall("TfraDiveList::colDurationDrawSummaryFooter :", [&] {
        const double v = MakeDouble(m_footer->CellText(colDuration), false);
        m_footer->SetCellText(colDuration,
                              v != 0 ? QLatin1Char(' ') + SecToTimeStr(v, false, true) : QString(),
                              Qt::AlignRight);
    });
}
