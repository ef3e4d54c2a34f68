// Building the plan from the toolbar: a descent with its bottom phase from the descent dialog, and the
// ascent with its stops from the selected point.
#include "simulator/app/TfrmSimulator.h"

#include "datastore/helpers/FixString.h"
#include "datastore/helpers/UnitFactors.h"
#include "datastore/helpers/ZyloMath.h"
#include "platform/ChartTools.h"
#include "platform/ClassLibraryColour.h"
#include "platform/IniFile.h"
#include "platform/SeriesChart.h"
#include "platform/UserDialogs.h"
#include "simulator/widgets/SimulatorDialogs.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>

#include <cmath>

namespace sondrel
{

namespace
{
using UnitFactors::FeetPerMetre;
const QString kSettings = QStringLiteral("Settings");
} // namespace

void TfrmSimulator::SimuDescentClick()
{
    TIniFile ini(SettingsFileName());
    const int depth = ini.ReadInteger(kSettings, QStringLiteral("DefaultMaxDepth"), 30);
    const int rate = ini.ReadInteger(kSettings, QStringLiteral("DefaultDescRate"), 8);
    const int bottom = ini.ReadInteger(kSettings, QStringLiteral("DefaultBottomtime"), 30);
    TfrmDescent &dialog = frmDescent();
    const bool feet = m_plan->DepthInFeet();
    dialog.txtBottomTime->setText(QString::number(bottom));
    if (feet) {
        dialog.txtMaxDepth->setText(QString::number(depth * FeetPerMetre, 'f', 0));
        dialog.txtDescRate->setText(QString::number(rate * FeetPerMetre, 'f', 0));
    } else {
        dialog.txtMaxDepth->setText(QString::number(depth));
        dialog.txtDescRate->setText(QString::number(rate));
    }
    dialog.SetFeet(feet);
    QPalette palette = dialog.palette();
    palette.setColor(QPalette::Window, m_colour);
    dialog.setPalette(palette);
    if (dialog.exec() != QDialog::Accepted)
        return;

    int newDepth = static_cast<int>(MakeDouble(dialog.txtMaxDepth->text(), false));
    double newRate = MakeDouble(dialog.txtDescRate->text(), false);
    const int newBottom = static_cast<int>(MakeDouble(dialog.txtBottomTime->text(), false));
    if (feet) {
        newDepth = static_cast<int>(newDepth * TSimulation::MetresPerFoot);
        newRate *= TSimulation::MetresPerFoot;
    }
    ini.WriteInteger(kSettings, QStringLiteral("DefaultMaxDepth"), newDepth);
    ini.WriteInteger(kSettings, QStringLiteral("DefaultDescRate"), static_cast<int>(newRate));
    ini.WriteInteger(kSettings, QStringLiteral("DefaultBottomtime"), newBottom);

    RebuildCylinderList();
    if (m_plan->AddDescent(newRate, newDepth, 0, newBottom) >= 0)
        SelectedPointIndex = static_cast<int>(m_plan->plan.size()) - 1;
    UpDown2->setValue(newDepth + 5);
    UpDown1->setValue(m_plan->GetDiveTime() / 60 + 5);
    FillProfileGrid();
    SimuDescent->setEnabled(false);
    tbSimuDescent->setEnabled(false);
    SimuAscent->setEnabled(true);
    tbSimuAscent->setEnabled(true);
    m_plan->SetModified(true);
    RefreshDivePanel();
    if (SelectedPointIndex >= 0)
        SelectPoint(SelectedPointIndex);
}

void TfrmSimulator::SimuAscentClick()
{
    // The selected point is an index into the profile line, which holds the listed plan points only.
    if (SelectedPointIndex < 0 || SelectedPointIndex >= serProfileReal->Count()) {
        platform::ShowMessage(FixString(12121));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const double startMinutes = serProfileReal->XValue(SelectedPointIndex);
    const double startDepth = serProfileReal->YValue(SelectedPointIndex);
    for (int i = serProfileReal->Count() - 1; i >= 0; --i)
        if (serProfileReal->XValue(i) > startMinutes)
            serProfileReal->Delete(i);
    RebuildPlanFromChart();
    RebuildCylinderList();
    m_plan->AddAscent(ChartSeconds(startMinutes), startDepth);
    FillProfileGrid();
    UpDown1->setValue(m_plan->GetDiveTime() / 60 + 5);
    m_plan->SetModified(true);
    m_plan->SetSelPoint(SelectedPointIndex);
    RefreshDivePanel();
    // Greyed until the next edit.
    SimuAscent->setEnabled(false);
    tbSimuAscent->setEnabled(false);
    QApplication::restoreOverrideCursor();
}

} // namespace sondrel

namespace sondrel
{

namespace
{
// Halves to the even neighbour, as the class library's rounding does.
double TenthEven(double value)
{
    return std::nearbyint(value * 10) / 10;
}
} // namespace

int TfrmSimulator::ChartSeconds(double minutes)
{
    // A time put on the chart as seconds / 60 comes back a hair short for some seconds (123 s gives
    // 122.99...); cutting that would move a point by a second at every rebuild.
    return static_cast<int>(std::floor(minutes * 60 + 1e-6));
}

bool TfrmSimulator::EditMode() const
{
    return tbEdit->isChecked();
}

void TfrmSimulator::tbEditClick()
{
    LeftButtonState = false;
    const bool edit = EditMode();
    toolAddSample->SetActive(true);
    MoveProfilePoint->SetActive(edit);
    MoveSelectedPoint->SetActive(edit);
    Chart1->axisRect()->setBackground(edit ? QBrush(platform::ClassLibraryColour(14803680))
                                           : QBrush(Qt::NoBrush));
    Chart1->replot();
}

double TfrmSimulator::CursorMinutes() const
{
    return toolAddSample->XValue();
}

void TfrmSimulator::RebuildPlanFromChart()
{
    std::vector<std::pair<int, double>> points;
    for (int i = 0; i < serProfileReal->Count(); ++i)
        points.emplace_back(ChartSeconds(serProfileReal->XValue(i)), TenthEven(serProfileReal->YValue(i)));
    m_plan->ClearPlan();
    for (const auto &[time, depth] : points)
        m_plan->AddPlanPoint(time, depth, true, QString());
}

void TfrmSimulator::toolAddSampleChange(double x, double y)
{
    if (!EditMode())
        return;
    const double depth = m_plan->DepthInFeet() ? y * FeetPerMetre : y;
    lblMessage->setText(FixString(12114) + QStringLiteral(": ") + FormatMinSec(static_cast<int>(x) * 60) +
                        QLatin1Char(' ') + FixString(12115) + QStringLiteral(": ") +
                        QString::number(TenthEven(depth)) + (m_plan->DepthInFeet() ? tr(" ft") : tr(" m")));
    if (!LeftButtonState || !AddPointState)
        return;
    // The new point at the sample rate's nearest step; a half step goes down.
    int t = static_cast<int>(x * 60);
    const int r = t % m_sampleRate;
    t = r > m_sampleRate / 2 ? t - r + m_sampleRate : t - r;
    LeftButtonState = false;
    AddPointState = false;
    if (!m_plan->AddPlanPoint(t, TenthEven(y), true, QString())) {
        // Past the longest dive the simulator plans: said with the plan's own text. Left of the dive's
        // start is no place on the time axis, and nothing is added there either.
        if (t > sondrel::TSimulation::MaxDiveTime)
            platform::ShowMessage(FixString(sondrel::TSimulation::MaxDiveTimeText));
        return;
    }
    FillProfileGrid();
    SelectedPointIndex = m_plan->IndexOfPoint(t);
    SelectPoint(SelectedPointIndex);
    SimuAscent->setEnabled(true);
    tbSimuAscent->setEnabled(true);
    RefreshDivePanel();
}

void TfrmSimulator::Chart1MouseDown(Qt::MouseButton button, QPointF)
{
    LeftButtonState = button == Qt::LeftButton;
    AddPointState = false;
}

void TfrmSimulator::Chart1MouseMove(QPointF pos)
{
    ShowStateAt(static_cast<int>(Chart1->xAxis->pixelToCoord(pos.x()) * 60));
}

void TfrmSimulator::Chart1Click()
{
    Chart1->setFocus(Qt::MouseFocusReason);
}

void TfrmSimulator::MoveProfilePointDragPoint(int index)
{
    DraggedPointIndex = index;
}

void TfrmSimulator::MoveSelectedPointDragPoint(int)
{
    // The marker has a single point; what moves is the selected point of the profile line, so that is
    // the point the move completes for.
    if (SelectedPointIndex < 0 || SelectedPointIndex >= serProfileReal->Count() ||
        serSelectedPoint->Count() == 0)
        return;
    DraggedPointIndex = SelectedPointIndex;
    serProfileReal->SetXValue(SelectedPointIndex, serSelectedPoint->XValue(0));
    serProfileReal->SetYValue(SelectedPointIndex, serSelectedPoint->YValue(0));
}

void TfrmSimulator::MoveGasChangeDragPoint(int index)
{
    DraggedPointIndex = index;
}

void TfrmSimulator::serProfileMouseEnter()
{
    lblMessage->clear();
}

void TfrmSimulator::serProfileRealMouseEnter()
{
    // The cursor line stands still while a point is picked.
    toolAddSample->SetActive(false);
}

void TfrmSimulator::serProfileRealMouseLeave()
{
    toolAddSample->SetActive(true);
}

void TfrmSimulator::serGasChangesMouseEnter()
{
    Chart1->setCursor(Qt::PointingHandCursor);
    lblMessage->setText(tr("Move Gas Change by dragging it to a new place"));
}

void TfrmSimulator::serGasChangesMouseLeave()
{
    Chart1->unsetCursor();
}

void TfrmSimulator::ReReadGasChanges(int markIndex)
{
    const int markTime = ChartSeconds(serGasChanges->XValue(markIndex));
    lblMessage->setText(tr("Gas change moved: New time: %1 Depth: %2")
                            .arg(FormatMinSec(markTime), QString::number(TenthEven(m_plan->DepthAt(markTime)))));
    m_plan->gaschanges.clear();
    for (int i = 0; i < serGasChanges->Count(); ++i) {
        const int time = ChartSeconds(serGasChanges->XValue(i));
        serGasChanges->SetYValue(i, m_plan->DepthAt(time));
        const int o2 = static_cast<int>(MakeDouble(serGasChanges->Label(i), false));
        m_plan->AddGasChange(time, o2, 1.6);
    }
    Chart1->replot();
}

void TfrmSimulator::Chart1MouseUp(QPointF pos)
{
    AddPointState = false;
    const int hit = serProfileReal->PointAt(pos);
    if (hit >= 0)
        SelectPoint(hit);
    if (!EditMode())
        return;
    const int gasMark = serGasChanges->PointAt(pos);
    if (gasMark >= 0) {
        ReReadGasChanges(gasMark);
        return;
    }
    if (hit < 0 && serSelectedPoint->PointAt(pos) < 0) {
        // The point comes in at the next movement of the cursor line.
        AddPointState = true;
        return;
    }
    if (DraggedPointIndex < 0)
        return;
    // The move completes: snapped to 30 s whatever the sample rate, the points it overtook removed, the
    // plan rebuilt from the chart.
    int index = DraggedPointIndex;
    SelectedPointIndex = index;
    int t = ChartSeconds(serProfileReal->XValue(index));
    const int r = t % 30;
    if (r != 0)
        t = r > 14 ? t - r + 30 : t - r;
    serProfileReal->SetXValue(index, t / 60.0);
    const double d = TenthEven(serProfileReal->YValue(index));
    const double x = t / 60.0;
    for (int i = serProfileReal->Count() - 1; i > index; --i)
        if (serProfileReal->XValue(i) < x)
            serProfileReal->Delete(i);
    for (int i = index - 1; i >= 0; --i)
        if (serProfileReal->XValue(i) > x) {
            serProfileReal->Delete(i);
            --index;
        }
    RebuildPlanFromChart();
    lblMessage->setText(tr("Point moved: New time: %1 Depth: %2").arg(FormatMinSec(t), QString::number(d)));
    LeftButtonState = false;
    DraggedPointIndex = -1;
    FillProfileGrid();
    // Points at the same time stay in the line but make one plan point; the index may then be past it.
    SelectPoint(std::min(index, serProfileReal->Count() - 1));
    SimuAscent->setEnabled(true);
    tbSimuAscent->setEnabled(true);
    m_plan->SetModified(true);
    RefreshDivePanel();
}

void TfrmSimulator::FormKeyDown(int key)
{
    if (key != Qt::Key_Delete)
        return;
    const int nearest = ChartTool1->Point();
    if (nearest <= 0 || nearest >= serProfile->Count())
        return;
    if (!EditMode()) {
        lblMessage->setText(tr("Change to edit mode first!"));
        return;
    }
    serProfileReal->Delete(nearest);
    SelectedPointIndex = -1;
    serSelectedPoint->Clear();
    RebuildPlanFromChart();
    FillProfileGrid();
    SimuAscent->setEnabled(true);
    tbSimuAscent->setEnabled(true);
    RefreshDivePanel();
}

void TfrmSimulator::Chart1KeyDown(int key)
{
    double x = toolAddSample->XValue();
    if (key == Qt::Key_Right) {
        x = std::min(x + 1, static_cast<double>(m_plan->GetDiveTime() / 60 + 1));
    } else if (key == Qt::Key_Left) {
        if (x < 0)
            x = 0;
        x -= 1;
    } else {
        return;
    }
    toolAddSample->SetXY(x, m_plan->DepthAt(static_cast<int>(x * 60)));
    ShowStateAt(static_cast<int>(x * 60));
}

void TfrmSimulator::keyPressEvent(QKeyEvent *event)
{
    // The window sees the keys first, so Delete works whatever control has the focus.
    FormKeyDown(event->key());
    if (Chart1->hasFocus())
        Chart1KeyDown(event->key());
    QMainWindow::keyPressEvent(event);
}

} // namespace sondrel
