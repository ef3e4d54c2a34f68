// The simulator's main window: the toolbar and menus, the left panel with the dive properties and the
// three cylinder frames, the plan chart with the simulated instrument display and the tissue bars beside
// it, the profile grid below, and the status bar. It owns the plan and the dive properties dialog, keeps
// its layout in the settings file Sondrel.INI, and runs the document commands (new, open, save, save as,
// print, properties, exit), help and the hidden language chooser.
// Operations are split over source files by topic: construction and layout (TfrmSimulator.cpp), the
// settings file (TfrmSimulatorSettings.cpp), the commands (TfrmSimulatorCommands.cpp).
#pragma once

#include "simulator/TSimulation.h"

#include <QByteArray>
#include <QColor>
#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QScrollArea;
class QScrollBar;
class QSplitter;
class QTableView;
class QToolBar;
class QToolButton;

namespace platform
{
class SeriesChart;
class AreaSeries;
class LineSeries;
class PicturePointSeries;
class ChartCursorLine;
class ChartNearestMarker;
class ChartDragPoint;
} // namespace platform

namespace sondrel
{

class TfraCylinder;
class TfraDiveComputer;
class TfraTissue;
class TfrmDiveProperties;
class ProfileGridModel;

// What the commands of a later unit give the window: the simulation file's reader and writer, the import
// of a dive from an export archive, the chart and grid refill and the grid report. Until they are set,
// reading, importing and writing report that they cannot, and nothing is lost silently.
// The window sets them to its own operations; tests may put others in their place.
struct TSimulatorDocumentHooks {
    std::function<bool(TSimulation &plan, const QString &file)> LoadSimulation;
    std::function<bool(const TSimulation &plan, const QString &file)> SaveToFile;
    // Imports a dive into the plan; the dive's title comes back for the window's caption. Answers
    // ImportDone (true), ImportFailed (false) or ImportCancelled.
    std::function<int(TSimulation &plan, const QString &file, QString &title)> ImportFromArchive;
    std::function<void()> FillProfileGrid;
    std::function<void(const QString &documentName)> PrintReport;
};

enum TImportAnswer { ImportFailed = 0, ImportDone = 1, ImportCancelled = 2 };

class TfrmSimulator : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmSimulator(QWidget *owner = nullptr);
    ~TfrmSimulator() override;

    // --- construction and layout
    // Every text of the window, its frames and its own dialog in the language in force; at the end of
    // construction and on every language change.
    void retranslateUi();
    void EditSettings();
    void ReadSettings();
    // The depth and pressure units' captions of the display and the chart's depth axis.
    void ShowUnitCaptions();
    void SetCaption(const QString &fileName, const QString &extraText);
    void RefreshDivePanel();
    void RebuildCylinderList();
    void FillProfileGrid();
    void FormResize();
    void Splitter1Moved();
    void panTitleClick();

    // --- the profile chart and the profile grid (TfrmSimulatorProfile.cpp)
    // The grid's columns in display order; each column's header data carries its name ("dx_col01" ...)
    // as Qt::UserRole + 1.
    enum ProfileColumn {
        dx_col01, // "Runtime"
        dx_col02, // "Depth"
        dx_col04, // "Ceiling"
        dx_col03, // "Gas"
        dx_col05, // "Stop time", hidden
        dx_col06, // "O2 %"
        dx_col07, // "PO2"
        dx_col10, // "OTU"
        dx_col08, // "End", hidden
        dx_col09, // "CNS"
        dx_col11, // "Alarms"
        dx_col12, // "seconds", hidden
        ProfileColumnCount
    };
    void ClearChartSeries();
    // The grid's column captions and the chart's time axis title in the language in force.
    void RetranslateProfile();
    void ShowStateAt(int time);
    void UpdateCylinderGauges(int time, int used);
    void dxProfileClick();
    void dxProfileKeyDown() {}
    void dxProfileKeyUp() { dxProfileClick(); }
    // Only the hidden "seconds" column sorts.
    bool dxProfileColumnSorting(int column) const;
    // Two rows by their "seconds" values as whole numbers (an empty cell is 0), -1, 0 or 1 in the sort
    // direction, while the "seconds" or the "Runtime" column is sorted; by the column's text otherwise.
    int dxProfileCompare(int row1, int row2, int sortedColumn, Qt::SortOrder order) const;
    // Orders the rows by the column (dxProfileCompare), keeping rows that compare equal in their order.
    void SortProfileGrid(int column, Qt::SortOrder order);
    // The scale bars: the time axis' maximum (with 5-pixel offsets at both ends) and the depth axis'.
    void UpDown1Change();
    void UpDown2Change();
    // The depth axis' labels in feet for a user in feet; other labels stay.
    void Chart1GetAxisLabel(double value, QString &text) const;
    void serProfileRealGetMarkText(int index, QString &text) const;
    // The grid's rows as tab-separated text under a line of the visible columns' captions, to the
    // clipboard; the message line says "Copied to clipboard".
    void Copy1Click();
    void lblCopyProfileClick() { Copy1Click(); }
    // The descent dialog's plan (settings written back) and the ascent from the selected point
    // (TfrmSimulatorEditing.cpp).
    void SimuDescentClick();
    void SimuAscentClick();
    // Plan editing on the chart, positions in the chart's pixels (TfrmSimulatorEditing.cpp).
    void tbEditClick();
    bool EditMode() const;
    void Chart1MouseDown(Qt::MouseButton button, QPointF pos);
    void Chart1MouseMove(QPointF pos);
    void Chart1MouseUp(QPointF pos);
    void Chart1Click();
    // The cursor line moved to x minutes and y metres: the message line, and a pending new point.
    void toolAddSampleChange(double x, double y);
    void MoveProfilePointDragPoint(int index);
    void MoveSelectedPointDragPoint(int index);
    void MoveGasChangeDragPoint(int index);
    void serProfileMouseEnter();
    void serProfileRealMouseEnter();
    void serProfileRealMouseLeave();
    void serGasChangesMouseEnter();
    void serGasChangesMouseLeave();
    // The plan's gas changes again from the marks, each put onto the profile; no run, no refill.
    void ReReadGasChanges(int markIndex);
    // Delete removes the plan point nearest to the mouse (never the first), in edit mode only.
    void FormKeyDown(int key);
    // Left and right move the cursor by a minute, from -1 to the dive time + 1.
    void Chart1KeyDown(int key);
    // The plan again from the profile line's points: times cut to seconds, depths to a tenth.
    void RebuildPlanFromChart();
    double CursorMinutes() const;
    // "0" before minutes and seconds of 9 or less, joined by ":" (270 s "04:30", 7500 s "125:00").
    static QString FormatMinSec(int seconds);
    // The whole seconds of a chart time in minutes, the fraction dropped.
    static int ChartSeconds(double minutes);

    platform::AreaSeries *serProfile = nullptr;
    platform::LineSeries *serProfileReal = nullptr;
    platform::PicturePointSeries *serAlarms = nullptr;
    platform::PicturePointSeries *serWarnings = nullptr;
    platform::PicturePointSeries *serGasChanges = nullptr;
    platform::PicturePointSeries *serDeco = nullptr;
    platform::PicturePointSeries *serSelectedPoint = nullptr;
    platform::ChartCursorLine *toolAddSample = nullptr;
    platform::ChartNearestMarker *ChartTool1 = nullptr;
    platform::ChartDragPoint *MoveProfilePoint = nullptr;
    platform::ChartDragPoint *MoveSelectedPoint = nullptr;
    platform::ChartDragPoint *MoveGasChange = nullptr;

    // --- the simulation file, the archive import and the grid report (TfrmSimulatorFile.cpp)
    // Reads a simulation file into the plan, the cylinder frames and the window, then runs the plan.
    // False, with nothing read, when the file cannot be opened or read whole (it breaks off, is no XML
    // or holds no DIVE). A load that stops at a conversion error (a text that is no number, a number
    // out of its field's range) shows the error and makes the document read-only, so that Save never
    // writes the part that was read over the file.
    bool LoadSimulation(const QString &file);
    // Lets the user choose a dive of an export archive and imports it (TImportAnswer). The chosen entry
    // is read into memory; nothing is ever written under the names the archive carries.
    int ImportFromArchive(const QString &archive);
    // Reads an XML dive-log message into the plan; 0, or -1 after the error was shown.
    int Import_DiveLogAsXML(const QByteArray &message);
    // Marks a plan point as the selected one.
    void SelectPoint(int index);
    // The largest entry of an archive that the import reads, as the logbook's archive import.
    static constexpr qint64 MaxArchiveEntryBytes = qint64(64) * 1024 * 1024;

    // --- commands
    // False when the user cancelled: the calling command stops.
    bool AskSaveChanges();
    void FileNewClick();
    void FileOpenClick();
    void FileSaveClick();
    void FileSaveAsClick();
    void FilePrintClick();
    void PrintSetup1Click();
    void FilePropertiesClick();
    void Exit1Click();
    void ViewCylindersClick();
    void ToolsOptionsClick();
    void SimuClearClick();
    void tbBrowseClick();
    void HelpContentsClick();
    void About1Click();
    void cmbLanguageChange();
    // Writes the layout to the settings file; "Cannot write to ini-file" when it cannot.
    void FormClose();

    // The settings file: Sondrel.INI in the program folder, in the per-user configuration folder when
    // the program folder is not writable.
    static QString SettingsFileName();
    // The colour the window takes when BGColor cannot be read: 0x00F8F8F8.
    static QColor DefaultColour();

    // The width of the left panel, the height of the profile panel and the width of the chart's right
    // panel, as the settings file keeps them.
    int PanelLeftWidth() const;
    int PanelBottomHeight() const;
    int PanelChartRightWidth() const;
    void SetPanelLeftWidth(int width);
    void SetPanelBottomHeight(int height);
    void SetPanelChartRightWidth(int width);

    TSimulation &Plan() { return *m_plan; }
    const QString &DocumentFileName() const { return m_documentFileName; }
    const QString &ExtraCaption() const { return m_extraCaption; }
    int SampleRate() const { return m_sampleRate; }
    QColor Colour() const { return m_colour; }
    TfrmDiveProperties &DiveProperties() { return *m_diveProperties; }
    TSimulatorDocumentHooks Document;

    // --- state of the chart's mouse handling
    bool AddPointState = false;
    bool LeftButtonState = false;
    int DraggedPointIndex = -1;
    int SelectedPointIndex = -1;

    // --- controls
    QMenu *mnuFile;
    QMenu *mnuEdit;
    QMenu *mnuView;
    QMenu *mnuSimulation;
    QMenu *mnuTools;
    QMenu *mnuHelp;
    QAction *FileNew;
    QAction *FileOpen;
    QAction *FileSave;
    QAction *FileSaveAs;
    QAction *FilePrint;
    QAction *PrintSetup1;
    QAction *FileProperties;
    QAction *Exit1;
    QAction *Copy1;
    QAction *ViewTissues;
    QAction *ViewDiveComputer;
    QAction *ViewCylinders;
    QAction *SimuAddGas;
    QAction *SimuDescent;
    QAction *SimuAscent;
    QAction *SimuClear;
    QAction *ToolsOptions;
    QAction *HelpContents;
    QAction *HelpSearch;
    QAction *HelpHowTo;
    QAction *About1;

    QToolBar *ToolBar1;
    QToolButton *tbNew;
    QToolButton *tbOpen;
    QToolButton *tbSave;
    QToolButton *tbPrint;
    QToolButton *tbAddGas;
    QToolButton *tbSimuDescent;
    QToolButton *tbSimuAscent;
    QToolButton *tbClear;
    QToolButton *tbBrowse;
    QToolButton *tbEdit;
    QToolButton *chkFreeDraw;
    QToolButton *tbOptions;
    QToolButton *tbView;
    QToolButton *tbHelp;
    QComboBox *cmbLanguage;

    QSplitter *SplitterMain; // the left panel against the main area
    QWidget *panLeft;
    QWidget *panDiveProperties;
    QLabel *panTitle; // the "Dive Properties" header
    QLabel *lblDiveTime;
    QLabel *lblMaxDepth;
    QLabel *lblMode;
    QLabel *lblSacRate;
    QLabel *lblDeepStops;
    QLabel *lblRGBM;
    QLabel *lblEdit; // "Change properties"
    QLabel *lblCylindersTitle;
    QLabel *lblEditPreDefinedCylinders;
    QScrollArea *ScrollBox1;
    std::array<TfraCylinder *, 3> fraCylinders;
    QSplitter *Splitter1; // the chart panel against the profile panel
    QSplitter *SplitterChartRight;
    QLabel *lblMessage;
    platform::SeriesChart *Chart1;
    QScrollBar *UpDown1; // the time scale, along the chart's bottom
    QScrollBar *UpDown2; // the depth scale, at the chart's left
    QWidget *panChartRight;
    TfraDiveComputer *fraDiveComputer1;
    TfraTissue *fraTissue1;
    QWidget *panProfile;
    QLabel *lblCopyProfile;
    QTableView *dxProfile;
    ProfileGridModel &ProfileModel() const { return *m_profileModel; }
    std::array<QLabel *, 5> StatusPanels;

    static constexpr unsigned DesignColour = 16316664;
    static constexpr int DesignWidth = 905;
    static constexpr int DesignHeight = 734;
    static constexpr int DesignLeft = 375;
    static constexpr int DesignTop = 176;
    static constexpr int MinimumLeftWidth = 200;
    static constexpr int DivePropertiesOpenHeight = 161;

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    // Runs a command as the menus, buttons and links do: an exception it throws is shown, and the
    // program goes on.
    void RunCommand(void (TfrmSimulator::*handler)());

private:
    void BuildMenus();
    void BuildToolBar();
    void BuildClient();
    QWidget *BuildLeftPanel();
    QWidget *BuildMainArea();
    void ApplyColour(const QColor &colour);
    // After a load or an import: the run, the ascent check, the refill, the selection, the axes and the
    // Ascent button.
    void ShowLoadedPlan();
    void ShowPlanSettings();
    // An empty plan with the cylinders the frames show, no selected point, and the grid, display and
    // panel showing it: after New, and in place of a file or dive that could not be read.
    void ShowEmptyPlan();
    // Points the document hooks at the window's own reader, writer, import and report.
    void InstallDocumentHooks();
    void BuildProfile();
    bool WritePlan(const QString &file);

    QAction *m_languageAction = nullptr; // the tool bar's place of the language chooser
    std::array<QLabel *, 6> m_propertyCaptions{}; // "Dive Time:" ... "RGBM:" of the dive panel
    QLabel *m_displayTitle = nullptr;
    QLabel *m_tissueTitle = nullptr;
    QLabel *m_profileTitle = nullptr;
    // The untitled document's name in the language it was given in: a language change renames it, so
    // that Save still asks for a name instead of writing a file called "[Untitled]".
    QString m_untitledName;
    std::unique_ptr<TSimulation> m_plan;
    std::unique_ptr<TfrmDiveProperties> m_diveProperties;
    ProfileGridModel *m_profileModel = nullptr; // the grid's rows, a child of the window
    QString m_documentFileName;
    QString m_extraCaption;
    QString m_saveError;  // why the last write failed, for the message
    QString m_loadError;  // why the last read failed, for the message
    QString m_warningTip; // the low-gas mark's label while the mouse rests on it
    int m_sampleRate = 30;
    int m_stateTime = 0; // the time the display and the bars show, seconds
    QColor m_colour;
    int m_leftWidth = MinimumLeftWidth;
    int m_bottomHeight = 163;
    int m_chartRightWidth = 165;
};

// The application's title: "Varvik Duzi Vizadader".
QString ApplicationTitle();

// The main window, created first at start-up.
extern TfrmSimulator *frmSimulator;

} // namespace sondrel
