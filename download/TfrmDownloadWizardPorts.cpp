// Download wizard: the model and port lists with their INI keys, and the search for the instrument on
// page 1.
#include "TfrmDownloadWizard.h"

#include "DownloadWidgets.h"
#include "WaitCursor.h"

#include "Common/Communication/Serial/WIN32CommPort/PortInfo.h"
#include "PortExists.h"
#include "PortSettings.h"
#include "datastore/helpers/CheckedFormat.h"
#include "datastore/helpers/FixString.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/UserDialogs.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>

namespace
{
// Offers the instrument models and ports, remembers the last choice in the INI file, and finds and
// opens the instrument. The row order of ModelEntries ties the methods together: FillModelList
// adds rows in that order, and SearchDevice and the saved LastLookedDevice use the row number as
// an index. SearchDevice moves on to the next page only when an instrument has connected and its
// information could be read. FDevice then keeps that instrument open.
const QString PortSection = QStringLiteral("Port Settings");
const QString WizardSection = QStringLiteral("DownloadWizard");

} // namespace

// Pairs each list text with the name passed to Varvik::DiveComputer; where that is nullptr, the
// list text itself is passed. The INI file stores a bare row number, so inserting or moving a row
// makes a saved choice point to another model.
const std::vector<TfrmDownloadWizard::ModelEntry> &TfrmDownloadWizard::ModelEntries()
{
    static const std::vector<ModelEntry> entries{
        {13418, "Nembo9"}, {13419, "Nembo6"}, {13427, "Nembo4"}, {14011, nullptr}, {14003, nullptr},
        {14004, nullptr},  {14005, nullptr},  {14010, nullptr},  {14016, nullptr}, {14019, "Corvane3"},
        {14012, nullptr},  {14017, nullptr},  {14020, nullptr},  {13417, nullptr},
    };
    return entries;
}

void TfrmDownloadWizard::FillModelList()
{
    const QSignalBlocker quiet(cmbDCModel);
    cmbDCModel->clear();
    for (const ModelEntry &entry : ModelEntries())
        cmbDCModel->addItem(FixString(entry.textId));
    // Qt makes the first row added to an empty combo box current, so the list is put back to no
    // choice.
    cmbDCModel->setCurrentIndex(-1);
}

void TfrmDownloadWizard::cmbDCModelDrawItem(QPainter *painter, const QRect &rect, int index)
{
    const QPalette &palette = cmbDCModel->palette();
    painter->fillRect(rect, palette.color(QPalette::Base));
    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(rect.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, cmbDCModel->itemText(index));
}

// Reads the digits after a leading "COM": "COM12" gives 12, also with more text behind it. The
// result is -1 when the text starts otherwise or the number does not fit an int.
int TfrmDownloadWizard::PortNumberOf(const QString &entryText)
{
    static const QRegularExpression com(QStringLiteral("^COM([0-9]+)"));
    const QRegularExpressionMatch match = com.match(entryText);
    if (!match.hasMatch())
        return -1;
    bool ok = false;
    const int number = match.captured(1).toInt(&ok);
    return ok ? number : -1;
}

void TfrmDownloadWizard::FillPortList()
{
    TIniFile ini(platform::IniFilePath());
    const int lastLookedDevice = ini.ReadInteger(WizardSection, QStringLiteral("LastLookedDevice"), -1);

    {
        const QSignalBlocker quiet(cmbComPort);
        ::FillPortList(cmbComPort, ini, true);
    }
    // The saved model is restored only while none is chosen, so opening the port list, which runs
    // this again, does not replace the user's pick. A row number past the end of the list is
    // ignored.
    if (lastLookedDevice != -1 && cmbDCModel->currentIndex() < 0 && lastLookedDevice < cmbDCModel->count()) {
        const QSignalBlocker quiet(cmbDCModel);
        cmbDCModel->setCurrentIndex(lastLookedDevice);
    }
    // With signals blocked above, a restored choice announces nothing, so the button is enabled
    // here directly.
    if (cmbDCModel->currentIndex() >= 0 && cmbComPort->currentIndex() >= 0)
        btnNext->setEnabled(true);
}

void TfrmDownloadWizard::cmbComPortDropDown()
{
    FillPortList();
}

void TfrmDownloadWizard::OnSelectionsChange()
{
    if (cmbDCModel->currentIndex() < 0 || cmbComPort->currentIndex() < 0)
        return;
    btnNext->setEnabled(true);
    const int port = PortNumberOf(cmbComPort->currentText());
    TIniFile ini(platform::IniFilePath());
    // The port is saved as its number, or -1 for an entry that is no COM name; the model is saved
    // as its row.
    ini.WriteInteger(PortSection, QStringLiteral("LastGoodPort"), port);
    ini.WriteInteger(WizardSection, QStringLiteral("LastLookedDevice"), cmbDCModel->currentIndex());
}

bool TfrmDownloadWizard::IsDeviceFound() const
{
    return FDevice != nullptr && FDevice->isConnected();
}

void TfrmDownloadWizard::ShowDeviceNotFound()
{
    SetPageCaption(1, [] { return QStringLiteral(" - ") + FixString(550); });
    btnBack->setEnabled(false);
    platform::ShowMessage(FixString(550));
}

// Tries the chosen port with the chosen model first, then every usable port in the list without a
// model, stopping at the first that connects.
void TfrmDownloadWizard::SearchDevice()
{
    StepGuard step(*this);
    TWaitCursor hourglass;

    SetPageCaption(1, [] { return QStringLiteral(" - ") + FixString(685); });
    FDevice.reset(); // closes the port of an instrument found before

    const int port = PortNumberOf(cmbComPort->currentText());
    const int model = cmbDCModel->currentIndex();
    FModelName = cmbDCModel->currentText();
    if (model >= 0 && model < static_cast<int>(ModelEntries().size()) && ModelEntries()[model].deviceName)
        FModelName = QString::fromLatin1(ModelEntries()[model].deviceName);

    FFoundPort = port;
    FDevice = std::make_unique<Varvik::DiveComputer>(port, FModelName.toUtf8().constData());

    if (!IsDeviceFound()) {
        // Any instrument on any listed port that can be opened, without a model name.
        for (int i = 0; i < cmbComPort->count(); ++i) {
            const int candidate = PortNumberOf(cmbComPort->itemText(i));
            if (candidate < 0 || !PortExists(candidate))
                continue;
            QCoreApplication::processEvents();
            // Assignment alone would build the next object before destroying the last one, which
            // could still hold its port.
            FDevice.reset();
            FDevice = std::make_unique<Varvik::DiveComputer>(candidate, "");
            if (IsDeviceFound()) {
                FFoundPort = candidate;
                break;
            }
        }
    }

    if (!IsDeviceFound()) {
        ShowDeviceNotFound();
        return;
    }

    const int foundPort = FFoundPort;
    m_texts.Keep(lblDeviceFoundInPort, [this, foundPort] {
        lblDeviceFoundInPort->setText(FormatChecked(FDeviceFoundFormat, {FormatArg(foundPort)}));
    });
    SetPageCaption(1, QString());
    btnBack->setEnabled(true);
    Progress->show();
    // A connection is not enough: an instrument whose information cannot be read is reported like
    // a missing one, and the page does not change.
    if (!FillDeviceInfo()) {
        ShowDeviceNotFound();
        Progress->hide();
        return;
    }
    // The model that answered: the search over every family may have found another than the one chosen,
    // and the panel is told the instrument's model, not the list entry.
    const QString answered = QString::fromLatin1(FDevice->getModelName());
    if (!answered.isEmpty())
        FModelName = answered;
    GetDiveProfiles();
    btnNext->setEnabled(false);
    Progress->setValue(Progress->minimum());
    Progress->hide();
    pcPages->setCurrentIndex(1);
}
