// The main window's share of the profile chart: the [Chart] switches of the INI file in the chart's show
// buttons.
#include "Main.h"

#include "TfraDiveChart.h"
#include "VarvikSplitter.h"
#include "platform/IniFile.h"

#include <QToolButton>

namespace
{
const QString kChart = QStringLiteral("Chart");

// Pairs an INI key with the address of a button member. Reading and writing walk the same table,
// so a new switch needs one row here and cannot be read under one key and written under another.
struct ChartSwitch {
    const char *key;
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
    // A key missing from the INI file reads as true, so at a first start all five buttons are
    // down.
    for (const ChartSwitch &s : chartSwitches)
        (fraDiveChart1->*s.button)->setChecked(ini.ReadBool(kChart, QString::fromLatin1(s.key), true));
    // Only the hiding is done here: when ShowDC reads true, the splitter and the panel stay as
    // they were.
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
