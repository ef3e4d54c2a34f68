// The dive-computer panel's side of the device settings page: the model table, the device data shown on
// the page, and the newer family's settings write.
#include "TfraNembo9.h"

#include "DownloadWidgets.h"

#include "TfrabNembo9.h"

#include "Common/SDK/DiveComputer/DiveComputer.h"
#include "GuardedCall.h"
#include "Progress.h"
#include "datastore/MQZDataConverter.h"
#include "datastore/ZyloDateTime.h"
#include "datastore/helpers/FixString.h"
#include "platform/UserDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include <initializer_list>

namespace
{
// Texts of our own for a setting the instrument refused.
constexpr int MaxDepthNotResetText = 13280;
constexpr int PersonalInfoNotWrittenText = 13281;

struct ModelRow {
    int code;
    int transferFamily;
};

// The code table: the older-family library's transfer family of each model.
int TransferFamilyOf(int code, bool &known)
{
    // Pairs of model code and transfer family, so code 16 uses family 3 and code 18 family 4.
    static constexpr ModelRow rows[] = {{3, 4},  {4, 4},  {5, 4},  {10, 3}, {11, 3}, {12, 3}, {14, 4},
                                        {15, 4}, {16, 3}, {17, 3}, {18, 4}, {19, 3}, {20, 3}, {30, 1}};
    for (const ModelRow &row : rows)
        if (row.code == code) {
            known = true;
            return row.transferFamily;
        }
    // An unlisted code still gets family 3, so the caller can tell it from a listed one only by
    // known. The menu's "other" entry, which passes -1, ends up here.
    known = false;
    return 3;
}

QString Hms(double seconds)
{
    return SecToTimeStr(seconds, false, true);
}

} // namespace

// An empty name, or one that matches nothing, keeps the code already in FModelCode. ConnectModel
// relies on this: it sets the code, and SearchForDevice then calls here with an empty name to
// derive the family and the model name.
void TfraNembo9::SetDeviceModel(const QString &modelName)
{
    if (!modelName.isEmpty()) {
        // In this order: a later match overrides an earlier one ("Corvane Air" holds "Corvane" too).
        static constexpr std::pair<const char *, int> tests[] = {
            {"Tessane", 11},  {"Pellix", 3},    {"Fennick", 4},      {"Nembo3", 5},   {"Corvane", 10},
            {"Corvane2", 16}, {"Corvane3", 19}, {"Corvane Air", 19}, {"Brontel", 12}, {"Brontel2", 17},
            {"Brontel3", 20}, {"Sparrel", 30},  {"Nembo9", 14},      {"Nembo6", 15},  {"Nembo4", 18}};
        // The loop has no early exit, so the last match wins: "Brontel2" first sets 12 through
        // "Brontel" and then 17.
        for (const auto &[text, code] : tests)
            if (modelName.contains(QLatin1String(text)))
                FModelCode = static_cast<std::int8_t>(code);
    }
    bool known = false;
    FTransferFamily = TransferFamilyOf(FModelCode, known);
    // The model texts are numbered 14000 plus the code, 14019 for code 19; an unlisted code leaves
    // the name empty.
    FModelName = known ? FixString(14000 + FModelCode) : QString();
    if (FModelCode == 14 || FModelCode == 15 || FModelCode == 18)
        FSettingsPageCode = 301;
    // Code, family and name are settled by now, so a connect works without the page.
    if (FSettingsPage == nullptr)
        return;
    FSettingsPage->lblModel->setText(FModelName);
    FSettingsPage->FTransferFamily = FTransferFamily;
    FSettingsPage->RefreshPorts();
    ShowDeviceData();
}

void TfraNembo9::ShowDeviceData()
{
    if (FSettingsPage == nullptr)
        return;
    TfrabNembo9 &page = *FSettingsPage;
    const QString dashes = QStringLiteral("---");
    // The device is looked up by the title focused in the tree, so the tree has to be rebuilt
    // before this call when the devices have changed, as btnConnectClick does.
    const auto found = FDevices.find(FocusedTitle());
    if (found == FDevices.end()) {
        page.lblVersion->clear();
        page.lblSerial->clear();
        page.lblPersonalInfo->clear();
        for (QLabel *label : {page.lblmaxDepth, page.lbltotalDiveTime, page.lbltotalDives, page.txtFreeTime,
                              page.txtFreeMax, page.txtDeepest, page.txtLongest, page.txtFreeCount})
            label->setText(dashes);
        page.panFreedive->hide();
        return;
    }
    const Varvik::TreeComputerData &entry = found->second;
    // Element 0 of the version holds the model code; the other three make up the version shown.
    const int model = entry.DeviceRec.version[0];
    // Stands in when there is no data module. It has to live as long as units, which only refers
    // to it.
    MQZDataConverter metric;
    const MQZDataConverter &units =
        FDataModule != nullptr ? static_cast<const MQZDataConverter &>(*FDataModule) : metric;

    page.lblModel->setText(FixString(14000 + model));
    page.lblSerial->setText(SerialDigits(entry.DeviceRec));
    page.lblVersion->setText(QStringLiteral("%1.%2.%3")
                                 .arg(entry.DeviceRec.version[1])
                                 .arg(entry.DeviceRec.version[2])
                                 .arg(entry.DeviceRec.version[3]));
    page.lblmaxDepth->setText(units.DepthToStr(entry.HistoryRec.maxDepth));
    page.lbltotalDiveTime->setText(Hms(entry.HistoryRec.diveTime));
    page.lbltotalDives->setText(QString::number(entry.HistoryRec.diveCount));
    // Dashes appear only when both figures are negative; a count of 0 is a real value and is
    // shown.
    if (entry.HistoryRec.freeDiveCount >= 0 || entry.HistoryRec.freeMaxDepth >= 0) {
        page.txtFreeMax->setText(units.DepthToStr(entry.HistoryRec.freeMaxDepth));
        page.txtFreeTime->setText(Hms(entry.HistoryRec.freeDiveTime));
    } else {
        page.txtFreeMax->setText(dashes);
        page.txtFreeTime->setText(dashes);
    }
    page.lblPersonalInfo->setText(QString::fromLatin1(entry.PersonalRec.c_str()));
    page.RefreshPorts();

    // Only model 18 fills the deepest, longest and count fields. The panel itself is shown for
    // more models: with model 3 it is visible, but these three hold dashes and are disabled.
    const bool freeDiveHistory = model == 18;
    if (freeDiveHistory) {
        const Varvik::FreeDiveHistory &free = entry.FreeDiveRec;
        page.txtDeepest->setText(units.DepthToStr(free.deepestDepth) + QStringLiteral(" /") +
                                 Hms(free.deepestTime));
        page.txtLongest->setText(units.DepthToStr(free.longestDepth) + QStringLiteral(" /") +
                                 Hms(free.longestTime));
        page.txtFreeCount->setText(QString::number(free.diveCount));
    } else {
        for (QLabel *label : {page.txtDeepest, page.txtLongest, page.txtFreeCount})
            label->setText(dashes);
    }
    for (QLabel *label :
         {page.txtDeepest, page.txtLongest, page.txtFreeCount, page.Label9, page.Label10, page.Label12})
        label->setEnabled(freeDiveHistory);
    page.panFreedive->setVisible(model == 3 || model == 4 || model == 5 || model == 14 || model == 15 ||
                                 model == 18);
}

// Writes what is ticked and then reads the instrument again, so the page shows what the device
// holds and not what was typed.
void TfraNembo9::UpdateSettings()
{
    if (FSettingsPage == nullptr)
        return;
    TfrabNembo9 &page = *FSettingsPage;
    // Declared outside the try block so that the handler can release it before the error is
    // reported.
    std::unique_ptr<Varvik::DiveComputer> device;
    try {
        // Sent as Latin-1, the encoding ShowDeviceData reads it back with; characters outside it
        // do not survive.
        FPersonalInfo = Varvik::PersonalInfo(page.txtPersonalInfo->text().toLatin1().constData());
        QString result;

        QString modelName;
        const QString label = page.lblModel->text();
        // Finds the library's model name by comparing the page's label with the known texts. For
        // 14019 the library gets a fixed name instead of the label; a label that matches none
        // leaves the name empty.
        for (int id : {14018, 14015, 14014, 14017, 14020, 14016, 14019})
            if (label == FixString(id))
                modelName = id == 14019 ? QStringLiteral("Corvane3") : label;

        const QByteArray name = modelName.toLatin1();
        device = std::make_unique<Varvik::DiveComputer>(FPort, name.constData());
        if (!device->isConnected())
            return;

        // Stays false when nothing is ticked; the records are then only read again and no message
        // appears.
        bool acted = false;
        if (page.chkResetMaxDepth->isChecked()) {
            acted = true;
            result +=
                FixString(device->resetMaxDepth() ? 13274 : MaxDepthNotResetText) + QStringLiteral("\n");
        }
        if (page.chkChangePInfo->isChecked()) {
            acted = true;
            result += FixString(device->setPersonalInfo(FPersonalInfo) ? 13275 : PersonalInfoNotWrittenText);
        }
        int bits = 0;
        QString list;
        // Adds the value of a ticked box to the mask and its caption to the list for the message.
        // Total dives and longest dive together give 1 + 8 = 9.
        const auto bit = [&](QCheckBox *check, int value, const QString &caption) {
            if (!check->isChecked())
                return;
            bits |= value;
            list += QStringLiteral("\n * ") + caption;
        };
        // The order of these calls decides the order of the captions in the message, not the bit
        // values.
        bit(page.chkResetFreeTotalDives, 1, page.Label10->text());
        bit(page.chkResetFreeDeepestdive, 4, page.Label9->text());
        bit(page.chkResetFreeLongestdive, 8, page.Label12->text());
        bit(page.chkResetFreeDiveTime, 2, page.lblfreedives->text());
        if (bits != 0) {
            acted = true;
            // All chosen resets go out in one call, so they share one outcome: the list is shown
            // on success only.
            if (device->resetFreeDiveHistory(bits))
                result += QStringLiteral("\n") + FixString(12401) + list;
            else
                result += QStringLiteral("\n") + FixString(12402);
        }

        ReadDeviceRecords(*device);
        MakeNodeKey(QString());
        ShowDeviceData();
        // The progress window goes before the message box opens.
        HideSharedProgress();
        if (acted)
            platform::ShowMessage(result);
        device.reset();
    } catch (...) {
        device.reset();
        HideSharedProgress();
        ReportCurrentException(QStringLiteral("UpdateSettings error:"));
    }
}
