// The modal dialog "Export dive logs": the chosen logs written as an export archive (".VKB", one XML
// dive-log message per log), a CSV profile per log, one DL7 ".ZXL" file or a DL7 ".ZXU" file per log.
// The main window fills the log list (hidden id column, title column), hands over the data module with
// SetDB and shows the dialog modally; the progress of the text formats arrives as ProgressbarNotifier
// events, observed from construction to destruction.
#pragma once

#include "exchange/TExport.h"

#include <QCoreApplication>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class TNembo9Data;

class TfrmExport : public QDialog
{
    Q_DECLARE_TR_FUNCTIONS(TfrmExport)

public:
    explicit TfrmExport(QWidget *owner = nullptr);
    ~TfrmExport() override;

    void SetDB(TNembo9Data *data) { m_data = data; }

    // The save dialog's filter list; the 1-based filter index chooses the form: 0 or 1 archive, 2 CSV,
    // 3 ZXL, 4 ZXU.
    static QString SaveFilter();
    static QString DefaultExtension(int filterIndex);

    void btnBrowseClick();
    void btnExportClick();
    void btnCancelClick();
    void OnProgress(const ProgressbarNotifierEvent &event);

    // Adds a row to the log list (what the main window does per chosen log).
    void AddLog(int id, const QString &title);

    QStackedWidget *pagExportWizard = nullptr;
    QLineEdit *txtFilename = nullptr;
    QPushButton *btnBrowse = nullptr;
    QLabel *lblFormat = nullptr;
    QTreeWidget *dbtExportLogs = nullptr;
    QPushButton *btnFinish = nullptr;
    QPushButton *btnCancel = nullptr;
    QTreeWidget *dbtExportedLogs = nullptr;
    QProgressBar *ProgressBarExportLogs = nullptr;
    QPushButton *btnClose = nullptr;

    // The save dialog's state (dlgSaveFile): its file name and filter index.
    QString m_saveFileName = QStringLiteral("Divelogs");
    int m_filterIndex = 0;
    QString m_initialFolder;

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();
    void ExportText(const std::vector<std::int32_t> &ids, const QStringList &titles, const QString &folder,
                    const QString &baseName, const QString &extension);
    void ExportArchive(const std::vector<std::int32_t> &ids, const QStringList &titles, const QString &path);
    void AddExported(const QString &title, bool first);
    void ShowError(const QString &text);

    TNembo9Data *m_data = nullptr;
    QLabel *m_pathLabel = nullptr;
    QLabel *m_typeLabel = nullptr;
    QGroupBox *m_itemsGroup = nullptr;
    QGroupBox *m_exportedGroup = nullptr;
    Varvik::SwToolkit::TValueEventObserverProxy<TfrmExport, ProgressbarNotifierEvent> m_progressProxy;
};

namespace exchange
{

// What the main window's "Export..." command makes: the dialog on page 0 with the data module, and one
// log row per selected item of type 33 (its own id) or 55 (the id of the log it links to), with the
// item's title; other types are skipped. The lists are the main window's parallel selection lists.
std::unique_ptr<TfrmExport> CreateExportDialog(QWidget *owner, TNembo9Data *data, const QStringList &ids,
                                               const QStringList &types, const QStringList &titles,
                                               const QStringList &linkIds);

} // namespace exchange
