// The simulator's settings file Sondrel.INI: the window's colour, the sample rate and the layout, read at
// start and written on close; and the unit choices read from the logbook's INI file.
#include "simulator/app/TfrmSimulator.h"

#include "datastore/helpers/FixString.h"
#include "platform/ClassLibraryColour.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/SeriesChart.h"
#include "platform/UserDialogs.h"
#include "simulator/widgets/TfraDiveComputer.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QSplitter>

#include <unistd.h>

namespace sondrel
{
namespace
{

const QString kSettings = QStringLiteral("Settings");
const QString kWindow = QStringLiteral("Window");

} // namespace

QString TfrmSimulator::SettingsFileName()
{
    const platform::ProgramFolders &folders = platform::Folders();
    const QString name = folders.executableName + QStringLiteral(".INI");
    const QByteArray programFolder = QFile::encodeName(folders.programFolder);
    // An installed program's folder is not the user's to write: the file then lives with the user's
    // configuration.
    if (!folders.programFolder.isEmpty() && ::access(programFolder.constData(), W_OK | X_OK) == 0)
        return QDir(folders.programFolder).filePath(name);
    QDir().mkpath(folders.userConfigFolder);
    return QDir(folders.userConfigFolder).filePath(name);
}

QColor TfrmSimulator::DefaultColour()
{
    return platform::ClassLibraryColour(0x00F8F8F8);
}

void TfrmSimulator::ReadSettings()
{
    const TIniFile ini(SettingsFileName());
    // A colour text the conversion does not take gives the default colour; the program goes on.
    const QString colourText =
        ini.ReadString(kSettings, QStringLiteral("BGColor"), QStringLiteral("0x00F8F8F8"));
    ApplyColour(platform::ClassLibraryColourFromText(colourText).value_or(DefaultColour()));
    m_sampleRate = ini.ReadInteger(kSettings, QStringLiteral("Samplerate"), m_sampleRate);
    const QRect normal = geometry();
    const int width = ini.ReadInteger(kWindow, QStringLiteral("Width"), normal.width());
    const int height = ini.ReadInteger(kWindow, QStringLiteral("Height"), normal.height());
    const int left = ini.ReadInteger(kWindow, QStringLiteral("Left"), normal.left());
    const int top = ini.ReadInteger(kWindow, QStringLiteral("Top"), normal.top());
    const int state = ini.ReadInteger(kWindow, QStringLiteral("State"), 0);
    // The stored size is the one the window returns to from a maximised or minimised state.
    setWindowState(Qt::WindowNoState);
    setGeometry(left, top, width, height);
    if (state == 1)
        setWindowState(Qt::WindowMinimized);
    else if (state == 2)
        setWindowState(Qt::WindowMaximized);
    SetPanelLeftWidth(std::max(
        MinimumLeftWidth, ini.ReadInteger(kWindow, QStringLiteral("Panel_Left_Width"), PanelLeftWidth())));
    SetPanelBottomHeight(
        ini.ReadInteger(kWindow, QStringLiteral("Panel_Bottom_Height"), PanelBottomHeight()));
    SetPanelChartRightWidth(
        ini.ReadInteger(kWindow, QStringLiteral("Panel_ChartRight_Width"), PanelChartRightWidth()));

    // The unit choices of the logbook user that started the program.
    m_plan->ReadUnits();
    ShowUnitCaptions();
}

void TfrmSimulator::ShowUnitCaptions()
{
    const bool feet = m_plan->DepthInFeet();
    fraDiveComputer1->depthcaption = feet ? tr("DEPTH ft") : tr("DEPTH m");
    fraDiveComputer1->pressurecaption = m_plan->PressureInPsi() ? tr("PSI") : tr("BAR");
    fraDiveComputer1->UpdateDisplay();
    Chart1->yAxis->setLabel(FixString(12115) + (feet ? tr(" ft") : tr(" m")));
    Chart1->replot();
}

void TfrmSimulator::FormClose()
{
    TIniFile ini(SettingsFileName());
    const Qt::WindowStates state = windowState();
    bool written = true;
    if (!(state & (Qt::WindowMaximized | Qt::WindowMinimized))) {
        const QRect normal = geometry();
        written = ini.WriteInteger(kWindow, QStringLiteral("Width"), normal.width()) &&
                  ini.WriteInteger(kWindow, QStringLiteral("Height"), normal.height()) &&
                  ini.WriteInteger(kWindow, QStringLiteral("Left"), normal.left()) &&
                  ini.WriteInteger(kWindow, QStringLiteral("Top"), normal.top()) &&
                  ini.WriteInteger(kWindow, QStringLiteral("Panel_Left_Width"), PanelLeftWidth()) &&
                  ini.WriteInteger(kWindow, QStringLiteral("Panel_Bottom_Height"), PanelBottomHeight()) &&
                  ini.WriteInteger(kWindow, QStringLiteral("Panel_ChartRight_Width"), PanelChartRightWidth());
    }
    const int stateValue = (state & Qt::WindowMaximized) ? 2 : (state & Qt::WindowMinimized) ? 1 : 0;
    written = ini.WriteInteger(kWindow, QStringLiteral("State"), stateValue) && written;
    if (!written)
        platform::ShowMessage(tr("Cannot write to ini-file"));
}

void TfrmSimulator::closeEvent(QCloseEvent *event)
{
    // Unsaved changes are asked about, as New and Open ask: Cancel keeps the window open.
    if (!AskSaveChanges()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

} // namespace sondrel
