// Moving through the profile chart: zoom and scroll of the time axis in growing pixel steps, the labels of
// the time and pressure axes, the tips, the mouse and click rules and the bookmark popup; and the cursor
// simulation: the decompression model run from the dive's start to the cursor's sample, shown on the
// instrument display and the tissue chart, moved by the arrow keys and the player.
#include "TfraDiveChart.h"

#include "GuardedCall.h"
#include "datastore/TNembo9Data.h"
#include "datastore/ZyloDateTime.h"
#include "datastore/helpers/FixString.h"
#include "datastore/helpers/UnitFactors.h"

#include <QComboBox>
#include <QCursor>
#include <QMenu>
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
using UnitFactors::PsiPerMillibarShort;
constexpr double BarPerHPa = 0.001;
constexpr int GaugeMode = 2;
constexpr int FreeDiveMode = 3;
constexpr int NitroxMode = 1;
constexpr int KeyLeft = 37;
constexpr int KeyRight = 39;

// Integer division towards zero, as the offsets are computed.
int Cut(double v)
{
    // Cuts the fraction off towards zero: -0.1 gives 0 and -150.7 gives -150, where a floor would
    // give -1 and -151. The drawing point at -0.1 s therefore counts as second 0 wherever times
    // pass through here.
    return static_cast<int>(std::trunc(v));
}

template <class Body> void Raising(const char *prefix, Body &&body)
{
    try {
        body();
    } catch (...) {
        ReportCurrentException(QString::fromUtf8(prefix));
        throw;
    }
}
} // namespace

// ------------------------------------------------------------------ zoom and scroll

double TfraDiveChart::NextStep()
{
    // Hands out the value before raising it, so the first step after a reset is 0. A handler that
    // asks twice gets two different steps, and the order of its calls decides which offset gets
    // the larger one.
    return StepCounter++;
}

void TfraDiveChart::ResetStep(double value)
{
    StepCounter = value;
}

void TfraDiveChart::btnZoomInClick(QObject *)
{
    GuardedCall("TfraDiveChart::btnZoomInClick -> ", [this] {
        platform::ChartTimeAxis &axis = ChartDiveLog->BottomAxis();
        int min = axis.MinimumOffset();
        int max = axis.MaximumOffset();
        // The offsets are pixels cut from the view, at 0 for the full profile and negative when
        // zoomed. With a ZoomLimit of 60, zooming in stops once the two add up to 6000 or more;
        // the test comes before the step, so the last step may pass that mark.
        if (std::abs(min + max) >= ZoomLimit * 100)
            return;
        // The integer quotient makes the step grow with the zoom already reached: an offset of 0
        // gives -1 and -250 gives -3. With the counter at 4, -250 becomes -250 - 12 = -262, and
        // the other end then uses step 5.
        min = Cut(NextStep() * ((min - 100) / 100) + min);
        axis.SetMinimumOffset(min);
        max = Cut(NextStep() * ((max - 100) / 100) + max);
        axis.SetMaximumOffset(max);
        ChartDiveLog->UpdateRanges();
        // Comes after UpdateRanges because it compares the pixel of the cursor's point with the
        // ends of the axis.
        KeepChartToolinView();
        ChartDiveLog->replot(QCustomPlot::rpQueuedReplot);
    });
}

void TfraDiveChart::btnZoomOutClick(QObject *)
{
    GuardedCall("TfraDiveChart::btnZoomOutClick -> ", [this] {
        platform::ChartTimeAxis &axis = ChartDiveLog->BottomAxis();
        const int min = axis.MinimumOffset();
        const int max = axis.MaximumOffset();
        // The reverse of the zoom-in formula: at step 4 an offset of -250 becomes -250 + 12 =
        // -238. An end that is already at 0 stays there and takes no step from the counter.
        axis.SetMinimumOffset(min < 0 ? Cut(min - NextStep() * ((min - 100) / 100)) : 0);
        axis.SetMaximumOffset(max < 0 ? Cut(max - NextStep() * ((max - 100) / 100)) : 0);
        ChartDiveLog->replot(QCustomPlot::rpQueuedReplot);
    });
}

void TfraDiveChart::btnResetClick(QObject *)
{
    GuardedCall("TfraDiveChart::btnResetClick -> ", [this] {
        ChartDiveLog->BottomAxis().SetMinimumOffset(0);
        ChartDiveLog->BottomAxis().SetMaximumOffset(0);
        ChartDiveLog->replot(QCustomPlot::rpQueuedReplot);
    });
}

void TfraDiveChart::btnScrollLeftClick(QObject *)
{
    GuardedCall("TfraDiveChart::btnScrollLeftClick -> ", [this] {
        platform::ChartTimeAxis &axis = ChartDiveLog->BottomAxis();
        const int min = axis.MinimumOffset();
        // This test uses up one step itself. If that step would reach the start, only the left
        // offset is set to 0 and the right one stays as it is.
        if (NextStep() + min >= 0) {
            axis.SetMinimumOffset(0);
        } else {
            // The offsets move in opposite directions, which shifts the visible window. With the
            // counter at 4, -100 on the left and -20 on the right, the test uses 4, the left
            // becomes -95 and the right -26. The left step is one more than the tested one, so
            // with a whole counter the left offset reaches 0 at most.
            axis.SetMinimumOffset(Cut(NextStep() + min));
            axis.SetMaximumOffset(Cut(axis.MaximumOffset() - NextStep()));
        }
        ChartDiveLog->UpdateRanges();
        KeepChartToolinView();
        ChartDiveLog->replot(QCustomPlot::rpQueuedReplot);
    });
}

void TfraDiveChart::btnScrollRightClick(QObject *)
{
    GuardedCall("TfraDiveChart::btnScrollRightClick -> ", [this] {
        platform::ChartTimeAxis &axis = ChartDiveLog->BottomAxis();
        const int max = axis.MaximumOffset();
        if (NextStep() + max >= 0) {
            axis.SetMaximumOffset(0);
        } else {
            // Mirrors the scroll to the left, but the hidden left side is stepped first. With the
            // counter at 4, -20 on the left and -100 on the right become -25 and -94.
            axis.SetMinimumOffset(Cut(axis.MinimumOffset() - NextStep()));
            axis.SetMaximumOffset(Cut(NextStep() + max));
        }
        ChartDiveLog->UpdateRanges();
        KeepChartToolinView();
        ChartDiveLog->replot(QCustomPlot::rpQueuedReplot);
    });
}

// Letting go of the button puts the counter back, so the next press starts with small steps again.
// The other three buttons share the same counter and do the same.
void TfraDiveChart::btnZoomInMouseUp()
{
    ResetStep(0);
}
void TfraDiveChart::btnZoomOutMouseUp()
{
    ResetStep(0);
}
void TfraDiveChart::btnScrollLeftMouseUp()
{
    ResetStep(0);
}
void TfraDiveChart::btnScrollRightMouseUp()
{
    ResetStep(0);
}

void TfraDiveChart::KeepChartToolinView()
{
    // Puts the cursor line back on a sample after a zoom or scroll. It takes the depth point
    // nearest in time to the line, the earlier one on a tie, and goes at most one point inwards if
    // that one lies outside the visible axis.
    GuardedCall("TfraDiveChart::KeepChartToolinView -> ", [this] {
        platform::ChartSeries *depth = DepthSeries();
        if (!AnySeriesActive() || !depth || depth->Count() == 0)
            return;
        int index = 0;
        for (int i = 1; i < depth->Count(); ++i)
            if (std::abs(depth->XValue(i) - ChartTool1->XValue()) <
                std::abs(depth->XValue(index) - ChartTool1->XValue()))
                index = i;
        const platform::ChartTimeAxis &axis = ChartDiveLog->BottomAxis();
        const double pixel = axis.CalcPosValue(depth->XValue(index));
        if (pixel > axis.IEndPos() && index > 0)
            --index;
        else if (pixel < axis.IStartPos() && index + 1 < depth->Count())
            ++index;
        ChartTool1->SetXValue(depth->XValue(index));
        CursorIndex = index;
        // CalcSimu reads CursorIndex, so the index has to be stored first. This reruns the
        // decompression model, which makes each zoom-in or scroll step cost a simulation up to the
        // cursor.
        CalcSimu();
    });
}

void TfraDiveChart::ChartDiveLogAfterDraw()
{
    GuardedCall("TfraDiveChart::ChartDiveLogAfterDraw -> ", [this] {
        const platform::ChartTimeAxis &axis = ChartDiveLog->BottomAxis();
        const int min = axis.MinimumOffset();
        const int max = axis.MaximumOffset();
        // An offset of 0 means nothing is hidden on that side, so there is nowhere to scroll.
        btnScrollLeft->setEnabled(min != 0);
        btnScrollRight->setEnabled(max != 0);
        // With offsets at or below 0, the two sides are equal only when both are 0, which is the
        // full view. An offset of -40 on the left and 0 on the right compares 0 with 40 and
        // enables the button.
        btnZoomOut->setEnabled(max != -min);
        btnReset->setEnabled(max != -min);
        // Once the player has been used, ChartPlayerHandler decides the state of its buttons.
        // Without this return each redraw would put them back to their idle state in the middle of
        // playback.
        if (Playing)
            return;
        if (axis.Maximum() > axis.Minimum() && (ItemType == ikDiveLog || ItemType == ikShortcut)) {
            btnToBeginning->setEnabled(false);
            btnPlay->setEnabled(true);
            btnPlay->show();
            btnStop->setEnabled(false);
            btnToEnd->setEnabled(true);
            btnPause->hide();
        } else {
            for (QToolButton *b : {btnToBeginning, btnPlay, btnStop, btnToEnd})
                b->setEnabled(false);
            btnPlay->show();
            btnPause->hide();
        }
    });
}

// ------------------------------------------------------------------ labels

int TfraDiveChart::TimeAxisIncrement(double visibleSeconds)
{
    // The axis length against the pixel size of a span is the visible span against that span.
    if (visibleSeconds < 300)
        return 5;
    if (visibleSeconds < 600)
        return 60;
    if (visibleSeconds < 900)
        return 120;
    // The limits are exclusive, so a span of exactly 3000 s already takes the next increment. A
    // 45-minute view of 2700 s is labelled every 300 s, which gives nine intervals.
    if (visibleSeconds < 3000)
        return 300;
    if (visibleSeconds < 6000)
        return 600;
    return 1500;
}

int TfraDiveChart::TimeAxisMinorTicks(int increment)
{
    // An increment of 1500 s gets 4 minor ticks, one for each 300 s.
    if (increment >= 1500)
        return increment / 300 - 1;
    // Short increments get one tick in the middle. The division below would give 0 ticks for 60 s
    // and -1 for 5 s.
    if (increment <= 60)
        return 1;
    // One minor tick for each whole minute between two labels: 300 s gives 4 and 600 s gives 9.
    return increment / 60 - 1;
}

QString TfraDiveChart::TimeAxisLabelText(double value) const
{
    return GuardedCall("TfraDiveChart::TimeAxisLabelText -> ", QString(), [&] {
        const long long t = static_cast<long long>(std::trunc(value));
        const long long minutes = t / 60;
        // The remainder takes the sign of the dividend, so -90 s leaves -30. Without the absolute
        // value the label would read "-1:-30" instead of "-1:30".
        const long long seconds = std::llabs(t % 60);
        const platform::ChartTimeAxis &axis = ChartDiveLog->BottomAxis();
        const bool zoomed = axis.MinimumOffset() + axis.MaximumOffset() != 0;
        // A short dive has few or no whole minutes to label, so it shows minutes and seconds even
        // in the full view. For a free dive this holds up to almost ten minutes.
        const bool shortDive = LastTime < (FreeDive ? 599 : 60);
        if (zoomed || shortDive)
            return QStringLiteral("%1:%2").arg(minutes).arg(seconds, 2, 10, QLatin1Char('0'));
        // The full view labels whole minutes only: 90 s gives an empty label and 120 s gives "2"
        // between its padding blanks.
        if (t % 60 != 0)
            return QString();
        return QStringLiteral("  %1  ").arg(minutes);
    });
}

void TfraDiveChart::ChartDiveLogBeforeDrawSeries()
{
    GuardedCall("TfraDiveChart::ChartDiveLogBeforeDrawSeries()-> ", [this] {
        // The label distance of the time axis follows the visible span.
        const QCPRange range = ChartDiveLog->xAxis->range();
        // The axis counts seconds, so the size of its range is the visible span. It is read at
        // each draw, and the labels thus follow a zoom without the zoom handlers having to set
        // them.
        const int increment = TimeAxisIncrement(range.size());
        ChartDiveLog->BottomAxis().SetIncrement(increment);
        ChartDiveLog->BottomAxis().SetMinorTickCount(TimeAxisMinorTicks(increment));
        platform::ChartSeries *pressure = SeriesAtPos(PressureSeriesPos);
        // Adds the drawing point when the pressure line is shown and the first sample comes at 1 s
        // or later. A first sample at 0.5 s is cut to 0 and gets none.
        if (btnShowAir->isChecked() && AnySeriesActive() && pressure && pressure->Count() > 0 &&
            Cut(FirstSampleTime()) > 0)
            SeriesFirstPoint(-0.1);
    });
}

// ------------------------------------------------------------------ tips

QString TfraDiveChart::ChartTool3GetText(int index) const
{
    // The tip mixes two sources: the depth is that of the given point, while the time is
    // MouseTime, last set by a mouse move or a click. Between two samples the time follows the
    // mouse and the depth stays with the sample.
    platform::ChartSeries *depth = DepthSeries();
    if (!depth || index < 0 || index >= depth->Count())
        return {};
    const bool feet = DataModule && DataModule->DepthUnit == 1;
    const double value = depth->YValue(index);
    const QString depthText =
        feet ? QString::number(std::llround(value)) : QString::number(std::round(value * 10) / 10, 'f', 1);
    QString text = FixString(12385) + QStringLiteral(": ") + QString::number(MouseTime / 60) +
                   QLatin1Char(' ') + FixString(12391) + QLatin1Char(' ') + QString::number(MouseTime % 60) +
                   QLatin1Char(' ') + FixString(12348) + QLatin1Char('\n') + FixString(12111) +
                   QStringLiteral(": ") + depthText + QLatin1Char(' ') + FixString(feet ? 12333 : 12332);
    // While the popup is open the hovered point is frozen. Otherwise a tip drawn on the way to the
    // menu item would replace the time and depth that mnuAddgaschangeClick passes to its dialog.
    if (!PopupFlag) {
        HoveredDepth = value;
        HoveredTime = MouseTime;
    }
    return text;
}

void TfraDiveChart::ChartTool4GetText(QString &text) const
{
    // Tag 1 is set by MouseIn when the hint is a depth; a label has Tag 0 and is shown as it is.
    if (ChartTool4->Tag != 1)
        return;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Text that is not a plain number, and values of 0 or less, stay unchanged. The conversion
    // expects a decimal point, so a text such as "18,3" is left alone too.
    if (!ok || value <= 0)
        return;
    const bool feet = DataModule && DataModule->DepthUnit == 1;
    text = feet ? tr("%1 ft").arg(std::llround(value))
                : tr("%1 m").arg(QString::number(std::round(value * 10) / 10, 'f', 1));
}

void TfraDiveChart::MouseIn(TQZPicture *, int, const SeriesSample &sample)
{
    GuardedCall("TfraDiveChart::MouseIn -> ", [&] {
        // The hand is more than decoration: ChartDiveLogClickSeries looks at the cursor's shape
        // and ignores a click while it is set, so that a click on a picture does not also move the
        // cursor line or edit the profile.
        ChartDiveLog->setCursor(Qt::PointingHandCursor);
        if (!sample.Label.isEmpty()) {
            ChartDiveLog->SetHint(sample.Label);
            ChartTool4->Tag = 0;
        } else {
            ChartDiveLog->SetHint(DataModule ? DataModule->DepthToStr(sample.Y) : QString::number(sample.Y));
            ChartTool4->Tag = 1;
        }
        ChartDiveLog->SetShowHint(true);
        // The picture's tip takes the place of the profile's tip. MouseOut switches them back, so
        // the two methods have to stay in step.
        ChartTool4->SetActive(true);
        ChartTool3->SetActive(false);
    });
}

void TfraDiveChart::MouseOut(TQZPicture *)
{
    GuardedCall("TfraDiveChart::MouseOut -> ", [this] {
        // Needed for the clicks as well as the looks: if the hand stayed, ChartDiveLogClickSeries
        // would go on ignoring clicks on the lines.
        ChartDiveLog->unsetCursor();
        ChartDiveLog->SetShowHint(false);
        ChartDiveLog->SetHint(QString());
        ChartTool4->SetActive(false);
        ChartTool3->SetActive(true);
    });
}

// ------------------------------------------------------------------ mouse and clicks

void TfraDiveChart::ChartDiveLogMouseMove(QPoint pos)
{
    GuardedCall("TfraDiveChart::ChartDiveLogMouseMove()-> ", [&] {
        MouseTime = Cut(ChartDiveLog->BottomAxis().CalcPosPoint(pos.x()));
        MouseDepth = Cut(ChartDiveLog->Axis(DepthAxis).CalcPosPoint(pos.y()));
    });
}

void TfraDiveChart::ChartDiveLogMouseDown(Qt::MouseButton button, QPoint)
{
    GuardedCall("TfraDiveChart::ChartDiveLogMouseDown()-> ", [&] {
        // Keeps the button coding that DiveLogClickEdit and HitsNearestPoint use, 1 for right and
        // 0 for others. OnImgDblClicked reads it later to leave out a double click made with the
        // right button.
        MouseButton = button == Qt::RightButton ? 1 : 0;
        if (ItemType != ikSimulation) {
            // For a logged dive the cursor line's tool is off while a button is held.
            // ChartDiveLogMouseUp switches it on again if the depth button is checked.
            ChartTool1->SetActive(false);
        } else if (const DrawnDive *edited = EditedDive(); edited && edited->Dive->Count() > 0) {
            // The sample a drag would move. Clicks arrive with the release, so the hit test that lets the
            // sample follow the mouse is made here, at the press.
            const platform::ChartSeries *depth = edited->Dive;
            const int n = ChartTool2->Point();
            if (n >= 0 && n < depth->Count()) {
                // ChartTool2Change writes this index when another point becomes the nearest during
                // a drag, so it has to be the point of the press and not one looked up later.
                PressedIndex = n;
                PressedTime = Cut(depth->XValue(n));
                PressedDepth = depth->YValue(n);
            } else {
                PressedIndex = -1;
            }
            // Only a left press within reach of a sample lets ChartTool1Change move it. The 0 asks
            // for the left button's limit, without the three extra intervals a right click gets
            // beyond the end.
            EditPending = button == Qt::LeftButton && HitsNearestPoint(depth, 0, EditInterval());
            // The starting value for ChartTool1Change, which ignores calls at an unchanged cursor
            // depth. A press without vertical movement therefore does not pull the sample to the
            // mouse.
            m_dragCursorDepth = ChartTool1->YValue();
        }
        if (button == Qt::LeftButton)
            EditDrag = true;
    });
}

void TfraDiveChart::ChartDiveLogMouseUp(Qt::MouseButton button, QPoint)
{
    GuardedCall("TfraDiveChart::ChartDiveLogMouseUp()-> ", [&] {
        ChartTool1->SetActive(btnShowDepth->isChecked());
        if (ItemType == ikSimulation) {
            const DrawnDive *edited = EditedDive();
            platform::ChartSeries *depth = edited ? edited->Dive : nullptr;
            const int n = ChartTool2->Point();
            // Read before EditPending is cleared on the next line, because the release still has
            // to know whether a sample was being dragged.
            const bool dragged = EditDrag && EditPending;
            EditPending = false;
            // Point 0 is left out, as it can be the drawing point, which has no row.
            if (depth && depth->Count() > 0 && n >= 1 && n < depth->Count()) {
                if (DepthScaleCheckBox->isChecked())
                    AutoDepthScale();
                const int slot = DataModule ? DataModule->ChartSamplesSlot : -1;
                TADODataSet *samples = slot >= 0 ? DataModule->GetDataSet(slot) : nullptr;
                if (samples && samples->Active() && !samples->IsEmpty()) {
                    // The dragged depth has so far changed in the series only; here it reaches the
                    // sample row. WriteDepthToRow leaves the row alone if the depth is the stored
                    // one.
                    if (dragged)
                        WriteDepthToRow(depth, n);
                    On1Click(depth, n);
                }
            }
        }
        EditDrag = false;
        ChartDiveLog->replot(QCustomPlot::rpQueuedReplot);
    });
    // The popup follows the click handlers, which decide what it offers.
    if (button == Qt::RightButton) {
        // Sets the visibility of the items that the next test reads, and raises PopupFlag. If
        // nothing is offered no menu opens, and the flag has to be lowered here so that the tips
        // record the hovered point again.
        PopupMenuChartPopup();
        if (DeleteBookmark->isVisible() || mnuAddgaschange->isVisible())
            PopupMenuChart->popup(QCursor::pos());
        else
            PopupFlag = false;
    }
}

void TfraDiveChart::ChartDiveLogMouseWheel(bool &handled)
{
    handled = true;
}

void TfraDiveChart::ChartDiveLogClick()
{
    // Key presses go to the widget that has the focus, so after a click the arrow keys can move
    // the cursor.
    ChartDiveLog->setFocus();
}

void TfraDiveChart::ChartDiveLogClickSeries(platform::ChartSeries *series, int index, Qt::MouseButton button)
{
    GuardedCall("TfraDiveChart::ChartDiveLogClickSeries()-> ", [&] {
        PopupFlag = false;
        CursorIndex = index;
        // A double click clears this flag, and the next click on a line is then swallowed once and
        // sets it again. That click still updates CursorIndex, but neither moves the cursor line
        // nor edits.
        if (!ClickMovesCursor) {
            ClickMovesCursor = true;
            return;
        }
        if (ChartDiveLog->cursor().shape() != Qt::PointingHandCursor && index >= 0 &&
            index < series->Count()) {
            // Has to come before the edit, because DiveLogClickEdit takes the clicked time from
            // this tool. A click on a point is thus edited at the point's time rather than at the
            // mouse's.
            ChartTool1->SetXValue(series->XValue(index));
            if (ItemType == ikSimulation && (button == Qt::LeftButton || button == Qt::RightButton))
                DiveLogClickEdit(series, button == Qt::RightButton ? 1 : 0);
        }
    });
}

void TfraDiveChart::ChartDiveLogClickBackground(Qt::MouseButton button)
{
    GuardedCall("TfraDiveChart::ChartDiveLogClickBackground()-> ", [&] {
        // Clicks that hit no line also edit a simulation. This is how samples get appended, since
        // the area beyond the last sample has no points to click.
        if (ItemType == ikSimulation && (button == Qt::LeftButton || button == Qt::RightButton))
            DiveLogClickEdit(DepthSeries(), button == Qt::RightButton ? 1 : 0);
    });
}

void TfraDiveChart::ChartDiveLogDblClick()
{
    ClickMovesCursor = false;
}

void TfraDiveChart::SetSelectedTime(double time)
{
    if (time != SelectedTime)
        SelectedTime = time;
}

void TfraDiveChart::On2Click(platform::ChartSeries *series, int index)
{
    GuardedCall("TfraDiveChart::On2Click()-> ", [&] {
        if (index < 0 || index >= series->Count())
            return;
        MouseTime = Cut(series->XValue(index));
        MouseDepth = Cut(series->YValue(index));
        // The callback is given only the frame, so the time is stored in SelectedTime before the
        // call. In a simulation just the mouse time and depth are updated.
        if (ItemType != ikSimulation && OnTimeSelected) {
            SetSelectedTime(MouseTime);
            OnTimeSelected(this);
        }
    });
}

void TfraDiveChart::OnImgDblClicked(TQZPicture *, int, const SeriesSample &sample)
{
    GuardedCall("TfraDiveChart::OnImgDblClicked()-> ", [&] {
        if (ItemType != ikSimulation && MouseButton == 0 && OnTimeSelected) {
            SetSelectedTime(sample.Time);
            OnTimeSelected(this);
        }
    });
}

void TfraDiveChart::OnImgClicked(TQZPicture *, int, const SeriesSample &sample, Qt::MouseButton button)
{
    GuardedCall("TfraDiveChart::OnImgClicked -> ", [&] {
        if (button != Qt::RightButton)
            return;
        // A right click on a picture prepares the popup that the same click opens. The position is
        // kept for DeleteBookmarkClick, and the gas change is withheld because the click was on a
        // picture and not on the profile.
        DeleteBookmark->setVisible(false);
        RememberedTime = sample.X;
        RememberedDepth = sample.Y;
        AllowDelete = static_cast<int>(std::trunc(sample.Value)) == 150 && DrawnCount == 1;
        AllowGasChange = false;
    });
}

void TfraDiveChart::PopupMenuChartPopup()
{
    GuardedCall("TfraDiveChart::PopupMenuChartPopup -> ", [this] {
        PopupFlag = true;
        DeleteBookmark->setVisible(AllowDelete);
        // A hovered time or depth of 0 stands for no point, the state in which
        // mnuAddgaschangeClick leaves both. The item also needs a nitrox dive drawn alone.
        mnuAddgaschange->setVisible(AllowGasChange && DrawnCount == 1 && HoveredTime != 0 &&
                                    HoveredDepth != 0 && GasModeCopy == NitroxMode);
        // The permissions hold for one popup. They return to their defaults here, so a later right
        // click on the profile does not offer to delete the bookmark clicked before.
        AllowDelete = false;
        AllowGasChange = true;
    });
}

void TfraDiveChart::DeleteBookmarkClick()
{
    // Both ways out restore the cursor and lower PopupFlag. A failure is reported and then thrown
    // on, so the caller sees it too, and OnDataChanged is not called if the removal failed.
    try {
        ChartDiveLog->setCursor(Qt::WaitCursor);
        if (DataModule)
            DataModule->RemoveBookMarkFromChart(CurrentLogId, Cut(RememberedTime), RememberedDepth, false);
        if (OnDataChanged)
            OnDataChanged(this);
        ChartDiveLog->unsetCursor();
        PopupFlag = false;
    } catch (...) {
        ChartDiveLog->unsetCursor();
        ReportCurrentException(QStringLiteral(" TfraDiveChart::DeleteBookmarkClick-> "));
        PopupFlag = false;
        throw;
    }
}

// ------------------------------------------------------------------ cursor simulation

QString TfraDiveChart::LabelDesFormat(double value)
{
    return GuardedCall("TfraDiveChart::LabelDesFormat -> ", QStringLiteral("0.0"), [value] {
        // Always a point, whatever the regional settings say.
        return QString::number(value, 'f', 1).replace(QLatin1Char(','), QLatin1Char('.'));
    });
}

void TfraDiveChart::FindFocusedLogSeries()
{
    ModelType = TSimulator::ModelTypeFromName(Header.deviceModel.toStdString());
    // The focused compare-list row's dive, by its item id: two compared logs of one name stay apart.
    const int row = grdDrawnItems->FocusedRow();
    const int id = row >= 0 ? grdDrawnItems->Value(row, colActivityID).toInt() : FocusedLogId;
    const DrawnDive *d = FindDrawnDive(id);
    if (!d && !m_drawnDives.empty())
        d = &m_drawnDives.front();
    // Cleared before the early return, so that positions of a previously drawn dive do not remain
    // when nothing is drawn.
    PressureSeriesPos = TemperatureSeriesPos = SacSeriesPos = DepthSeriesPos = 0;
    if (!d)
        return;
    DepthSeriesPos = ChartDiveLog->IndexOf(d->Dive);
    TemperatureSeriesPos = ChartDiveLog->IndexOf(d->Temperature());
    SacSeriesPos = ChartDiveLog->IndexOf(d->SAC());
    PressureSeriesPos = ChartDiveLog->IndexOf(d->Air());
}

void TfraDiveChart::On1Click(platform::ChartSeries *series, int index)
{
    // Rebuilds the model from the stored header and runs it from the first point up to the given
    // one. The result depends on all samples before the cursor, so moving back one sample also
    // means a new run from the start.
    GuardedCall("TfraDiveChart::On1Click()-> ", [&] {
        if (!series || index < 0 || index >= series->Count())
            return;
        // 1.
        MouseTime = Cut(series->XValue(index));
        MouseDepth = Cut(series->YValue(index));
        // A point later than the logged dive time leaves the display and the tissues as they were,
        // although MouseTime and MouseDepth have already changed.
        if (MouseTime > Header.diveTime)
            return;
        // 2.
        FindFocusedLogSeries();
        // Stays false until the starting state is complete, so an exception on the way there
        // leaves the simulation marked as not ready.
        SimulationReady = false;
        TSimulator &model = *Simulator;
        // 3.
        CylinderRecord = {};
        CylinderRecord.SampleInterval = Header.sampleInterval;
        // The header holds pressures in millibar, and the record takes them both in psi and in
        // bar: 200000 mbar is about 2900 psi and 200 bar.
        CylinderRecord.StartPsi = Header.cylinderStartPressure * PsiPerMillibarShort;
        CylinderRecord.EndPsi = Header.cylinderEndPressure * PsiPerMillibarShort;
        CylinderRecord.Size = Header.cylinderSize;
        CylinderRecord.SizeUnits = Header.cylinderUnits != 0 ? 1 : 0;
        CylinderRecord.WorkPsi = Header.cylinderWorkPressure * PsiPerMillibarShort;
        CylinderRecord.WaterTempF = Header.waterTempMaxDepth * FahrenheitPerCelsius + FahrenheitAtZeroCelsius;
        CylinderRecord.AvgDepthFt = Header.meanDepth * FeetPerMetreShort;
        CylinderRecord.DiveTimeSec = Header.diveTime;
        CylinderRecord.StartBar = Header.cylinderStartPressure * BarPerHPa;
        CylinderRecord.EndBar = Header.cylinderEndPressure * BarPerHPa;
        CylinderRecord.WorkBar = Header.cylinderWorkPressure * BarPerHPa;
        model.SetCylinderData(CylinderRecord);
        model.SimInit(ModelType);
        // 4.
        model.CNS = 0;
        model.OTU = 0;
        model.AltitudeMode = Header.altitudeMode;
        model.PersonalMode = Header.personalMode;
        const bool nitrox = Header.gasMode == NitroxMode;
        model.O2Percent = nitrox ? Header.o2Percent : 0;
        model.PO2Limit = nitrox ? Header.po2Max : 0;
        model.StartPressure = Cut(CylinderRecord.StartPsi);
        model.EndPressure = Cut(CylinderRecord.EndPsi);
        model.WorkPressure = Cut(CylinderRecord.WorkPsi);
        model.MeanDepth = Header.meanDepth * FeetPerMetreShort;
        model.DiveDuration = Header.diveTime;
        model.AirTime = 0;
        // The method has no arguments, so the pressures, mean depth and duration it may draw on
        // are set on the model before the call.
        model.SACRate = model.CalcStandardVolume();
        // 5.
        Sample = {};
        Sample.ModelType = ModelType;
        // 6. A repetitive dive starts after its surface interval.
        if (Header.dcDiveNumber > 1) {
            model.InitTissues(Sample);
            Sample.Depth = 0;
            // The surface interval is run as a single sample at depth 0 that lasts the whole
            // surface time. Step 8 sets the interval back to the sample rate, without which the
            // dive's samples would each count as that long.
            Sample.Interval = Header.surfaceTime;
            model.PrevMaxDepth = Header.modelCarryOver;
            model.RGBMFactor = Header.rgbmPercent * 0.01;
            model.ProcessSample(Sample);
            model.SurfaceTime = 0;
            // The stored CNS and OTU are carried over unless the OLF is below both of them. With
            // an OLF of 10, a CNS of 20 and an OTU of 30 both start at 0; with an OLF of 20 or
            // more the stored values are used.
            if (Header.olfPercent < Header.cnsPercent && Header.olfPercent < Header.otuPercent) {
                model.CNS = 0;
                model.OTU = 0;
            } else {
                model.CNS = Header.cnsPercent;
                model.OTU = Header.otuPercent;
            }
        } else {
            model.InitTissues(Sample);
        }
        // 7. The stored tissue pressures; old logs stored them 1e16 times too large.
        std::vector<int> stored;
        for (int k = 0; k < TSimulator::Compartments; ++k) {
            double v = Header.tissuePressures[k];
            // A stored 2.5e16 becomes 2.5. The scaled value is written back to the header, so the
            // next run finds 2.5, which is under the limit, and does not scale it again.
            if (v > 10000) {
                v *= 1e-16;
                Header.tissuePressures[k] = v;
            }
            // These loads replace those left by InitTissues and the surface interval, so the dive
            // starts from the pressures stored in the log.
            model.Load[k] = v;
            model.LoadPercent[k] = model.TissuePercent(static_cast<short>(k), v);
            stored.push_back(static_cast<int>(model.LoadPercent[k]));
        }
        // Gauge and free dives have no decompression model run; either the frame's flags or the
        // header's mode is enough to choose this.
        const bool fixedMode =
            Gauge || FreeDive || Header.gasMode == GaugeMode || Header.gasMode == FreeDiveMode;
        // At the first point the tissues are shown as stored; for later points step 10 shows them
        // as simulated.
        if (index <= 0 && !fixedMode)
            fraTissue1->ShowTissues(stored);
        // 8.
        Sample.Interval = Header.sampleInterval;
        SimulationReady = true;
        // 9.
        const bool feet = DataModule && DataModule->DepthUnit == 1;
        if (!fixedMode) {
            for (int j = 0; j <= index; ++j) {
                // The model works in feet while the series holds the display unit, so 18 m goes in
                // as about 59 ft.
                const double depthFt = series->YValue(j) * (feet ? 1 : FeetPerMetreShort);
                Sample.Depth = depthFt;
                if (NitroxGasMode || nitrox) {
                    int gas = Header.o2Percent;
                    const int time = Cut(series->XValue(j));
                    // The last change before the sample wins, which relies on the changes being in
                    // order of time. The comparison is strict: with 32 % at the start and a change
                    // to 50 % at 600 s, the sample at 600 s still uses 32 and one at 620 s uses
                    // 50.
                    for (int g = 0; g < Header.GasChangeCount(); ++g)
                        if (Header.gasChangeTimes[g] < time)
                            gas = Header.gasChangeMixes[g];
                    model.O2Percent = gas;
                    model.PO2Limit = Header.po2Max;
                } else {
                    model.O2Percent = 0;
                    model.PO2Limit = 0;
                }
                Sample.Interval = Header.sampleInterval;
                model.ProcessSample(Sample);
                SimulatedPressure = model.SimulatePressure(depthFt);
            }
        }
        // 10.
        if (fixedMode) {
            fraTissue1->ShowNoTissues(Header.gasMode == FreeDiveMode || FreeDive ? 12327 : 12326);
        } else if (index > 0) {
            std::vector<int> percents;
            for (int k = 0; k < TSimulator::Compartments; ++k)
                percents.push_back(model.TissuePercent(static_cast<short>(k), model.Load[k]));
            fraTissue1->ShowTissues(percents);
        }
        // 11. The display.
        TfraDiveComputer &dc = *fraDiveComputer1;
        const double t = series->XValue(index);
        // The drawing point at -0.1 s is shown as time 0.
        dc.lblGaugeTime->setText(SecToTimeStr(t < 0 ? 0 : t, false, true));
        platform::ChartSeries *pressure = SeriesAtPos(PressureSeriesPos);
        const bool bar = DataModule && DataModule->PressureUnit == 2;
        const bool last = index == series->Count() - 1;
        // At the last sample the logged end pressure takes precedence over the line, so the
        // display ends on the figure in the header.
        if (bar && last && Header.cylinderEndPressure > 0)
            dc.lblPressure->setText(QString::number(std::llround(Header.cylinderEndPressure * 0.001)));
        else if (pressure && pressure->Count() > 0)
            dc.lblPressure->setText(QString::number(
                std::llround(pressure->YValue(std::min(index, pressure->Count() - 1)) * 0.001)));
        platform::ChartSeries *sac = SeriesAtPos(SacSeriesPos);
        // This line can have fewer points than the depth series, so an index past its end shows
        // its last value.
        if (sac && sac->Count() > 0)
            dc.lblSACRate->setText(LabelDesFormat(sac->YValue(std::min(index, sac->Count() - 1))));
        platform::ChartSeries *temperature = SeriesAtPos(TemperatureSeriesPos);
        if (temperature && temperature->Count() > 0) {
            int at = index;
            // Any index past the end lands on the last temperature: with 5 points and index 7 this
            // is min(6, 4) = 4.
            if (at > temperature->Count() - 1 && at > 0)
                at = std::min(index - 1, temperature->Count() - 1);
            const long long value = std::llround(temperature->YValue(at));
            // A temperature that rounds below 1 is shown as no reading, in line with the 0 that
            // the editing code stores for a missing one.
            dc.lblTemperature->setText(value < 1 ? QStringLiteral("---") : QString::number(value));
        }
        dc.Decompression = Sample.DecoRequired;
        const double depthValue = series->YValue(index);
        dc.lblDepth->setText(feet ? QString::number(std::llround(depthValue)) : LabelDesFormat(depthValue));
        dc.lblDiveTime->setText(QString::number(Cut(t / 60)));
        // The time is rounded up, so 12.2 shows as 13; from 200 on it is shown as no limit.
        dc.lblDecTime->setText(Sample.NoDecoTime >= 200
                                   ? QStringLiteral("--")
                                   : QString::number(static_cast<long long>(std::ceil(Sample.NoDecoTime))));
        const double ceiling = model.CeilingDepth(Sample);
        // The ceiling comes from the model in feet, so a ceiling of 10 ft reads 3.0 on a metric
        // display.
        if (Sample.DecoRequired && ceiling < 100)
            dc.lblCeiling->setText(LabelDesFormat(feet ? ceiling : ceiling * MetresPerFoot));
        else
            dc.lblCeiling->setText(QString());
        dc.lblAirTime->setText(QString::number(model.AirTime));
        // The logged OLF caps the simulated one and replaces it at the last sample. With 24
        // logged, a CNS of 10 and an OTU of 15 show 15, while a CNS of 30 shows 24.
        const double olf = last && Header.olfPercent > 0
                               ? Header.olfPercent
                               : std::min<double>(Header.olfPercent, std::max(model.CNS, model.OTU));
        dc.lblOLF->setText(olf > 200 ? QStringLiteral("---") : QString::number(std::llround(olf)));
        dc.lblFO->setText(model.O2Percent < 255 ? LabelDesFormat(model.O2Percent) : QString());
        dc.lblPO2->setText(model.PO2 > 0 && model.PO2 <= 3 && nitrox ? LabelDesFormat(model.PO2) : QString());
        // Comes after the general texts because it overwrites two of them for a dive without
        // nitrox.
        if (!nitrox) {
            dc.lblFO->setText(QStringLiteral("---"));
            dc.lblOLF->setText(QStringLiteral("---"));
        }
        dc.UpdateDisplay();
    });
}

void TfraDiveChart::CalcSimu()
{
    GuardedCall("TfraDiveChart::CalcSimu -> ", [this] {
        platform::ChartSeries *depth = DepthSeries();
        if (!AnySeriesActive() || !depth || depth->Count() == 0)
            return;
        // CursorIndex may lie past the end after samples were deleted or another dive was drawn,
        // so it is clamped for the run; the member itself keeps its value.
        On1Click(depth, std::clamp(CursorIndex, 0, depth->Count() - 1));
        if (btnShowDC->isChecked())
            fraTissue1->chart_tissue->replot(QCustomPlot::rpQueuedReplot);
        fraDiveComputer1->UpdateDisplay();
        ChartDiveLog->replot(QCustomPlot::rpQueuedReplot);
    });
}

// ------------------------------------------------------------------ player and keys

int TfraDiveChart::PlayerStep() const
{
    platform::ChartSeries *d = DepthSeries();
    if (!d || d->Count() < 2)
        return 1;
    // The first gap may start at the drawing point. From -0.1 s to a sample at 0 s it is cut to 0,
    // and the next gap is used; from -0.1 s to 20 s it gives 20.
    int s = Cut(d->XValue(1) - d->XValue(0));
    if (s == 0 && d->Count() >= 3)
        s = Cut(d->XValue(2) - d->XValue(1));
    // A step of 0 would give the player's timer no delay at all, so 1 s is the smallest.
    return s == 0 ? 1 : s;
}

int TfraDiveChart::PlayerSpeed() const
{
    // The choices are 1, 2, 4 and 8 times, by place: their texts are in the user's language.
    const int index = cmbPlayerSpeed->currentIndex();
    // Places 0 to 3 give 1, 2, 4 and 8; no selection, which is -1, plays at normal speed.
    return index >= 0 && index < 4 ? 1 << index : 1;
}

void TfraDiveChart::PlayerStopped()
{
    // Leaves the buttons as they should be at the end of the dive and does not touch CursorIndex.
    // The stop button's branch calls this first and then corrects the two jump buttons.
    PlayerTimer->stop();
    btnStop->setEnabled(false);
    btnPlay->show();
    btnPause->hide();
    btnToBeginning->setEnabled(true);
    btnToEnd->setEnabled(false);
}

void TfraDiveChart::ScrollToStart()
{
    platform::ChartTimeAxis &axis = ChartDiveLog->BottomAxis();
    platform::ChartSeries *d = DepthSeries();
    if (!d || d->Count() < 2 || axis.MinimumOffset() >= 0)
        return;
    if (axis.CalcPosValue(d->XValue(1)) < axis.IStartPos()) {
        // Moves the hidden part from the left to the right: offsets of -300 and -50 become 0 and
        // -300. The left offset has to be copied before it is cleared.
        axis.SetMaximumOffset(axis.MinimumOffset());
        axis.SetMinimumOffset(0);
        ChartDiveLog->UpdateRanges();
    }
}

void TfraDiveChart::MoveCursorTo(int index)
{
    platform::ChartSeries *d = DepthSeries();
    // Moves only the cursor line. The callers set CursorIndex themselves and run CalcSimu
    // afterwards.
    if (d && index >= 0 && index < d->Count())
        ChartTool1->SetXValue(d->XValue(index));
}

void TfraDiveChart::ChartPlayerHandler(QObject *sender)
{
    if (ChartDiveLog->SeriesCount() == 0 || DrawnCount == 0) {
        Playing = false;
        return;
    }
    Playing = true;
    platform::ChartTimeAxis &axis = ChartDiveLog->BottomAxis();
    ChartDiveLog->UpdateRanges();
    int end = axis.IEndPos();
    platform::ChartSeries *d = DepthSeries();
    const bool ready = AnySeriesActive() && d && d->Count() > 0;
    const int step = PlayerStep();
    // The timer's delay is the sample interval in milliseconds divided by the speed, so 20 s
    // samples advance every 20000 ms at normal speed and every 2500 ms at 8 times.
    const auto interval = [&] { return static_cast<int>(step * 1000.0 / PlayerSpeed()); };
    // The pixel of a point; beyond the last point the place it would have one step further.
    const auto pixel = [&](int i) {
        if (i < d->Count())
            return axis.CalcPosValue(d->XValue(i));
        return axis.CalcPosValue(d->XValue(d->Count() - 1) + step);
    };
    if (sender == PlayerTimer) {
        if (ready) {
            double r = pixel(CursorIndex + 1);
            // The view scrolls when the next point comes within 2 % of the right end, 16 pixels
            // for an end at 800, so the cursor does not have to reach the edge first.
            const int margin = end > 0 ? end / 50 : 0;
            // The step is drawn on each timer tick with a profile, whether or not the view
            // scrolls, so the steps used by the scrolling below grow during playback.
            if (NextStep() + axis.MaximumOffset() < 0 && r >= end - margin) {
                btnScrollRightClick(this);
                btnScrollRightClick(this);
                ChartDiveLog->UpdateRanges();
                // Scrolling changes the positions and may move CursorIndex through
                // KeepChartToolinView, so both the pixel and the end are read again before the
                // test for stopping.
                r = pixel(CursorIndex);
                end = axis.IEndPos();
            }
            if (r > end || CursorIndex + 1 >= d->Count()) {
                PlayerStopped();
            } else {
                ++CursorIndex;
                MoveCursorTo(CursorIndex);
            }
        }
        CalcSimu();
    } else if (sender == btnPlay) {
        btnStop->setEnabled(true);
        btnPlay->hide();
        btnPause->show();
        btnToBeginning->setEnabled(true);
        btnToEnd->setEnabled(true);
        // Play at the last sample starts over from the beginning; anywhere else it continues from
        // the cursor.
        if (ready && CursorIndex >= d->Count() - 1) {
            CursorIndex = 0;
            ScrollToStart();
            if (!(pixel(1) > end) && d->Count() > 1)
                MoveCursorTo(0);
            CalcSimu();
        }
        PlayerTimer->setInterval(interval());
        PlayerTimer->start();
    } else if (sender == btnStop || sender == btnToBeginning) {
        // Both buttons rewind, but only stop ends the playback. After a jump to the beginning a
        // running timer keeps going and plays from the first point.
        CursorIndex = 0;
        if (sender == btnToBeginning)
            ScrollToStart();
        if (ready) {
            if (!(pixel(1) > end) && d->Count() > 1)
                MoveCursorTo(0);
            CalcSimu();
        }
        if (sender == btnStop) {
            PlayerStopped();
            btnToBeginning->setEnabled(false);
            btnToEnd->setEnabled(true);
        } else {
            btnToBeginning->setEnabled(PlayerTimer->isActive());
            btnToEnd->setEnabled(true);
        }
    } else if (sender == btnPause) {
        PlayerTimer->stop();
        btnStop->setEnabled(true);
        btnPlay->show();
        btnPause->hide();
        btnToBeginning->setEnabled(false);
        btnToEnd->setEnabled(false);
    } else if (sender == btnToEnd) {
        if (d)
            CursorIndex = d->Count() - 1;
        if (ready) {
            MoveCursorTo(CursorIndex);
            CalcSimu();
        }
        PlayerStopped();
    } else if (sender == cmbPlayerSpeed) {
        // A running timer goes on at once with the new delay; a stopped one is not started by
        // this.
        PlayerTimer->setInterval(interval());
    }
}

void TfraDiveChart::ChartDiveLogKeyDown(int key)
{
    platform::ChartSeries *d = DepthSeries();
    if (AnySeriesActive() && d && d->Count() > 0) {
        platform::ChartTimeAxis &axis = ChartDiveLog->BottomAxis();
        ChartDiveLog->UpdateRanges();
        // Taken before any scrolling, since btnScrollRightClick and btnScrollLeftClick can change
        // CursorIndex. The key thus moves one sample from where the cursor stood.
        const int q = std::clamp(CursorIndex, 0, d->Count() - 1);
        const auto pixel = [&](int i) {
            return axis.CalcPosValue(d->XValue(std::clamp(i, 0, d->Count() - 1)) +
                                     (i >= d->Count() ? PlayerStep() : 0));
        };
        if (key == KeyRight) {
            int end = axis.IEndPos();
            double pos = pixel(q + 1);
            // Scrolls only if part of the profile is hidden on the right and the next sample would
            // be at or past the edge. The position is then measured again, and the cursor moves
            // only if it is within view.
            if (axis.MaximumOffset() < 0 && pos >= end) {
                btnScrollRightClick(this);
                btnScrollRightClick(this);
                ChartDiveLog->UpdateRanges();
                pos = pixel(q);
                end = axis.IEndPos();
            }
            if (!(pos > end) && q + 1 < d->Count()) {
                CursorIndex = q + 1;
                MoveCursorTo(CursorIndex);
            }
        } else if (key == KeyLeft) {
            int begin = axis.IStartPos();
            if (axis.MinimumOffset() < 0 && q > 0 && pixel(q - 1) < begin) {
                btnScrollLeftClick(this);
                btnScrollLeftClick(this);
                ChartDiveLog->UpdateRanges();
                begin = axis.IStartPos();
            }
            // Measured again after a possible scroll; if the previous sample is still left of the
            // view, the cursor stays where it is.
            if (q > 0 && !(pixel(q - 1) < begin)) {
                CursorIndex = q - 1;
                MoveCursorTo(CursorIndex);
            }
        }
    }
    // Runs for any key, also when the cursor did not move.
    CalcSimu();
}
