// The logbook program's main window: the left column with the logbook tree, device and community panels,
// the bottom panel whose hidden-tab page control holds one page per kind of logbook item, the profile
// chart's place above it, and the one data module. Its first show logs a user in and loads the logbook,
// its first activation restores the layout from the INI file, and its close writes the layout back.
// Operations are split over source files by topic: construction (Main.cpp), start-up and settings
// (MainSettings.cpp), the settings dialog, language, help and transfer errors (MainHelp.cpp), notifications
// and page selection (MainPages.cpp).
#pragma once

#include "ChartEvents.h"
#include "MainCommands.h"
#include "MainFrames.h"
#include "Notifier.h"

#include <QMainWindow>
#include <QRect>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QAction;
class QDate;
class QMenu;
class QMenuBar;
class QLabel;
class QPushButton;
class QStackedWidget;
class QStatusBar;
class TFunctorReceiver;
class TVarvikSplitter;
class TNembo9Data;
class TfraLogs;
class TfraChangeLang;
class TfraDiveChart;
class TIniFile;

// A panel of the left column as the main window sizes it: its widget and its folded state (0 or 1), which
// the panel keeps itself.
struct TLeftColumnPanel {
    QWidget *frame = nullptr;
    int *minimised = nullptr;
};

// Thrown by the main window's constructor when the logbook cannot be opened, after the window has told
// the user why: the start-up ends the program with a failure status and shows nothing more.
class TStartAborted : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Belongs to the main thread, as every form does; worker threads reach it only through the functor
// receiver's posted events.
class TfrmMain : public QMainWindow, public MNotifier
{
    Q_OBJECT
public:
    // Throws TStartAborted when the data module cannot open the logbook.
    explicit TfrmMain(QWidget *owner = nullptr);
    ~TfrmMain() override;

    // MNotifier: the pages and panels report here.
    void Notify(QObject *sender, const unsigned int code, const int a, const int b) override;

    void FormShow();
    void FormActivate();
    void FormResize();
    void FormClose();
    void ResizeLeftFrames(QObject *sender);
    void panBottomResize();
    void lblBottomTitleClick();
    void btnBackClick();
    // Hands the data module to every frame that works on it, in a fixed order.
    void SetDBs();
    // The chart's depth button.
    void fraDiveChart1btnShowDepthClick(QObject *sender);
    // The [Chart] switches: read into the chart's show buttons at the first show, written at close.
    void ReadChartSwitches(const TIniFile &ini);
    void WriteChartSwitches(TIniFile &ini);
    // Fills Frames.chart with the chart frame's operations and installs its callbacks.
    void WireChart();
    // The chart's RefreshView event, heard from construction to destruction.
    void OnRefreshViewEvent(const RefreshViewEvent &event);
    Varvik::SwToolkit::TValueEventObserverProxy<TfrmMain, RefreshViewEvent> RefreshViewObserver{
        this, &TfrmMain::OnRefreshViewEvent};

    // --- notifications and page selection (MainPages.cpp)
    // Shows the page of the node selected in the logbook tree; nothing while the refresh hold is set.
    void ShowSelectedNode();
    // Code 300 shows the device settings title, 301 the title and the device settings page.
    void SetBottomPanel(QObject *sender, int code);
    void SetBottomPanelForVScom();
    // The chart's RefreshView event: false holds the page selection, true releases it.
    void OnRefreshView(bool refresh);
    void SetRefreshHold(bool hold);
    bool RefreshHeld() const;
    // The current user deleted their own user item: log a user in again, or end the program.
    void OnUserDeletion();
    // The frames' callbacks.
    void OnDeviceStatus(const QString &text);
    void OnLogSelected(QObject *sender);
    void DrawSelectedListLogs();
    void OnDiveListChanged();
    void HoldRefresh();
    void ReleaseRefresh();
    void RefreshSAC();
    void AddMultimedia();
    void LogHeaderInfosChanged();
    void GasModelSelectionChanged(int value);
    void OnChartTimeSelected();
    void ActivateVSTravelReportPage(QObject *sender, Nembo9TravelReport *report, bool send, bool newReport);
    // The frames of the pages and panels, as the program created them (see MainFrames.h).
    TMainFrames Frames;
    // Creates the pages on the tab sheets and fills Frames; run by the constructor once the form is built.
    // The program installs its own; tests that stand doubles in leave it empty.
    static std::function<void(TfrmMain &window)> FrameInstaller;
    // The File and View commands that notifications run; the menu installs them.
    std::function<void()> ImportCommand; // File > Import, notification 10
    std::function<void()> PrintCommand;  // File > Print, notification 14

    // Heights of the three left-column panels in a column of the given height: a folded panel is 20
    // pixels, the others share the rest equally (integer division).
    static std::array<int, 3> LeftFrameHeights(int columnHeight, const std::array<int, 3> &minimised);
    // The window's place and size kept inside the screen's free area: no larger than it, moved onto it.
    static QRect FitToArea(const QRect &wanted, const QRect &area);
    // The bottom panel's height at the first start, for a window (or maximised free area) that high.
    static int FirstBottomHeight(int windowHeight);
    // The narrowest the left column may be: the widest minimum of the panels it holds, so that none of
    // them is clipped. The splitter keeps to it, and a width read from the INI file is raised to it.
    int LeftColumnMinimum() const;

    // Sets every text of the window, its menus and its status bar in the language in force; the bottom
    // title and the device status are composed again from what they show.
    void retranslateUi();

    // The page the bottom panel shows.
    QWidget *ActivePage() const;
    void SetActivePage(QWidget *page);
    // The sizes of the left column and the bottom panel.
    int PanelLeftWidth() const;
    int PanelBottomHeight() const;
    void SetPanelLeftWidth(int width);
    void SetPanelBottomHeight(int height);

    // --- settings dialog, language, help and transfer errors (MainHelp.cpp)
    void mnuSettingsClick(QObject *sender);
    void AbyssorHelp1Click(QObject *sender);
    void mnuFAQClick(QObject *sender);
    void VarvikDivingWorld1Click(QObject *sender);
    void DiversAlertNetwork1Click(QObject *sender);
    void HelpAboutItemClick(QObject *sender);
    // The callbacks of every language frame the window shows: asks before a change and writes the
    // simulator's language; releases the refresh hold after it.
    void OnLanguageSelected(TfraChangeLang *sender, unsigned int locale);
    void OnLanguageChanged(TfraChangeLang *sender, unsigned int locale);
    // Gives a language frame the two callbacks and the restart switch.
    void WireLanguageFrame(TfraChangeLang *frame);
    // Shows the text of a transfer error code from "errors.dat" (nothing for 102, the user's cancel).
    void GetTransferError(int code);
    // The refresh hold of the page selection, set and released around a change of language. Until the
    // page selection installs its own, the hold is the logbook tree panel's flag alone.
    std::function<void(bool hold)> RefreshHoldHook;

    // --- menu and commands (MainMenu.cpp)
    // The dialogs of the other parts of the program that the commands open (see MainCommands.h).
    TMainCommands Commands;
    // Fills Commands; run by the constructor after FrameInstaller. The program installs its own.
    static std::function<void(TfrmMain &window)> CommandInstaller;
    void mnuLogInClick(QObject *sender);
    void mnuPrinterSetupClick(QObject *sender);
    void mnuPrintClick(QObject *sender);
    void Import1Click(QObject *sender);
    void mnuImportExportClick(QObject *sender);
    void mnuSendToDANClick(QObject *sender);
    void FileExitItemClick(QObject *sender);
    void mnuSearch_newClick(QObject *sender);
    void mnuListsClick(QObject *sender);
    void FreeDiveHistory1Click(QObject *sender);
    void DownloadWizard1Click(QObject *sender);
    void mnuSondrelClick(QObject *sender);
    void mnuBackupDBClick(QObject *sender);
    void mnuRestoreDBClick(QObject *sender);
    // The backup's default file name for a date: text 13423, the date as yyyymmdd and ".bak".
    static QString BackupFileName(const QDate &date);

    // --- controls
    QWidget *PanelLeft;
    // The logbook tree panel, the device panel and the community panel, top to bottom.
    std::array<TLeftColumnPanel, 3> LeftPanels;
    TfraLogs *fraLogs1;               // the logbook tree panel, first in the left column
    TVarvikSplitter *VarvikSplitter1; // between the left column and the right side
    QWidget *panRight;
    TVarvikSplitter *Splitter1;   // between the chart's panel and the bottom panel
    QLabel *Panel1;               // the profile chart's panel; its caption shows while no chart covers it
    TfraDiveChart *fraDiveChart1; // fills Panel1; hidden until a dive is drawn
    QWidget *panBottom;
    QLabel *lblBottomTitle;
    QPushButton *btnBack;
    QStackedWidget *PagesBottom;
    QWidget *tabLogList;
    QWidget *tabBoat1;
    QWidget *tabUser1;
    QWidget *tabGear1;
    QWidget *tabLogDetails1;
    QWidget *tabOldDiveComputer1;
    QWidget *tabRadorarirezi1;
    QWidget *tabSimuDetails1;
    QWidget *tabDevice;
    QWidget *tabSite;
    QWidget *tabLocation;
    QWidget *tabActivePicture;
    QWidget *tabActiveMovie;
    QWidget *tabVSTravelReport;
    QWidget *tabDiveKit;
    QStatusBar *StatusBar1;
    // The File menu items whose state follows the selected item, and the View menu's hidden search item.
    QAction *mnuImportExport;
    QAction *mnuSendToDAN;
    QAction *mnuPrint;
    QAction *mnuSearch;
    QMenuBar *MainMenu2;
    QMenu *MenuItem1, *MenuItem3, *Actions1, *Tools1, *MenuItem4;
    QAction *mnuLogIn, *mnuPrinterSetup, *Import1, *FileExitItem, *mnuSearch_new, *mnuLists,
        *FreeDiveHistory1, *DownloadWizard1, *mnuSondrel, *mnuBackupDB, *mnuRestoreDB, *mnuSettings,
        *AbyssorHelp1, *mnuFAQ, *VarvikDivingWorld1, *DiversAlertNetwork1, *HelpAboutItem;
    std::array<QLabel *, 3> StatusPanels;

    // --- owned
    std::unique_ptr<TNembo9Data> DataModule;
    // FunctorMgr's receiver while the window lives; removed before the data module goes.
    std::unique_ptr<TFunctorReceiver> FunctorReceiver;
    QStringList SelectedIds;
    QStringList SelectedTypes;
    QStringList SelectedLinkIds;
    QStringList SelectedTitles;

    bool ReLoginActive = false;
    bool FirstActivation = true;

    // Design-time geometry of the form.
    static constexpr int DesignWidth = 1024;
    static constexpr int DesignHeight = 734;
    static constexpr int DesignLeftWidth = 200;
    static constexpr int DesignBottomHeight = 320;
    static constexpr int FoldedHeight = 20;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Page selection helpers (MainPages.cpp).
    void SetFileItems(bool exportOn, bool danOn, bool printOn);
    // The bottom title is kept as the way to compose it, so that a change of language composes it again;
    // a title that is only the item's name holds no words to translate.
    void ShowTitle(std::function<QString()> compose, bool onlyData = false);
    void ListDives(const QStringList &ids, const QStringList &types, bool isFolder);
    void OpenDive(int type, int link);
    void OpenSimulation();
    void OpenFile();
    void ListAllDives(bool several);
    void SelectItem(int itemId);

    void BuildForm();
    void BuildMenu();
    // Disables the commands whose dialogs the program does not have.
    void EnableCommands();
    void CreateDataModule();
    void LogIn(bool remember, int userToRemember);
    void PlaceLeftFrames();
    // The class library's aligned panels: the left column and the bottom panel keep their sizes, the
    // chart's panel and the right side take what remains.
    void LayoutClient();
    void LayoutRight();

    bool m_closing = false;
    std::function<QString()> m_bottomTitle;
    // The device panel's last status text; until it reports one the panel shows "Not connected".
    std::optional<QString> m_deviceStatus;
    int m_panelLeftWidth = DesignLeftWidth;
    int m_panBottomHeight = DesignBottomHeight;
};

// The main window, created first at start-up.
extern TfrmMain *frmMain;
