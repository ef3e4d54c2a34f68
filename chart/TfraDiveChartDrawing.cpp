// Drawing dive logs in the profile chart: the series of each drawn dive, their order, the unit
// conversion and the temperature axis of the first drawing, the stacking of the axis bands by the show
// buttons, the compare list and the empty chart.
#include "TfraDiveChart.h"

#include "BookmarkMarkers.h"
#include "GuardedCall.h"
#include "datastore/LogRequestEvents.h"
#include "datastore/TNembo9Data.h"
#include "datastore/helpers/FixString.h"
#include "datastore/helpers/UnitFactors.h"
#include "platform/ClassLibraryColour.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPainter>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace
{
using UnitFactors::FahrenheitAtZeroCelsius;
using UnitFactors::FahrenheitPerCelsius;
using UnitFactors::FeetPerMetreShort;
using UnitFactors::MetresPerFoot;
// Value of the data module's DepthUnit that selects feet; whatever else it holds is treated as
// metres in this code.
constexpr int DepthFeet = 1;
constexpr int BarUnit = 2;
// Value of TemperatureUnit that selects Fahrenheit; without a data module the axis stays in
// Celsius.
constexpr int Fahrenheit = 1;

// Operations whose failure the caller must see: the message with the operation's prefix, then the
// exception goes on to the caller's handler.
template <class Body> void Raising(const char *prefix, Body &&body)
{
    try {
        body();
    } catch (...) {
        // Nested operations each report: a failure inside SetEmptyChart called from SetChart is
        // reported with the inner prefix first and then again with the outer one.
        ReportCurrentException(QString::fromUtf8(prefix));
        // The bare throw passes on the exception being handled with its own type, so the caller's
        // handler can still tell what it was.
        throw;
    }
}

// Largest Y value of a series, 0 for an empty one. The first value replaces the starting 0, so a
// series below zero keeps its true maximum: -3 and -1 give -1, not 0.
double SeriesMax(const platform::ChartSeries *series)
{
    double hi = 0;
    for (int i = 0; i < series->Count(); ++i)
        hi = i == 0 ? series->YValue(i) : std::max(hi, series->YValue(i));
    return hi;
}
} // namespace

// ------------------------------------------------------------------ lookup

const TfraDiveChart::DrawnDive *TfraDiveChart::FindDrawnDive(int logId) const
{
    // The result points into m_drawnDives and must not be kept across ResetAll or DrawLogs. If the
    // same log was drawn twice, the first entry is found.
    for (const DrawnDive &d : m_drawnDives)
        if (d.LogId == logId)
            return &d;
    return nullptr;
}

// Turns a stored position into a series. Positions go stale when the chart is emptied or
// reordered, so one out of range gives null, and callers have to test the result.
platform::ChartSeries *TfraDiveChart::SeriesAtPos(int pos) const
{
    return pos >= 0 && pos < ChartDiveLog->SeriesCount() ? ChartDiveLog->Series(pos) : nullptr;
}

// The depth area of the focused dive, found by the position that ReorderSeries last stored. Null
// while the chart has no series there.
platform::ChartSeries *TfraDiveChart::DepthSeries() const
{
    return SeriesAtPos(DepthSeriesPos);
}

bool TfraDiveChart::AnySeriesActive() const
{
    for (int i = 0; i < ChartDiveLog->SeriesCount(); ++i)
        if (ChartDiveLog->Series(i)->Active())
            return true;
    return false;
}

// Time of the last point over all drawn dives, which in compare mode is that of the longest one; 0
// if no dive has points. It reads each dive's last point alone, so the points have to be in time
// order. Once AppendLastPoints has run, the closing points count too.
double TfraDiveChart::LastSampleTime() const
{
    double last = 0;
    for (const DrawnDive &d : m_drawnDives)
        if (d.Dive->Count() > 0)
            last = std::max(last, d.Dive->XValue(d.Dive->Count() - 1));
    return last;
}

// Counterpart of LastSampleTime. With no samples at all the starting value 99999 comes back, so a
// caller has to reckon with it.
double TfraDiveChart::FirstSampleTime() const
{
    double first = 99999;
    for (const DrawnDive &d : m_drawnDives)
        if (d.Dive->Count() > 0)
            first = std::min(first, d.Dive->XValue(0));
    return first;
}

// Colour by position in the drawing. DrawLogs asks with the dive's index and the list's colour box
// with the row, so both get the same colour as long as rows and dives keep the same order.
QColor TfraDiveChart::IndexColorPicker(int index)
{
    return GuardedCall(" TfraDiveChart::IndexColorPicker -> ", QColor(Qt::black), [index] {
        static const QColor first[] = {QColor(0x00, 0x00, 0xFF), QColor(0x00, 0x00, 0x80),
                                       QColor(0x00, 0x80, 0x00), QColor(0x00, 0xFF, 0x00),
                                       QColor(0xFF, 0xFF, 0x00), QColor(0xFF, 0x00, 0x00),
                                       QColor(0xFF, 0x00, 0xFF), QColor(0x80, 0x80, 0x80),
                                       QColor(0x00, 0xFF, 0xFF), QColor(0x80, 0x00, 0x00)};
        // Ten fixed colours come first, the computed ones start at index 10. Index 10 gives 1 *
        // 0x330000 + 2 * 0x3300 + 0 + 0x660000 = 0x996600, that is blue 0x99, green 0x66, red 0.
        // For indexes from 10 on, no part exceeds 0xCC, so none carries into its neighbour.
        if (index >= 0 && index <= 9)
            return first[index];
        // The class library's colour number 0x00BBGGRR; div and mod truncate towards zero.
        const int bgr =
            (index % 3) * 0x330000 + ((index / 5) % 5) * 0x3300 + ((index / 15) % 5) * 51 + 0x660000;
        return platform::ClassLibraryColour(static_cast<unsigned>(bgr));
    });
}

// ------------------------------------------------------------------ drawing

void TfraDiveChart::ResetAll()
{
    // The dives are deleted before the list is cleared, since the list holds the pointers to them.
    // A failure is passed on, so that DrawLogs does not go on building over a half-emptied chart.
    Raising(" TfraDiveChart::ResetAll() -> ", [this] {
        for (DrawnDive &d : m_drawnDives)
            delete d.Dive;
        m_drawnDives.clear();
        DrawnLogIds.clear();
        // Takes away whatever series are still in the chart, from the end. The loop relies on a
        // deleted series leaving the chart's list by itself; otherwise the count would not fall
        // and the loop would not end.
        while (ChartDiveLog->SeriesCount() > 0)
            delete ChartDiveLog->Series(ChartDiveLog->SeriesCount() - 1);
        // Matches neither of the gas modes tested in LoadSelectedLogInfo, which stores the mode of
        // the next log here.
        GasModeCopy = -1;
    });
}

// Replaces the whole drawing. ids and names run in parallel, and lists of different length leave
// the old drawing as it is. The order matters: the header has to be loaded and the series
// positions stored before SetChart, which reads both, and the buttons and check marks are applied
// to the finished series at the end.
void TfraDiveChart::DrawLogs(const QStringList &ids, const QStringList &names)
{
    GuardedCall("TfraDiveChart::DrawLogs -> ", [&] {
        // 1.
        if (ids.size() != names.size())
            return;
        // 2.
        ResetAll();
        Playing = false;
        PlayerTimeBase = 1000;
        // A playback still running would go on over series that were just deleted.
        if (PlayerTimer->isActive())
            PlayerTimer->stop();
        // Starting positions for a single dive in the order pressure, temperature, SAC, depth.
        // ReorderSeries replaces them in step 7 by what it finds in the chart.
        PressureSeriesPos = 0;
        TemperatureSeriesPos = 1;
        SacSeriesPos = 2;
        DepthSeriesPos = 3;

        // 3. Axis titles in the user's units.
        m_axisTitles = AxisTitles::Dive;
        ShowAxisTitles();

        // 4.
        m_filling = true;
        // Filling the list may move its focus. While m_filling is set, grdDrawnItemsChangeNode
        // returns at once, so no header is loaded and no listener called for a half-filled list.
        grdDrawnItems->ClearRows();
        DrawnCount = static_cast<int>(ids.size());
        // The compare list appears from two dives on; a single dive still gets its row, from which
        // FocusedLogId and the header are taken.
        grdDrawnItems->setVisible(ids.size() > 1);
        ChartDiveLog->SetMargins(75, 60);

        // 5. One drawn dive per log.
        for (int i = 0; i < ids.size(); ++i) {
            const int id = ids[i].toInt();
            const QString &name = names[i];
            // Overwritten on each pass, so after the loop it holds the last id of the list, while
            // FocusedLogId is taken from the first row.
            CurrentLogId = id;
            // One TQZDive brings the depth area and its companions: pressure, SAC and temperature
            // lines and the bookmark pictures. The pointer goes into m_drawnDives below, and
            // ResetAll deletes it.
            auto *dive = new TQZDive(ChartDiveLog);
            // The clicked record is located before On1Click runs, so the handler finds the dive
            // already standing on it. The captured pointer is the dive that holds the handler, so
            // it does not outlive its target.
            dive->OnClickPointer = [this, dive](int index, Qt::MouseButton, QPoint) {
                dive->LocateRecordOnClick(index);
                On1Click(dive, index);
            };
            dive->OnDblClick = [this, dive](int index, Qt::MouseButton, QPoint) { On2Click(dive, index); };
            dive->SetDB(DataModule);
            const QColor colour = IndexColorPicker(i);
            dive->SetColor(colour);
            ChartDiveLog->SetSeriesAxis(dive, DepthAxis);
            // Each series title is a three-letter prefix plus the log's name. The depth area has
            // its prefix just during loading; after Refresh it gets the plain name.
            dive->SetTitle(QStringLiteral("DEP") + name);
            ChartDiveLog->SetSeriesAxis(dive->AirLine, PressureAxis);
            dive->AirLine->SetColor(colour);
            dive->AirLine->SetTitle(QStringLiteral("AIR") + name);
            dive->AirLine->SetActive(btnShowAir->isChecked());
            ChartDiveLog->SetSeriesAxis(dive->SACLine, SacAxis);
            dive->SACLine->SetColor(colour);
            dive->SACLine->SetPenStyle(Qt::DotLine);
            dive->SACLine->SetTitle(QStringLiteral("SAC") + name);
            ChartDiveLog->SetSeriesAxis(dive->TemperatureLine, TemperatureAxis);
            dive->TemperatureLine->SetColor(colour);
            dive->TemperatureLine->SetTitle(QStringLiteral("TEM") + name);
            dive->CreateDataSet(id, BookmarkSlot);
            dive->Refresh();
            dive->SetTitle(name);
            // m_drawnDives and DrawnLogIds grow together and have to stay the same length:
            // SelectLog does nothing when they differ.
            m_drawnDives.push_back({id, dive});
            DrawnLogIds << ids[i];

            // The slots get pointers to entries of imgMark, not copies, so that table has to
            // outlive the series. MarkerOfSlot counts from 1 and the table from 0, hence the - 1
            // in the loop.
            TQZPicture *marks = dive->BookmarkSeries;
            // Slots 1 to 9 by bookmark type, each with its marker picture of the shared table.
            for (int slot = 1; slot <= 9; ++slot)
                marks->Images[slot] = &imgMark[bookmarks::MarkerOfSlot(slot) - 1];
            marks->FOnDblClickImage = [this](TQZPicture *sender, int logId, SeriesSample sample, int, int) {
                OnImgDblClicked(sender, logId, sample);
            };
            // The mouse button handed to OnImgClicked comes from m_lastButton, not from the
            // callback's arguments.
            marks->FOnClickImage = [this](TQZPicture *sender, int logId, SeriesSample sample, int, int) {
                OnImgClicked(sender, logId, sample, m_lastButton);
            };
            marks->FOnMouseEnterImage = [this](TQZPicture *sender, int index, SeriesSample sample) {
                MouseIn(sender, index, sample);
            };
            marks->FOnMouseExitImage = [this](TQZPicture *sender) { MouseOut(sender); };
            ChartDiveLog->SetSeriesAxis(marks, DepthAxis);
            marks->SetColor(colour);
            marks->SetTitle(QStringLiteral("BKM") + name);
            marks->SetActive(btnShowBookmarks->isChecked());

            // The values follow the list's columns: log id, check mark, colour box, name. The
            // first six dives (i from 0 to 5) start checked. For several dives step 12 carries
            // these marks over to the series, so a seventh dive is loaded but not shown until its
            // row is checked.
            grdDrawnItems->AddRow({ids[i], platform::CheckTreeList::CheckText(i <= 5), QString(), name});
        }
        if (grdDrawnItems->RowCount() > 0) {
            // The change handler is still muted by m_filling, so the focused log is set here by
            // hand.
            grdDrawnItems->SetFocusedRow(0);
            FocusedLogId = grdDrawnItems->Value(0, colActivityID).toInt();
        }
        // From here on the user's focus changes count again. The next call loads the header of the
        // focused first row, from which SetChart takes the sample interval and the kind of dive.
        m_filling = false;

        // 6.
        LoadSelectedLogInfo();
        // 7.
        ReorderSeries();
        // 8.
        if (!DrawnLogIds.isEmpty())
            SelectLog(DrawnLogIds.first().toInt());
        // 9.
        SetChart();
        // 10. A chart with nothing to show comes back whole.
        if (!btnShowDepth->isChecked() && !btnShowTemp->isChecked() && !btnShowAir->isChecked()) {
            // The same bands as PlaceAxes gives with all three buttons on; the two places have to
            // be changed together. SAC shares the pressure band.
            ChartDiveLog->Axis(DepthAxis).SetPositions(0, 56);
            ChartDiveLog->Axis(TemperatureAxis).SetPositions(60, 76);
            ChartDiveLog->Axis(PressureAxis).SetPositions(83, 99);
            ChartDiveLog->Axis(SacAxis).SetPositions(83, 99);
            // The buttons have to be on before steps 12 and 13, which read them and would
            // otherwise switch the series off again.
            btnShowDepth->setChecked(true);
            btnShowTemp->setChecked(true);
            btnShowAir->setChecked(true);
            ChartDiveLog->setVisible(true);
            GroupBoxDepthScale->setVisible(true);
            grpZoom->setVisible(true);
            ChartTool1->SetActive(true);
            for (int i = 0; i < ChartDiveLog->SeriesCount(); ++i)
                if (!ChartDiveLog->Series(i)->Active())
                    ChartDiveLog->Series(i)->SetActive(true);
        }
        // 11. The tips follow the focused dive's depth area and bookmarks.
        if (platform::ChartSeries *depth = DepthSeries()) {
            // Both tips need new targets after each drawing, as ResetAll deleted the series they
            // pointed to.
            ChartTool3->SetSeries(depth);
            if (const DrawnDive *d = FindDrawnDive(FocusedLogId))
                ChartTool4->SetSeries(d->Bookmarks());
        }
        // 12.
        if (DrawnCount > 1)
            colCheckBoxToggleClick(platform::CheckTreeList::CheckText(true), true);
        // 13.
        ShowTemp();
        // Steps 12 and 13 bring the drawing in line with the buttons: ShowTemp and ShowAir run
        // PlaceAxes, so a button left off from the previous dive also gives up its band. ShowAir
        // sets the pen of the pressure lines too, which depends on the header loaded in step 6.
        ShowAir();
    });
}

void TfraDiveChart::RefreshDrawnLogs()
{
    GuardedCall("TfraDiveChart::ReLoad -> ", [this] {
        // A negative result from Refresh ends the loop; the dives after it keep the points they
        // had.
        for (DrawnDive &d : m_drawnDives)
            if (d.Dive->Refresh() < 0)
                break;
    });
}

void TfraDiveChart::SelectLog(int itemId)
{
    GuardedCall("TfraDiveChart::ReLoad -> ", [&] {
        // Ids of 0 and below are refused. An id that is not drawn passes, selects no dive, and
        // ReorderSeries then falls back to the first one.
        if (itemId <= 0 || DrawnLogIds.size() != static_cast<qsizetype>(m_drawnDives.size()))
            return;
        for (DrawnDive &d : m_drawnDives)
            d.Dive->SetSelected(d.LogId == itemId);
        // The selected depth area has to come out last among the areas, and the stored positions
        // have to follow it, so each change of selection needs a new order.
        ReorderSeries();
    });
}

void TfraDiveChart::ReorderSeries()
{
    // The lines of every dive first (pressure, temperature, SAC), then the depth areas with the selected
    // one last so that it is drawn over the others, then the bookmark pictures over everything. For one
    // dive: pressure, temperature, SAC, depth, bookmarks.
    std::vector<platform::ChartSeries *> order;
    for (const DrawnDive &d : m_drawnDives)
        for (platform::ChartSeries *line :
             std::initializer_list<platform::ChartSeries *>{d.Air(), d.Temperature(), d.SAC()})
            order.push_back(line);
    for (const DrawnDive &d : m_drawnDives)
        if (!d.Dive->Selected())
            order.push_back(d.Dive);
    for (const DrawnDive &d : m_drawnDives)
        if (d.Dive->Selected())
            order.push_back(d.Dive);
    for (const DrawnDive &d : m_drawnDives)
        order.push_back(d.Bookmarks());
    // Sorts by swapping: after pass i the right series stands at position i, and later passes
    // touch just the positions behind it. With D, P, T in the chart and P, T, D wanted, pass 0
    // swaps D and P (P, D, T), pass 1 swaps D and T (P, T, D), and pass 2 finds D in place.
    for (int i = 0; i < static_cast<int>(order.size()); ++i) {
        // Looked up anew on each pass, because earlier swaps may have moved the series.
        const int at = ChartDiveLog->IndexOf(order[i]);
        if (at >= 0 && at != i)
            ChartDiveLog->ExchangeSeries(i, at);
    }
    // The positions of the focused (selected) dive's series.
    const DrawnDive *focused = nullptr;
    for (const DrawnDive &d : m_drawnDives)
        if (d.Dive->Selected())
            focused = &d;
    // Without a selection the first dive counts as focused, so the positions point to real series
    // as soon as anything is drawn.
    if (!focused && !m_drawnDives.empty())
        focused = &m_drawnDives.front();
    if (focused) {
        // Has to come after the swaps. With two dives and the first one selected, the six lines
        // take 0 to 5, the other depth area 6, the selected one 7 and the bookmarks 8 and 9, so
        // the positions become 0, 1, 2 and 7.
        PressureSeriesPos = ChartDiveLog->IndexOf(focused->Air());
        TemperatureSeriesPos = ChartDiveLog->IndexOf(focused->Temperature());
        SacSeriesPos = ChartDiveLog->IndexOf(focused->SAC());
        DepthSeriesPos = ChartDiveLog->IndexOf(focused->Dive);
    }
}

void TfraDiveChart::SetChart()
{
    // Prepares freshly loaded series for display: start points, units, axis ranges, cursor. It
    // changes the points in place, so it has to run once per filling; a second run over the same
    // points would add start points and convert units again. Failures go on to the caller after
    // being reported.
    Raising("TfraDiveChart::SetChart()-> ", [this] {
        // 1.
        PlayerIndex = 0;
        // A point edit begun on the previous drawing is dropped, as its series no longer exist.
        EditDrag = false;
        EditPending = false;
        ChartDiveLog->SetShowHint(false);
        ChartDiveLog->SetHint(QString());
        ChartTool1->SetActive(true);
        ChartTool2->SetActive(false);
        ChartTool1->SetXValue(0);
        SetEmptyTissueChart();
        SetEmptyComputerDisplay();
        // 2.
        if (!AnySeriesActive()) {
            // With no active series there is nothing to scale or convert, so the chart is emptied
            // and the remaining steps are skipped.
            SetEmptyChart();
            ChartDiveLog->replot();
            return;
        }
        // 3.
        SeriesFirstPoint(-0.1);
        // The focused dive's SAC line turns red, so that it stands out from its pressure line,
        // which has the dive's colour and the same band.
        if (platform::ChartSeries *sac = SeriesAtPos(SacSeriesPos))
            sac->SetColor(Qt::red);
        platform::ChartSeries *depth = DepthSeries();
        ChartTool2->SetSeries(depth);
        ZoomLimit = ChartDiveLog->SeriesCount();
        SampleInterval = Header.sampleInterval;
        // Read before AppendLastPoints adds the closing points, so this is the last recorded time
        // in whole units: 2405.7 becomes 2405.
        LastTime = static_cast<int>(std::trunc(LastSampleTime()));
        // 4.
        ConvertUnits();
        // 5. One log only.
        if (ChartDiveLog->SeriesCount() < 6)
            SetTemperatureAxis();
        // 6.
        if (DepthScaleCheckBox->isChecked()) {
            // Comes after ConvertUnits, so that the axis and the number in the spin box are both
            // in the user's depth unit.
            AutoDepthScale();
            if (depth)
                DepthSpinEdit->setValue(static_cast<int>(std::lround(SeriesMax(depth))));
        }
        // 0 in the spin box means that no depth was chosen yet. It becomes the deepest value
        // rounded to a whole number, so 18.4 gives 18.
        if (DepthSpinEdit->value() == 0 && depth)
            DepthSpinEdit->setValue(static_cast<int>(std::lround(SeriesMax(depth))));
        platform::ChartSeries *nearest = ChartTool2->Series();
        // Two ways from here: a simulation, which manual logs also take, gets a cursor that
        // follows the mouse and a time axis with room to grow; a recorded log gets a fixed cursor
        // and an axis that ends with the data.
        if (ItemType == ikSimulation) {
            // 7.
            ChartTool2->SetActive(true);
            ChartTool1->SetFollowMouse(true);
            ChartTool1->SetPen(QPen(QColor(Qt::lightGray), 1, Qt::DotLine));
            if (depth && depth->Count() > 0 && nearest) {
                if (SampleInterval == 0)
                    SampleInterval = static_cast<int>(nearest->XValue(0));
                // Leaves free space to the right of the curve: with the last point at 3000 and an
                // interval of 10 the axis ends at 3000 * 1.1 + 10 = 3310.
                ChartDiveLog->BottomAxis().SetMinMax(
                    nearest->XValue(0), nearest->XValue(nearest->Count() - 1) * 1.1 + SampleInterval);
            } else {
                // A simulation without a profile yet gets a plain range to draw into, as there are
                // no points to scale by.
                ChartDiveLog->Axis(DepthAxis).SetMinMax(0, 50);
                ChartDiveLog->BottomAxis().SetMinMax(0, SampleInterval);
            }
        } else {
            // 8.
            ChartTool1->SetFollowMouse(false);
            ChartTool1->SetPen(QPen(QColor(Qt::black), 1, Qt::SolidLine));
            if (depth && depth->Count() > 0) {
                if (SampleInterval == 0 && nearest && nearest->Count() > 0)
                    SampleInterval = static_cast<int>(nearest->XValue(0));
                // Has to run before the time axis is set, so that LastSampleTime includes the
                // closing points and the return to the surface is not cut off.
                AppendLastPoints();
                ChartTool2->SetSeries(depth);
                ChartTool1->SetSeries(depth);
                // The cursor starts at the first point of the dive.
                ChartTool1->SetXValue(depth->XValue(0));
                ChartDiveLog->BottomAxis().SetMinMax(depth->XValue(0), LastSampleTime());
            } else {
                ChartDiveLog->BottomAxis().SetMinMax(0, 0);
            }
        }
        // 9.
        ChartTool1->SetSeries(depth);
        // A failed replot is reported with its own prefix and then once more with that of
        // SetChart, which tells it apart from a failure in the preparation.
        try {
            ChartDiveLog->replot();
        } catch (...) {
            ReportCurrentException(QStringLiteral("Refresh: "));
            throw;
        }
    });
}

// Multiplies the stored values in place and keeps no mark of having done so; it must run once
// after each loading. Temperatures are not touched here, SetTemperatureAxis converts them.
void TfraDiveChart::ConvertUnits()
{
    if (!DataModule)
        return;
    // Series by series of each drawn dive, by kind: every value converted once, whatever the number of
    // dives drawn.
    const bool feet = DataModule->DepthUnit == DepthFeet;
    const bool psi = DataModule->PressureUnit == divelines::PsiUnit;
    for (const DrawnDive &d : m_drawnDives) {
        if (feet)
            for (int i = 0; i < d.Dive->Count(); ++i)
                d.Dive->SetYValue(i, d.Dive->YValue(i) * FeetPerMetreShort);
        TQZPicture *marks = d.Bookmarks();
        for (int i = 0; i < marks->Count(); ++i) {
            double y = marks->YValue(i);
            if (feet)
                y *= FeetPerMetreShort;
            // A bookmark at the surface stands just below it, where its picture is not cut by the axis.
            if (y == 0)
                y = 1;
            // The surface test comes after the conversion, so the 1 is one display unit: 1 m or 1
            // ft below the surface.
            marks->SetYValue(i, y);
        }
        // The pressure lines hold 1000 times the display unit in either system. The psi factor has
        // to keep that scale, as ChartDiveLogGetAxisLabel multiplies by 0.001 without asking for
        // the unit.
        if (psi) {
            for (int i = 0; i < d.SAC()->Count(); ++i)
                d.SAC()->SetYValue(i, d.SAC()->YValue(i) * divelines::LitresToCubicFeet);
            for (int i = 0; i < d.Air()->Count(); ++i)
                d.Air()->SetYValue(i, d.Air()->YValue(i) * divelines::PressureLineToPsi);
        }
    }
}

// Completes the temperature line from the log header, converts it and fits its axis. SetChart
// calls it for fewer than six series, that is for one dive with its five. Header values are mixed
// in as Celsius, so the conversion has to come after them.
void TfraDiveChart::SetTemperatureAxis()
{
    const DrawnDive *d = FindDrawnDive(FocusedLogId);
    if (!d && !m_drawnDives.empty())
        d = &m_drawnDives.front();
    if (!d)
        return;
    platform::ChartSeries *depth = d->Dive;
    TQZBaseLine *temperature = d->Temperature();
    // A dive without temperature readings keeps its line empty: no points from the header either.
    if (temperature->Count() == 0)
        return;
    // The first point at the deepest value.
    int deepest = -1;
    // The strict comparison keeps the first of equal depths: 0, 12, 18, 18 gives index 2. An empty
    // depth series leaves -1, and no point is added for it.
    for (int i = 0; i < depth->Count(); ++i)
        if (deepest < 0 || depth->YValue(i) > depth->YValue(deepest))
            deepest = i;
    double lowest = 0;
    for (int i = 0; i < temperature->Count(); ++i)
        lowest = i == 0 ? temperature->YValue(i) : std::min(lowest, temperature->YValue(i));
    // A lowest value under 1 degree is not used for the axis. The smallest of the three header
    // temperatures takes its place, cut towards zero: 7.8 becomes 7.
    if (lowest < 1)
        lowest =
            std::trunc(std::min({Header.airTemperature, Header.waterTempMaxDepth, Header.waterTempAtEnd}));
    // A header without the water temperature at depth (0: no reading) adds no point at 0 degrees.
    if (deepest >= 0 && Header.waterTempMaxDepth != 0)
        temperature->AddXY((deepest - 1) * static_cast<double>(SampleInterval), Header.waterTempMaxDepth);
    // An exact 0 at either end of the line counts as a missing reading and is filled from the
    // header, the air temperature at the start and the water temperature at the end. Otherwise the
    // curve would drop to 0 there.
    if (temperature->Count() > 0) {
        if (temperature->YValue(0) == 0)
            temperature->SetYValue(0, Header.airTemperature);
        const int last = temperature->Count() - 1;
        if (temperature->YValue(last) == 0)
            temperature->SetYValue(last, Header.waterTempAtEnd);
    }
    // All points are Celsius up to here, those from the header included, so each is converted
    // once; 20 °C becomes 68 °F. The lower limit was found before and has to be converted along
    // with them.
    if (DataModule && DataModule->TemperatureUnit == Fahrenheit) {
        for (int i = 0; i < temperature->Count(); ++i)
            temperature->SetYValue(i,
                                   temperature->YValue(i) * FahrenheitPerCelsius + FahrenheitAtZeroCelsius);
        lowest = lowest * FahrenheitPerCelsius + FahrenheitAtZeroCelsius;
    }
    // Searched after the conversion, so that both limits are in the display unit.
    const double highest = temperature->Count() > 0 ? SeriesMax(temperature) : lowest;
    // Two degrees of the display unit stay free on each side: 12 and 24 give an axis from 10 to
    // 26.
    ChartDiveLog->Axis(TemperatureAxis).SetMinMax(lowest - 2, highest + 2);
}

// Adds a start point to each series that has samples. The lines start at their own first value and
// so run in level; a line of a single point starts at 0. The depth area starts at 0, the surface,
// so that it is closed on the left.
void TfraDiveChart::SeriesFirstPoint(double time)
{
    GuardedCall("TfraDiveChart::SeriesFirstPoint()-> ", [&] {
        // A dive without samples gets no point: it stays empty, as the simulation without a profile
        // and the empty chart expect.
        for (const DrawnDive &d : m_drawnDives) {
            for (platform::ChartSeries *line :
                 std::initializer_list<platform::ChartSeries *>{d.Air(), d.Temperature(), d.SAC()})
                if (line->Count() > 0)
                    line->AddXY(time, line->Count() < 2 ? 0 : line->YValue(0), QString());
            // The depth point stands at -0.1 whatever time was passed in; SetChart passes the same
            // value, which keeps all series starting together.
            if (d.Dive->Count() > 0)
                d.Dive->AddXY(-0.1, 0, QString());
        }
    });
}

void TfraDiveChart::AppendLastPoints()
{
    GuardedCall("TfraDiveChart::AppendLastPoints()-> ", [&] {
        // The time of a series' second point serves as the step from the last sample to the
        // closing point. A series with fewer than two points has no step and closes at the last
        // time itself.
        const auto secondTime = [](const platform::ChartSeries *s) {
            return s->Count() >= 2 ? s->XValue(1) : 0.0;
        };
        // Each dive closes at its own last sample: in compare mode a short dive must not run on to the
        // end of the longest one.
        for (const DrawnDive &d : m_drawnDives) {
            if (d.Dive->Count() == 0)
                continue;
            // Taken from the depth area before its own closing point is added, and used for the
            // lines as well, so they end by the dive's time and not by their own. Last sample
            // 2405.7 and second point 10 close at 2405 + 10 = 2415.
            const double lastTime = std::trunc(d.Dive->XValue(d.Dive->Count() - 1));
            for (platform::ChartSeries *line :
                 std::initializer_list<platform::ChartSeries *>{d.Air(), d.Temperature(), d.SAC()}) {
                if (line->Count() == 0)
                    continue;
                // The line runs on level at its last value, rounded to two decimals: 21.456 gives
                // 21.46. A line of one point closes at 0, as it also started.
                const double value =
                    line->Count() < 2 ? 0 : std::round(line->YValue(line->Count() - 1) * 100) / 100;
                line->AddXY(lastTime + secondTime(line), value, QString());
            }
            // Depth 0 brings the area back to the surface and closes it on the right.
            d.Dive->AddXY(lastTime + secondTime(d.Dive), 0, QString());
        }
    });
}

void TfraDiveChart::AutoDepthScale()
{
    platform::ChartValueAxis &depth = ChartDiveLog->Axis(DepthAxis);
    // A maximum of 0, as with no depths to scale by, would make an axis without any span, so 10 is
    // used instead.
    const double maximum = depth.AutomaticMaximum();
    depth.SetMinMax(0, maximum == 0 ? 10 : maximum);
}

// ------------------------------------------------------------------ stacking of the bands

void TfraDiveChart::PlaceAxes(int turning)
{
    // Divides the chart's height among the bands by the three show buttons. turning names the band
    // just switched on: 0 depth, 1 temperature, 2 pressure; -1 means that one was switched off.
    // The buttons have to hold their new state before the call.
    const bool d = btnShowDepth->isChecked();
    const bool t = btnShowTemp->isChecked();
    const bool p = btnShowAir->isChecked();
    // With all three off the chart and its scale controls are hidden and the axes keep their
    // positions. The Show methods bring the widgets back when a band is switched on.
    if (!d && !t && !p) {
        ChartDiveLog->setVisible(false);
        GroupBoxDepthScale->setVisible(false);
        grpZoom->setVisible(false);
        return;
    }
    platform::ChartValueAxis &depth = ChartDiveLog->Axis(DepthAxis);
    platform::ChartValueAxis &temperature = ChartDiveLog->Axis(TemperatureAxis);
    platform::ChartValueAxis &pressure = ChartDiveLog->Axis(PressureAxis);
    platform::ChartValueAxis &sac = ChartDiveLog->Axis(SacAxis);
    // SAC has no button and no band of its own; both axes move together, so the two lines overlay
    // each other.
    const auto pressureAt = [&](double start, double end) {
        pressure.SetPositions(start, end);
        sac.SetPositions(start, end);
    };
    // An end position of 0 folds a band away; the start position keeps its old value until the
    // band is placed again.
    const auto pressureOff = [&] {
        pressure.SetEndPosition(0);
        sac.SetEndPosition(0);
    };
    // Turned on alone: only its own band.
    const int on = int(d) + int(t) + int(p);
    // With depth just switched on while the others are off, on is 1 and turning is 0: depth takes
    // 0 to 99 and the other axes are left alone. When a band was switched off instead, turning is
    // -1 and the chain below also folds away the unused ones.
    if (on == 1 && turning >= 0 && ((turning == 0 && d) || (turning == 1 && t) || (turning == 2 && p))) {
        if (d)
            depth.SetPositions(0, 99);
        else if (t)
            temperature.SetPositions(0, 99);
        else
            pressureAt(0, 99);
        return;
    }
    // The gaps between the bands, such as 56 to 60 and 76 to 83, keep neighbouring axes apart.
    if (d && t && p) {
        depth.SetPositions(0, 56);
        temperature.SetPositions(60, 76);
        pressureAt(83, 99);
    } else if (d && t) {
        depth.SetPositions(0, 76);
        temperature.SetPositions(83, 99);
        pressureOff();
    } else if (d && p) {
        depth.SetPositions(0, 76);
        temperature.SetEndPosition(0);
        pressureAt(83, 99);
    } else if (d) {
        depth.SetPositions(0, 99);
        temperature.SetEndPosition(0);
        pressureOff();
    } else if (t && p) {
        depth.SetEndPosition(0);
        temperature.SetPositions(0, 48);
        pressureAt(52, 99);
    } else if (t) {
        depth.SetEndPosition(0);
        temperature.SetPositions(0, 99);
        pressureOff();
    } else {
        depth.SetEndPosition(0);
        temperature.SetEndPosition(0);
        pressureAt(0, 99);
    }
}

namespace
{
// A dive shows a kind of series only while its compare-list row is checked (a single dive always is).
bool RowChecked(const platform::CheckTreeList *list, int logId)
{
    for (int row = 0; row < list->RowCount(); ++row)
        if (list->Value(row, TfraDiveChart::colActivityID).toInt() == logId)
            return list->Checked(row);
    // A dive without a row counts as checked, so an empty list hides nothing.
    return true;
}
} // namespace

void TfraDiveChart::ShowTemp()
{
    GuardedCall("TfraDiveChart::ShowTemp -> ", [this] {
        const bool on = btnShowTemp->isChecked();
        for (const DrawnDive &d : m_drawnDives)
            d.Temperature()->SetActive(on && RowChecked(grdDrawnItems, d.LogId));
        // Switching on shows the widgets again in case all bands were off before. Hiding them is
        // left to PlaceAxes, which knows whether another band remains.
        if (on) {
            ChartDiveLog->setVisible(true);
            GroupBoxDepthScale->setVisible(true);
            grpZoom->setVisible(true);
        }
        PlaceAxes(on ? 1 : -1);
        btnShowTemp->setChecked(on);
        // A queued replot waits for the next pass of the event loop, so the several calls made by
        // one button click end in a single drawing.
        ChartDiveLog->replot(QCustomPlot::rpQueuedReplot);
    });
}

void TfraDiveChart::ShowAir()
{
    GuardedCall("TfraDiveChart::ShowAir -> ", [this] {
        const bool on = btnShowAir->isChecked();
        for (const DrawnDive &d : m_drawnDives) {
            // The pressure button governs SAC as well, as the two share a band.
            const bool show = on && RowChecked(grdDrawnItems, d.LogId);
            d.Air()->SetActive(show);
            d.SAC()->SetActive(show);
            // Without a high-pressure transmitter the pressures are the model's, drawn dotted.
            d.Air()->SetPenStyle(Header.hpTransmitter ? Qt::SolidLine : Qt::DotLine);
        }
        if (on) {
            ChartDiveLog->setVisible(true);
            GroupBoxDepthScale->setVisible(true);
            grpZoom->setVisible(true);
        }
        PlaceAxes(on ? 2 : -1);
        btnShowAir->setChecked(on);
        ChartDiveLog->replot(QCustomPlot::rpQueuedReplot);
    });
}

void TfraDiveChart::ShowDepth()
{
    GuardedCall("TfraDiveChart::ShowDepth -> ", [this] {
        const bool on = btnShowDepth->isChecked();
        for (const DrawnDive &d : m_drawnDives) {
            const bool show = on && RowChecked(grdDrawnItems, d.LogId);
            d.Dive->SetActive(show);
            // Bookmarks sit on the depth curve, so here they need the depth button, their own
            // button and the checked row.
            d.Bookmarks()->SetActive(show && btnShowBookmarks->isChecked());
        }
        // The cursor runs along the depth area and goes off together with it.
        ChartTool1->SetActive(on);
        if (on) {
            ChartDiveLog->setVisible(true);
            GroupBoxDepthScale->setVisible(true);
            grpZoom->setVisible(true);
        }
        PlaceAxes(on ? 0 : -1);
        btnShowDepth->setChecked(on);
        ChartDiveLog->replot(QCustomPlot::rpQueuedReplot);
    });
}

void TfraDiveChart::ShowBookmarks()
{
    GuardedCall("TfraDiveChart::ShowBookmarks -> ", [this] {
        const bool on = btnShowBookmarks->isChecked();
        for (const DrawnDive &d : m_drawnDives)
            d.Bookmarks()->SetActive(on && RowChecked(grdDrawnItems, d.LogId));
        btnShowBookmarks->setChecked(on);
        ChartDiveLog->replot(QCustomPlot::rpQueuedReplot);
    });
}

void TfraDiveChart::btnShowTempClick(QObject *)
{
    // The bands are placed first, then the depth range is applied again. DepthSpinEditChange
    // leaves at once when automatic scaling is on; the check box handler covers both the automatic
    // and the manual case.
    ShowTemp();
    DepthSpinEditChange(this);
    DepthScaleCheckBoxClick(this);
}

void TfraDiveChart::btnShowAirClick(QObject *)
{
    ShowAir();
    DepthSpinEditChange(this);
    DepthScaleCheckBoxClick(this);
}

void TfraDiveChart::btnShowBookmarksClick(QObject *)
{
    ShowBookmarks();
}

// ------------------------------------------------------------------ depth scale and labels

void TfraDiveChart::DepthScaleCheckBoxClick(QObject *)
{
    GuardedCall("TfraDiveChart::DepthScaleCheckBoxClick -> ", [this] {
        // Asks whether the chart itself is hidden, as after all bands were switched off.
        // isVisibleTo(this) also holds while the frame is not on screen yet, where isVisible would
        // not.
        if (!ChartDiveLog->isVisibleTo(this))
            return;
        if (DepthScaleCheckBox->isChecked()) {
            // With automatic scaling the spin box is locked and just shows the deepest value,
            // rounded.
            DepthSpinEdit->setEnabled(false);
            AutoDepthScale();
            if (platform::ChartSeries *depth = DepthSeries())
                DepthSpinEdit->setValue(static_cast<int>(std::lround(SeriesMax(depth))));
        } else {
            DepthSpinEdit->setEnabled(true);
            ChartDiveLog->Axis(DepthAxis).SetMinMax(0, DepthSpinEdit->value());
        }
        // Takes the keyboard focus away from the scale controls and gives it to the chart.
        ChartDiveLog->setFocus();
        ChartDiveLog->replot(QCustomPlot::rpQueuedReplot);
    });
}

// Applies a depth range typed by the user. Without depth points, with 0 in the box or with
// automatic scaling on, the axis stays as it is.
void TfraDiveChart::DepthSpinEditChange(QObject *)
{
    GuardedCall("TfraDiveChart::DepthSpinEditChange -> ", [this] {
        platform::ChartSeries *depth = DepthSeries();
        if (!AnySeriesActive() || !depth || depth->Count() == 0)
            return;
        int value = DepthSpinEdit->value();
        if (value == 0 || DepthScaleCheckBox->isChecked())
            return;
        const double t = btnShowTemp->isChecked() ? 1 : 0;
        const double a = btnShowAir->isChecked() ? 1 : 0;
        // Values too small for the curve are ignored, and each further band shown lowers the limit
        // by a fifth of the maximum. For a dive to 40 the value has to exceed 40 with depth alone,
        // 32 with one more band and about 24 with both.
        if (!(value > (1 - 0.2 * t - 0.2 * a) * SeriesMax(depth)))
            return;
        // The cap is written back to the box. Should setValue bring this method in again, the
        // value is 1000 by then and passes the test, so it does not go round in circles.
        if (value > 1000) {
            value = 1000;
            DepthSpinEdit->setValue(value);
        }
        ChartDiveLog->Axis(DepthAxis).SetMinMax(0, value);
        ChartDiveLog->replot(QCustomPlot::rpQueuedReplot);
    });
}

bool TfraDiveChart::AxisHasValues(int axis) const
{
    for (const DrawnDive &d : m_drawnDives) {
        // The depth area stands for any axis that is none of the three below. One dive with a
        // shown, non-empty series is enough for the axis to have labels.
        const platform::ChartSeries *line = d.Dive;
        if (axis == TemperatureAxis)
            line = d.Temperature();
        else if (axis == PressureAxis)
            line = d.Air();
        else if (axis == SacAxis)
            line = d.SAC();
        if (line->Active() && line->Count() > 0)
            return true;
    }
    return false;
}

// Rewrites the label text in place; a negative axis number means the time axis below the chart.
// Depth, temperature and SAC labels that have values keep the text they came with. A pressure of
// 200000 on the line is shown as 200.
void TfraDiveChart::ChartDiveLogGetAxisLabel(int axis, double value, QString &text)
{
    GuardedCall("TfraDiveChart::ChartDiveLogGetAxisLabel -> ", [&] {
        // An axis without values to show (the empty chart, a dive without temperatures) has no labels
        // rather than numbers of a range that nothing fills.
        if (axis >= 0 && axis != DepthAxis && !AxisHasValues(axis))
            text.clear();
        // The pressure lines hold 1000 times the display unit.
        else if (axis == PressureAxis)
            text = QString::number(std::llround(value * 0.001));
        else if (axis < 0)
            text = TimeAxisLabelText(value);
    });
}

// ------------------------------------------------------------------ the compare list and the header

void TfraDiveChart::LoadSelectedLogInfo()
{
    GuardedCall("TfraDiveChart::LoadSelectedLogInfo -> ", [this] {
        const int row = grdDrawnItems->FocusedRow();
        if (grdDrawnItems->RowCount() == 0 || row < 0 || !DataModule)
            return;
        const int id = grdDrawnItems->Value(row, colActivityID).toInt();
        Nembo9Log header;
        // Loaded into a local header first, so a failed load leaves the previous Header whole
        // instead of half overwritten.
        if (DataModule->LoadLogHeader(id, header, HeaderSlot) == 0)
            Header = header;
        Gauge = Header.gasMode == 2;
        FreeDive = Header.gasMode == 3;
        GasModeCopy = Header.gasMode;
        // A manual log has no recording behind it and takes the simulation branch in SetChart.
        if (Header.manualLog)
            ItemType = ikSimulation;
        fraDiveComputer1->FixedMode = Gauge || FreeDive;
        if (Gauge || FreeDive)
            fraDiveComputer1->imgBG3Click(this);
        else
            fraDiveComputer1->UpdateDisplay();
    });
}

void TfraDiveChart::grdDrawnItemsCustomDrawCell(QPainter &painter, const QRect &cell, int row, int column)
{
    GuardedCall("TfraDiveChart::grdActivitiesCustomDrawCell :", [&] {
        // The other columns are left to the list's own drawing.
        if (column != colColoredBox)
            return;
        painter.fillRect(cell, Qt::white);
        const QRect box = cell.adjusted(3, 3, -3, -3);
        painter.fillRect(box, IndexColorPicker(row));
        painter.setPen(Qt::black);
        // drawRect puts its right and bottom lines one pixel outside the given size, so the frame
        // is made one pixel smaller to stay on the filled box.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
    });
}

void TfraDiveChart::grdDrawnItemsChangeNode()
{
    GuardedCall("TfraDiveChart::grdDrawnItemsChangeNode -> ", [this] {
        if (m_filling)
            return;
        // The header is loaded and FocusedLogId set before OnLogFocused is called, so the listener
        // finds both belonging to the new row.
        LoadSelectedLogInfo();
        const int row = grdDrawnItems->FocusedRow();
        if (row >= 0)
            FocusedLogId = grdDrawnItems->Value(row, colActivityID).toInt();
        if (OnLogFocused)
            OnLogFocused(this);
    });
}

// Applies the check marks of the whole list, not just of the row clicked. DrawLogs uses it the
// same way after filling the list, with the first row focused and checked.
void TfraDiveChart::colCheckBoxToggleClick(const QString &, bool checked)
{
    GuardedCall("TfraDiveChart::ChartDiveLogGetAxisLabel -> ", [&] {
        const int focused = grdDrawnItems->FocusedRow();
        if (focused >= 0)
            grdDrawnItems->SetValue(focused, colCheckBox, platform::CheckTreeList::CheckText(checked));
        // A checked row shows its dive's series as the show buttons say, an unchecked one none of them.
        for (const DrawnDive &d : m_drawnDives)
            for (int row = 0; row < grdDrawnItems->RowCount(); ++row) {
                // Rows are matched to dives by log id, not by position, so the order of the list
                // does not matter here.
                if (grdDrawnItems->Value(row, colActivityID).toInt() != d.LogId)
                    continue;
                const bool show = grdDrawnItems->Checked(row);
                d.Dive->FSetActive(show && btnShowDepth->isChecked());
                d.Bookmarks()->SetActive(show && btnShowDepth->isChecked() && btnShowBookmarks->isChecked());
                d.Air()->SetActive(show && btnShowAir->isChecked());
                d.SAC()->SetActive(show && btnShowAir->isChecked());
                d.Temperature()->SetActive(show && btnShowTemp->isChecked());
            }
        // The list paints on its viewport, so that is the widget to update for the new check mark
        // to appear.
        grdDrawnItems->viewport()->update();
        ChartDiveLog->replot(QCustomPlot::rpQueuedReplot);
    });
}

// ------------------------------------------------------------------ empty states and refreshes

QString TfraDiveChart::TemperatureAxisTitle() const
{
    const bool fahrenheit = DataModule && DataModule->TemperatureUnit == Fahrenheit;
    return FixString(13411) + (fahrenheit ? tr(" (°F)") : tr(" (°C)"));
}

void TfraDiveChart::ShowAxisTitles()
{
    const bool feet = DataModule && DataModule->DepthUnit == DepthFeet;
    const QString depthUnit = feet ? tr(" (ft)") : tr(" (m)");
    // m_axisTitles remembers which kind of titles is shown. Whoever wants another kind sets it
    // before calling; a call without a change renews the same kind in the current units.
    switch (m_axisTitles) {
    case AxisTitles::Initial:
        ChartDiveLog->Axis(TemperatureAxis).SetTitle(tr("TEMP"));
        ChartDiveLog->Axis(PressureAxis).SetTitle(tr("AIR"));
        ChartDiveLog->Axis(SacAxis).SetTitle(tr("SAC"));
        ChartDiveLog->Axis(DepthAxis).SetTitle(tr("DEPTH (m) "));
        break;
    case AxisTitles::Empty:
        ChartDiveLog->Axis(DepthAxis).SetTitle(FixString(12111).toUpper() + depthUnit);
        ChartDiveLog->Axis(PressureAxis).SetTitle(FixString(12324).toUpper());
        ChartDiveLog->Axis(SacAxis).SetTitle(FixString(13412).toUpper());
        ChartDiveLog->Axis(TemperatureAxis).SetTitle(FixString(13411).toUpper());
        break;
    case AxisTitles::Dive:
        ChartDiveLog->Axis(DepthAxis).SetTitle(FixString(12111) + depthUnit);
        // Pressures other than psi are drawn as stored, in bar (hPa / 1000), and SAC in litres per minute.
        if (DataModule && DataModule->PressureUnit == divelines::PsiUnit) {
            ChartDiveLog->Axis(PressureAxis)
                .SetTitle(FixString(12324) + QStringLiteral(" (") + FixString(12339) + ")");
            ChartDiveLog->Axis(SacAxis).SetTitle(FixString(13412) + QStringLiteral(" (") + FixString(12331) +
                                                 ")");
        } else {
            ChartDiveLog->Axis(PressureAxis)
                .SetTitle(FixString(12324) + QStringLiteral(" (") + FixString(12338) + ")");
            ChartDiveLog->Axis(SacAxis).SetTitle(FixString(13412) + QStringLiteral(" (") + FixString(12330) +
                                                 ")");
        }
        ChartDiveLog->Axis(TemperatureAxis).SetTitle(TemperatureAxisTitle());
        break;
    }
    SetDisplayCaptions();
}

void TfraDiveChart::SetDisplayCaptions()
{
    // The display's captions follow the user's units from the start, not only after a dive was drawn.
    TfraDiveComputer &dc = *fraDiveComputer1;
    const bool feet = DataModule && DataModule->DepthUnit == DepthFeet;
    dc.lblDepthFormat->setText(FixString(12111).toUpper() + (feet ? tr(" ft") : tr(" m")));
    dc.lblDepthFormat->adjustSize();
    if (DataModule && DataModule->PressureUnit != divelines::PsiUnit)
        dc.PressureCaption = FixString(12338).toUpper();
    dc.TemperatureCaption = TemperatureAxisTitle().toUpper();
    // One label serves two pages of the display, and the visible background picture decides which
    // caption it gets. isVisibleTo(&dc) gives the right answer even before the display itself is
    // on screen.
    if (dc.imgBG->isVisibleTo(&dc))
        dc.lblBottomLeft->setText(dc.TemperatureCaption);
    if (dc.imgBG3->isVisibleTo(&dc))
        dc.lblBottomLeft->setText(dc.PressureCaption);
    dc.lblBottomLeft->adjustSize();
    dc.FitCaptions();
}

void TfraDiveChart::SetEmptyChart()
{
    // Resets what the chart shows, but the drawn dives stay in m_drawnDives until ResetAll.
    // Clearing the compare list at the end means that RowChecked finds no row and counts each dive
    // as checked.
    Raising("TfraDiveChart::SetEmptyChart()-> ", [this] {
        m_axisTitles = AxisTitles::Empty;
        ShowAxisTitles();
        int active = 0;
        for (int i = 0; i < ChartDiveLog->SeriesCount(); ++i)
            active += ChartDiveLog->Series(i)->Active() ? 1 : 0;
        for (int i = 0; i < std::min(active, ChartDiveLog->SeriesCount()); ++i)
            if (ChartDiveLog->Series(i)->Count() > 0)
                ChartDiveLog->Series(i)->Clear();
        ChartTool1->SetActive(false);
        ChartDiveLog->Axis(DepthAxis).SetMinMax(0, 10);
        ChartDiveLog->BottomAxis().SetMinMax(0, 0);
        SetEmptyTissueChart();
        SetEmptyComputerDisplay();
        SetDisplayCaptions();
        grdDrawnItems->ClearRows();
    });
}

void TfraDiveChart::SetEmptyTissueChart()
{
    Raising("TfraDiveChart::SetEmptyTissueChart()-> ", [this] {
        platform::SeriesChart *tissue = fraTissue1->chart_tissue;
        int active = 0;
        for (int i = 0; i < tissue->SeriesCount(); ++i)
            active += tissue->Series(i)->Active() ? 1 : 0;
        for (int i = 0; i < std::min(active, tissue->SeriesCount()); ++i)
            if (tissue->Series(i)->Count() > 0)
                tissue->Series(i)->Clear();
        tissue->replot(QCustomPlot::rpQueuedReplot);
    });
}

void TfraDiveChart::SetEmptyComputerDisplay()
{
    Raising("TfraDiveChart::SetEmptyComputerDisplay()-> ", [this] {
        // Depth and time start from zero, while pressure and temperature show dashes, since 0
        // would look like a reading.
        fraDiveComputer1->lblDepth->setText(QStringLiteral("0.0"));
        fraDiveComputer1->lblDiveTime->setText(QStringLiteral("0"));
        fraDiveComputer1->lblPressure->setText(QStringLiteral("---"));
        fraDiveComputer1->lblTemperature->setText(QStringLiteral("---"));
    });
}

void TfraDiveChart::RefreshSeries_SAC()
{
    GuardedCall("TfraDiveChart::RefreshSeries_SAC -> ", [this] {
        for (DrawnDive &d : m_drawnDives)
            d.Dive->RefreshSeries_SAC();
        ChartDiveLog->replot(QCustomPlot::rpQueuedReplot);
    });
}

// ------------------------------------------------------------------ gas figures of the shown log

void TfraDiveChart::OnRecalculateCylinderInfos(const RecalculateCylinderInfosEvent &event)
{
    // Recomputes time and mean depth per gas mix from the drawn curve and stores them. Events for
    // a log other than the current one are ignored, as are those for a log that is not drawn,
    // because the curve is the source of the figures.
    const DrawnDive *shown = FindDrawnDive(CurrentLogId);
    if (!shown || !DataModule || event.value.LogId != CurrentLogId)
        return;
    const platform::ChartSeries *depth = shown->Dive;
    if (depth->Count() == 0)
        return;
    CylinderInfoCalcData data;
    std::vector<LogRequests::bookmark> bookmarks;
    LogRequests::GetBookmarkList request{&bookmarks, CurrentLogId, 135};
    GetBookmarkListPublisherLock();
    // The list is read right after update returns, so the subscriber has to fill the vector during
    // the call; request holds a pointer to this local variable.
    GetBookmarkListPublisher()->update(GetBookmarkListEvent(request));
    for (const LogRequests::bookmark &b : bookmarks)
        data.gasChanges.push_back({b.oxygenMix, b.sampleTime});
    // Depths come from the chart and are therefore in the display unit, already converted by
    // ConvertUnits. Times are cut to whole numbers, which turns the start point at -0.1 into 0.
    for (int k = 0; k < depth->Count(); ++k) {
        data.depths.push_back(depth->YValue(k));
        data.times.push_back(static_cast<int>(std::trunc(depth->XValue(k))));
    }
    CylinderInfoCalculator *calculator = SharedCylinderInfoCalculator();
    // The calculator is shared, so the data of this log has to be set before the first GetMixInfo
    // below.
    calculator->SetData(data);
    std::vector<LogRequests::cylinder> cylinders;
    LogRequests::CylinderList list{&cylinders, CurrentLogId};
    CylinderListPublisherLock();
    CylinderListPublisher()->update(GetCylinderListEvent(list));
    const bool feet = DataModule->DepthUnit == DepthFeet;
    for (const LogRequests::cylinder &c : cylinders) {
        int seconds = 0;
        double meanDepth = 0;
        calculator->GetMixInfo(c.oxygenMix, seconds, meanDepth);
        // Undoes the chart's unit for the database, which keeps metres: a mean of 60 ft is stored
        // as about 18.3 m.
        if (feet)
            meanDepth *= MetresPerFoot;
        // Rows are found by user, log and mix. Two cylinders with the same mix write the same
        // rows, but also the same figures, as GetMixInfo is asked by mix alone.
        DataModule->ExecQuery(QStringLiteral("UPDATE GasChanges SET Divetime = ?, AvgDepth = ? "
                                             "WHERE USERID = ? AND logid = ? AND Oxygenmix = ?"),
                              {seconds, meanDepth, DataModule->CurrentUserId, CurrentLogId, c.oxygenMix});
    }
}
