// The simulator's commands: the document commands (new, open, save, save as, print, properties, exit),
// the dialogs of the program, help and the hidden language chooser.
#include "simulator/app/TfrmSimulator.h"

#include "datastore/helpers/FixString.h"
#include "datastore/helpers/ZyloMath.h"
#include "platform/HelpFile.h"
#include "platform/LocaleStore.h"
#include "platform/ProgramFolders.h"
#include "platform/UserDialogs.h"
#include "simulator/CylinderConfig.h"
#include "simulator/widgets/DialogParts.h"
#include "simulator/widgets/SimulatorDialogs.h"
#include "simulator/widgets/TfraCylinder.h"
#include "simulator/widgets/TfrmInfo.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>
#include <QTreeWidget>

#include <exception>

namespace sondrel
{
namespace
{

// A dialog takes the main window's colour each time it is shown.
void GiveColour(QWidget &dialog, const QColor &colour)
{
    QPalette palette = dialog.palette();
    palette.setColor(QPalette::Window, colour);
    dialog.setPalette(palette);
    dialog.setAutoFillBackground(true);
}

QString WithoutFolder(const QString &file)
{
    return QFileInfo(file).fileName();
}

// Whether the file can be opened for writing, without changing it. The file's write bits are asked as
// well, since root may write anywhere.
bool Writable(const QString &file)
{
    const QFileInfo info(file);
    if (!info.isWritable() ||
        !(info.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)))
        return false;
    QFile probe(file);
    return probe.open(QIODevice::ReadWrite);
}

} // namespace

bool TfrmSimulator::AskSaveChanges()
{
    if (!m_plan->GetModified())
        return true;
    switch (platform::Dialogs().AskQuestion(FixString(12102), platform::DialogButtons::YesNoCancel,
                                            platform::MessageIcon::Question, FixString(12103))) {
    case platform::DialogAnswer::Yes:
        FileSaveClick();
        // A save that did not happen (cancelled or failed) keeps the plan: the command stops.
        return !m_plan->GetModified();
    case platform::DialogAnswer::No:
        return true;
    default:
        return false;
    }
}

void TfrmSimulator::FileNewClick()
{
    if (!AskSaveChanges())
        return;
    m_plan->SetReadOnly(false);
    m_untitledName = FixString(12100);
    SetCaption(m_untitledName, QString());
    m_extraCaption.clear();
    ShowEmptyPlan();
    SimuDescent->setEnabled(true);
    tbSimuDescent->setEnabled(true);
    m_plan->SetModified(false);
}

void TfrmSimulator::FileOpenClick()
{
    if (!AskSaveChanges())
        return;
    platform::FileOpenRequest request;
    request.filter = tr("Varvik Dive Simulations  (*.VQB)|*.VQB|Varvik Dive Exports file (*.VKB)|*.VKB");
    const std::optional<QString> chosen = platform::Dialogs().OpenFileName(request);
    if (!chosen)
        return;
    const QString file = *chosen;
    const QString previousName = m_documentFileName;
    const QString previousExtra = m_extraCaption;
    const bool previousReadOnly = m_plan->GetReadOnly();
    // The dialog interface has no read-only box: an unwritable file is the only way to read-only.
    m_plan->SetReadOnly(!Writable(file));
    SetCaption(file, QString());
    m_extraCaption.clear();
    if (QFileInfo(file).suffix().toLower() == QStringLiteral("vkb")) {
        m_plan->SetReadOnly(true);
        QString title;
        const int answer =
            Document.ImportFromArchive ? Document.ImportFromArchive(*m_plan, file, title) : ImportFailed;
        if (answer == ImportCancelled) {
            // Nothing was imported: the plan keeps its file, its title and its flags.
            m_plan->SetReadOnly(previousReadOnly);
            m_extraCaption = previousExtra;
            SetCaption(previousName, previousExtra);
            return;
        }
        m_extraCaption = answer == ImportDone ? title : QString();
        if (answer != ImportDone) {
            platform::ShowMessage(tr("No dive could be imported from %1.").arg(WithoutFolder(file)));
            ShowEmptyPlan();
        }
        SetCaption(file, m_extraCaption);
    } else {
        m_loadError.clear();
        if (!Document.LoadSimulation || !Document.LoadSimulation(*m_plan, file)) {
            QString message = tr("The simulation %1 could not be read.").arg(WithoutFolder(file));
            if (!m_loadError.isEmpty())
                message += QLatin1Char('\n') + m_loadError + QLatin1Char('.');
            platform::ShowMessage(message);
            // The file stays as it is: the plan shown is an empty one that Save does not put over it.
            ShowEmptyPlan();
            m_plan->SetReadOnly(true);
        }
        // A load that stopped part way made the document read-only.
        SetCaption(file, QString());
    }
    FillProfileGrid();
    RefreshDivePanel();
    m_plan->SetModified(false);
}

bool TfrmSimulator::WritePlan(const QString &file)
{
    m_saveError.clear();
    if (Document.SaveToFile && Document.SaveToFile(*m_plan, file))
        return true;
    // The plan stays modified, so closing still asks about it.
    QString message = tr("The simulation could not be saved to %1.").arg(WithoutFolder(file));
    if (!m_saveError.isEmpty())
        message += QLatin1Char('\n') + m_saveError;
    platform::ShowMessage(message);
    return false;
}

void TfrmSimulator::FileSaveClick()
{
    if (m_plan->GetReadOnly()) {
        platform::ShowMessage(
            tr("%1 is read-only. Click OK to save a copy with a new name.").arg(WithoutFolder(m_documentFileName)));
        FileSaveAsClick();
        return;
    }
    if (m_documentFileName == FixString(12100)) {
        FileSaveAsClick();
        return;
    }
    if (WritePlan(m_documentFileName))
        m_plan->SetModified(false);
}

void TfrmSimulator::FileSaveAsClick()
{
    platform::FileSaveRequest request;
    request.filter = tr("Varvik Dive Simulation (*.VQB)|*.VQB");
    request.defaultExtension = QStringLiteral("VQB");
    request.overwritePrompt = true;
    const std::optional<platform::FileSaveAnswer> answer = platform::Dialogs().SaveFileName(request);
    if (!answer)
        return;
    if (!WritePlan(answer->fileName))
        return; // the title keeps naming the file the plan came from, not one never written
    m_plan->SetReadOnly(false);
    m_extraCaption.clear();
    SetCaption(answer->fileName, QString());
    m_plan->SetModified(false);
}

void TfrmSimulator::FilePrintClick()
{
    if (Document.PrintReport)
        Document.PrintReport(WithoutFolder(m_documentFileName));
}

void TfrmSimulator::PrintSetup1Click()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.exec();
}

void TfrmSimulator::FilePropertiesClick()
{
    GiveColour(*m_diveProperties, m_colour);
    if (m_diveProperties->exec() != QDialog::Accepted)
        return;
    m_plan->SetPMode(m_diveProperties->cmbPMode->currentIndex());
    m_plan->SetAMode(m_diveProperties->cmbAMode->currentIndex());
    m_plan->SetRGBM(m_diveProperties->cmbRGBM->currentIndex());
    m_plan->SetSacRate(MakeDouble(m_diveProperties->txtSACRate->text(), false));
    m_plan->SetDeepStop(m_diveProperties->cmbDeepStops->currentIndex());
    RefreshDivePanel();
    m_plan->Simulate(TSimulation::Step);
    m_plan->CheckAscentRate();
    FillProfileGrid();
    m_plan->SetModified(true);
    tbSimuAscent->setEnabled(true);
}

void TfrmSimulator::Exit1Click()
{
    close();
}

void TfrmSimulator::ViewCylindersClick()
{
    TfrmOptions &options = frmOptions();
    GiveColour(options, m_colour);
    options.ResetEntries();
    options.lstCyl->clearSelection();
    options.LoadCylinders(ConfigReadPath());
    options.exec();
}

void TfrmSimulator::ToolsOptionsClick()
{
    TfrmOptions &options = frmOptions();
    GiveColour(options, m_colour);
    options.exec();
}

void TfrmSimulator::ShowEmptyPlan()
{
    m_plan->Clear();
    RebuildCylinderList();
    m_stateTime = 0;
    FillProfileGrid();
    SelectPoint(-1);
    RefreshDivePanel();
}

void TfrmSimulator::SimuClearClick()
{
    m_plan->Clear();
    FillProfileGrid();
}

void TfrmSimulator::tbBrowseClick()
{
    LeftButtonState = false;
}

void TfrmSimulator::HelpContentsClick()
{
    try {
        platform::OpenHelpFile(
            platform::ChooseHelpFile(QStringLiteral("Sondrel"), QStringLiteral("Sondrel.html")));
    } catch (const std::exception &error) {
        platform::ShowMessage(QStringLiteral("TfrmMain::mnuHelpHelpClick :") +
                              QString::fromUtf8(error.what()));
    }
}

void TfrmSimulator::About1Click()
{
    TfrmInfo &info = ProgramWide<TfrmInfo>();
    GiveColour(info, m_colour);
    info.exec();
}

void TfrmSimulator::cmbLanguageChange()
{
    const QString chosen = cmbLanguage->currentText();
    // The key is opened, never created.
    platform::LocaleStore &key = platform::LocaleKey();
    if (key.KeyExists())
        key.SetValue(platform::Folders().executablePath, chosen);
    platform::ShowMessage(tr("Language changed to %1. Please restart the application.").arg(chosen));
    close();
}

} // namespace sondrel
