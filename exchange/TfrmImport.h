// The modal three-page wizard "Import dive logs and items": dive logs from an export archive (".VKB") or
// dive logs and items from a logbook of the previous version (".KVR", turned into the CSV set by the export
// library and read by TImport), stored in the current user's logbook; the last page lists what was
// imported. The main window's Import command makes it with CreateImportDialog, runs it modally, deletes
// it and then refreshes its views.
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TNembo9Data;
class TImport;

class TfrmImport : public QDialog
{
    Q_DECLARE_TR_FUNCTIONS(TfrmImport)

public:
    explicit TfrmImport(QWidget *owner = nullptr);
    ~TfrmImport() override;

    void SetDB(TNembo9Data *data) { m_data = data; }

    // The logbook tree's row when the wizard was opened (PARENT, ITEMID and TYPE), set by the caller.
    int SelectedParentId = -1;
    int SelectedItemId = -1;
    int SelectedItemType = -1;

    // The export library's call (TKVR::ExportLog) that writes the previous version's logbook out as the
    // CSV set named after exportName; tests put their own in its place.
    using ExportLogCall = std::function<int(const QString &exportName, const QString &oldDatabase)>;
    ExportLogCall ExportLog;

    // Escape (or closing the window) while an import runs asks it to stop after the dive in hand; the
    // results page then says so and lists what was stored until then. Otherwise it closes the wizard.
    void reject() override;

    // 0 the previous version's logbook, 1 an export archive.
    int Action() const;
    void SetAction(int action);

    void rdoActionsClick();
    void btnNext1Click();
    void btnBack2Click();
    void btnBrowseClick();
    void btnNext2Click();
    void btnFinishClick();
    void btnCancelClick();
    void btnCancel2Click();

    static QString KvrFilter();
    static QString VkbFilter();

    QStackedWidget *pagImportWizard = nullptr;
    QWidget *Import1 = nullptr;
    QWidget *Import2 = nullptr;
    QWidget *Import3 = nullptr;
    // Page 1
    QGroupBox *rdoActions = nullptr;
    QRadioButton *rdoActionKvr = nullptr;
    QRadioButton *rdoActionVkb = nullptr;
    QLabel *lblChoiseDesc = nullptr;
    QPushButton *btnBack = nullptr;
    QPushButton *btnNext1 = nullptr;
    QPushButton *btnCancel = nullptr;
    // Page 2
    QLabel *lblFilename = nullptr;
    QLineEdit *txtFilename = nullptr;
    QPushButton *btnBrowse = nullptr;
    QCheckBox *chkImportDuplicated = nullptr;
    QGroupBox *grpItems = nullptr;
    QCheckBox *chkDiveLogs = nullptr;
    QCheckBox *chkDiveGear = nullptr;
    QCheckBox *chkLocations = nullptr;
    QCheckBox *chkSites = nullptr;
    QCheckBox *chkSimulations = nullptr;
    QCheckBox *chkBoats = nullptr;
    QCheckBox *chkBuddies = nullptr;
    QCheckBox *chkDiveMasters = nullptr;
    QCheckBox *chkWeather = nullptr;
    QPushButton *btnBack2 = nullptr;
    QPushButton *btnNext2 = nullptr;
    QPushButton *btnCancel2 = nullptr;
    // Page 3
    QLabel *txtItems = nullptr;
    QProgressBar *ProgressBarImportLogs = nullptr;
    QPushButton *btnBack3 = nullptr;
    QPushButton *btnFinish = nullptr;
    QPushButton *btnCancel3 = nullptr;

    // The folder of the CSV set during a previous-version run (empty outside it), ending in '/'.
    QString ProgramFolder() const { return m_programFolder; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();
    QWidget *MakePage(const QString &name, QWidget *content,
                      const std::initializer_list<QPushButton *> &buttons);
    void ImportArchive(const QString &path, QString &summary);
    void ImportPreviousVersion(const QString &path, QString &summary);
    // The results page says that the previous-version import failed and why (the reason, or the message
    // when there is none); a message box shows the message with the reason.
    void ShowImportFailed(const QString &message, const QString &reason);
    void ShowInformation(const QString &text);
    void ProgressStart(int maximum);
    void ProgressStep(int position);

    TNembo9Data *m_data = nullptr;
    QGroupBox *m_descriptionBox = nullptr;
    QGroupBox *m_resultsBox = nullptr;
    QString m_programFolder;
    bool m_running = false;
    bool m_cancelRequested = false;
};

namespace exchange
{

// What the main window's Import command makes: the wizard on its first page with the data module and the
// logbook tree's current row (PARENT, ITEMID, TYPE), coloured like the owner.
std::unique_ptr<TfrmImport> CreateImportDialog(QWidget *owner, TNembo9Data *data, int parentId, int itemId,
                                               int itemType);

} // namespace exchange
