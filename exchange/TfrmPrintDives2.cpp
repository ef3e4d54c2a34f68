// The per-dive report: its data sets, the page and the profile and tissue charts (see the header); the
// cylinder block and the tissue loads are in TfrmPrintDives2Gas.cpp.
#include "TfrmPrintDives2.h"

#include "BookmarkMarkers.h"
#include "datastore/TNembo9Data.h"
#include "datastore/helpers/FixString.h"
#include "datastore/helpers/UnitFactors.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <stdexcept>

using platform::TBandKind;
using platform::TBandReport;
using platform::TReportItem;

namespace
{
using UnitFactors::CubicFeetPerLitre15;
using UnitFactors::FahrenheitAtZeroCelsius;
using UnitFactors::FahrenheitPerCelsius;
using UnitFactors::FeetPerMetre;
using UnitFactors::PsiPerMillibar;

// The bottom axis' ticks and labels of the profile chart, by the report's rules.
class TimeTicker : public QCPAxisTicker
{
public:
    // Keeps a plain pointer to the form. The ticker lives in a chart that the form owns, so the
    // form is there as long as the ticker is used.
    explicit TimeTicker(const TfrmPrintDives2 *form) : m_form(form) {}

protected:
    // Replaces QCustomPlot's own choice of step with the report's table. The length of the range
    // decides, not where it starts.
    double getTickStep(const QCPRange &range) override
    {
        return TfrmPrintDives2::TimeAxisIncrement(range.size());
    }
    // The label's form depends on the dive's length, which the form holds, so the tick value is
    // handed back to it.
    QString getTickLabel(double tick, const QLocale &, QChar, int) override
    {
        return m_form->TimeAxisLabelText(tick);
    }

private:
    const TfrmPrintDives2 *m_form;
};

QFont ChartFont(int pixels, bool bold = false)
{
    return TBandReport::ReportFont(pixels, bold);
}

// Makes the axis visible again after BandRect has hidden it, so it must be called after BandRect,
// not before.
void StyleAxis(QCPAxis *axis, const QString &label)
{
    axis->setVisible(true);
    axis->setLabel(label);
    axis->setLabelFont(ChartFont(9, true));
    axis->setTickLabelFont(ChartFont(9));
    axis->grid()->setPen(QPen(QColor(160, 160, 160), 0, Qt::DotLine));
    axis->grid()->setVisible(true);
}

QCPAxisRect *BandRect(QCustomPlot *chart, QCPAxisRect *rect)
{
    // Automatic margins would make each rect as wide as its own labels allow. Fixed ones give all
    // rects the same left and right edge, so one time stands at the same x in every band, and zero
    // top and bottom margins leave the band heights to the layout.
    rect->setAutoMargins(QCP::msNone);
    rect->setMargins(QMargins(62, 0, 56, 0));
    for (QCPAxis *axis : rect->axes())
        axis->setVisible(false);
    rect->axis(QCPAxis::atBottom)->grid()->setVisible(true);
    rect->axis(QCPAxis::atBottom)->grid()->setPen(QPen(QColor(160, 160, 160), 0, Qt::DotLine));
    (void)chart;
    return rect;
}

// A one-line text item of a report page.
TReportItem Styled(TReportItem item, int pixels, bool bold, const QString &name = {})
{
    item.font = ChartFont(pixels, bold);
    item.name = name;
    return item;
}
} // namespace

// Loads the eight coloured marker pictures once and stores them under their marker number, so
// index 0 is not filled. The charts are also built once, and each dive refills their series.
TfrmPrintDives2::TfrmPrintDives2()
{
    for (int marker = 1; marker <= 8; ++marker)
        m_markers[marker] = bookmarks::MarkerPicture(marker);
    m_report.SetDefaultPaper(QPageLayout::Portrait);
    BuildCharts();
}

// The data module must outlive the form when a run has set it. After PrintReport the dives and
// samples slots are already -1, which leaves the header's slot to free here.
TfrmPrintDives2::~TfrmPrintDives2()
{
    if (m_data)
        for (int slot : {m_divesSlot, m_samplesSlot, m_headerSlot})
            if (slot >= 0)
                m_data->KillDataSet(slot);
}

void TfrmPrintDives2::BuildCharts()
{
    // Profile chart: three axis rects stacked by percent of the height and a thin one that carries the
    // time axis, all on one time range.
    m_profile = std::make_unique<platform::SeriesChart>();
    QCustomPlot *chart = m_profile.get();
    chart->setBackground(Qt::white);
    QCPAxisRect *depthRect = chart->axisRect();
    // Taking the default rect out of the layout does not delete it. It goes back in below as the
    // first row, and simplify removes the empty cell it leaves behind.
    chart->plotLayout()->take(depthRect);
    chart->plotLayout()->simplify();
    auto *tempRect = new QCPAxisRect(chart);
    auto *airRect = new QCPAxisRect(chart);
    auto *timeRect = new QCPAxisRect(chart);
    QCPLayoutGrid *grid = chart->plotLayout();
    grid->setRowSpacing(0);
    // The band limits are percentages of the chart height and serve directly as stretch factors,
    // with blank elements filling the gaps. The time row gets 0.01 because a stretch factor must
    // be greater than 0, while its real height is fixed below.
    const std::vector<std::pair<QCPLayoutElement *, double>> rows{
        {depthRect, DepthBand[1] - DepthBand[0]},
        {new QCPLayoutElement(chart), TemperatureBand[0] - DepthBand[1]},
        {tempRect, TemperatureBand[1] - TemperatureBand[0]},
        {new QCPLayoutElement(chart), AirBand[0] - TemperatureBand[1]},
        {airRect, AirBand[1] - AirBand[0]},
        {new QCPLayoutElement(chart), 100 - AirBand[1]},
        {timeRect, 0.01}};
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        grid->addElement(row, 0, rows[row].first);
        grid->setRowStretchFactor(row, rows[row].second);
    }
    for (QCPAxisRect *rect : {depthRect, tempRect, airRect, timeRect})
        BandRect(chart, rect);
    timeRect->setMinimumSize(0, 34);
    timeRect->setMaximumSize(QWIDGETSIZE_MAX, 34);
    // Replaces the margins set by BandRect, so it has to follow that loop. A bottom margin of 34
    // in a rect 34 high leaves no plot area, just the axis with its ticks and labels. Left and
    // right stay at 62 and 56 to match the bands above.
    timeRect->setMargins(QMargins(62, 0, 56, 34));
    m_depthAxis = depthRect->axis(QCPAxis::atLeft);
    m_tempAxis = tempRect->axis(QCPAxis::atLeft);
    m_airAxis = airRect->axis(QCPAxis::atLeft);
    // Pressure and air consumption share one rect but not one scale, so consumption uses the right
    // axis.
    m_sacAxis = airRect->axis(QCPAxis::atRight);
    m_timeAxis = timeRect->axis(QCPAxis::atBottom);
    StyleAxis(m_depthAxis, QString());
    // Depth grows downwards, so 0 stands at the top of the band.
    m_depthAxis->setRangeReversed(true);
    StyleAxis(m_tempAxis, QString());
    StyleAxis(m_airAxis, QString());
    StyleAxis(m_sacAxis, QString());
    // The left axis already draws horizontal lines in this rect, and a second set at other heights
    // would make both hard to read.
    m_sacAxis->grid()->setVisible(false);
    StyleAxis(m_timeAxis, tr("DIVE TIME"));
    m_timeAxis->grid()->setVisible(false);
    m_timeAxis->setTicker(QSharedPointer<QCPAxisTicker>(new TimeTicker(this)));
    // The time range of the time axis is every band's.
    for (QCPAxisRect *rect : {depthRect, tempRect, airRect})
        QObject::connect(m_timeAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged),
                         rect->axis(QCPAxis::atBottom), qOverload<const QCPRange &>(&QCPAxis::setRange));
    // With the same ticker object, the bands place their ticks at the same times as the visible
    // time axis.
    for (QCPAxisRect *rect : {depthRect, tempRect, airRect})
        rect->axis(QCPAxis::atBottom)->setTicker(m_timeAxis->ticker());

    // Moves a series from the axes it was created with to those of another band. Both axes must
    // come from the same rect. The depth and bookmark series are not passed through here and keep
    // the axes they were created with.
    const auto onBand = [](platform::ChartSeries *series, QCPAxisRect *rect, QCPAxis *value) {
        series->Plottable()->setKeyAxis(rect->axis(QCPAxis::atBottom));
        series->Plottable()->setValueAxis(value);
    };
    serDepth = new platform::AreaSeries(m_profile.get());
    serDepth->SetTitle(tr("Depth"));
    serDepth->SetColor(Qt::blue);
    serDepth->SetPenColor(Qt::blue);
    serDepth->SetShowInLegend(false);
    serTemperature = new platform::LineSeries(m_profile.get());
    serTemperature->SetColor(Qt::red);
    onBand(serTemperature, tempRect, m_tempAxis);
    serAir = new platform::LineSeries(m_profile.get());
    serAir->SetColor(QColor(0, 160, 0));
    onBand(serAir, airRect, m_airAxis);
    serSAC = new platform::LineSeries(m_profile.get());
    serSAC->SetColor(Qt::blue);
    onBand(serSAC, airRect, m_sacAxis);
    serBookmark = new platform::PicturePointSeries(m_profile.get());
    // The index given to OnGetImage is also used to read the point's label, so the points have to
    // stay in the order in which they were added.
    serBookmark->SetOrdered(false);
    serBookmark->SetColor(Qt::gray);
    serBookmark->SetPointerSize(QSize(10, 10));
    serBookmark->OnGetImage = [this](int index) { return serBookmarkGetImage(index); };
    serTemperatureMarks = new platform::LineSeries(m_profile.get());
    serTemperatureMarks->SetColor(Qt::yellow);
    serTemperatureMarks->SetPointerVisible(true, 2);
    // The marks are added as deepest point, start, end, so their times do not ascend, and sorting
    // would change which mark an index means.
    serTemperatureMarks->SetOrdered(false);
    onBand(serTemperatureMarks, tempRect, m_tempAxis);
    for (platform::ChartSeries *series : std::initializer_list<platform::ChartSeries *>{
             serDepth, serTemperature, serAir, serSAC, serBookmark, serTemperatureMarks})
        series->SetShowInLegend(false);
    chart->legend->setVisible(false);

    // Tissue charts: nine silver bars on a fixed 0..200 axis, "Fast" under the first and "Slow" under the
    // last.
    const auto tissue = [this](std::unique_ptr<platform::SeriesChart> &chart, platform::BarSeries *&bars) {
        // The lambda gets the chart and series members by reference, so one body builds the start
        // and the end chart alike.
        chart = std::make_unique<platform::SeriesChart>();
        chart->setBackground(Qt::white);
        chart->legend->setVisible(false);
        bars = new platform::BarSeries(chart.get());
        bars->SetColor(QColor(192, 192, 192));
        bars->SetShowInLegend(false);
        QCPAxis *value = chart->yAxis;
        value->setRange(0, TissueAxisEnd);
        // Room above the axis' end for two rows of value marks of bars that reach it.
        chart->axisRect()->setMinimumMargins(QMargins(0, 2 * QFontMetrics(ChartFont(9)).height() + 2, 0, 0));
        value->setLabel(QStringLiteral("%"));
        value->setLabelFont(ChartFont(9));
        value->setTickLabelFont(ChartFont(9));
        value->setBasePen(Qt::NoPen);
        QSharedPointer<QCPAxisTickerFixed> ticks(new QCPAxisTickerFixed);
        ticks->setTickStep(50);
        value->setTicker(ticks);
        value->setSubTicks(true);
        QCPAxis *key = chart->xAxis;
        // The bars stand at 0 to 8, and the extra 0.6 on each side keeps the outer two from being
        // cut in half.
        key->setRange(-0.6, 8.6);
        key->setBasePen(Qt::NoPen);
        key->setTickPen(Qt::NoPen);
        key->setSubTicks(false);
        key->grid()->setVisible(false);
        key->setTickLabelFont(ChartFont(9));
        // Every compartment gets a tick, though seven of the nine labels are empty.
        QSharedPointer<QCPAxisTickerText> labels(new QCPAxisTickerText);
        for (int compartment = 0; compartment < 9; ++compartment)
            labels->addTick(compartment, TissueAxisLabel(compartment));
        key->setTicker(labels);
        auto *note = new QCPItemText(chart.get());
        // Coordinates are fractions of the axis rect, so the note stays in the middle, slightly
        // above half height, whatever the axis values are.
        note->position->setType(QCPItemPosition::ptAxisRectRatio);
        note->position->setCoords(0.5, 0.4);
        note->setText(tr("No Data\nGauge Mode"));
        note->setFont(ChartFont(11, true));
        note->setVisible(false);
        // The chart owns the note. The form keeps the pointer so that ShowTissueBars can switch
        // the notes of both charts together.
        m_gaugeNotes.push_back(note);
    };
    tissue(m_startTissue, serStartTissue);
    tissue(m_endTissue, serEndTissue);
}

QString TfrmPrintDives2::TissueAxisLabel(int compartment)
{
    if (compartment == 0)
        return FixString(12125);
    if (compartment == 8)
        return FixString(12130);
    return QString();
}

// Picks the step of the first span that is longer than the range. A range of 2700 seconds is below
// 3000 and gets a tick every 300 seconds, while exactly 3000 falls through to the next entry and
// gets 600. From 6000 seconds on, the step is 1500, or 25 minutes.
double TfrmPrintDives2::TimeAxisIncrement(double rangeSeconds)
{
    const std::pair<double, double> steps[] = {{60, 5},    {120, 10},   {300, 30},  {600, 60},
                                               {900, 120}, {3000, 300}, {6000, 600}};
    for (const auto &[span, step] : steps)
        if (rangeSeconds < span)
            return step;
    return 1500;
}

// Short dives are labelled in minutes and seconds, so 75 becomes "1:15"; longer ones in whole
// minutes, so 300 becomes "5". Free dives keep the seconds up to just under 599 seconds. It relies
// on m_diveTime and m_freeDive, which QRBand1BeforePrint sets before the chart is drawn.
QString TfrmPrintDives2::TimeAxisLabelText(double seconds) const
{
    const qint64 whole = static_cast<qint64>(std::floor(seconds));
    if (m_diveTime < 60 || (m_freeDive && m_diveTime < 599)) {
        // In C++ the remainder of a negative number is negative too, so the absolute value keeps a
        // minus sign out of the seconds.
        const qint64 minutes = whole / 60, rest = std::llabs(whole % 60);
        return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
    }
    return QString::number(whole / 60);
}

// The label carries the bookmark's type as text, put there by PrepareDivePage. A type without a
// marker gives an empty picture. Colour pictures come from the set loaded in the constructor,
// monochrome ones are requested on each call.
QPixmap TfrmPrintDives2::serBookmarkGetImage(int index) const
{
    const int marker = bookmarks::MarkerOfType(serBookmark->Label(index).toInt());
    if (marker == 0)
        return QPixmap();
    return m_monochrome ? bookmarks::MarkerPicture(marker, true) : m_markers[marker];
}

// The slots are stored as given, and the destructor frees what it finds in them, so the caller
// must not free them as well.
void TfrmPrintDives2::SetDataSets(int dives, int samples)
{
    m_divesSlot = dives;
    m_samplesSlot = samples;
}

int TfrmPrintDives2::PrintReport(TNembo9Data *data, const QStringList &ids, bool preview)
{
    m_data = data;
    const int result = RunOver(
        preview, [&] { Build(ids); }, [this] { return m_divesSlot; });
    // The dives and their samples are this run's; the header's data set goes with the form.
    if (m_data) {
        // The samples go first because their data set is linked to the dives' source. A run that
        // failed half way is cleaned up here too, and -1 keeps the destructor from freeing a slot
        // twice.
        for (int *slot : {&m_samplesSlot, &m_divesSlot})
            if (*slot >= 0) {
                m_data->KillDataSet(*slot);
                *slot = -1;
            }
    }
    return result;
}

// Prepares everything that holds for the whole run: settings, axis titles, both data sets and the
// page layout. What differs from dive to dive is set later, by the band's before-print event.
void TfrmPrintDives2::Build(const QStringList &ids)
{
    QList<int> numbers;
    for (const QString &id : ids) {
        bool ok = false;
        numbers << id.trimmed().toInt(&ok);
        if (!ok)
            throw std::invalid_argument("an item id is no whole number");
    }
    // Unlike the dive index, which prints an empty table, this report treats an empty list as an
    // error.
    if (numbers.isEmpty())
        throw std::invalid_argument("no dive to print");
    const TIniFile ini(platform::IniFilePath());
    const int user = m_data->CurrentUserId;
    // The captions are appended, so those of an earlier run must go first, or the page would keep
    // showing the old five.
    m_customCaptions.clear();
    for (int i = 1; i <= 5; ++i)
        m_customCaptions << ini.ReadString(QStringLiteral("Settings"), QStringLiteral("CUSTOM%1").arg(i),
                                           tr("Custom %1").arg(i));
    m_title = ReportTitle(*m_data);
    // Both print settings are kept per user and default to 1, so notes and colour are on until
    // switched off. Any value other than 1 counts as off.
    m_printNotes =
        ini.ReadInteger(QStringLiteral("Print Settings"), QStringLiteral("PrintNotes_%1").arg(user), 1) == 1;
    m_monochrome = ini.ReadInteger(QStringLiteral("Print Settings"),
                                   QStringLiteral("PrintInColor_%1").arg(user), 1) != 1;
    // The flag goes to the report and is also kept in the form, because the bookmark pictures are
    // chosen apart from the report's own colour handling.
    m_report.SetMonochrome(m_monochrome);

    // Axis titles by the units.
    m_depthAxis->setLabel(FixString(12111).toUpper() +
                          (m_data->DepthUnit == 1 ? QStringLiteral(" (ft)") : QStringLiteral(" (m)")));
    m_tempAxis->setLabel(FixString(13411).toUpper() +
                         (m_data->TemperatureUnit == 0 ? QStringLiteral(" (°C)") : QStringLiteral(" (°F)")));
    const bool bar = m_data->PressureUnit != 3;
    m_airAxis->setLabel(FixString(12324).toUpper() +
                        (bar ? QStringLiteral(" (bar)") : QStringLiteral(" (psi)")));
    m_sacAxis->setLabel(FixString(13412) + (bar ? QStringLiteral(" (SLM)") : QStringLiteral(" (SCFM)")));

    // A simulation prints when it is the one id asked for. In a list of several ids simulations
    // are left out, and just the dive logs get pages.
    const QString types = numbers.size() == 1 ? QStringLiteral("(ITEMS.TYPE = %1 OR ITEMS.TYPE = %2)")
                                                    .arg(int(ikDiveLog))
                                                    .arg(int(ikSimulation))
                                              : QStringLiteral("ITEMS.TYPE = %1").arg(int(ikDiveLog));
    // The ids are matched with ITEMID alone, so a folder or a shortcut is not resolved to its
    // dives here. Pages come out in dive-number order, not in the order of the ids.
    const QString dives =
        QStringLiteral("SELECT * FROM ITEMS WHERE ITEMS.USERID = ? AND %1 AND %2 ORDER BY ITEMS.I_CUSTOM11")
            .arg(m_data->BuildOrClauseForSQL(QStringLiteral("ITEMS"), QStringLiteral("ITEMID"), numbers),
                 types);
    m_divesSlot = m_data->CreateDataSet(dives, nullptr, QString(), QString(), clUseClient, ltPessimistic,
                                        1000, ctKeyset, {user});
    if (m_divesSlot < 0)
        throw std::runtime_error("no data set for the dives");
    m_data->OpenDataSet(m_divesSlot);
    TADODataSet *divesSet = m_data->GetDataSet(m_divesSlot);
    if (!divesSet || !divesSet->Active())
        throw std::runtime_error("the dives could not be read");
    using C = MQZDataConverter;
    // These handlers decide the display text of the bound items on the page. Code that needs the
    // stored numbers reads AsInteger or AsFloat instead.
    const std::pair<const char *, C::GetTextHandler> handlers[] = {
        {"NAME", &C::LogNameGetText},           {"DISTANCE", &C::DurationGetText},
        {"D_CUSTOM1", &C::DurationGetText},     {"D_CUSTOM9", &C::DepthGetText},
        {"I_CUSTOM13", &C::TemperatureGetText}, {"I_CUSTOM14", &C::TemperatureGetText},
        {"I_CUSTOM15", &C::TemperatureGetText}, {"D_CUSTOM5", &C::WeightGetText},
        {"I_CUSTOM1", &C::LogFieldGetText},     {"I_CUSTOM2", &C::LogFieldGetText},
        {"I_CUSTOM3", &C::LogFieldGetText},     {"I_CUSTOM4", &C::LogFieldGetText},
        {"I_CUSTOM12", &C::LogFieldGetText},    {"I_CUSTOM27", &C::LogFieldGetText},
        {"I_CUSTOM28", &C::LogFieldGetText}};
    // FindField is used so that a column absent from the result is passed over.
    for (const auto &[field, handler] : handlers)
        if (TField *f = divesSet->FindField(QLatin1String(field)))
            f->OnGetText = m_data->GetHandler(handler);

    // The query reads the samples of all requested dives at once, and the link from LOGID to
    // ITEMID narrows them to the current dive. The order by time matters: the chart takes the
    // sampling interval from the last two points.
    m_samplesSlot = m_data->CreateDataSet(
        QStringLiteral(
            "SELECT * FROM TRACKPOINTS WHERE %1 ORDER BY TRACKPOINTS.LOGID, TRACKPOINTS.SAMPLETIME")
            .arg(
                m_data->BuildOrClauseForSQL(QStringLiteral("TRACKPOINTS"), QStringLiteral("LOGID"), numbers)),
        m_data->GetDataSetSource(m_divesSlot), QStringLiteral("LOGID"), QStringLiteral("ITEMID"));
    if (m_samplesSlot < 0)
        throw std::runtime_error("no data set for the samples");
    m_data->OpenDataSet(m_samplesSlot);
    // No page has been started yet, and -1 keeps a dive from the previous run from being taken for
    // this run's.
    m_previousPageDive = -1;
    BuildPage();
}

void TfrmPrintDives2::BuildPage()
{
    // Margins come first, because the width and height read next depend on them.
    m_report.SetMargins(10.0, 8.8, 10.0, 8.8);
    const int width = m_report.BandWidth();
    const int height = m_report.ContentHeight();
    // Page header: title, date, page number.
    BuildPageHeader(28);
    // Bands left over from an earlier run are emptied, and those this report has no use for are
    // switched off.
    m_report.Band(TBandKind::ColumnHeader) = {};
    m_report.Band(TBandKind::SubDetail) = {};
    m_report.Band(TBandKind::SubDetail).enabled = false;
    m_report.Band(TBandKind::Summary) = {};
    m_report.Band(TBandKind::Summary).enabled = false;
    m_report.Band(TBandKind::PageFooter) = {};
    m_report.Band(TBandKind::PageFooter).enabled = false;
    m_report.SetOnStartPage([this](int page) { repPrintDiveStartPage(page); });

    platform::TReportBand &band = m_report.Band(TBandKind::Detail);
    band = {};
    // Each record fills a page of its own. The band's height is the content height less the 28
    // pixels of the page header, so the two together take up one page.
    band.fillsPage = true;
    band.height = height - 28;
    // Runs before each dive's band is printed and puts that dive's texts, chart values and
    // visibility in place.
    band.beforePrint = [this](platform::TReportBand &, bool &) { QRBand1BeforePrint(); };
    std::vector<TReportItem> &items = band.items;
    items.push_back(
        Styled(TReportItem::Data(QStringLiteral("NAME"), 0, 0, width), 16, true, QStringLiteral("NAME")));
    items.push_back(Styled(TReportItem::Data(QStringLiteral("T_CUSTOM3"), 0, 22, 340), 12, false,
                           QStringLiteral("T_CUSTOM3")));
    items.push_back(Styled(TReportItem::Data(QStringLiteral("T_CUSTOM4"), 350, 22, 360), 12, false,
                           QStringLiteral("T_CUSTOM4")));

    constexpr int rowHeight = 17;
    const auto heading = [&](const QString &text, int x, int y) {
        TReportItem item = Styled(TReportItem::Label(text, x, y, 0), 11, true);
        item.font.setUnderline(true);
        items.push_back(item);
    };
    // One label and its value; a value with a field is bound to it, one without is set by the report.
    struct Row {
        // An empty field gives a value whose text is set later by name. With field and name both
        // empty, the row is a caption without a value, such as "Temperatures:".
        const char *label;
        const char *field;
        const char *name;
        int lines = 1; // a value of more lines wraps within them
    };
    // Places rows downwards from y, each taking its number of lines times 17 pixels. A two-line
    // row therefore pushes the following ones down by 34, which the positions computed further
    // below have to allow for.
    const auto column = [&](int x, int labelWidth, int valueWidth, int y, const std::vector<Row> &rows) {
        for (const Row &row : rows) {
            if (*row.label)
                items.push_back(
                    Styled(TReportItem::Label(QCoreApplication::translate("TfrmPrintDives2", row.label), x, y,
                                              labelWidth),
                           11, false, QStringLiteral("lbl_%1").arg(QLatin1String(row.name))));
            TReportItem value =
                *row.field ? TReportItem::Data(QLatin1String(row.field), x + labelWidth, y, valueWidth)
                           : TReportItem::Label(QString(), x + labelWidth, y, valueWidth);
            if (row.lines > 1) {
                value.wordWrap = true;
                value.height = row.lines * rowHeight;
            }
            if (*row.field || *row.name)
                items.push_back(Styled(value, 11, true, QLatin1String(row.name)));
            y += row.lines * rowHeight;
        }
    };
    const int top = 52;
    heading(tr("Information from dive computer"), 0, top);
    // Seventeen rows, one of them two lines high, make 18 lines. The charts start below 18 rows
    // for that reason, so another row here means moving them as well.
    column(0, 106, 136, top + 22,
           {{QT_TRANSLATE_NOOP("TfrmPrintDives2", "Dive no."), "I_CUSTOM11", "I_CUSTOM11"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "Start time"), "STARTTIME", "STARTTIME"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "End time"), "ENDTIME", "ENDTIME"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "Dive time"), "DISTANCE", "DISTANCE"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "Max depth"), "D_CUSTOM9", "D_CUSTOM9"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "Dive no. in series"), "I_CUSTOM23", "I_CUSTOM23"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "Surface Interval"), "D_CUSTOM1", "D_CUSTOM1"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "ID no."), "T_CUSTOM5", "T_CUSTOM5"},
            // The instrument's personal text is longer than the column: it wraps over two lines.
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "Personal info"), "T_CUSTOM2", "T_CUSTOM2", 2},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "Model"), "T_CUSTOM1", "T_CUSTOM1"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "Sampling Rate"), "I_CUSTOM4", "I_CUSTOM4"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "Altitude mode"), "I_CUSTOM2", "I_CUSTOM2"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "Personal settings"), "I_CUSTOM3", "I_CUSTOM3"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "Dive type"), "I_CUSTOM1", "I_CUSTOM1"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "Alarms Recorded"), "", "lblAlarms"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "Oxygen Percent"), "", "lblOxygen"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "OLF"), "I_CUSTOM12", "I_CUSTOM12"}});
    heading(tr("Other information"), 248, top);
    column(248, 94, 124, top + 22,
           {{QT_TRANSLATE_NOOP("TfrmPrintDives2", "Weather"), "T_CUSTOM11", "T_CUSTOM11"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "Visibility"), "T_CUSTOM10", "T_CUSTOM10"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "Weight used"), "D_CUSTOM5", "D_CUSTOM5"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "Temperatures:"), "", ""},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "  Start of dive"), "I_CUSTOM13", "I_CUSTOM13"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "  Max depth"), "I_CUSTOM14", "I_CUSTOM14"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "  End of dive"), "I_CUSTOM15", "I_CUSTOM15"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "Buddy"), "T_CUSTOM8", "T_CUSTOM8"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "Boat name"), "T_CUSTOM6", "T_CUSTOM6"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "Dive Master"), "T_CUSTOM9", "T_CUSTOM9"}});
    // These rows continue the column above, whose ten rows take up places 0 to 9. The first custom
    // field stands at 52 + 22 + 10 * 17 = 244 and shows T_CUSTOM12, the last one shows T_CUSTOM16.
    for (int i = 0; i < 5; ++i) {
        const int y = top + 22 + (10 + i) * rowHeight;
        items.push_back(Styled(TReportItem::Label(m_customCaptions.value(i), 248, y, 94), 11, false,
                               QStringLiteral("lblCustom%1").arg(i + 1)));
        items.push_back(Styled(TReportItem::Data(QStringLiteral("T_CUSTOM%1").arg(12 + i), 342, y, 124), 11,
                               true, QStringLiteral("T_CUSTOM%1").arg(12 + i)));
    }
    const int gearTop = top + 22 + 15 * rowHeight;
    items.push_back(Styled(TReportItem::Label(tr("Dive gear"), 248, gearTop, 94), 11, false));
    TReportItem gear = Styled(TReportItem::Label(QString(), 248, gearTop + rowHeight, 218), 11, false,
                              QStringLiteral("lblGear"));
    gear.wordWrap = true;
    // Room for three lines of gear. The list starts at 346 and ends at 388, which is where the
    // charts begin, so a taller box would run into them.
    gear.height = 3 * 14;
    items.push_back(gear);
    // The width is what remains to the right of 472 + 148 = 620. The values without a field are
    // filled by name for each dive, so their names must match those used where the texts are set.
    column(472, 148, width - 620, top + 22,
           {{QT_TRANSLATE_NOOP("TfrmPrintDives2", "Dive manually added"), "I_CUSTOM27", "I_CUSTOM27"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "Tissue pressures invalid"), "I_CUSTOM28", "I_CUSTOM28"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "Cylinder size"), "", "lblCylinderSize"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "Working pressure"), "", "lblWorkPressure"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "Cylinder pressure:"), "", ""},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "  Start"), "", "lblStartPressure"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "  End"), "", "lblEndPressure"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "Average depth"), "", "lblAverageDepth"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "SAC Rate"), "", "lblSACRate"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "Air used:"), "", ""},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "  Pressure used"), "", "lblPressureUsed"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "  Rate used"), "", "lblRateUsed"},
            {QT_TRANSLATE_NOOP("TfrmPrintDives2", "  Volume gas used"), "", "lblVolumeUsed"}});

    // Charts: the profile at the left, the two tissue charts at the right.
    const int chartTop = top + 22 + 18 * rowHeight + 8;
    const int chartHeight = 330;
    // The item stores a callback, not a picture. The chart is drawn when the page is, by which
    // time the before-print event has loaded the dive's values.
    items.push_back(TReportItem::Painted([this](QPainter &p, const QRect &r) { DrawProfile(p, r); }, 0,
                                         chartTop, 470, chartHeight));
    const int tissueWidth = width - 480;
    // Two captions of 18 pixels and two charts of (330 - 36) / 2 = 147 add up to 330, so the right
    // side ends level with the profile.
    const int tissueHeight = (chartHeight - 2 * 18) / 2;
    items.push_back(
        Styled(TReportItem::Label(tr("Tissue saturation on start"), 480, chartTop, tissueWidth), 11, true));
    items.push_back(
        TReportItem::Painted([this](QPainter &p, const QRect &r) { DrawTissues(*m_startTissue, p, r); }, 480,
                             chartTop + 18, tissueWidth, tissueHeight));
    items.push_back(Styled(
        TReportItem::Label(tr("Tissue saturation on end"), 480, chartTop + 18 + tissueHeight, tissueWidth),
        11, true));
    items.push_back(
        TReportItem::Painted([this](QPainter &p, const QRect &r) { DrawTissues(*m_endTissue, p, r); }, 480,
                             chartTop + 36 + tissueHeight, tissueWidth, tissueHeight));

    // Notes under the chart, going on over the next pages.
    const int notesTop = chartTop + chartHeight + 10;
    TReportItem notesLabel =
        Styled(TReportItem::Label(tr("Notes"), 0, notesTop), 11, true, QStringLiteral("lblNotes"));
    // With notes switched off, the items are hidden instead of left out, so looking them up by
    // name still works.
    notesLabel.visible = m_printNotes;
    items.push_back(notesLabel);
    TReportItem notes = Styled(TReportItem::Memo(QStringLiteral("MEMO"), 0, notesTop + 18, width), 11, false,
                               QStringLiteral("MEMO"));
    notes.visible = m_printNotes;
    items.push_back(notes);
}

namespace
{
// A chart laid out at the item's size in report pixels and drawn at three times that resolution, which
// prints sharp and keeps the chart's fonts at their pixel sizes on any device.
void DrawChart(platform::SeriesChart &chart, QPainter &painter, const QRect &rect)
{
    // Hands the values collected in the series to the plot before it is rendered, so the picture
    // shows the current dive.
    chart.SyncSeries();
    // A profile of 470 by 330 becomes a picture of 1410 by 990 pixels, which the next line fits
    // back into the item's rectangle.
    const QPixmap picture = chart.toPixmap(rect.width(), rect.height(), 3.0);
    painter.drawPixmap(rect, picture);
}
} // namespace

void TfrmPrintDives2::DrawProfile(QPainter &painter, const QRect &rect)
{
    DrawChart(*m_profile, painter, rect);
}

void TfrmPrintDives2::DrawTissues(platform::SeriesChart &chart, QPainter &painter, const QRect &rect)
{
    DrawChart(chart, painter, rect);
}

// Gives what an item shows: for a bound item the display text of the current dive, handlers
// included, for others the stored text. An unknown name gives an empty text.
QString TfrmPrintDives2::Text(const QString &name)
{
    TReportItem *item = m_report.Item(name);
    if (!item)
        return QString();
    if (item->kind == TReportItem::Kind::Data && m_data && m_divesSlot >= 0)
        return m_data->GetDataSet(m_divesSlot)->FieldByName(item->field)->DisplayText();
    return item->text;
}

// A name that is not on the page is ignored without a message, so a misspelt name shows up as a
// blank value.
void TfrmPrintDives2::SetTexts(const QString &name, const QString &text)
{
    if (TReportItem *item = m_report.Item(name))
        item->text = text;
}

void TfrmPrintDives2::repPrintDiveStartPage(int page)
{
    // A page that goes on with the previous page's dive holds only the rest of its notes, which the report
    // puts at the top of the page; the dive's first page has the notes under the chart.
    (void)page;
    // Remembers the dive the page belongs to. Without a current record there is no id to read, and
    // the previous value stays.
    if (m_data && m_divesSlot >= 0)
        if (TADODataSet *dives = m_data->GetDataSet(m_divesSlot); dives && dives->RecNo() > 0)
            m_previousPageDive = dives->FieldByName(QStringLiteral("ITEMID"))->AsInteger();
}

// Sets up the page for the current dive. The order matters: the flags, the dive time and the three
// temperatures must be in place before DBChartBeforeDrawSeries runs, since the marks and the axis
// labels use them.
void TfrmPrintDives2::QRBand1BeforePrint()
{
    PrepareDivePage();
    TADODataSet *dives = m_data->GetDataSet(m_divesSlot);
    // Visibility is set both ways for each dive, because the same items serve all pages and would
    // otherwise keep the state of the dive before.
    m_simulation = dives->FieldByName(QStringLiteral("TYPE"))->AsInteger() == ikSimulation;
    // A simulation has no custom fields on its page.
    for (int i = 1; i <= 5; ++i)
        for (const QString &name :
             {QStringLiteral("lblCustom%1").arg(i), QStringLiteral("T_CUSTOM%1").arg(11 + i)})
            if (TReportItem *item = m_report.Item(name))
                item->visible = !m_simulation;
    // Mode 3 counts as gauge mode and as free dive, mode 2 as gauge mode alone. Both replace the
    // tissue bars with the note, while the free-dive flag affects the time labels.
    const int gasMode = dives->FieldByName(QStringLiteral("I_CUSTOM1"))->AsInteger();
    m_gaugeMode = gasMode == 2 || gasMode == 3;
    m_freeDive = gasMode == 3;
    ShowTissueBars(!m_gaugeMode);
    const bool fahrenheit = m_data->TemperatureUnit != 0;
    // Converts to the display unit and cuts off the fraction: 21 °C is 69.8 °F and becomes 69.
    // Celsius values pass unchanged.
    const auto temperature = [&](const char *field) {
        const int value = dives->FieldByName(QLatin1String(field))->AsInteger();
        return fahrenheit ? static_cast<int>(value * FahrenheitPerCelsius + FahrenheitAtZeroCelsius) : value;
    };
    m_startTemperature = temperature("I_CUSTOM13");
    m_maxDepthTemperature = temperature("I_CUSTOM14");
    m_endTemperature = temperature("I_CUSTOM15");
    m_diveTime = dives->FieldByName(QStringLiteral("DISTANCE"))->AsFloat();
    DBChartBeforeDrawSeries();
}

// Bars and their value marks go together, and the note is shown exactly when they are not. Both
// states are set on every call, so a normal dive after a gauge dive gets its bars back.
void TfrmPrintDives2::ShowTissueBars(bool shown)
{
    for (platform::BarSeries *bars : {serStartTissue, serEndTissue})
        bars->SetActive(shown);
    for (QCPItemText *mark : m_tissueMarks)
        mark->setVisible(shown);
    for (QCPItemText *note : m_gaugeNotes)
        note->setVisible(!shown);
}

// Fills the texts that do not come straight from a field, then the bookmarks, and last the values
// computed from the samples. It works on the dives' current record.
void TfrmPrintDives2::PrepareDivePage()
{
    TADODataSet *dives = m_data->GetDataSet(m_divesSlot);
    const int id = dives->FieldByName(QStringLiteral("ITEMID"))->AsInteger();
    SetTexts(QStringLiteral("lblAlarms"), QString::number(m_data->GetLogsAlarmPointsCount(id)));

    const int o2[3] = {dives->FieldByName(QStringLiteral("I_CUSTOM8"))->AsInteger(),
                       dives->FieldByName(QStringLiteral("I_CUSTOM9"))->AsInteger(),
                       dives->FieldByName(QStringLiteral("I_CUSTOM10"))->AsInteger()};
    QString oxygen;
    // Three zeros leave the text empty. Three equal values print once, so 32, 32, 32 gives "32%".
    if (o2[0] + o2[1] + o2[2] != 0) {
        if (o2[0] == o2[1] && o2[1] == o2[2]) {
            oxygen = QString::number(o2[0]) + QLatin1Char('%');
        } else {
            const auto inRange = [](int v) { return v >= 1 && v <= 100; };
            if (inRange(o2[0]))
                oxygen = QString::number(o2[0]) + QLatin1Char('%');
            // A further value appears if it lies within 1 to 100 and differs from the one before
            // it, otherwise blanks take its place. So 32, 50, 50 prints 32% and 50%, followed by
            // four blanks.
            for (int i = 1; i < 3; ++i)
                oxygen += inRange(o2[i]) && o2[i] != o2[i - 1] ? QStringLiteral("  %1%").arg(o2[i])
                                                               : QStringLiteral("    ");
        }
    }
    SetTexts(QStringLiteral("lblOxygen"), oxygen);

    QStringList gear;
    m_data->GetLogsGearList(id, gear);
    SetTexts(QStringLiteral("lblGear"), gear.join(QStringLiteral(", ")));

    // The series is reused for every page, so the bookmarks of the previous dive are removed
    // first.
    serBookmark->Clear();
    std::vector<Nembo9Bookmark> bookmarks;
    m_data->GetLogBookmarks(bookmarks, id);
    // Depths are converted here, since the profile's own conversion covers just the depth series.
    // The type travels as the point's label and is read back when the marker picture is chosen.
    for (const Nembo9Bookmark &b : bookmarks)
        serBookmark->AddXY(b.sampleTime, m_data->DepthUnit == 1 ? b.depth * FeetPerMetre : b.depth,
                           QString::number(b.type));

    SetSurfaceAirConsumptionEnd(dives, m_data->GetDataSet(m_samplesSlot));
}

// Reloads the profile from the samples of the current dive, converts it to the display units,
// hides missing values and fits the axes. The numbered steps build on each other, so their order
// must be kept.
void TfrmPrintDives2::DBChartBeforeDrawSeries()
{
    // The bookmarks are not cleared here, because PrepareDivePage has already filled them for this
    // dive.
    for (platform::ChartSeries *series :
         std::initializer_list<platform::ChartSeries *>{serDepth, serTemperature, serAir, serSAC})
        series->Clear();
    TADODataSet *samples = m_data->GetDataSet(m_samplesSlot);
    if (samples && samples->Active())
        for (int recNo = 1; recNo <= samples->RecordCount(); ++recNo) {
            // Record numbers start at 1. The fields are read while this object is in scope, and
            // each sample adds one point to all four series, so one index means the same sample in
            // each of them until the depth area is closed.
            TADODataSet::TRowPeek row(*samples, recNo);
            const double time = samples->FieldByName(QStringLiteral("SAMPLETIME"))->AsFloat();
            serDepth->AddXY(time, samples->FieldByName(QStringLiteral("ALTITUDE"))->AsFloat());
            serTemperature->AddXY(time, samples->FieldByName(QStringLiteral("TEMPERATURE"))->AsFloat());
            serAir->AddXY(time, samples->FieldByName(QStringLiteral("D_CUSTOM3"))->AsFloat());
            serSAC->AddXY(time, samples->FieldByName(QStringLiteral("D_CUSTOM2"))->AsFloat());
        }
    // 1. The sample interval from the last two depth points.
    const int n = serDepth->Count();
    // Taken before the closing points are added, as they would spoil the difference. Samples at
    // 1180 and 1200 give 20, and fewer than two samples give 0.
    const int interval = n >= 2 ? static_cast<int>(serDepth->XValue(n - 1) - serDepth->XValue(n - 2)) : 0;
    // 2. The depth area closed at both ends.
    // The first closing point comes first, so a dive without samples closes at -0.1 twice.
    serDepth->AddXY(-0.1, 0);
    // The area drops back to the surface one interval after the last sample: with the last at 1200
    // and an interval of 20, the point stands at 1220. From here on the depth series has two more
    // points than the others.
    serDepth->AddXY(serDepth->XValue(serDepth->Count() - 1) + interval, 0);
    // 3. Feet.
    if (m_data->DepthUnit == 1)
        for (int i = 0; i < serDepth->Count(); ++i)
            serDepth->SetYValue(i, serDepth->YValue(i) * FeetPerMetre);
    // 4. Pressure and SAC units.
    const bool psi = m_data->PressureUnit == 3;
    // Stored pressures are in millibar, so 200000 becomes 200 bar, or the matching value in psi.
    // Air consumption is converted for psi alone and otherwise stays in litres.
    for (int i = 0; i < serAir->Count(); ++i) {
        serAir->SetYValue(i, serAir->YValue(i) * (psi ? PsiPerMillibar : 0.001));
        if (psi)
            serSAC->SetYValue(i, serSAC->YValue(i) * CubicFeetPerLitre15);
    }
    // 5. Values that are not drawn or that older versions stored scaled.
    bool temperatureMissing = false;
    const bool fahrenheit = m_data->TemperatureUnit != 0;
    // Marks the point and the one after it, so that neither the piece of line leading to the
    // missing value nor the one leaving it is drawn. The last point has no successor to mark.
    const auto hide = [](platform::LineSeries *series, int i) {
        series->SetNoLine(i, true);
        if (i + 1 < series->Count())
            series->SetNoLine(i + 1, true);
    };
    // Uses the temperature index for pressure and consumption as well, which holds because all
    // three series got one point per sample.
    for (int i = 0; i < serTemperature->Count(); ++i) {
        double t = serTemperature->YValue(i);
        // Zero means no reading and has to be tested before the conversion, which would turn it
        // into 32 °F. A single zero is enough to treat the whole dive as lacking temperatures.
        if (t == 0) {
            hide(serTemperature, i);
            temperatureMissing = true;
        }
        if (fahrenheit)
            serTemperature->SetYValue(i, t = t * FahrenheitPerCelsius + FahrenheitAtZeroCelsius);
        if (serAir->YValue(i) == 0)
            hide(serAir, i);
        // Zero is tested before negative values are raised to 0 below, so a negative consumption
        // is drawn on the base line and not hidden.
        if (serSAC->YValue(i) == 0)
            hide(serSAC, i);
        // The limit applies to the value after the unit conversion: 2000000 is brought down to
        // 200.
        if (serAir->YValue(i) > 1000000)
            serAir->SetYValue(i, serAir->YValue(i) * 0.0001);
        if (serSAC->YValue(i) < 0)
            serSAC->SetYValue(i, 0);
        if (serSAC->YValue(i) > 1000000)
            serSAC->SetYValue(i, serSAC->YValue(i) * 0.0001);
    }
    // 6. The temperature axis, and the marks for a dive without temperatures.
    serTemperatureMarks->Clear();
    // With a reading in every sample the axis follows the curve. The first value sets both ends,
    // so 0 is not drawn into the range: readings from 18 to 24 give an axis from 16 to 26. Without
    // any samples it runs from -2 to 2.
    if (!temperatureMissing) {
        serTemperatureMarks->SetActive(false);
        double low = 0, high = 0;
        for (int i = 0; i < serTemperature->Count(); ++i) {
            const double t = serTemperature->YValue(i);
            low = i == 0 ? t : std::min(low, t);
            high = i == 0 ? t : std::max(high, t);
        }
        m_tempAxis->setRange(low - 2, high + 2);
    } else {
        serTemperatureMarks->SetActive(true);
        int deepest = 0;
        // The strict comparison keeps the first of several equally deep points.
        for (int i = 1; i < serDepth->Count(); ++i)
            if (serDepth->YValue(i) > serDepth->YValue(deepest))
                deepest = i;
        const double lastTemperatureX =
            serTemperature->Count() > 0 ? serTemperature->XValue(serTemperature->Count() - 1) : 0;
        // The time is the point's index times the interval, so it rests on even sampling: index 30
        // at 20 seconds gives 600. All three temperatures come from the dive record and are
        // already in the display unit.
        serTemperatureMarks->AddXY(double(deepest) * interval, m_maxDepthTemperature);
        serTemperatureMarks->AddXY(0, m_startTemperature);
        serTemperatureMarks->AddXY(lastTemperatureX, m_endTemperature);
        // The marks are separate readings, so no line joins them and just their pointers are seen.
        for (int i = 0; i < 3; ++i)
            serTemperatureMarks->SetNoLine(i, true);
        const double highest = std::max({m_maxDepthTemperature, m_startTemperature, m_endTemperature});
        // The lower end is taken from the temperature at maximum depth. With 8 there, 20 at the
        // start and 15 at the end, the axis runs from 3 to 22.
        m_tempAxis->setRange(m_maxDepthTemperature - 5, highest + 2);
    }
    // Ranges of the other axes from their values; the time axis over the closed depth area.
    const auto span = [](const platform::ChartSeries *series, double &low, double &high) {
        // Both ends start at 0, so the range includes 0 whatever the values are. An empty or
        // all-zero series would give a range without length, and the end is then raised by 1.
        low = 0;
        high = 0;
        for (int i = 0; i < series->Count(); ++i) {
            low = std::min(low, series->YValue(i));
            high = std::max(high, series->YValue(i));
        }
        if (high <= low)
            high = low + 1;
    };
    double low = 0, high = 0;
    span(serDepth, low, high);
    // The lower end is fixed at 0, so the surface is the top edge of the band.
    m_depthAxis->setRange(0, high);
    span(serAir, low, high);
    m_airAxis->setRange(low, high);
    span(serSAC, low, high);
    m_sacAxis->setRange(low, high);
    // Starts at the first closing point and ends at the last, but not before 1 second, so a dive
    // without samples still has a usable range. Setting it also moves the bands, through the
    // connections made in BuildCharts. A range from -0.1 to 1220 gets a tick every 300 seconds.
    m_timeAxis->setRange(serDepth->XValue(0), std::max(serDepth->XValue(serDepth->Count() - 1), 1.0));
}
