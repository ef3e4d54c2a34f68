// The main window's share of the profile chart: the [Chart] switches of the INI file in the chart's show
// buttons.
#include "Main.h"

#include "TfraDiveChart.h"
#include "VarvikSplitter.h"
#include "platform/IniFile.h"

#include <QToolButton>

namespace
{
// Connects the main window with its chart frame. One table pairs INI keys with show buttons and
// serves both reading and writing, so the two cannot drift apart. WireChart fills the window's
// chart operations with lambdas that forward to the frame, and sets the frame's callbacks to call
// back into the window. The frame must therefore exist before any of these methods runs.
const QString kChart = QStringLiteral("Chart");

struct ChartSwitch {
    const char *key;
    // A pointer to member names the button without needing a chart, so the table can be built
    // before any frame exists; ->* applies it to the real one.
    QToolButton *TfraDiveChart::*button;
};
const ChartSwitch chartSwitches[] = {
    {"ShowAir", &TfraDiveChart::btnShowAir},   {"ShowBookmarks", &TfraDiveChart::btnShowBookmarks},
    {"ShowDC", &TfraDiveChart::btnShowDC},     {"ShowDepth", &TfraDiveChart::btnShowDepth},
    {"ShowTemp", &TfraDiveChart::btnShowTemp},
};
} // namespace

void TfrmMain::ReadChartSwitches(const TIniFile &ini)
{
    // A key that is absent from the INI file counts as switched on.
    for (const ChartSwitch &s : chartSwitches)
        (fraDiveChart1->*s.button)->setChecked(ini.ReadBool(kChart, QString::fromLatin1(s.key), true));
    // The DC display has a panel and a splitter besides its button, and they have to follow a
    // switch that was stored as off. Nothing is shown here for a switch that is on.
    if (!fraDiveChart1->btnShowDC->isChecked()) {
        fraDiveChart1->Splitter2->hide();
        fraDiveChart1->panDCDisplay->hide();
    }
}

void TfrmMain::WriteChartSwitches(TIniFile &ini)
{
    for (const ChartSwitch &s : chartSwitches)
        ini.WriteBool(kChart, QString::fromLatin1(s.key), (fraDiveChart1->*s.button)->isChecked());
}

void TfrmMain::WireChart()
{
    // The lambdas copy this pointer, not the window's member, so the operations stay bound to this
    // frame and must not be called after it is destroyed.
    TfraDiveChart *chart = fraDiveChart1;
    TMainFrames::Chart &c = Frames.chart;
    c.frame = chart;
    c.SetDB = [chart](TNembo9Data *data) { chart->SetDB(data); };
    c.DrawLogs = [chart](const QStringList &ids, const QStringList &titles) { chart->DrawLogs(ids, titles); };
    c.RefreshDrawnLogs = [chart] { chart->RefreshDrawnLogs(); };
    c.SelectLog = [chart](int itemId) { chart->SelectLog(itemId); };
    c.RefreshSeries_SAC = [chart] { chart->RefreshSeries_SAC(); };
    c.LoadSelectedLogInfo = [chart] { chart->LoadSelectedLogInfo(); };
    c.SetItemType = [chart](int type) { chart->ItemType = type; };
    c.SetGaugeMode = [chart](bool gauge) { chart->Gauge = gauge; };
    c.SetNitrox = [chart](bool nitrox) { chart->NitroxGasMode = nitrox; };
    c.DrawnCount = [chart] { return chart->DrawnCount; };
    c.SetDrawnCount = [chart](int count) { chart->DrawnCount = count; };
    // The bookmarks button is not among the four and keeps its visibility.
    c.SetVisible = [chart](bool visible) {
        for (QToolButton *button :
             {chart->btnShowTemp, chart->btnShowAir, chart->btnShowDC, chart->btnShowDepth})
            button->setVisible(visible);
        chart->setVisible(visible);
    };
    c.CalcSimu = [chart] { chart->CalcSimu(); };
    c.GetSelectedTime = [chart] { return chart->GetSelectedTime(); };
    c.ChartDiveLogDblClick = [chart] { chart->ChartDiveLogDblClick(); };
    c.SampleInterval = [chart] { return chart->SampleInterval; };
    c.FocusedLogId = [chart] { return chart->FocusedLogId; };
    // From here on the calls run the other way, from the chart to the window. The lambdas capture
    // the window, so it must outlive the chart's last notification.
    chart->OnLogFocused = [this](QObject *sender) { OnLogSelected(sender); };
    // The window holds its refresh on this notification and releases it on OnDataChanged.
    chart->OnHoldRefresh = [this](QObject *) { HoldRefresh(); };
    chart->OnDataChanged = [this](QObject *) { ReleaseRefresh(); };
    chart->SetOnTimeSelected([this](QObject *) { OnChartTimeSelected(); });
    // The chart's own notifications need nothing of the window.
    chart->SetOnChartNotify([](QObject *) {});
}

void TfrmMain::OnRefreshViewEvent(const RefreshViewEvent &event)
{
    OnRefreshView(event.value.Refresh);
}
