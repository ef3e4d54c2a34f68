// The export dialog: its two pages, the browse and export handlers, and the export archive.
#include "exchange/TfrmExport.h"

#include "VersionInfo.h"
#include "datastore/TNembo9Data.h"
#include "exchange/ExportFileNames.h"
#include "platform/UserDialogs.h"
#include "platform/ZipArchive.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>

// The descriptions are the diver's texts; the patterns and their order (the filter index) are not.
QString TfrmExport::SaveFilter()
{
    // Pairs of description and pattern, counted from 1: VKB is 1, CSV 2, ZXL 3 and ZXU 4.
    // DefaultExtension and the choice of export route in btnExportClick rely on these numbers, so
    // a new or moved pair must be followed up in both.
    return tr("Varvik Dive Export file (.VKB)") + QStringLiteral("|*.VKB|") +
           tr("Export Logs to the Microsoft Excel File (CSV)") + QStringLiteral("|*.CSV|") +
           tr("Export Logs to DL7 File (.ZXL)") + QStringLiteral("|*.ZXL|") +
           tr("Export Logs to DL7 Level1 File (.ZXU)") + QStringLiteral("|*.ZXU");
}

namespace
{
enum Column { colId = 0, colName = 1 };
} // namespace

// Index 1 and any number outside 2 to 4 give VKB, the same split by which btnExportClick chooses
// the archive.
QString TfrmExport::DefaultExtension(int filterIndex)
{
    switch (filterIndex) {
    case 2:
        return QStringLiteral("CSV");
    case 3:
        return QStringLiteral("ZXL");
    case 4:
        return QStringLiteral("ZXU");
    default:
        return QStringLiteral("VKB");
    }
}

// Builds both pages without their texts, connects the buttons and sets the texts last. The
// progress proxy is bound to OnProgress here, so progress events reach this dialog's bar and list.
TfrmExport::TfrmExport(QWidget *owner) : QDialog(owner), m_progressProxy(this, &TfrmExport::OnProgress)
{
    setObjectName(QStringLiteral("frmExport"));
    resize(486, 297);
    auto *outer = new QVBoxLayout(this);
    pagExportWizard = new QStackedWidget(this);
    pagExportWizard->setObjectName(QStringLiteral("pagExportWizard"));
    outer->addWidget(pagExportWizard);

    // Page 0, "Export step 2".
    auto *page0 = new QWidget;
    auto *layout0 = new QVBoxLayout(page0);
    auto *pathRow = new QHBoxLayout;
    auto *pathLabel = m_pathLabel = new QLabel;
    txtFilename = new QLineEdit;
    txtFilename->setObjectName(QStringLiteral("txtFilename"));
    // Disabled, so the diver cannot type a path; it changes through the browse dialog. The export
    // still reads its target from this field's text.
    txtFilename->setEnabled(false);
    pathLabel->setBuddy(txtFilename);
    btnBrowse = new QPushButton;
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    pathRow->addWidget(pathLabel);
    pathRow->addWidget(txtFilename, 1);
    pathRow->addWidget(btnBrowse);
    layout0->addLayout(pathRow);
    auto *typeRow = new QHBoxLayout;
    m_typeLabel = new QLabel;
    typeRow->addWidget(m_typeLabel);
    lblFormat = new QLabel(QStringLiteral("VKB"));
    lblFormat->setObjectName(QStringLiteral("lblFormat"));
    lblFormat->setProperty("showsData", true);
    typeRow->addWidget(lblFormat, 1);
    layout0->addLayout(typeRow);
    auto *itemsGroup = m_itemsGroup = new QGroupBox;
    auto *itemsLayout = new QVBoxLayout(itemsGroup);
    dbtExportLogs = new QTreeWidget;
    dbtExportLogs->setObjectName(QStringLiteral("dbtExportLogs"));
    dbtExportLogs->setColumnCount(2);
    dbtExportLogs->setHeaderHidden(true);
    // Hidden from the diver but not spare: the export reads the id of each log back from this
    // column.
    dbtExportLogs->setColumnHidden(colId, true);
    dbtExportLogs->setRootIsDecorated(false);
    // Several rows may be picked; picking none stands for all of them when the export starts.
    dbtExportLogs->setSelectionMode(QAbstractItemView::ExtendedSelection);
    itemsLayout->addWidget(dbtExportLogs);
    layout0->addWidget(itemsGroup, 1);
    auto *buttons0 = new QHBoxLayout;
    buttons0->addStretch(1);
    btnFinish = new QPushButton;
    btnFinish->setObjectName(QStringLiteral("btnFinish"));
    btnFinish->setDefault(true);
    btnCancel = new QPushButton;
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons0->addWidget(btnFinish);
    buttons0->addWidget(btnCancel);
    layout0->addLayout(buttons0);
    pagExportWizard->addWidget(page0);

    // Page 1, "Import results".
    auto *page1 = new QWidget;
    auto *layout1 = new QVBoxLayout(page1);
    auto *exportedGroup = m_exportedGroup = new QGroupBox;
    auto *exportedLayout = new QVBoxLayout(exportedGroup);
    dbtExportedLogs = new QTreeWidget;
    dbtExportedLogs->setObjectName(QStringLiteral("dbtExportedLogs"));
    dbtExportedLogs->setColumnCount(1);
    dbtExportedLogs->setHeaderHidden(true);
    dbtExportedLogs->setRootIsDecorated(false);
    exportedLayout->addWidget(dbtExportedLogs);
    layout1->addWidget(exportedGroup, 1);
    ProgressBarExportLogs = new QProgressBar;
    ProgressBarExportLogs->setObjectName(QStringLiteral("ProgressBarExportLogs"));
    ProgressBarExportLogs->setVisible(false);
    layout1->addWidget(ProgressBarExportLogs);
    auto *buttons1 = new QHBoxLayout;
    buttons1->addStretch(1);
    btnClose = new QPushButton;
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Stays disabled until btnExportClick has finished, so the results page cannot be closed with
    // this button during a run.
    btnClose->setEnabled(false);
    buttons1->addWidget(btnClose);
    layout1->addLayout(buttons1);
    pagExportWizard->addWidget(page1);

    connect(btnBrowse, &QPushButton::clicked, this, [this] { btnBrowseClick(); });
    connect(btnFinish, &QPushButton::clicked, this, [this] { btnExportClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    // Finish and Cancel share one handler, so the dialog ends with the Rejected result after an
    // export too. A caller cannot tell from that result whether files were written.
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCancelClick(); });

    pagExportWizard->setCurrentIndex(0);
    // Folder and name are joined as they are, so m_initialFolder has to bring its own trailing
    // separator.
    txtFilename->setText(m_initialFolder + m_saveFileName);
    // Must come after all widgets are made, because it uses the labels, groups and buttons of both
    // pages.
    retranslateUi();
}

// Holds the fixed texts, for the constructor and for a change of language at run time. lblFormat
// is left out because it shows the chosen extension, which is not translated.
void TfrmExport::retranslateUi()
{
    setWindowTitle(tr("Export dive logs"));
    m_pathLabel->setText(tr("&Export to Path:"));
    btnBrowse->setText(tr("Browse..."));
    m_typeLabel->setText(tr("Type:"));
    m_itemsGroup->setTitle(tr("Items to export"));
    dbtExportLogs->setHeaderLabels({tr("Id"), tr("Name")});
    btnFinish->setText(tr("Export"));
    btnCancel->setText(tr("Cancel"));
    m_exportedGroup->setTitle(tr("Exported items:"));
    btnClose->setText(tr("&Finish"));
}

void TfrmExport::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

// The proxy member detaches from the publisher in its own destructor, before the widgets go.
TfrmExport::~TfrmExport() = default;

void TfrmExport::AddLog(int id, const QString &title)
{
    // Giving the tree as parent appends the row and hands its ownership to the tree.
    auto *row = new QTreeWidgetItem(dbtExportLogs);
    row->setText(colId, QString::number(id));
    row->setText(colName, title);
}

// The request starts from the last name and filter, so a second browse goes on where the first
// ended. Cancelling leaves name, filter, label and path as they were.
void TfrmExport::btnBrowseClick()
{
    platform::FileSaveRequest request;
    request.initialFolder = m_initialFolder;
    request.fileName = m_saveFileName;
    request.filter = SaveFilter();
    request.filterIndex = m_filterIndex;
    request.overwritePrompt = true;
    const std::optional<platform::FileSaveAnswer> answer = platform::Dialogs().SaveFileName(request);
    if (!answer)
        return;
    m_saveFileName = answer->fileName;
    m_filterIndex = answer->filterIndex;
    // The label names the form that the export writes, which the filter decides whatever the name's
    // extension.
    lblFormat->setText(DefaultExtension(m_filterIndex));
    // The answer is made absolute and shown with the platform's separators; btnExportClick turns
    // them back before it splits the path.
    txtFilename->setText(QDir::toNativeSeparators(QFileInfo(m_saveFileName).absoluteFilePath()));
    btnFinish->setFocus();
}

void TfrmExport::btnCancelClick()
{
    reject();
}

// The first title of a run goes to the top and later ones to the end. The list is repainted at
// once because the export runs inside the click handler, and a normal update would wait until that
// returns.
void TfrmExport::AddExported(const QString &title, bool first)
{
    auto *row = new QTreeWidgetItem;
    row->setText(0, title);
    if (first)
        dbtExportedLogs->insertTopLevelItem(0, row);
    else
        dbtExportedLogs->addTopLevelItem(row);
    dbtExportedLogs->repaint();
}

// Positions count from 1, which is why 1 marks the first title. ExportArchive moves the bar and
// adds titles by itself.
void TfrmExport::OnProgress(const ProgressbarNotifierEvent &event)
{
    ProgressBarExportLogs->setValue(event.value.position);
    ProgressBarExportLogs->repaint();
    AddExported(event.value.name, event.value.position == 1);
}

void TfrmExport::ShowError(const QString &text)
{
    platform::Dialogs().ShowMessage(text, platform::MessageIcon::Error, windowTitle());
}

// Works out the rows, the target path and the extension, then hands over to ExportText or
// ExportArchive. Both run to their end inside this call, between disabling the Finish button and
// enabling it again.
void TfrmExport::btnExportClick()
{
    dbtExportedLogs->clear();
    QList<QTreeWidgetItem *> rows = dbtExportLogs->selectedItems();
    if (rows.isEmpty())
        for (int i = 0; i < dbtExportLogs->topLevelItemCount(); ++i)
            rows << dbtExportLogs->topLevelItem(i);
    // Returns before the page is changed, so with an empty list the diver stays on the first page.
    if (rows.isEmpty())
        return;

    QString folder, baseName, extension;
    exchange::SplitFileName(QDir::fromNativeSeparators(txtFilename->text()), folder, baseName, extension);
    btnClose->setEnabled(false);
    pagExportWizard->setCurrentIndex(1);
    pagExportWizard->repaint();
    // A name without a three-character extension gets the filter's: "trip" with filter 3 becomes
    // trip.ZXL. An extension the diver did give is kept, though the filter still decides the form
    // written.
    if (!exchange::HasThreeCharacterExtension(m_saveFileName))
        extension = DefaultExtension(m_filterIndex);
    ProgressBarExportLogs->setMaximum(static_cast<int>(rows.size()));
    ProgressBarExportLogs->setValue(0);
    ProgressBarExportLogs->setVisible(true);

    // Both lists are filled in the same loop, so ids[n] and titles[n] belong to the same log; the
    // two export routes rely on that pairing.
    std::vector<std::int32_t> ids;
    QStringList titles;
    for (QTreeWidgetItem *row : rows) {
        // The id text read with a point as decimal mark, its fraction cut off.
        ids.push_back(static_cast<std::int32_t>(row->text(colId).toDouble()));
        titles << row->text(colName);
    }
    // The filter index doubles as the format number for TExport. The range check also keeps the
    // cast to uint8_t in ExportText within 2 to 4.
    if (m_filterIndex >= 2 && m_filterIndex <= 4)
        ExportText(ids, titles, folder, baseName, extension);
    else
        ExportArchive(ids, titles, folder + baseName + QLatin1Char('.') + extension);

    ProgressBarExportLogs->setVisible(false);
    btnClose->setEnabled(true);
}

// TExport gets a path for each log, side by side with the ids. The call answers the files that
// failed, which are shown together in one message.
void TfrmExport::ExportText(const std::vector<std::int32_t> &ids, const QStringList &titles,
                            const QString &folder, const QString &baseName, const QString &extension)
{
    QStringList paths;
    if (m_filterIndex == TExport::FormatZXL) {
        // In this format all logs share one file, so its path is repeated: three logs give
        // trip.ZXL three times.
        for (qsizetype i = 0; i < titles.size(); ++i)
            paths << folder + baseName + QLatin1Char('.') + extension;
    } else {
        paths = exchange::PerLogFilePaths(folder, baseName, extension, titles);
    }
    const QString version = VersionInfo().GetVersionText(false, true, true, true);
    TExport exporter;
    const QStringList failed =
        exporter.ExportLogs(ids, static_cast<std::uint8_t>(m_filterIndex), m_data, paths, version);
    if (!failed.isEmpty())
        ShowError(tr("These files could not be written:\n%1")
                      .arg(QDir::toNativeSeparators(failed.join(QLatin1Char('\n')))));
}

// Writes each log as XML into the temporary folder, then packs those that succeeded. The folder
// and its contents are removed when work is destroyed at the return, so the archive has to be
// written before that.
void TfrmExport::ExportArchive(const std::vector<std::int32_t> &ids, const QStringList &titles,
                               const QString &path)
{
    // The messages go to a private folder of this run, never as "n.xml" beside the archive, where they
    // would overwrite and then delete a user's files of those names.
    QTemporaryDir work;
    if (!work.isValid()) {
        ShowError(tr("The export archive %1 could not be written: %2")
                      .arg(QDir::toNativeSeparators(path), work.errorString()));
        return;
    }
    std::vector<platform::ZipSource> sources;
    bool first = true;
    for (std::size_t n = 0; n < ids.size(); ++n) {
        ProgressBarExportLogs->setValue(static_cast<int>(n) + 1);
        ProgressBarExportLogs->repaint();
        // Entries are numbered by the log's place in the selection, not by successes: if the
        // second of three logs fails, the archive holds 0.xml and 2.xml.
        const QString entry = QString::number(n) + QStringLiteral(".xml");
        const QString file = work.filePath(entry);
        // A log that cannot be written is passed over and does not appear among the exported
        // items. Without a data module this happens to all logs, which ends in the message for an
        // empty archive.
        if (m_data == nullptr || m_data->Export_DiveLogAsXML(ids[n], file) != 0)
            continue;
        sources.push_back({entry, file});
        AddExported(titles[static_cast<qsizetype>(n)], first);
        // Cleared only after a success, so the first title listed is the first log really written,
        // even when earlier ones failed.
        first = false;
    }
    // An archive without entries would only replace an earlier one with nothing.
    if (sources.empty()) {
        ShowError(tr("No dive log could be written; the export archive %1 was not created.")
                      .arg(QDir::toNativeSeparators(path)));
        return;
    }
    QString reason;
    if (!platform::WriteZipArchive(path, sources, &reason))
        ShowError(
            tr("The export archive %1 could not be written: %2").arg(QDir::toNativeSeparators(path), reason));
}

// The four lists run side by side, with ids setting the length. value(i) answers an empty string
// past the end of a shorter list, so a missing type reads as 0 and its row is left out.
std::unique_ptr<TfrmExport> exchange::CreateExportDialog(QWidget *owner, TNembo9Data *data,
                                                         const QStringList &ids, const QStringList &types,
                                                         const QStringList &titles,
                                                         const QStringList &linkIds)
{
    auto form = std::make_unique<TfrmExport>(owner);
    if (owner != nullptr)
        form->setPalette(owner->palette());
    form->pagExportWizard->setCurrentIndex(0);
    // Has to be set before the diver can start an export, since both routes use the data module.
    form->SetDB(data);
    form->dbtExportLogs->clear();
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const int type = types.value(i).toInt();
        // Type 33 is listed under its own id and type 55 under its link id; rows of other types
        // are not offered for export.
        if (type == 33)
            form->AddLog(ids[i].toInt(), titles.value(i));
        else if (type == 55)
            form->AddLog(linkIds.value(i).toInt(), titles.value(i));
    }
    return form;
}
