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
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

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
