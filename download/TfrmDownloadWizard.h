// The download wizard: the modal dialog through which a diver brings new dives from a dive computer into
// the logbook. Page 1 finds the instrument on a COM port (the chosen model on the chosen port, else any
// instrument on any listed port), page 2 shows what the instrument reports about itself and the dives in
// its memory, pages 3 and 4 take a folder for shortcuts and a location and site, page 5 stores, page 6
// shows the counts.
//
//   TfrmDownloadWizard wizard(mainWindow);
//   wizard.SetDB(data);
//   wizard.SetImages(&itemIcons);
//   if (wizard.exec() != QDialog::Rejected) { ... wizard.FSerialText, wizard.FTargetFolderId ... }
//   ini.WriteBool("DownloadWizard", "ShowWizardOnStartup", wizard.cbAutoStart->isChecked());
//
// Everything runs on the main thread. The search, the reads and the store let pending window messages
// run, so a click can arrive while a step runs: Next and Back then do nothing, and Cancel, Escape and
// closing the window take effect when the step has finished.
#pragma once

#include "NodeData.h"
#include "RetranslatedTexts.h"
#include "TDownloadedDiveLogs.h"

#include "Common/SDK/DiveComputer/DiveComputer.h"
#include "Simulator.h"
#include "TreeData.h"

#include <QComboBox>
#include <QDialog>
#include <QString>
#include <QStyleOptionViewItem>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QAction;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class TImageList;
class TNembo9Data;
class TfraNembo9;
class TfraTree;

// The unit's index of the instrument's dives: the dive's index in the instrument's log to its record.
// It always describes the last dive-list read; emptied by TfrmDownloadWizard::ClearLogIndex.
extern std::map<int, std::unique_ptr<nodedata>> LogIndex;

// A combo box that tells its owner before its list drops down (the class library's OnDropDown).
class TDropDownComboBox : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;
    void showPopup() override;
};

class TfrmDownloadWizard : public QDialog, public MTreeNotifier
{
    Q_OBJECT
public:
    static constexpr int ClientWidth = 529;
    static constexpr int ClientHeight = 392;
    static constexpr int PageCount = 6;
    // The model entry whose instrument the wizard cannot read: refused after the device information.
    static constexpr int RefusedModelCode = 13;

    // One entry of the model list: its text's number and the name handed to the device facade (empty:
    // the entry's text itself).
    struct ModelEntry {
        int textId;
        const char *deviceName;
    };
    static const std::vector<ModelEntry> &ModelEntries();

    explicit TfrmDownloadWizard(QWidget *owner = nullptr);
    ~TfrmDownloadWizard() override;

    void SetDB(TNembo9Data *data);
    void SetImages(const TImageList *images);
    void SetPageCaption(int page, const QString &text);
    // The same with a text that follows the language (computed again on a language change).
    void SetPageCaption(int page, std::function<QString()> text);
    // Every text of the form and its pages in the language in force; the state texts as the state says.
    void retranslateUi();

    // --- published handlers
    void FormCreate();
    void FormShow();
    void FillModelList();
    void FillPortList();
    void cmbDCModelDrawItem(QPainter *painter, const QRect &rect, int index);
    void cmbComPortDropDown();
    void OnSelectionsChange();
    void OnNextClick();
    void OnBackClick();
    void OnCancelClick();
    void OnHelpClick();

    // --- the device (TfrmDownloadWizardDevice.cpp)
    bool IsDeviceFound() const;
    bool FillDeviceInfo();
    void GetDiveProfiles();
    // The log tree's cell drawing: grey titles for ignored dives, black for the others.
    void DrawLogCell(const QModelIndex &index, QStyleOptionViewItem &option) const;
    static void ClearLogIndex();

    // The start of a dive from the instrument's clock: 1 October 2004 for a missing or impossible date,
    // 12:00:00 for an impossible time; valid only when neither was needed.
    static TDateTime DiveStart(const Varvik::DiveTime &time, bool &valid);

    // --- converting the chosen dives (TfrmDownloadWizardConvert.cpp)
    // Page 2's Next: every chosen dive of the log tree converted into FDownloadedLogs, then page 3.
    void ReadChosenDives();
    // Converts one dive of the instrument; -1 when it gives no profile for it (nothing is appended).
    // storedMark: 0 new, 1 in the logbook, 2 the duplicate test could not tell.
    int ReadDeviceLogs(int diveIndex, int storedMark, bool ignored, int sequence);
    // The conversion of a profile as the device library hands it out; appends the record and answers 0.
    int ConvertProfile(const Varvik::DiveProfile &profile, const Varvik::DiveTime &time,
                       const Varvik::DeviceInfo &info, int storedMark, bool ignored, int sequence);

    // --- choosing and storing (TfrmDownloadWizardPlaces.cpp)
    void LoadFolders();
    void cbSelectAllLogsClick();
    void popLogsMenuPopup();
    void mnuIgnoreClick();
    void mnuUnignoreClick();
    void mnuAddFolderClick();
    void btnAddSiteClick();
    void btnAddLocationClick();
    void cbNoShortCutsClick() {}
    void SelectLocationOfSite(int itemId);
    // Stores FDownloadedLogs and fills page 6.
    void SaveSelectedLogs();
    // The counts of the last store.
    int DownloadedCount() const { return m_downloaded; }
    // What the caption says once Cancel was pressed during the read of the chosen dives.
    static QString CancellingText();

    // The help file of the current language beside the program, else the English one.
    static QString HelpFileName();
    // The COM number of a port entry ("COM5 ..."), -1 when the text does not start with one.
    static int PortNumberOf(const QString &entryText);
    // The page shown, 1 to 6.
    int CurrentPage() const;
    // True while the search, a read or the store runs.
    bool StepRunning() const { return m_stepRunning; }

    // --- MTreeNotifier
    void SelectionChanged(QObject *sender, TTreeDataList &records, unsigned char kind) override;
    void CanSelectNode(QObject *sender, int type, bool &allow) override;
    void NodeEdited(QObject *sender, TTreeData *record) override;
    void CanDrag(TTreeDataList &records, bool &allow) override;
    void DragOver(QObject *source, TTreeDataList &records, TTreeData *target, bool &accept) override;
    void DragDrop(QObject *source, QObject *targetFrame, TTreeDataList &records, TTreeData *target) override;
    void DeleteNodes(QObject *sender, TTreeDataList &records, bool &confirmed) override;
    void NodesDeleted(QObject *sender, TTreeDataList &records) override;

    // --- controls
    QStackedWidget *pcPages;
    QWidget *tb1, *tb2, *tb3, *tb4, *tb5, *tb6;
    TDropDownComboBox *cmbDCModel;
    TDropDownComboBox *cmbComPort;
    QCheckBox *cbAutoStart;
    QLabel *lblDeviceFoundInPort;
    QFrame *panLogs;
    QCheckBox *cbSelectAllLogs;
    QScrollArea *sbDeviceInfo;
    QLabel *txtSerial, *txtVersion, *txtPersonalInfo, *txtTotDiveTime, *txtMaxDepth, *txtTotDives;
    QFrame *panFreedive;
    QLabel *txtFreeMax, *txtFreeTime, *txtFreeCount, *txtDeepest, *txtLongest;
    QFrame *panShortcuts;
    QToolButton *btnAddFolder;
    QCheckBox *cbNoShortCuts;
    QFrame *panLocations;
    QToolButton *btnAddLocation, *btnAddSite;
    QLabel *lblSelectedDeviceFoundIn, *lblSelectedLogsCount, *lblSelectedShortcutTarget;
    QLabel *lblSelectedLocationName, *lblSelectedSiteName;
    QLabel *lblDiveLogsDownloaded, *lblDiveLogsAlreadyExists, *lblDiveLogsIgnored, *lblDiveLogsNotRead;
    QProgressBar *Progress;
    QLabel *lblCancelling;
    QPushButton *btnHelp, *btnBack, *btnNext, *btnStart, *btnFinish, *btnCancel;
    QMenu *popMenu;
    QAction *mnuAddFolder;
    QMenu *popLogsMenu;
    QAction *mnuIgnore, *mnuUnignore;

    // --- fields, read by the caller after the modal run
    QString FCaptionFormat, FDeviceFoundFormat, FDeviceOnPortFormat, FLogsCountFormat;
    QString FModelName;
    QString FSerialText;
    int FTargetFolderId = -1;
    std::unique_ptr<Varvik::DiveComputer> FDevice;
    TNembo9Data *FData = nullptr;
    std::unique_ptr<TSimulator> FSimulator;
    int FFoundPort = 0;
    std::unique_ptr<TfraTree> treeShortcuts, treeLocations, treeLogs;
    std::vector<std::unique_ptr<TDownloadedDiveLogs>> FDownloadedLogs;
    int FSiteId = -1;
    QString FSiteName;
    int FLocationId = -1;
    QString FLocationName;
    SimulatorSample FSimSample;
    double FPrevMaxDepthFt = 0;
    // The main window's dive-computer panel (not owned): told about every device the wizard reads.
    TfraNembo9 *FDevicePanel = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override; // FormKeyDown
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void reject() override;

private:
    // Marks a step (search, read, store) as running for its whole length, and carries out a Cancel that
    // came in meanwhile once it has ended.
    class StepGuard
    {
    public:
        explicit StepGuard(TfrmDownloadWizard &wizard) : m_wizard(wizard) { m_wizard.m_stepRunning = true; }
        ~StepGuard()
        {
            m_wizard.m_stepRunning = false;
            if (m_wizard.m_cancelPending) {
                m_wizard.m_cancelPending = false;
                m_wizard.done(QDialog::Rejected);
            }
        }
        StepGuard(const StepGuard &) = delete;
        StepGuard &operator=(const StepGuard &) = delete;

    private:
        TfrmDownloadWizard &m_wizard;
    };
    void BuildForm();
    QWidget *BuildPage(int number, std::function<QString()> heading, QLabel **headingLabel = nullptr);
    void SearchDevice();
    void ShowDeviceNotFound();
    // Closes with Cancel now, or after the running step (during the read of the chosen dives: after the
    // dive in hand, with the press shown at once).
    void CancelWizard();
    void ShowCancelling();
    // The dive's profile, read off the main thread while the wizard keeps answering clicks; null when the
    // instrument gave none.
    const Varvik::DiveProfile *ReadProfile(int diveIndex);
    void ShowNextButton(QPushButton *button);
    void SetIgnored(bool ignored);
    void PrepareSummary(); // Next on page 3
    void TakePlaces();     // Next on page 4
    // A place label of page 5: the chosen item's name (a value), or the catalogue's "not selected".
    void ShowChosen(QLabel *label, bool chosen, const QString &name);
    // Makes the node with the item id the only selected and the focused node; false when none has it.
    static bool SelectNode(TfraTree &tree, int itemId);

    int m_downloaded = 0;
    // Page 6's captions as loaded, filled by each store.
    QString m_downloadedFormat, m_existsFormat, m_ignoredFormat, m_notReadFormat;
    // The instrument's identity as read with its dive list: the serial and model of every dive of this
    // download, so that a later failed read cannot give a dive another instrument.
    Varvik::DeviceInfo m_deviceInfo;
    // The dives chosen at the last gathering, and those of them whose profile could not be read.
    int m_chosenCount = 0;
    int m_notReadCount = 0;
    bool m_readingDives = false;

    bool m_stepRunning = false;
    bool m_cancelPending = false;
    bool m_shown = false;
    const TImageList *m_images = nullptr;
    // The texts set again on a language change, the state texts among them.
    TRetranslatedTexts m_texts;
};
