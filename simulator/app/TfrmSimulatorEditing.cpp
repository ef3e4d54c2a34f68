// Building the plan from the toolbar: a descent with its bottom phase from the descent dialog, and the
// ascent with its stops from the selected point.
#include "simulator/app/TfrmSimulator.h"

#include "datastore/helpers/FixString.h"
#include "datastore/helpers/ZyloMath.h"
#include "platform/IniFile.h"
#include "platform/SeriesChart.h"
#include "platform/UserDialogs.h"
#include "simulator/widgets/SimulatorDialogs.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineF>
#include <QToolButton>

#include <cmath>

namespace sondrel
{

namespace
{
constexpr double kFeetPerMetre = 3.2808398950131231941;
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
        dialog.txtMaxDepth->setText(QString::number(depth * kFeetPerMetre, 'f', 0));
        dialog.txtDescRate->setText(QString::number(rate * kFeetPerMetre, 'f', 0));
        dialog.lblDepthUnit->setText(QStringLiteral("ft"));
        dialog.lblSpeedUnit->setText(QStringLiteral("ft/min"));
    } else {
        dialog.txtMaxDepth->setText(QString::number(depth));
        dialog.txtDescRate->setText(QString::number(rate));
        dialog.lblDepthUnit->setText(QStringLiteral("m"));
        dialog.lblSpeedUnit->setText(QStringLiteral("m/min"));
    }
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
    Chart1->yAxis->setRange(0, newDepth + 5);
    Chart1->xAxis->setRange(0, m_plan->GetDiveTime() / 60 + 5);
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
    if (SelectedPointIndex < 0 || SelectedPointIndex >= static_cast<int>(m_plan->plan.size())) {
        platform::ShowMessage(FixString(12121));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const samplepoint start = m_plan->plan[static_cast<std::size_t>(SelectedPointIndex)];
    // The points after the selected one go; the plan keeps the rest as it was.
    std::vector<samplepoint> kept(m_plan->plan.begin(), m_plan->plan.begin() + SelectedPointIndex + 1);
    m_plan->ClearPlan();
    for (const samplepoint &p : kept)
        m_plan->AddPlanPoint(p.time, p.depth, p.listed, p.text);
    RebuildCylinderList();
    m_plan->AddAscent(start.time, start.depth);
    FillProfileGrid();
    Chart1->xAxis->setRange(0, m_plan->GetDiveTime() / 60 + 5);
    Chart1->replot();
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

bool TfrmSimulator::EditMode() const
{
    return tbEdit->isChecked();
}

void TfrmSimulator::tbEditClick()
{
    LeftButtonState = false;
    Chart1->axisRect()->setBackground(EditMode() ? QBrush(QColor(0xe0, 0xe0, 0xe1)) : QBrush(Qt::NoBrush));
    Chart1->replot();
}

void TfrmSimulator::RebuildPlanFromChart()
{
    std::vector<std::pair<int, double>> points;
    for (int i = 0; i < serProfileReal->Count(); ++i)
        points.emplace_back(static_cast<int>(serProfileReal->XValue(i) * 60),
                            TenthEven(serProfileReal->YValue(i)));
    m_plan->ClearPlan();
    for (const auto &[time, depth] : points)
        m_plan->AddPlanPoint(time, depth, true, QString());
}

void TfrmSimulator::Chart1MouseDown(Qt::MouseButton button, QPointF pos)
{
    LeftButtonState = button == Qt::LeftButton;
    AddPointState = false;
    DraggedPointIndex = -1;
    if (LeftButtonState && EditMode()) {
        const int hit = serProfileReal->PointAt(pos);
        if (hit >= 0)
            DraggedPointIndex = hit;
        else if (serSelectedPoint->PointAt(pos) >= 0)
            DraggedPointIndex = SelectedPointIndex;
    }
}

void TfrmSimulator::Chart1MouseMove(QPointF pos)
{
    m_lastMouse = pos;
    const double x = Chart1->xAxis->pixelToCoord(pos.x());
    const double y = Chart1->yAxis->pixelToCoord(pos.y());
    ShowStateAt(static_cast<int>(x * 60));
    // A point being dragged follows the mouse both ways.
    if (EditMode() && LeftButtonState && DraggedPointIndex >= 0 &&
        DraggedPointIndex < serProfileReal->Count()) {
        serProfileReal->SetXValue(DraggedPointIndex, std::max(0.0, x));
        serProfileReal->SetYValue(DraggedPointIndex, std::max(0.0, y));
        Chart1->replot();
        return;
    }
    m_cursorMinutes = x;
    if (!EditMode())
        return;
    const double depth = m_plan->DepthInFeet() ? y * kFeetPerMetre : y;
    lblMessage->setText(FixString(12114) + QStringLiteral(": ") + FormatMinSec(static_cast<int>(x) * 60) +
                        QLatin1Char(' ') + FixString(12115) + QStringLiteral(": ") +
                        QString::number(TenthEven(depth)) +
                        (m_plan->DepthInFeet() ? QStringLiteral(" ft") : QStringLiteral(" m")));
    if (!LeftButtonState || !AddPointState)
        return;
    int t = static_cast<int>(x * 60);
    const int r = t % m_sampleRate;
    t = r > m_sampleRate / 2 ? t - r + m_sampleRate : t - r;
    m_plan->AddPlanPoint(t, TenthEven(y), true, QString());
    LeftButtonState = false;
    AddPointState = false;
    FillProfileGrid();
    SelectedPointIndex = m_plan->IndexOfPoint(t);
    SelectPoint(SelectedPointIndex);
    SimuAscent->setEnabled(true);
    tbSimuAscent->setEnabled(true);
    RefreshDivePanel();
}

void TfrmSimulator::Chart1MouseUp(QPointF pos)
{
    AddPointState = false;
    const int hit = serProfileReal->PointAt(pos);
    if (hit >= 0 && DraggedPointIndex < 0)
        SelectPoint(hit);
    if (!EditMode())
        return;
    if (DraggedPointIndex < 0) {
        if (hit < 0 && serSelectedPoint->PointAt(pos) < 0) {
            // The point comes in at the next cursor movement, with the button still counted as down.
            AddPointState = true;
            LeftButtonState = true;
        }
        return;
    }
    // The move completes: snapped to 30 s, the points it overtook removed, the plan rebuilt.
    int index = DraggedPointIndex;
    int t = static_cast<int>(serProfileReal->XValue(index) * 60);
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
    lblMessage->setText(QStringLiteral("Point moved: New time: ") + FormatMinSec(t) +
                        QStringLiteral(" Depth: ") + QString::number(d));
    LeftButtonState = false;
    DraggedPointIndex = -1;
    FillProfileGrid();
    SelectPoint(m_plan->IndexOfPoint(t) >= 0 ? index : -1);
    SimuAscent->setEnabled(true);
    tbSimuAscent->setEnabled(true);
    m_plan->SetModified(true);
    RefreshDivePanel();
}

void TfrmSimulator::FormKeyDown(int key)
{
    if (key != Qt::Key_Delete || m_lastMouse.x() < 0)
        return;
    // The point nearest to the mouse pointer.
    int nearest = -1;
    double best = 0;
    for (int i = 0; i < serProfileReal->Count(); ++i) {
        const QPointF p(Chart1->xAxis->coordToPixel(serProfileReal->XValue(i)),
                        Chart1->yAxis->coordToPixel(serProfileReal->YValue(i)));
        const double distance = QLineF(p, m_lastMouse).length();
        if (nearest < 0 || distance < best) {
            nearest = i;
            best = distance;
        }
    }
    if (nearest <= 0 || nearest >= serProfile->Count())
        return;
    if (!EditMode()) {
        lblMessage->setText(QStringLiteral("Change to edit mode first!"));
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
    if (key == Qt::Key_Right) {
        m_cursorMinutes = std::min(m_cursorMinutes + 1, static_cast<double>(m_plan->GetDiveTime() / 60 + 1));
    } else if (key == Qt::Key_Left) {
        if (m_cursorMinutes < 0)
            m_cursorMinutes = 0;
        m_cursorMinutes -= 1;
    } else {
        return;
    }
    ShowStateAt(static_cast<int>(m_cursorMinutes * 60));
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
