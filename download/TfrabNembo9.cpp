// The device settings page: its form, the model rules, the port list and the older families' write.
#include "TfrabNembo9.h"

#include "DownloadWidgets.h"
#include "TKVR.h"
#include "TfrmDownloadWizard.h"
#include "WaitCursor.h"

#include "Common/Communication/Serial/WIN32CommPort/PortInfo.h"
#include "GuardedCall.h"
#include "PortSettings.h"
#include "RetranslatedTexts.h"
#include "datastore/helpers/FixString.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/UserDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <initializer_list>

namespace
{
// Both the COM delay read in RefreshPorts and the port number stored by cmbPortChange use this
// section name, so a change here moves both settings at once.
const QString PortSection = QStringLiteral("Port Settings");

// The match is exact, case included, against the text FixString returns at the moment of the call.
// The model label therefore has to hold the very same text for a rule to apply; an extra space or
// unit is enough to make it miss.
bool LabelIsOneOf(const QString &label, std::initializer_list<int> textIds)
{
    for (int id : textIds)
        if (label == FixString(id))
            return true;
    return false;
}

// Value labels start with a placeholder and are not registered with the page's TRetranslatedTexts,
// so a language change leaves the device data in them alone. The captions beside them go through
// Fixed instead.
QLabel *ValueLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(QStringLiteral("---"), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setProperty("showsData", true);
    return label;
}

// caption: marked with QT_TRANSLATE_NOOP in the page's context.
QCheckBox *CheckBox(TRetranslatedTexts &texts, QWidget *parent, const char *name, const char *caption)
{
    auto *box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    return texts.Fixed(box, "TfrabNembo9", caption);
}
} // namespace

// The form must exist before RefreshPorts runs, because that method reads lblModel and sets nearly
// all the setting controls. FRefreshing is raised around the call so that filling the port list is
// not taken for a choice by the user. The callbacks are still empty here; the owner assigns them
// after construction.
TfrabNembo9::TfrabNembo9(QWidget *owner) : QFrame(owner)
{
    BuildForm();
    FRefreshing = true;
    OnUpdateSettings = nullptr;
    try {
        RefreshPorts();
    } catch (...) {
        // The page comes up without its port list; the next refresh fills it.
    }
    FRefreshing = false;
}

// Defined here and not in the header because FKVR is a unique_ptr to TKVR, which the header only
// forward declares. Deleting it needs the complete type from TKVR.h.
TfrabNembo9::~TfrabNembo9() = default;

// Renews the captions registered through Fixed. It does not touch lblModel or run the model rules
// again; those are applied by RefreshPorts.
void TfrabNembo9::retranslateUi()
{
    m_texts.Apply();
}

void TfrabNembo9::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QFrame::changeEvent(event);
}

// Builds the four groups and connects the signals last within each group, after the widgets the
// handlers use have been created. Child widgets get a parent at once, so Qt deletes them with the
// page and the raw pointers in the class own nothing.
void TfrabNembo9::BuildForm()
{
    setObjectName(QStringLiteral("TfrabNembo9"));
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);

    grpDeviceInfo =
        m_texts.Fixed(new QGroupBox(this), "TfrabNembo9", QT_TRANSLATE_NOOP("TfrabNembo9", "Device info"));
    grpDeviceInfo->setObjectName(QStringLiteral("grpDeviceInfo"));
    {
        auto *grid = new QGridLayout(grpDeviceInfo);
        lblModel = ValueLabel(grpDeviceInfo, "lblModel");
        lblSerial = ValueLabel(grpDeviceInfo, "lblSerial");
        lblVersion = ValueLabel(grpDeviceInfo, "lblVersion");
        lblPersonalInfo = ValueLabel(grpDeviceInfo, "lblPersonalInfo");
        lblPersonalInfo->setWordWrap(true);
        lblPersonalInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Reserves the height of two text lines, so a short or missing text does not collapse the
        // row and a wrapped one has room.
        lblPersonalInfo->setMinimumHeight(2 * lblPersonalInfo->fontMetrics().height());
        int row = 0;
        for (auto [caption, value] :
             {std::pair{QT_TRANSLATE_NOOP("TfrabNembo9", "Model"), lblModel},
              std::pair{QT_TRANSLATE_NOOP("TfrabNembo9", "Serial number"), lblSerial},
              std::pair{QT_TRANSLATE_NOOP("TfrabNembo9", "Version"), lblVersion},
              std::pair{QT_TRANSLATE_NOOP("TfrabNembo9", "Personal info"), lblPersonalInfo}}) {
            grid->addWidget(m_texts.Fixed(new QLabel(grpDeviceInfo), "TfrabNembo9", caption), row, 0,
                            Qt::AlignTop);
            grid->addWidget(value, row++, 1);
        }
        grid->setColumnStretch(1, 1);
    }

    gprDiveHistory =
        m_texts.Fixed(new QGroupBox(this), "TfrabNembo9", QT_TRANSLATE_NOOP("TfrabNembo9", "Dive history "));
    gprDiveHistory->setObjectName(QStringLiteral("gprDiveHistory"));
    {
        auto *grid = new QGridLayout(gprDiveHistory);
        lbltotalDives = ValueLabel(gprDiveHistory, "lbltotalDives");
        lblmaxDepth = ValueLabel(gprDiveHistory, "lblmaxDepth");
        lbltotalDiveTime = ValueLabel(gprDiveHistory, "lbltotalDiveTime");
        int row = 0;
        for (auto [caption, value] :
             {std::pair{QT_TRANSLATE_NOOP("TfrabNembo9", "Total dives"), lbltotalDives},
              std::pair{QT_TRANSLATE_NOOP("TfrabNembo9", "Max. depth"), lblmaxDepth},
              std::pair{QT_TRANSLATE_NOOP("TfrabNembo9", "Total dive time"), lbltotalDiveTime}}) {
            grid->addWidget(m_texts.Fixed(new QLabel(gprDiveHistory), "TfrabNembo9", caption), row, 0);
            grid->addWidget(value, row++, 1);
        }
        // The free-dive rows sit in a frame with its own grid, which the outer grid treats as one
        // cell. After the loop above, row is 3, so the frame goes into row 3 across both columns
        // and the empty row 4 takes the spare height.
        panFreedive = new QFrame(gprDiveHistory);
        panFreedive->setObjectName(QStringLiteral("panFreedive"));
        auto *free = new QGridLayout(panFreedive);
        free->setContentsMargins(0, 4, 0, 0);
        lblFreeHeading = m_texts.Fixed(new QLabel(panFreedive), "TfrabNembo9",
                                       QT_TRANSLATE_NOOP("TfrabNembo9", "<u>Free dive history</u>"));
        free->addWidget(lblFreeHeading, 0, 0, 1, 2);
        lblFreeMax = m_texts.Fixed(new QLabel(panFreedive), "TfrabNembo9",
                                   QT_TRANSLATE_NOOP("TfrabNembo9", "Free max. depth"));
        lblfreedives = m_texts.Fixed(new QLabel(panFreedive), "TfrabNembo9",
                                     QT_TRANSLATE_NOOP("TfrabNembo9", "Free dive time"));
        Label10 = m_texts.Fixed(new QLabel(panFreedive), "TfrabNembo9",
                                QT_TRANSLATE_NOOP("TfrabNembo9", "Total free dives:"));
        Label9 = m_texts.Fixed(new QLabel(panFreedive), "TfrabNembo9",
                               QT_TRANSLATE_NOOP("TfrabNembo9", "Deepest dive"));
        Label12 = m_texts.Fixed(new QLabel(panFreedive), "TfrabNembo9",
                                QT_TRANSLATE_NOOP("TfrabNembo9", "Longest dive"));
        txtFreeMax = ValueLabel(panFreedive, "txtFreeMax");
        txtFreeTime = ValueLabel(panFreedive, "txtFreeTime");
        txtFreeCount = ValueLabel(panFreedive, "txtFreeCount");
        txtDeepest = ValueLabel(panFreedive, "txtDeepest");
        txtLongest = ValueLabel(panFreedive, "txtLongest");
        // Row 0 holds the heading across both columns, so the value rows begin at 1.
        int freeRow = 1;
        for (auto [caption, value] : {std::pair{lblFreeMax, txtFreeMax}, std::pair{lblfreedives, txtFreeTime},
                                      std::pair{Label10, txtFreeCount}, std::pair{Label9, txtDeepest},
                                      std::pair{Label12, txtLongest}}) {
            free->addWidget(caption, freeRow, 0);
            free->addWidget(value, freeRow++, 1);
        }
        free->setColumnStretch(1, 1);
        grid->addWidget(panFreedive, row, 0, 1, 2);
        grid->setColumnStretch(1, 1);
        grid->setRowStretch(row + 1, 1);
    }

    grpSettings = new QGroupBox(this);
    grpSettings->setObjectName(QStringLiteral("grpSettings"));
    {
        auto *box = new QVBoxLayout(grpSettings);
        chkResetMaxDepth = CheckBox(m_texts, grpSettings, "chkResetMaxDepth",
                                    QT_TRANSLATE_NOOP("TfrabNembo9", "Reset max. depth to zero"));
        chkResetFreeDive = CheckBox(m_texts, grpSettings, "chkResetFreeDive",
                                    QT_TRANSLATE_NOOP("TfrabNembo9", "Reset free dive depth to zero"));
        chkResetDiveTime = CheckBox(m_texts, grpSettings, "chkResetDiveTime",
                                    QT_TRANSLATE_NOOP("TfrabNembo9", "Reset free dive max. dive time"));
        chkResetFreeTotalDives = CheckBox(m_texts, grpSettings, "chkResetFreeTotalDives",
                                          QT_TRANSLATE_NOOP("TfrabNembo9", "Reset free dive totals"));
        chkResetFreeDiveTime = CheckBox(m_texts, grpSettings, "chkResetFreeDiveTime",
                                        QT_TRANSLATE_NOOP("TfrabNembo9", "Reset free dive time"));
        chkResetFreeDeepestdive = CheckBox(m_texts, grpSettings, "chkResetFreeDeepestdive",
                                           QT_TRANSLATE_NOOP("TfrabNembo9", "Reset deepest free dive"));
        chkResetFreeLongestdive = CheckBox(m_texts, grpSettings, "chkResetFreeLongestdive",
                                           QT_TRANSLATE_NOOP("TfrabNembo9", "Reset longest free dive"));
        chkChangeSampleRate = CheckBox(m_texts, grpSettings, "chkChangeSampleRate",
                                       QT_TRANSLATE_NOOP("TfrabNembo9", "Change sample rate:"));
        chkChangePInfo = CheckBox(m_texts, grpSettings, "chkChangePInfo",
                                  QT_TRANSLATE_NOOP("TfrabNembo9", "Change personal information:"));
        for (QCheckBox *check : {chkResetMaxDepth, chkResetFreeDive, chkResetDiveTime, chkResetFreeTotalDives,
                                 chkResetFreeDiveTime, chkResetFreeDeepestdive, chkResetFreeLongestdive})
            box->addWidget(check);
        auto *rate = new QHBoxLayout;
        cmbSampleRate = new QComboBox(grpSettings);
        cmbSampleRate->setObjectName(QStringLiteral("cmbSampleRate"));
        // The list offers common rates but another can be typed. The older families' write
        // converts the text with toInt, which yields 0 for text that is not a whole number.
        cmbSampleRate->setEditable(true);
        cmbSampleRate->addItems(
            {QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("60")});
        cmbSampleRate->setEditText(QStringLiteral("10"));
        lblsec =
            m_texts.Fixed(new QLabel(grpSettings), "TfrabNembo9", QT_TRANSLATE_NOOP("TfrabNembo9", "sec"));
        rate->addWidget(chkChangeSampleRate);
        rate->addWidget(cmbSampleRate);
        rate->addWidget(lblsec);
        rate->addStretch(1);
        box->addLayout(rate);
        box->addWidget(chkChangePInfo);
        txtPersonalInfo = new QLineEdit(grpSettings);
        txtPersonalInfo->setObjectName(QStringLiteral("txtPersonalInfo"));
        // The field itself limits the personal information to 30 characters; the write passes the
        // text on without checking its length again.
        txtPersonalInfo->setMaxLength(30);
        box->addWidget(txtPersonalInfo);
        btnUpdateNembo9 = m_texts.Fixed(new QPushButton(grpSettings), "TfrabNembo9",
                                        QT_TRANSLATE_NOOP("TfrabNembo9", "Update settings"));
        btnUpdateNembo9->setObjectName(QStringLiteral("btnUpdateNembo9"));
        // Nothing is ticked yet, so there is nothing to write. chkChangePInfoClick enables the
        // button as soon as one box is ticked.
        btnUpdateNembo9->setEnabled(false);
        box->addWidget(btnUpdateNembo9, 0, Qt::AlignLeft);
        box->addStretch(1);
        // The clicked signal comes from the user's action and not from setChecked. Code that
        // changes ticks itself must therefore call chkChangePInfoClick when the button and the
        // text field have to follow, as RefreshPorts does.
        for (QCheckBox *check : CheckBoxes())
            connect(check, &QCheckBox::clicked, this, [this] { chkChangePInfoClick(); });
        connect(btnUpdateNembo9, &QPushButton::clicked, this, [this] {
            GuardedCall("TfrabNembo9::btnUpdateNembo9Click -> ", [this] { btnUpdateNembo9Click(); });
        });
    }

    gprPortNumber =
        m_texts.Fixed(new QGroupBox(this), "TfrabNembo9", QT_TRANSLATE_NOOP("TfrabNembo9", "Port number "));
    gprPortNumber->setObjectName(QStringLiteral("gprPortNumber"));
    {
        auto *grid = new QGridLayout(gprPortNumber);
        cmbPort = new QComboBox(gprPortNumber);
        cmbPort->setObjectName(QStringLiteral("cmbPort"));
        cmbPort->setProperty("showsData", true); // the ports present, with their devices' names
        cmbPort->setMinimumWidth(220);
        grid->addWidget(cmbPort, 0, 0, 1, 2);
        grid->addWidget(m_texts.Fixed(new QLabel(gprPortNumber), "TfrabNembo9",
                                      QT_TRANSLATE_NOOP("TfrabNembo9", "COM delay")),
                        1, 0);
        txtCOMDelay = new QSpinBox(gprPortNumber);
        txtCOMDelay->setObjectName(QStringLiteral("txtCOMDelay"));
        // setValue clamps to this range, so a delay of 80 in the INI file is shown as 50 and one
        // of 0 as 1. The write takes its delay from this box and so stays within the range too.
        txtCOMDelay->setRange(1, 50);
        txtCOMDelay->setWrapping(false);
        grid->addWidget(txtCOMDelay, 1, 1, Qt::AlignLeft);
        // Unlike clicked, this signal also fires when code fills or changes the list. FRefreshing
        // is what lets cmbPortChange tell the two apart.
        connect(cmbPort, &QComboBox::currentIndexChanged, this,
                [this] { GuardedCall("TfrabNembo9::cmbPortChange -> ", [this] { cmbPortChange(); }); });
    }

    layout->addWidget(grpDeviceInfo, 0, 0);
    layout->addWidget(gprDiveHistory, 1, 0);
    // The settings group stands beside both information groups, covering rows 0 and 1, while the
    // port group below spans both columns. Row 3 stays empty and absorbs extra height.
    layout->addWidget(grpSettings, 0, 1, 2, 1);
    layout->addWidget(gprPortNumber, 2, 0, 1, 2);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(3, 1);
}

// The single list of setting boxes, used to connect them, to untick them and to decide whether the
// button is enabled. A new box has to be added here, with the array size raised in the header as
// well, or it takes part in none of these.
std::array<QCheckBox *, 9> TfrabNembo9::CheckBoxes() const
{
    return {chkResetMaxDepth,        chkResetFreeDive,     chkResetDiveTime,
            chkResetFreeTotalDives,  chkResetFreeDiveTime, chkResetFreeDeepestdive,
            chkResetFreeLongestdive, chkChangeSampleRate,  chkChangePInfo};
}

// Decides which way btnUpdateNembo9Click writes: true hands over to OnUpdateSettings, false uses
// the transfer library. Some models are recognised by a text looked up by number, the others by a
// fixed name that is the same in every language.
bool TfrabNembo9::IsNewerFamily(const QString &modelText)
{
    if (LabelIsOneOf(modelText, {13419, 13418, 13427}))
        return true;
    for (const char *name :
         {"Nembo4", "Nembo6", "Nembo9", "Brontel2", "Corvane2", "Brontel3", "Corvane Air", "Corvane3"})
        if (modelText == QLatin1String(name))
            return true;
    return false;
}

void TfrabNembo9::RefreshPorts()
{
    try {
        // Set before the list is touched, since each index change during filling would otherwise
        // overwrite the stored port in cmbPortChange.
        FRefreshing = true;
        const QString model = lblModel->text();
        chkResetMaxDepth->setEnabled(!LabelIsOneOf(model, {14251}));
        // The two older free-dive resets are off unless the model is listed. The maximum depth
        // reset above works the other way round: it is on unless the model is listed.
        const bool oldFreeDive = LabelIsOneOf(model, {14003, 14004, 14005});
        chkResetFreeDive->setEnabled(oldFreeDive);
        chkResetDiveTime->setEnabled(oldFreeDive);
        // This is a list of exclusions, so an unknown or placeholder model text leaves the sample
        // rate enabled. For example, a label matching only text 13427 gets no sample rate and no
        // older free-dive resets, but does get the maximum depth reset and the four free-dive
        // history resets.
        const bool sampleRate =
            !LabelIsOneOf(model, {13419, 13418, 13427, 14015, 14014, 14018, 14017, 14020, 14016, 14019});
        chkChangeSampleRate->setEnabled(sampleRate);
        cmbSampleRate->setEnabled(sampleRate);
        lblsec->setEnabled(sampleRate);
        const bool freeDiveHistory = LabelIsOneOf(model, {13427, 14018});
        for (QCheckBox *check :
             {chkResetFreeTotalDives, chkResetFreeDiveTime, chkResetFreeDeepestdive, chkResetFreeLongestdive})
            check->setEnabled(freeDiveHistory);

        // The write looks at whether a box is ticked and not at whether it is enabled. Clearing
        // them all keeps a tick made for the previous model from staying behind in a box that has
        // just been disabled.
        for (QCheckBox *check : CheckBoxes())
            check->setChecked(false);
        // setChecked sends no clicked signal, so the button and the personal information field are
        // brought into line by hand.
        chkChangePInfoClick();

        TIniFile ini(platform::IniFilePath());
        // Without an entry in the INI file the delay is 40.
        const int delay = ini.ReadInteger(PortSection, QStringLiteral("COMPortDelay"), 40);

        FillPortList(cmbPort, ini, false);
        txtCOMDelay->setValue(delay);
        FRefreshing = false;
    } catch (...) {
        // The flag must be cleared on this path too, or cmbPortChange would go on ignoring the
        // user's choices. The exception is reported and goes no further, so callers carry on with
        // whatever was set up before it.
        FRefreshing = false;
        ReportCurrentException(QStringLiteral("TfrabNembo9::RefreshPorts:"));
    }
}

// Serves all nine boxes, not just the one in its name: any tick enables the button, while the text
// field follows chkChangePInfo alone.
void TfrabNembo9::chkChangePInfoClick()
{
    bool any = false;
    for (QCheckBox *check : CheckBoxes())
        any = any || check->isChecked();
    btnUpdateNembo9->setEnabled(any);
    txtPersonalInfo->setEnabled(chkChangePInfo->isChecked());
}

void TfrabNembo9::cmbPortChange()
{
    if (FRefreshing)
        return;
    // A negative number means the text gave no port, as with an empty list, and the stored value
    // is then kept. The number is saved as it stands, without the shift to a zero-based count that
    // the write applies.
    const int port = TfrmDownloadWizard::PortNumberOf(cmbPort->currentText());
    if (port < 0)
        return;
    TIniFile(platform::IniFilePath()).WriteInteger(PortSection, QStringLiteral("LastGoodPort"), port);
}

void TfrabNembo9::btnUpdateNembo9Click()
{
    TWaitCursor hourglass;
    // Disabled before any work so that a second click, which processEvents below could deliver,
    // cannot start another write. This method does not enable it again; the next click on a box
    // does, through chkChangePInfoClick.
    btnUpdateNembo9->setEnabled(false);

    if (IsNewerFamily(lblModel->text())) {
        const bool anyNewer = chkChangePInfo->isChecked() || chkResetMaxDepth->isChecked() ||
                              chkResetFreeTotalDives->isChecked() || chkResetFreeDiveTime->isChecked() ||
                              chkResetFreeDeepestdive->isChecked() || chkResetFreeLongestdive->isChecked();
        // Calling an empty std::function throws, hence the test. The callback takes no arguments
        // and returns nothing, so the new values do not pass through this call and the outcome is
        // not known here.
        if (OnUpdateSettings && anyNewer) {
            // Lets pending events run first, so the disabled button can be repainted before the
            // callback occupies the main thread.
            QCoreApplication::processEvents();
            OnUpdateSettings();
        }
        return;
    }

    // The family starts at 0 and is set from outside the page. Until it is at least 1 the library
    // cannot be told which family to write, so the user gets a message and nothing is sent.
    if (FTransferFamily < 1) {
        platform::ShowMessage(FixString(13090));
        return;
    }

    QString messages;
    FKVR = std::make_unique<TKVR>();
    int action = 0;
    // Gathers two things for a ticked box: its bit in the action mask and its line in the closing
    // message. The calls below therefore also fix the order of the lines. With chkChangePInfo and
    // chkResetMaxDepth ticked, action is 2 | 4 = 6 and the message lists two items.
    const auto item = [&](QCheckBox *check, int bit, const QString &line) {
        if (!check->isChecked())
            return;
        action |= bit;
        messages += QStringLiteral("\n * ") + line;
    };
    item(chkChangePInfo, 2, FixString(13275));
    item(chkChangeSampleRate, 8, FixString(12350));
    item(chkResetMaxDepth, 4, FixString(13274));
    item(chkResetFreeDive, 16, chkResetFreeDive->text());
    item(chkResetDiveTime, 32, FixString(12385));

    const int delay = txtCOMDelay->text().toInt();
    int port = TfrmDownloadWizard::PortNumberOf(cmbPort->currentText());
    // The library counts the ports from 0 for COM1.
    if (port > 0)
        port -= 1;
    const int sampleRate = cmbSampleRate->currentText().toInt();

    // Text, rate, port and delay are passed whether or not their boxes are ticked; the bits in
    // action say which settings are meant.
    const int result =
        FKVR->WriteSettings(action, FTransferFamily, txtPersonalInfo->text(), sampleRate, port, delay);
    if (result != 0) {
        // A non-zero result doubles as an offset into the texts, so 3 shows text 15003. The ticks
        // and the typed text are kept, which spares the user entering them again.
        platform::ShowMessage(FixString(15000 + result));
    } else {
        for (QCheckBox *check : {chkChangePInfo, chkResetMaxDepth, chkResetFreeDive, chkResetDiveTime})
            check->setChecked(false);
        txtPersonalInfo->clear();
        // The device is read again before the message appears, so the page can already show the
        // new values behind it. The list in messages was built earlier and does not depend on the
        // ticks just cleared.
        if (OnReadDevice)
            OnReadDevice();
        platform::ShowMessage(FixString(13397) + messages);
    }
    // The library object exists for one write only; the next write creates a fresh one.
    FKVR.reset();
}
