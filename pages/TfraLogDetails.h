// The log details page: shows and edits one stored dive log (its ITEMS row of kind 33 with its cylinders)
// in seven tabs. The main window makes one page, hands it the data module with SetDB, sets the closure
// events and calls SetValues whenever the logbook tree selects a dive log or a shortcut to one.
//
// What callers rely on:
// - The page writes straight into the data module's data sets: the data-aware editors edit the log row,
//   DataHasChanged writes the header fields that plain editors hold, posts, applies the default log name
//   and re-locates the page's row and the tree's row (the shortcut's when the log was shown through one)
//   before it publishes the logbook-action event, so the logbook tree re-sorts.
// - FLoading is set while SetValues fills the editors and cleared on every way out of it; while it is
//   set no handler writes. Every data-set slot of the page is made on first use and re-queried for every
//   later log, so selecting dives never makes new data sets.
// - Exceptions never leave a handler: each shows its qualified name and the message and returns.
//
//   page->SetDB(data);
//   page->OnChangeBegin = [&](QObject *) { main.SetRefreshHold(true); };
//   page->SetValues(logId, shortcutId /* -1 when the log itself was selected */);
#pragma once

#include "chart/model/Simulator.h"
#include "datastore/MQZDataConverter.h"
#include "shell/ButtonPageControl.h"
#include "shell/DataAwareEditors.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QIcon;
class QMenu;
class QModelIndex;
class QTableView;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;
class TDBGrid;
class TImageList;
class TProfileGridModel;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDataSource;
class TDBLookupCombo;
class TNembo9Data;
class TADODataSet;
struct QZCylinderInfo;

class TfraLogDetails : public QWidget
{
    Q_OBJECT
public:
    explicit TfraLogDetails(QWidget *owner = nullptr);
    ~TfraLogDetails() override;

    // ----- operations the main window calls
    void SetDB(TNembo9Data *data);
    void SetValues(int logId, int linkId);
    void ReLoad(int logId);
    void DataHasChanged(QObject *sender);
    void NotifyLogChanged();
    void RefreshQueries();
    void PageControlDiveInfoChange(QObject *sender);
    void dxGasModelChange(QObject *sender);

    // ----- handlers of the page's controls (wired by the page; public so the main window and tests can
    // run them as the controls do)
    void DBRE_NotesExit(QObject *sender);
    void dxComboTextChange(QObject *sender);
    void dxSurfaceTimeExit(QObject *sender);
    void txtMaxDepthExit(QObject *sender);
    void txtAvgDepthExit(QObject *sender);
    void dxDiveTimeChange(QObject *sender);
    void DiveDateTimeExit(QObject *sender);
    void dxMinutesExit(QObject *sender);
    void dxCylUnitChange(QObject *sender);
    void dxCylUnitExit(QObject *sender);
    void dblblDiveNumberDblClick(QObject *sender);
    void TabSheet1Resize(QObject *sender);
    void dxchkNoProfileChange(QObject *sender);

    // ----- places, pick lists and the custom field captions (TfraLogDetailsPlaces.cpp)
    void SetupLocationList(bool rebuild);
    void SetupSiteList();
    void SetupCombo(QComboBox *combo, const QString &column, int listType);
    int GetLocationID(const QString &name);
    void WriteCustomCaption(const QString &key, const QString &caption);
    void dxLocationChange(QObject *sender);
    void dxSiteChange(QObject *sender);
    void btnAddLocationClick(QObject *sender);
    void btnAddSiteClick(QObject *sender);
    void TabDetailsShow(QObject *sender);
    // lblCustom1DblClick to lblCustom5DblClick: index 0 to 4.
    void lblCustomDblClick(int index);
    // A place name that ITEMS keeps (NAME of a location or site) holds at most this many characters.
    static constexpr int MaxPlaceNameLength = 100;

    // ----- the profile grid and its bookmarks, the free-dive rates (TfraLogDetailsProfile.cpp)
    // The grid's columns, in order.
    enum GridColumn {
        colBookmarks,     // the bookmark type's picture (F)
        colTime,          // "Dive time" (A)
        colDepth,         // "Depth" (B)
        colTemp,          // "Temperature" (C)
        colAir,           // "Tank pressure" (E)
        colSAC,           // "SAC rate", hidden (D)
        colAnnotations,   // "Annotations" (G)
        colBookmarkType,  // hidden (F)
        colTimeAsSeconds, // hidden (AA)
        GridColumnCount
    };
    void LoadSamples(int logId);
    void ShowFreeDiveRates();
    // The cell drawn as selected: every edit and menu command of the grid acts on its column and row.
    void dxdbGridCustomDrawCell(const QModelIndex &cell);
    // Whether an in-place editor may open on the column; empties FEditText.
    bool dxdbGridEditing(int column);
    void dxdbGridEditChange(const QString &text);
    void dxdbGridEditValidate();
    // After an edit of row N (of the grid's rows) that changed the cell's text.
    void dxdbGridEdited(int row);
    void dxdbGridKeyDown(int key);
    void popBookmarkPopup();
    void mnuAddBookmarkClick();
    void mnuEditClick();
    void mnuDeleteBookmarkClick();
    void TabProfileEnter(QObject *sender);
    // The picture and the description of a bookmark type as the grid shows them; a null icon for a type
    // without one.
    static QIcon BookmarkImage(int type);
    static QString BookmarkDescription(int type);
    // The grid's row set: the log's samples and its shown bookmarks of the user, in time order; the
    // parameters are the log id twice, the hidden bookmark type and the user id.
    static QString ProfileRowSetQuery();
    static constexpr int HiddenBookmarkType = 15;
    // A bookmark annotation holds at most this many characters.
    static constexpr int MaxAnnotationLength = 100;

    // ----- the cylinders of the dive, their figures and the SAC of the samples (TfraLogDetailsCylinders.cpp)
    void ClearCylinderTabs();
    void CreateCylinderTabs(int n);
    void ShowCylinder(int i);
    void CalcSAC();
    void SetSimulatorCylinderData(TSimulator *simulator, CylinderData &data);
    void PageControl1Change(QObject *sender);
    void popCylindersPopup(QObject *sender);
    void mnuDeleteClick(QObject *sender);
    void dbcCylinderChange(QObject *sender);
    void edtOxygenChange(QObject *sender);
    void btnCalculateClick(QObject *sender);
    // The GasChangeID of the cylinder on show, for the whole process (-1: none).
    static int ShownCylinderId() { return s_shownCylinderId; }
    // At most this many cylinders a log has on the page.
    static constexpr int MaxCylinders = 3;

    // ----- gear, kits and attachments (TfraLogDetailsGear.cpp)
    void LoadGearList(int logId);
    int DestroyEveryChildData(QTreeWidgetItem *node);
    void LoadAnnotationList(int logId);
    void AddRemoveGear(QObject *sender);
    void MoveGear(QObject *sender);
    void tlbAddGearClick(QObject *sender);
    void AddGear();
    void btnNewKitClick(QObject *sender);
    void AddDiveKit();
    void dxGearListINEdited(QTreeWidgetItem *node);
    void dxGearListALLEdited(QTreeWidgetItem *node);
    bool dxGearListINEditing(QTreeWidgetItem *) { return true; }
    bool dxGearListALLEditing(QTreeWidgetItem *) { return true; }
    void dxAnnotationListChangeNodeEx(QObject *sender);
    void dxAnnotationListDblClick(QObject *sender);
    void imgAnnotationDblClick(QObject *sender);
    void mnuAddMultimediaClick(QObject *sender);
    void btnAddMediaClick(QObject *sender);
    void btnDeleteMediaClick(QObject *sender);
    // The columns of the two gear lists.
    enum GearINColumn { colINName, colINGearNotes, colINId, colINIcon, colINTargetId, GearINColumnCount };
    enum GearALLColumn { colALLName, colALLGearNotes, colALLId, colALLIcon, GearALLColumnCount };
    // A link's name holds fewer than this many characters on the left, a gear's on the right.
    static constexpr int MaxLinkNameLength = 100;
    static constexpr int MaxGearNameLength = 26;
    // The item icons by ICONID, from the main window, for the gear lists' nodes (none: no icons).
    void SetStateImages(const TImageList *images) { m_stateImages = images; }

    // ----- closure events, set by the main window; each is called with the page as sender when set
    TNotifyEvent OnChangeBegin;           // before a write that changes the tree's order or names
    TNotifyEvent OnChangeEnd;             // after it
    TNotifyEvent OnAddMultimedia;         // "Add file..." of the annotation list
    TNotifyEvent OnLogHeaderInfosChanged; // after DataHasChanged wrote the log row
    TNotifyEvent OnSACRecalculated;       // after the SAC figures of the cylinders were recomputed

    // How the page beeps at a wrong digit (QApplication::beep); tests count the beeps.
    std::function<void()> Beep;

    // ----- values of the process rather than the page: the cylinder and profile code read them
    // The gas model index of the log shown last (-1: none).
    static int ShownGasModel() { return s_shownGasModel; }
    // The ITEMID whose samples the profile grid holds (-1: none).
    static int GridLogId() { return s_gridLogId; }

    // ----- page state
    int FLogId = 0;
    int FLinkId = 0;
    bool FManualLog = false;
    bool FLoading = false;
    bool FChanged = false;
    bool FLoadingSamples = false;
    int FLocationId = -1;
    QString FLocationName;
    QString FSiteName;
    std::array<int, 3> FMixOxygen{0, 0, 0};
    // The cylinder figures: primed from the shown cylinder and recomputed by the SAC calculation.
    int FStartPressure = 0;
    int FWorkPressure = 0;
    int FEndPressure = 0;
    double FCylinderSize = 0;
    int FSampleInterval = 0;
    // The grid's cell last drawn as selected, and the text of the cell being edited as last typed.
    int FGridColumn = -1;
    int FGridNode = -1;
    QString FEditText;

    // The cylinder on show and its figures.
    bool FShowingCylinder = false;
    CylinderData FCylinderData{};
    CylinderSummary FCylinderInfo{};

    // The data module's slot of each of the page's data sets; -1 until made.
    int FLogSlot = -1;
    int FCylinderSlot = -1;
    int FSamplesSlot = -1;
    int FLocationSlot = -1;
    int FListSlot = -1;
    int FLocationLookupSlot = -1;
    int FAnnotationSlot = -1;
    int FUsedGearSlot = -1;
    int FGearSlot = -1;

    TDataSource *LogSource() const { return FLogSource; }
    TNembo9Data *Data() const { return m_data; }

    // ----- controls
    TButtonPageControl *PageControlDiveInfo;
    QWidget *TabDetails, *TabDCSettings, *TabAir, *TabProfile, *TabNotes, *TabImages, *TabSheet1;

    // "Dive details"
    TDBLabel *dblblDiveNumber, *dxDiveNbrInSerie, *dblblMaxDepth, *dblblAvgDepth;
    QLineEdit *txtMaxDepth, *txtAvgDepth;
    QDateTimeEdit *dteDiveDate, *dteDiveTime;
    QLineEdit *dxSurfaceTime, *dxDiveTime;
    QComboBox *dxLocation, *dxSite;
    QPushButton *btnAddLocation, *btnAddSite;
    QComboBox *dxWeather, *dxVisibility, *dxDiveMaster, *dxDiveBuddy, *dxBoatName;
    std::array<QComboBox *, 5> cmbCustom{};
    std::array<QLabel *, 5> lblCustom{};
    TDBEdit *dxAirTemp, *dxWaterTempMax, *dxWaterTempEnd, *dxWeight;
    TDBCheckBox *dxchkNoProfile;
    QWidget *panFreeDive;
    QLabel *txtDescRate, *txtAscRate;

    // "DC Settings"
    TDBLabel *dblblSerialNbr, *dxDCModel, *dblblPersonalInfo, *dblblAltMode, *dblblPMode, *dblblSamplerate;
    TDBLabel *dblblRGBM, *dblblMix1, *dblblMix2, *dblblMix3, *dblblOLF, *dblblHP, *dblblSACRate;
    QLabel *lblMix2, *lblMix3, *lblOxygen, *lblPO2;
    TDBSpinEdit *dxOxygen;
    TDBSpinEdit *dxPO2;
    QComboBox *dxGasModel;

    // "Air consumption"
    TDBEdit *dxCylSize, *dxCylWorkPres, *dxCylStartPres, *dxCylEndPres, *dxAvgDepth;
    TDBComboBox *dxCylUnit;
    TDBLookupCombo *dbcCylinder;
    QLineEdit *dxMinutes;
    QPushButton *btnCalculate;
    QLabel *lblOxygenPer;
    QLabel *lblModelStatus; // the page's status line below its tabs
    QLineEdit *edtOxygen;
    QLabel *Label8;
    QTabBar *PageControl1;
    QWidget *panCylinder;
    QMenu *popCylinders;
    QAction *mnuDelete;
    QLabel *lblPressureValue, *lblRateValue, *lblTotGasValue, *lblGasUsedValue, *lblSACRateValue;

    // "Profile"
    QTableView *dxdbGrid;
    QMenu *popBookmark;
    QAction *mnuAddBookmark, *mnuEdit, *mnuDeleteBookmark;
    TProfileGridModel *GridModel() const { return m_gridModel; }

    // "Notes"
    QPlainTextEdit *DBRE_Notes;

    // "Dive gear": the used-gear list panel, the button panel between the lists and the all-gear panel.
    QWidget *panGearUsed, *panGearButtons, *panGearAll;
    QTreeWidget *dxGearListIN, *dxGearListALL;
    QPushButton *btnTo, *btnFrom, *btnNewKit, *btnNew;

    // "Annotations"
    TDBGrid *dxAnnotationList;
    QLabel *imgAnnotation;
    QLabel *panNoImage;
    QPushButton *btnAddMedia, *btnDeleteMedia;
    QMenu *popAnnotations;
    QAction *mnuAddMultimedia;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Sets every text of the page (its own and the catalogue's, the captions that follow the shown dive's
    // state too) in the language in force; the profile and gear tabs' parts are in their files.
    void retranslateUi();
    void RetranslateProfileTab();
    void RetranslateGearTab();
    // The caption of the tab of cylinder i (0-based).
    static QString CylinderTabCaption(int i);
    // The annotation list's columns with their captions; the focused row stays.
    void SetAnnotationColumns();
    // The preview panel in place of the picture, with the catalogue's text of why.
    void ShowNoImage(int text);
    int m_noImageText = 12040; // "Quickpreview available only for images"
    void BuildDetailsTab();
    void BuildSettingsTab();
    void BuildAirTab();
    void BuildGearTab();
    void BuildAnnotationTab();
    void WireCylinderHandlers();
    void WireGearHandlers();
    // Asks for the name of a new gear item or kit (the catalogue text prompt) and adds it to the gear
    // folder; the new item's id (-1: none), after the lists were loaded again.
    int AddGearItem(int type, int icon, int prompt);
    // Tells the main window before (after false) or after a gear write; the data module's GearChanged says
    // so while the handler runs, and stays set from the begin to the end.
    void FireGearChange(const TNotifyEvent &event, bool after);
    // The cylinder dataset's GasChangeID of row i (0-based), or of its last row when it has fewer.
    int CylinderIdAt(int i) const;
    // Adds a cylinder tab in front of the "Add " tab and gives it its caption.
    int InsertCylinderTab();
    bool m_buildingTabs = false;
    QImage m_preview;
    const TImageList *m_stateImages = nullptr;
    void WireHandlers();

    // SetValues' steps.
    bool LoadLogRow(int logId);
    bool LoadCylinders(int logId, int &count);
    void CreateFirstCylinder(int logId);
    // Gives the data set's field the converter's display and entry handlers (none: no entry handler).
    void AttachHandler(TADODataSet *dataSet, const char *field, MQZDataConverter::GetTextHandler get,
                       MQZDataConverter::SetTextHandler set);
    void AttachLogHandlers();
    void AttachCylinderHandlers();
    void BindEditors();
    void ShowGasModel(int gasModel);
    void ShowModelFields();
    void SetupPickLists();
    // Asks for a new place name; no value for Cancel or an empty name.
    std::optional<QString> AskPlaceName(const QString &caption, const QString &prompt,
                                        const QString &tooLong);
    void PrimeCylinderFigures();
    void ShowDepths();
    void RepairMeanDepth(int logId);
    // Tells on the page's status line and in the program log how many of the dive's samples the
    // decompression model leaves out of its calculation, and why; the line is hidden when it leaves none.
    void ShowSkippedSamples(int logId);
    void BuildProfileTab();
    // The grid row's values that the bookmark and sample writes use.
    struct GridRow {
        int type = -1;         // TYPE: 1 sample, 0 bookmark
        int key = -1;          // KEYCOL; -1 when null
        int time = 0;          // seconds
        double depth = 0;      // metres
        int bookmarkType = -1; // F: 0 on a sample row, -1 when null
    };
    GridRow ReadGridRow(int row) const;
    // Tells the main window, reloads the grid when its handler did not, and puts the cursor back.
    void AfterGridWrite(int row, int topRow, int column);
    int m_samplesLoads = 0;
    TProfileGridModel *m_gridModel = nullptr;

    // DataHasChanged's steps.
    void WriteHeader();
    // A duration text with blanks as zeros, in seconds; false for a text that is no duration.
    static bool DurationSeconds(const QString &text, double &seconds);

    // Runs the query in the slot, making the slot on first use; the record count, -1 when the slot
    // cannot be made.
    int QueryInSlot(int &slot, const QString &sql, const QVariantList &params);
    TADODataSet *LogDataSet() const;
    TADODataSet *CylinderDataSet() const;
    void Fire(const TNotifyEvent &event);

    TNembo9Data *m_data = nullptr;
    TDataSource *FLogSource = nullptr;
    QString FSQL;
    bool m_pickersBound = false;
    // The texts the depth editors got from the stored values: a depth is written back only when its
    // editor's text differs, so saving another field never rounds the stored depth to the shown one.
    QString m_shownMaxDepth, m_shownAvgDepth;
    bool m_notesEdited = false;

    static inline int s_shownGasModel = -1;
    static inline int s_gridLogId = -1;
    static inline int s_shownCylinderId = -1;
};
