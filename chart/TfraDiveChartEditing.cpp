// What the diver changes on the profile chart: a gas change added at the hovered point of a nitrox dive,
// and a simulation's profile drawn and edited with the mouse (append beyond the end, delete a sample,
// drag a sample up or down), each change written straight into the simulation's sample rows.
//
// The depth series carries a drawing point at -0.1 s before its first sample (SeriesFirstPoint), so a
// point's index is not its row's place in the sample data set: rows are always found by their sample
// time, and a point without a row (the drawing point) is never written or deleted.
#include "TfraDiveChart.h"

#include "GuardedCall.h"
#include "TfrmAddGasChange.h"
#include "WaitCursor.h"
#include "datastore/TNembo9Data.h"
#include "datastore/helpers/UnitFactors.h"

#include <cmath>
#include <memory>

namespace
{
using UnitFactors::LitresPerCubicFoot;
using UnitFactors::MetresPerFoot;
using UnitFactors::MillibarPerPsi;
constexpr int DepthFeet = 1;
constexpr int Fahrenheit = 1;
// The hit test's reach around the nearest point, in whole seconds and whole depth units.
constexpr int HitReach = 30;

int Cut(double v)
{
    return static_cast<int>(std::trunc(v));
}

// A refused row is dropped from the data set, so that the next edit does not post it again.
void PostOrCancel(TADODataSet *samples)
{
    try {
        samples->Post();
    } catch (...) {
        samples->Cancel();
        throw;
    }
}

// The point of a line series at a sample time, -1 when the line has none there.
int PointAtTime(const platform::ChartSeries *line, double time)
{
    if (!line)
        return -1;
    for (int i = 0; i < line->Count(); ++i)
        if (Cut(line->XValue(i)) == Cut(time) && line->XValue(i) >= 0)
            return i;
    return -1;
}

} // namespace

// ------------------------------------------------------------------ gas change

void TfraDiveChart::mnuAddgaschangeClick()
{
    // 3. Whatever the dialog ends with, the hovered point and the popup are done with.
    struct ClearHovered {
        ~ClearHovered()
        {
            HoveredDepth = 0;
            HoveredTime = 0;
            PopupFlag = false;
        }
    } clearHovered;
    // 1. The dialog takes the depth in metres.
    const bool feet = DataModule && DataModule->DepthUnit == DepthFeet;
    const TfrmAddGasChange::Point point{CurrentLogId, HoveredTime,
                                        feet ? HoveredDepth * MetresPerFoot : HoveredDepth};
    const auto dialog = std::make_shared<TfrmAddGasChange>(this, point);
    // 2. The dialog's OK has stored the bookmark; the recalculation is answered (by this frame too)
    // before its publishing returns, so the views refresh with the new figures.
    if (dialog->exec() != QDialog::Accepted)
        return;
    RecalculateCylinderInfos recalculate{CurrentLogId};
    RecalculateCylinderInfosPublisherLock();
    RecalculateCylinderInfosPublisher()->update(RecalculateCylinderInfosEvent(recalculate));
    RefreshView refresh{true};
    RefreshViewPublisherLock();
    RefreshViewPublisher()->update(RefreshViewEvent(refresh));
}

// ------------------------------------------------------------------ editing aids

const TfraDiveChart::DrawnDive *TfraDiveChart::EditedDive() const
{
    const DrawnDive *d = FindDrawnDive(FocusedLogId);
    if (!d && !m_drawnDives.empty())
        d = &m_drawnDives.front();
    return d;
}

int TfraDiveChart::EditInterval() const
{
    // Read again at every edit from the item selected in the logbook (the simulation page may have changed
    // the rate since the drawing); when another item is current there, the edited one's header rate.
    if (!DataModule || DataModule->TreeSlot < 0 || !DataModule->GetDataSet(DataModule->TreeSlot) ||
        !DataModule->GetDataSet(DataModule->TreeSlot)->Active() ||
        DataModule->ReadField(DataModule->TreeSlot, QStringLiteral("ITEMID")).toInt() != CurrentLogId)
        return Header.sampleInterval;
    return DataModule->ReadField(DataModule->TreeSlot, QStringLiteral("I_CUSTOM4")).toInt();
}

bool TfraDiveChart::HitsNearestPoint(const platform::ChartSeries *depth, int button, int interval) const
{
    const int n = ChartTool2->Point();
    if (!depth || depth->Count() < 2 || n < 0 || n >= depth->Count())
        return false;
    const int x = Cut(ChartTool1->XValue());
    const double y = ChartTool1->YValue();
    const int xn = Cut(depth->XValue(n));
    const double yn = depth->YValue(n);
    const double last = depth->XValue(depth->Count() - 1);
    // Just beyond the end still counts as the last sample: a tenth of the interval for a short profile,
    // a whole interval for a longer one, and three more for the right button.
    double limit = last + (depth->Count() <= 10 ? interval * 0.1 : interval);
    if (button == 1)
        limit += 3.0 * interval;
    return std::abs(xn - x) < HitReach && std::abs(Cut(y - yn)) < HitReach && ChartTool1->XValue() < limit;
}

bool TfraDiveChart::LocateSampleRow(const platform::ChartSeries *depth, int index)
{
    if (!DataModule || DataModule->ChartSamplesSlot < 0 || !depth || index < 0 || index >= depth->Count() ||
        depth->XValue(index) < 0)
        return false;
    TADODataSet *samples = DataModule->GetDataSet(DataModule->ChartSamplesSlot);
    if (!samples || !samples->Active() || samples->IsEmpty())
        return false;
    return samples->Locate(QStringLiteral("LOGID;SAMPLETIME"),
                           QVariantList{CurrentLogId, Cut(depth->XValue(index))}, 0);
}

bool TfraDiveChart::WriteDepthToRow(const platform::ChartSeries *depth, int index)
{
    if (!LocateSampleRow(depth, index))
        return false;
    const bool feet = DataModule->DepthUnit == DepthFeet;
    const double metres = depth->YValue(index) * (feet ? MetresPerFoot : 1);
    TADODataSet *samples = DataModule->GetDataSet(DataModule->ChartSamplesSlot);
    // Only a depth that moved is written: a click without movement leaves the row as it was.
    if (std::abs(samples->FieldByName(QStringLiteral("ALTITUDE"))->AsFloat() - metres) < 1e-9)
        return false;
    TWaitCursor hourglass;
    samples->Edit();
    samples->FieldByName(QStringLiteral("TEMPERATURE"))->SetValue(0);
    samples->FieldByName(QStringLiteral("ALTITUDE"))->SetValue(metres);
    PostOrCancel(samples);
    return true;
}

// ------------------------------------------------------------------ clicks

void TfraDiveChart::DiveLogClickEdit(platform::ChartSeries *, int button)
{
    GuardedCall("TfraDiveChart::DiveLogClickEdit()-> ", [&] {
        if (ItemType != ikSimulation || !DataModule)
            return;
        const DrawnDive *edited = EditedDive();
        if (!edited)
            return;
        TQZDive *depth = edited->Dive;
        TWaitCursor hourglass;
        // 1.
        const int x = Cut(ChartTool1->XValue());
        const double y = std::max(0.0, ChartTool1->YValue());
        const int interval = EditInterval();
        const bool feet = DataModule->DepthUnit == DepthFeet;
        const double metres = y * (feet ? MetresPerFoot : 1);
        const int slot = DataModule->ChartSamplesSlot;
        TADODataSet *samples = slot >= 0 ? DataModule->GetDataSet(slot) : nullptr;
        bool changed = false;
        platform::ChartTimeAxis &bottom = ChartDiveLog->BottomAxis();

        if (depth->Count() > 1) {
            // 2.
            const int n = ChartTool2->Point();
            const double last = depth->XValue(depth->Count() - 1);
            const int newTime = Cut(last) + interval;
            if (HitsNearestPoint(depth, button, interval)) {
                EditPending = true;
                const double xn = depth->XValue(n);
                if (button == 1 && Cut(xn) > 0 && LocateSampleRow(depth, n)) {
                    // The row goes first: a failed deletion leaves the profile drawn as it is stored.
                    if (samples->RecordCount() < 2) {
                        // The last remaining row goes through the data module, which marks the samples
                        // changed; the main window reloads the simulation.
                        DataModule->RemoveSample(CurrentLogId, Cut(xn));
                        DataModule->SamplesChanged = true;
                        DataModule->RefreshDataSet1(slot);
                        changed = true;
                    } else {
                        samples->DisableControls();
                        try {
                            samples->Delete();
                        } catch (...) {
                            samples->EnableControls();
                            throw;
                        }
                        samples->EnableControls();
                    }
                    // The lines lose their point of the same sample.
                    for (platform::ChartSeries *line : std::initializer_list<platform::ChartSeries *>{
                             edited->Air(), edited->Temperature(), edited->SAC()})
                        if (const int at = PointAtTime(line, xn); at >= 0)
                            line->Delete(at);
                    depth->Delete(n);
                    // Only the drawing point left: the profile is empty, as a new drawing shows it.
                    if (depth->Count() == 1 && depth->XValue(0) < 0)
                        depth->Clear();
                    if (depth->Count() == 0) {
                        ChartDiveLog->Axis(DepthAxis).SetMinMax(0, 50);
                        const platform::ChartSeries *nearest = ChartTool2->Series();
                        bottom.SetMinMax(nearest && nearest->Count() > 0 ? nearest->XValue(0) : 0, interval);
                    }
                }
            } else {
                EditPending = false;
                if (button == 0 && x > last && interval > 0 && samples && samples->Active()) {
                    // The new sample copies the pressure, temperature and SAC of the nearest one, as the
                    // lines hold them in the display units; a line without that sample gives a stored 0
                    // (no reading), never the conversion of a display 0.
                    const double from = n >= 0 && n < depth->Count() ? depth->XValue(n) : last;
                    const bool psi = DataModule->PressureUnit == divelines::PsiUnit;
                    const bool fahrenheit = DataModule->TemperatureUnit == Fahrenheit;
                    struct Copied {
                        platform::ChartSeries *line;
                        int at;        // the line's point of the nearest sample, -1 for none
                        double stored; // the value in the stored unit
                    };
                    const auto copy = [from](platform::ChartSeries *line, auto toStored) {
                        const int at = PointAtTime(line, from);
                        return Copied{line, at, at >= 0 ? toStored(line->YValue(at)) : 0.0};
                    };
                    const Copied pressure =
                        copy(edited->Air(), [psi](double v) { return psi ? v * MillibarPerPsi * 0.001 : v; });
                    const Copied temperature = copy(edited->Temperature(), [fahrenheit](double v) {
                        return fahrenheit ? (v - 32) * 5 / 9 : v;
                    });
                    const Copied sac =
                        copy(edited->SAC(), [psi](double v) { return psi ? v * LitresPerCubicFoot : v; });
                    samples->Append();
                    samples->FieldByName(QStringLiteral("LOGID"))->SetValue(CurrentLogId);
                    samples->FieldByName(QStringLiteral("SAMPLETIME"))->SetValue(newTime);
                    samples->FieldByName(QStringLiteral("ALTITUDE"))->SetValue(metres);
                    samples->FieldByName(QStringLiteral("TEMPERATURE"))->SetValue(temperature.stored);
                    samples->FieldByName(QStringLiteral("D_CUSTOM3"))->SetValue(pressure.stored);
                    samples->FieldByName(QStringLiteral("D_CUSTOM2"))->SetValue(sac.stored);
                    PostOrCancel(samples);
                    // Drawn once stored.
                    depth->AddXY(newTime, y);
                    for (const Copied &c : {pressure, temperature, sac})
                        if (c.at >= 0)
                            c.line->AddXY(newTime, c.line->YValue(c.at));
                }
            }
            if (samples && samples->Active() && !samples->IsEmpty() && depth->Count() > 0)
                bottom.SetMinMax(depth->XValue(0), depth->XValue(depth->Count() - 1) * 1.1 + interval);
        } else if (button == 0 && interval > 0 && samples) {
            // 3. The first sample. A drawing of the profile would put the drawing point before it; so
            // does this, so that the next click finds the profile as a drawing leaves it.
            if (!samples->Active())
                samples->Open();
            samples->Append();
            samples->FieldByName(QStringLiteral("LOGID"))->SetValue(CurrentLogId);
            samples->FieldByName(QStringLiteral("SAMPLETIME"))->SetValue(interval);
            samples->FieldByName(QStringLiteral("ALTITUDE"))->SetValue(metres);
            samples->FieldByName(QStringLiteral("TEMPERATURE"))->SetValue(0);
            samples->FieldByName(QStringLiteral("D_CUSTOM3"))->SetValue(0);
            samples->FieldByName(QStringLiteral("D_CUSTOM2"))->SetValue(0);
            PostOrCancel(samples);
            DataModule->RefreshDataSet1(slot);
            changed = true;
            depth->Clear();
            depth->AddXY(-0.1, 0);
            depth->AddXY(interval, y);
            bottom.SetMinMax(depth->XValue(0), depth->XValue(depth->Count() - 1) + 2.0 * interval);
        }
        // 4.
        ZoomLimit = depth->Count();
        ChartDiveLog->replot(QCustomPlot::rpQueuedReplot);
        if (changed && OnDataChanged)
            OnDataChanged(this);
    });
}

// ------------------------------------------------------------------ dragging

void TfraDiveChart::ChartTool1Change()
{
    GuardedCall("TfraDiveChart::ChartTool1Change()-> ", [this] {
        if (ItemType != ikSimulation || !EditDrag || !EditPending ||
            ChartTool1->YValue() == m_dragCursorDepth)
            return;
        m_dragCursorDepth = ChartTool1->YValue();
        const DrawnDive *edited = EditedDive();
        platform::ChartSeries *depth = edited ? edited->Dive : nullptr;
        if (!AnySeriesActive() || !depth || depth->Count() == 0)
            return;
        // Only a sample follows the mouse, never the drawing point before the first one.
        const int n = ChartTool2->Point();
        if (n < 1 || n >= depth->Count())
            return;
        const double value = std::max(0.0, ChartTool1->YValue());
        depth->SetYValue(n, value);
        platform::ChartValueAxis &axis = ChartDiveLog->Axis(DepthAxis);
        const double maximum = axis.Maximum();
        if (value >= 0.95 * maximum)
            axis.SetMinMax(0, value + 0.05 * maximum);
    });
}

void TfraDiveChart::ChartTool2Change(int index)
{
    GuardedCall("TfraDiveChart::ChartTool2Change()-> ", [&] {
        if (ItemType != ikSimulation)
            return;
        const DrawnDive *edited = EditedDive();
        platform::ChartSeries *depth = edited ? edited->Dive : nullptr;
        if (!depth || depth->Count() == 0 || index < 1 || index >= depth->Count())
            return;
        CursorIndex = index;
        On1Click(depth, index);
        // The nearest point changed under a dragging mouse: the pressed sample keeps the depth it was
        // dragged to (its own, never that of the point now nearest).
        if (EditDrag && depth->XValue(index) != m_nearestTime)
            WriteDepthToRow(depth, PressedIndex);
        m_nearestTime = depth->XValue(index);
    });
}
