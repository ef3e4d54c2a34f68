// The import wizard: its three pages, the page flow, the browse dialogs and the import run of both roads.
#include "exchange/TfrmImport.h"

#include "TKVR.h"
#include "datastore/TNembo9Data.h"
#include "datastore/helpers/FixString.h"
#include "exchange/ImportArchive.h"
#include "exchange/TImport.h"
#include "exchange/TImportMessages.h"
#include "platform/UserDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>

// The descriptions are the diver's texts, the patterns are not.
QString TfrmImport::KvrFilter()
{
    // The text before the bar is shown to the diver and the part after it is the pattern, so a
    // translation can change the first without touching the second.
    return tr("Dive logs") + QStringLiteral("|*.kvr");
}

QString TfrmImport::VkbFilter()
{
    return tr("Varvik Dive Export file (.VKB)") + QStringLiteral("|*.VKB");
}

namespace
{

// Numbers of the texts that this dialog fetches with FixString; the dialog's other texts come from
// tr.
constexpr int TextDescriptionKvr = 13407;
constexpr int TextDescriptionVkb = 13408;
constexpr int TextFileMissing = 13200;
constexpr int TextImportError = 13225;
constexpr int TextImporting = 12075;
constexpr int TextArchiveLogs = 13402;
constexpr int TextFinished = 13403;
constexpr int TextLocations = 12115;
constexpr int TextDiveLogs = 12140;

// The export library's fields hold 255 characters and a terminating zero; a cut name could name another
// file.
constexpr int LegacyNameLimit = 255;

// The pages' picture: the sea going down into the deep, with a few rising bubbles.
QPixmap WizardPicture()
{
    // The picture has a fixed size, and the coordinates below are pixels within its 112 by 232.
    QPixmap picture(112, 232);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sea(0, 0, 0, picture.height());
    sea.setColorAt(0, QColor(120, 200, 235));
    sea.setColorAt(0.45, QColor(30, 110, 180));
    sea.setColorAt(1, QColor(8, 30, 70));
    p.fillRect(picture.rect(), sea);
    // The surface.
    QPainterPath wave;
    wave.moveTo(0, 22);
    // Each pass adds one 14 pixel arc whose control point at y 16 lifts its middle to y 19. The
    // last pass starts at x 112 and ends at 126, past the right edge, so the surface has no gap
    // there; the two lines after the loop close the shape along the top.
    for (int x = 0; x <= picture.width(); x += 14)
        wave.quadTo(x + 7, 16, x + 14, 22);
    wave.lineTo(picture.width(), 0);
    wave.lineTo(0, 0);
    p.fillPath(wave, QColor(225, 242, 250));
    // A dive profile.
    p.setPen(QPen(QColor(255, 210, 80), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF profile[] = {{10, 26}, {30, 150}, {62, 160}, {78, 120}, {88, 118}, {102, 26}};
    p.drawPolyline(profile, 6);
    // Bubbles.
    p.setPen(QPen(QColor(230, 245, 255, 200), 1.5));
    p.setBrush(QColor(255, 255, 255, 60));
    const QPointF bubbles[] = {{40, 120}, {46, 96}, {38, 72}, {44, 50}};
    qreal r = 5;
    // The radius falls from 5 to 2 over the four bubbles, so the list order, deepest first, makes
    // them shrink as they rise.
    for (const QPointF &b : bubbles) {
        p.drawEllipse(b, r, r);
        r -= 1;
    }
    return picture;
}

// The buttons' and check boxes' texts are set by the wizard's retranslateUi.
QPushButton *Button(const char *name)
{
    // The button is created without a parent; it gets one when the layout that holds it is
    // attached to a page, and the dialog then deletes it with the page.
    auto *button = new QPushButton;
    button->setObjectName(QLatin1String(name));
    return button;
}

QCheckBox *CheckBox(const char *name, bool checked, bool visible)
{
    auto *box = new QCheckBox;
    box->setObjectName(QLatin1String(name));
    box->setChecked(checked);
    box->setVisible(visible);
    return box;
}

// Marks the run, and restores the cursor and enables Finish however the run ends.
class RunGuard
{
public:
    // The guard keeps references to the dialog's own flags, so it must not outlive the dialog.
    // Clearing the cancel request here keeps an Escape from an earlier run from stopping the new
    // one at its first reader.
    RunGuard(QPushButton *finish, bool &running, bool &cancelRequested) : m_finish(finish), m_running(running)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_running = true;
        cancelRequested = false;
    }
    ~RunGuard()
    {
        m_running = false;
        // Override cursors form a stack in Qt, so this must pair with exactly one
        // setOverrideCursor; a copied guard would restore twice, which is why copying is deleted.
        QApplication::restoreOverrideCursor();
        m_finish->setEnabled(true);
    }
    RunGuard(const RunGuard &) = delete;
    RunGuard &operator=(const RunGuard &) = delete;

private:
    QPushButton *m_finish;
    bool &m_running;
};

// Holds back the display controls of the tree data set while the readers write, and gives them back
// however the readers end.
class ControlsGuard
{
public:
    // A null data set is accepted and makes the guard do nothing.
    explicit ControlsGuard(TADODataSet *tree) : m_tree(tree)
    {
        if (m_tree != nullptr)
            m_tree->DisableControls();
    }
    ~ControlsGuard() { EnableControls(); }
    ControlsGuard(const ControlsGuard &) = delete;
    ControlsGuard &operator=(const ControlsGuard &) = delete;
    void EnableControls()
    {
        if (m_tree != nullptr)
            m_tree->EnableControls();
        // Forgetting the data set makes a second call harmless: after an explicit EnableControls
        // the destructor finds null and does not enable the controls again.
        m_tree = nullptr;
    }

private:
    TADODataSet *m_tree;
};

} // namespace

// Builds the three pages in order, connects the buttons and sets the texts last. The pages are
// made with MakePage, which adds them to pagImportWizard, so the stack has to exist before the
// first of them.
TfrmImport::TfrmImport(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmImport"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    setFont(tahoma);
    setFixedSize(437, 303);

    // The conversion of the old logbook is held in a replaceable function object. Whatever is put
    // here must return a negative number on failure, since ImportPreviousVersion takes zero and
    // above as success.
    ExportLog = [](const QString &exportName, const QString &oldDatabase) {
        TKVR kvr;
        return kvr.ExportLog(exportName, oldDatabase);
    };

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pagImportWizard = new QStackedWidget(this);
    pagImportWizard->setObjectName(QStringLiteral("pagImportWizard"));
    outer->addWidget(pagImportWizard);

    // Page 1: the source.
    auto *content1 = new QWidget;
    auto *layout1 = new QVBoxLayout(content1);
    layout1->setContentsMargins(0, 0, 0, 0);
    rdoActions = new QGroupBox;
    rdoActions->setObjectName(QStringLiteral("rdoActions"));
    auto *actionsLayout = new QVBoxLayout(rdoActions);
    rdoActionKvr = new QRadioButton;
    rdoActionVkb = new QRadioButton;
    // Setting the mark in code does not emit clicked, the signal connected below, so the
    // description and the item group are brought into line by the rdoActionsClick call inside
    // retranslateUi.
    rdoActionKvr->setChecked(true);
    actionsLayout->addWidget(rdoActionKvr);
    actionsLayout->addWidget(rdoActionVkb);
    layout1->addWidget(rdoActions);
    auto *descriptionBox = m_descriptionBox = new QGroupBox;
    auto *descriptionLayout = new QVBoxLayout(descriptionBox);
    lblChoiseDesc = new QLabel;
    lblChoiseDesc->setObjectName(QStringLiteral("lblChoiseDesc"));
    lblChoiseDesc->setWordWrap(true);
    lblChoiseDesc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    descriptionLayout->addWidget(lblChoiseDesc);
    layout1->addWidget(descriptionBox, 1);
    btnBack = Button("btnBack");
    btnBack->setEnabled(false);
    btnNext1 = Button("btnNext1");
    btnCancel = Button("btnCancel");
    Import1 = MakePage(QStringLiteral("Import1"), content1, {btnBack, btnNext1, btnCancel});
    btnNext1->setDefault(true);

    // Page 2: the file and the items.
    auto *content2 = new QWidget;
    auto *layout2 = new QVBoxLayout(content2);
    layout2->setContentsMargins(0, 0, 0, 0);
    lblFilename = new QLabel;
    lblFilename->setObjectName(QStringLiteral("lblFilename"));
    layout2->addWidget(lblFilename);
    auto *fileRow = new QHBoxLayout;
    txtFilename = new QLineEdit;
    txtFilename->setObjectName(QStringLiteral("txtFilename"));
    // The label's text has a mnemonic, and the buddy is what receives the focus when it is
    // pressed.
    lblFilename->setBuddy(txtFilename);
    btnBrowse = Button("btnBrowse");
    fileRow->addWidget(txtFilename, 1);
    fileRow->addWidget(btnBrowse);
    layout2->addLayout(fileRow);
    // This box stands outside grpItems on purpose of use: both kinds of import read it, so it must
    // stay visible when the group is hidden for an archive.
    chkImportDuplicated = CheckBox("chkImportDuplicated", false, true);
    layout2->addWidget(chkImportDuplicated);
    grpItems = new QGroupBox;
    grpItems->setObjectName(QStringLiteral("grpItems"));
    auto *items = new QGridLayout(grpItems);
    chkDiveLogs = CheckBox("chkDiveLogs", true, true);
    chkDiveGear = CheckBox("chkDiveGear", false, true);
    chkLocations = CheckBox("chkLocations", false, true);
    chkSites = CheckBox("chkSites", false, true);
    // Kept from the previous version's wizard, without readers (but for the boats), and hidden.
    chkSimulations = CheckBox("chkSimulations", false, false);
    // A widget hidden explicitly stays hidden when its parent is shown, so the setVisible(true) on
    // grpItems in rdoActionsClick does not bring these boxes up.
    chkBoats = CheckBox("chkBoats", false, false);
    chkBuddies = CheckBox("chkBuddies", false, false);
    chkDiveMasters = CheckBox("chkDiveMasters", false, false);
    chkWeather = CheckBox("chkWeather", false, false);
    items->addWidget(chkDiveLogs, 0, 0);
    items->addWidget(chkDiveGear, 1, 0);
    items->addWidget(chkLocations, 0, 1);
    items->addWidget(chkSites, 1, 1);
    items->addWidget(chkSimulations, 2, 0);
    items->addWidget(chkBoats, 2, 1);
    items->addWidget(chkBuddies, 3, 0);
    items->addWidget(chkDiveMasters, 3, 1);
    items->addWidget(chkWeather, 4, 0);
    layout2->addWidget(grpItems);
    layout2->addStretch(1);
    btnBack2 = Button("btnBack2");
    btnNext2 = Button("btnNext2");
    btnCancel2 = Button("btnCancel2");
    Import2 = MakePage(QStringLiteral("Import2"), content2, {btnBack2, btnNext2, btnCancel2});
    btnNext2->setDefault(true);

    // Page 3: the results.
    auto *content3 = new QWidget;
    auto *layout3 = new QVBoxLayout(content3);
    layout3->setContentsMargins(0, 0, 0, 0);
    auto *resultsBox = m_resultsBox = new QGroupBox;
    auto *resultsLayout = new QVBoxLayout(resultsBox);
    txtItems = new QLabel;
    txtItems->setObjectName(QStringLiteral("txtItems"));
    // A label does not fill its own background by default; without this the white set in the
    // palette would not show.
    txtItems->setAutoFillBackground(true);
    QPalette white = txtItems->palette();
    // Colours set on the label itself win over inherited ones, so the results stay black on white
    // even after CreateImportDialog gives the form its owner's palette.
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    txtItems->setPalette(white);
    txtItems->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    txtItems->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    txtItems->setMargin(4);
    txtItems->setWordWrap(true);
    // The list of dives left out can be longer than the page.
    auto *itemsScroll = new QScrollArea;
    itemsScroll->setWidget(txtItems);
    // The label takes the width of the scroll area, so long lines wrap and the list only grows
    // downwards; that is why the horizontal bar can be switched off.
    itemsScroll->setWidgetResizable(true);
    itemsScroll->setFrameStyle(QFrame::NoFrame);
    itemsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    resultsLayout->addWidget(itemsScroll, 1);
    ProgressBarImportLogs = new QProgressBar;
    ProgressBarImportLogs->setObjectName(QStringLiteral("ProgressBarImportLogs"));
    ProgressBarImportLogs->setRange(0, 100);
    ProgressBarImportLogs->setValue(0);
    ProgressBarImportLogs->setTextVisible(false);
    resultsLayout->addWidget(ProgressBarImportLogs);
    layout3->addWidget(resultsBox, 1);
    btnBack3 = Button("btnBack3");
    // Back and Cancel on this page stay disabled during and after a run. A run is interrupted with
    // Escape, which reaches reject(), and the page is left with Finish once RunGuard has enabled
    // it.
    btnBack3->setEnabled(false);
    btnFinish = Button("btnFinish");
    btnCancel3 = Button("btnCancel3");
    btnCancel3->setEnabled(false);
    Import3 = MakePage(QStringLiteral("Import3"), content3, {btnBack3, btnFinish, btnCancel3});
    btnFinish->setDefault(true);

    connect(rdoActionKvr, &QRadioButton::clicked, this, [this] { rdoActionsClick(); });
    connect(rdoActionVkb, &QRadioButton::clicked, this, [this] { rdoActionsClick(); });
    connect(btnNext1, &QPushButton::clicked, this, [this] { btnNext1Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(btnBrowse, &QPushButton::clicked, this, [this] { btnBrowseClick(); });
    connect(btnBack2, &QPushButton::clicked, this, [this] { btnBack2Click(); });
    connect(btnNext2, &QPushButton::clicked, this, [this] { btnNext2Click(); });
    connect(btnCancel2, &QPushButton::clicked, this, [this] { btnCancel2Click(); });
    connect(btnBack3, &QPushButton::clicked, this, [this] { btnBack2Click(); });
    connect(btnFinish, &QPushButton::clicked, this, [this] { btnFinishClick(); });
    connect(btnCancel3, &QPushButton::clicked, this, [this] { btnCancel2Click(); });

    pagImportWizard->setCurrentWidget(Import1);
    // This must come after all three pages are built, because it writes to widgets on each of them
    // and, through rdoActionsClick, to the description and the item group.
    retranslateUi();
}

TfrmImport::~TfrmImport() = default;

// Sets every fixed text again and can be called at any time. The content of txtItems is left
// alone, so a summary already shown keeps the language it was written in.
void TfrmImport::retranslateUi()
{
    setWindowTitle(tr("Import dive logs and items"));
    rdoActions->setTitle(tr(" &Choose an action "));
    rdoActionKvr->setText(tr("Import from Abyssor 1.x (.KVR)"));
    rdoActionVkb->setText(tr("Import from Varvik Dive Export file (.VKB)"));
    m_descriptionBox->setTitle(tr("Description"));
    // The description follows the chosen action.
    rdoActionsClick();
    lblFilename->setText(tr("&File to import:"));
    btnBrowse->setText(tr("Browse..."));
    chkImportDuplicated->setText(tr("Import duplicated items"));
    grpItems->setTitle(tr("Items to import"));
    chkDiveLogs->setText(tr("Dive logs"));
    chkDiveGear->setText(tr("Dive gear"));
    chkLocations->setText(tr("Locations"));
    chkSites->setText(tr("Sites"));
    chkSimulations->setText(tr("Simulations"));
    chkBoats->setText(tr("Boats"));
    chkBuddies->setText(tr("Buddies"));
    chkDiveMasters->setText(tr("Dive masters"));
    chkWeather->setText(tr("Weather and visibility"));
    m_resultsBox->setTitle(tr(" Imported items: "));
    for (QPushButton *back : {btnBack, btnBack2, btnBack3})
        back->setText(tr("< &Back"));
    for (QPushButton *next : {btnNext1, btnNext2})
        next->setText(tr("&Next >"));
    for (QPushButton *cancel : {btnCancel, btnCancel2, btnCancel3})
        cancel->setText(tr("Cancel"));
    btnFinish->setText(tr("&Finish"));
}

void TfrmImport::changeEvent(QEvent *event)
{
    // Other change events must not get through to retranslateUi: the setFont call in the
    // constructor can send one before any of the widgets exists.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

// Puts the content beside the picture, a line and the button row below it, and adds the page to
// the stack. The content and the buttons become children of the page through its layouts, so
// callers do not delete them.
QWidget *TfrmImport::MakePage(const QString &name, QWidget *content,
                              const std::initializer_list<QPushButton *> &buttons)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    auto *body = new QHBoxLayout;
    auto *picture = new QLabel;
    picture->setPixmap(WizardPicture());
    picture->setAlignment(Qt::AlignTop);
    picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    body->addWidget(picture, 0, Qt::AlignTop);
    body->addSpacing(6);
    body->addWidget(content, 1);
    layout->addLayout(body, 1);
    auto *bevel = new QFrame;
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    layout->addWidget(bevel);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton *button : buttons) {
        // Push buttons in a QDialog are auto default unless told otherwise, and the one with the
        // focus would then become the button that Enter presses.
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    layout->addLayout(row);
    pagImportWizard->addWidget(page);
    return page;
}

// Gives 1 for the archive and 0 for the previous version's logbook; the description, the browse
// filter and the choice of import all depend on this value.
int TfrmImport::Action() const
{
    return rdoActionVkb->isChecked() ? 1 : 0;
}

// Any value other than 1 selects the previous version's logbook. The handler is called directly
// because setChecked does not emit clicked.
void TfrmImport::SetAction(int action)
{
    (action == 1 ? rdoActionVkb : rdoActionKvr)->setChecked(true);
    rdoActionsClick();
}

void TfrmImport::rdoActionsClick()
{
    // The check marks of the hidden group are kept for when it shows again.
    if (Action() == 1) {
        lblChoiseDesc->setText(FixString(TextDescriptionVkb));
        // The item marks are read only by ImportPreviousVersion, so they would have no effect on
        // an archive import.
        grpItems->setVisible(false);
    } else {
        lblChoiseDesc->setText(FixString(TextDescriptionKvr));
        grpItems->setVisible(true);
    }
}

void TfrmImport::btnNext1Click()
{
    pagImportWizard->setCurrentWidget(Import2);
}

// Back on the third page is connected here as well, so both buttons lead to the first page.
void TfrmImport::btnBack2Click()
{
    pagImportWizard->setCurrentWidget(Import1);
}

void TfrmImport::btnBrowseClick()
{
    platform::FileOpenRequest request;
    // The file dialog takes a folder that does not exist as a file name to type in.
    request.initialFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(request.initialFolder).isDir())
        request.initialFolder = QDir::homePath();
    if (Action() == 1) {
        request.filter = VkbFilter();
        request.defaultExtension = QStringLiteral(".VKB");
    } else {
        request.filter = KvrFilter();
        request.defaultExtension = QStringLiteral(".kvr");
    }
    // A cancelled file dialog gives no value and leaves the name already in the field. The name is
    // shown with native separators, and btnNext2Click turns them back before using it.
    if (const std::optional<QString> file = platform::Dialogs().OpenFileName(request))
        txtFilename->setText(QDir::toNativeSeparators(*file));
}

void TfrmImport::btnFinishClick()
{
    accept();
}

void TfrmImport::btnCancelClick()
{
    reject();
}

void TfrmImport::btnCancel2Click()
{
    reject();
}

// Cancel and Escape both end here. While a run is on, the dialog must stay open because the import
// is still on the call stack and uses its widgets, so only the request is noted; the flag is then
// read between the readers and through CancelRequested.
void TfrmImport::reject()
{
    if (m_running) {
        m_cancelRequested = true;
        return;
    }
    QDialog::reject();
}

void TfrmImport::ShowInformation(const QString &text)
{
    platform::Dialogs().ShowMessage(text, platform::MessageIcon::Information, windowTitle());
}

void TfrmImport::ProgressStart(int maximum)
{
    // A range of 0 to 0 would turn the bar into Qt's endless busy display. With nothing to read
    // the maximum becomes 1, and the bar simply stays empty at 0.
    ProgressBarImportLogs->setMaximum(maximum > 0 ? maximum : 1);
    ProgressBarImportLogs->setValue(0);
    ProgressBarImportLogs->setVisible(true);
}

// Called from within the import, so any event handled here runs in the middle of it. That is how
// an Escape can set the cancel flag while the readers are still at work.
void TfrmImport::ProgressStep(int position)
{
    ProgressBarImportLogs->setValue(position);
    ProgressBarImportLogs->repaint();
    // The window stays drawn while the run lasts and Escape reaches reject(); the page's buttons are
    // disabled until the run ends.
    QCoreApplication::processEvents();
}

// Checks the file, then runs the whole import inside this click handler. The results page is shown
// first, and the handler returns only when the import has ended.
void TfrmImport::btnNext2Click()
{
    // Finish stays disabled until the destructor of RunGuard enables it at the end of a run.
    btnFinish->setEnabled(false);
    const QString fileName = txtFilename->text();
    // An empty name and a folder are refused here as well as a missing file. The wizard stays on
    // the second page, so the name can be corrected.
    if (!QFileInfo(QDir::fromNativeSeparators(fileName)).isFile()) {
        ShowInformation(FixString(TextFileMissing, fileName));
        return;
    }
    const QString path = QDir::fromNativeSeparators(fileName);

    QString summary;
    // Created after the file check, so a wrong name never sets the wait cursor or the running
    // flag, and alive until the handler returns, so it covers both kinds of import.
    RunGuard guard(btnFinish, m_running, m_cancelRequested);
    pagImportWizard->setCurrentWidget(Import3);
    txtItems->setText(FixString(TextImporting));
    // The import blocks the event loop, so the text is drawn at once instead of waiting for the
    // next round of events.
    txtItems->repaint();
    if (Action() == 1)
        ImportArchive(path, summary);
    else
        ImportPreviousVersion(path, summary);
}

// Hands the work to exchange::ImportArchive and turns its result into the summary. The item marks
// play no part here.
void TfrmImport::ImportArchive(const QString &path, QString &summary)
{
    if (m_data == nullptr)
        return;
    exchange::ArchiveProgress progress;
    progress.start = [this](int maximum) { ProgressStart(maximum); };
    progress.step = [this](int position) { ProgressStep(position); };
    // The duplicates mark is passed inverted: an unticked box gives true, a ticked one false.
    const exchange::ArchiveImportResult result =
        exchange::ImportArchive(*m_data, path, !chkImportDuplicated->isChecked(), progress);
    if (!result.opened) {
        // Removes the "importing" text, which would otherwise stay on the page behind the message.
        txtItems->setText(QString());
        ShowInformation(
            tr("The archive %1 cannot be read: %2").arg(QDir::toNativeSeparators(path), result.error));
        return;
    }
    summary += QLatin1Char('\n') + FixString(TextArchiveLogs) + QStringLiteral(":\t") +
               QString::number(result.imported);
    summary += QStringLiteral("\n\n") + FixString(TextFinished);
    // The summary is set before the message about unreadable entries, so the count already stands
    // on the page while that box is open. A result can hold both imported logs and unreadable
    // entries.
    txtItems->setText(summary);
    if (!result.unreadable.isEmpty())
        ShowInformation(tr("These entries of the archive could not be read:\n%1")
                            .arg(result.unreadable.join(QLatin1Char('\n'))));
}

// The page shows the reason if there is one and the message otherwise, while the box shows both.
// With message M and reason R the page reads R and the box M, an empty line and R; without a
// reason both show M.
void TfrmImport::ShowImportFailed(const QString &message, const QString &reason)
{
    txtItems->setText(tr("The import failed.\n\n%1").arg(reason.isEmpty() ? message : reason));
    ShowInformation(reason.isEmpty() ? message : message + QStringLiteral("\n\n") + reason);
}

// Works in two steps: ExportLog writes the old logbook as a set of CSV files into a temporary
// folder, then the TImport readers selected by the item marks take them one by one. The summary
// gets a line for each reader that ran.
void TfrmImport::ImportPreviousVersion(const QString &path, QString &summary)
{
    if (m_data == nullptr)
        return;
    // The CSV set lives in a folder of this run's own, removed when the run ends however it ends.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        ShowImportFailed(tr("No temporary folder for the import: %1").arg(folder.errorString()), QString());
        return;
    }
    // The slash is part of the stored value because file names are appended to it directly, as in
    // the file lambda below.
    m_programFolder = folder.path() + QLatin1Char('/');
    // Declared after the temporary folder and therefore destroyed before it, so the member is
    // emptied on every return and never keeps the path of a folder already removed.
    struct ClearFolder {
        QString &folder;
        ~ClearFolder() { folder.clear(); }
    } clearFolder{m_programFolder};

    const QString exportName = m_programFolder + QStringLiteral("export.csv");
    // The limit applies to the encoded name, not to its letters. Where file names are UTF-8, 130
    // letters of two bytes each make 260 and are refused; a name of exactly 255 bytes passes.
    if (QFile::encodeName(path).size() > LegacyNameLimit) {
        ShowImportFailed(tr("The file name %1 is longer than the %2 characters that the import of "
                            "the previous version takes; move or rename the file.")
                             .arg(QDir::toNativeSeparators(path))
                             .arg(LegacyNameLimit),
                         QString());
        return;
    }
    // An empty function object counts as a failure with code -1.
    const int result = ExportLog ? ExportLog(exportName, path) : -1;
    // Lets the window redraw after the long conversion without handling keys or clicks. An Escape
    // pressed meanwhile is not lost; it is delivered by a later processEvents without this flag,
    // such as the one in ProgressStep.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (result < 0) {
        // The old logbook is examined only after a failure, to find a reason that goes with the
        // code.
        ShowImportFailed(FixString(TextImportError, QString::number(result)),
                         exchange::ConversionFailureText(result, exchange::ExamineOldLogbook(path)));
        return;
    }

    TImport import(m_data);
    import.ProgramFolder = m_programFolder;
    import.SelectedParentId = SelectedParentId;
    import.SelectedItemId = SelectedItemId;
    import.SelectedItemType = SelectedItemType;
    import.ImportDuplicated = chkImportDuplicated->isChecked();
    import.ProgressStart = [this](int maximum) { ProgressStart(maximum);
};
import.ProgressStep = [this](int position) { ProgressStep(position);
}
;
import.CancelRequested = [this] { return m_cancelRequested;
}
;

// Held from here until after the lists are refilled. Every earlier return happens before the guard
// exists, and the returns in the site import below rely on its destructor.
ControlsGuard controls(m_data->GetDataSet(m_data->TreeSlot));
const auto file = [this](const char *name) { return m_programFolder + QLatin1String(name); };
// Each reader runs unless Escape asked the run to stop; the dive reader stops after the dive in hand.
const auto go = [this] { return !m_cancelRequested; };
// A reader whose box is not ticked, or that comes after a cancel request, adds no line at all, so
// a count of 0 in the summary means that the reader ran and stored nothing.
if (chkDiveGear->isChecked() && go())
    summary += QLatin1Char('\n') + tr("Dive Kits:") + QStringLiteral("\t\t") +
               QString::number(import.AddDiveKits(file("export$KIT.CSV"), file("export$KIT2.CSV")));
if (chkLocations->isChecked() && go())
    summary += QLatin1Char('\n') + FixString(TextLocations) + QStringLiteral(":\t") +
               QString::number(import.AddLocations(file("export$LOC.CSV")));
if (chkSites->isChecked() && go()) {
    // The site reader has no handler of its own: its failure ends the run here.
    try {
        // The call is evaluated before anything is appended, so if AddSites throws, the summary
        // still holds just the lines of the readers before it.
        summary += QLatin1Char('\n') + tr("Sites:") + QStringLiteral("\t\t") +
                   QString::number(import.AddSites(file("export$SITE.CSV")));
    } catch (const std::exception &e) {
        // Shows the counts reached so far before the message. The return skips the dive logs and
        // boats; the guards then give back the controls, the cursor and the Finish button.
        txtItems->setText(summary);
        ShowInformation(QString::fromStdString(e.what()));
        return;
    } catch (...) {
        txtItems->setText(summary);
        ShowInformation(tr("The sites could not be imported."));
        return;
    }
}
if (chkDiveLogs->isChecked() && go()) {
    summary += QLatin1Char('\n') + FixString(TextDiveLogs) + QStringLiteral(":\t") +
               QString::number(import.AddDiveLogs(file("export.CSV")));
    // Two dives left out give a line with the number 2, followed by one line for each of them;
    // with none, the heading is left out too.
    if (!import.LeftOutDives.isEmpty())
        summary += QLatin1Char('\n') + tr("Dives left out:") + QLatin1Char('\t') +
                   QString::number(import.LeftOutDives.size()) + QLatin1Char('\n') +
                   import.LeftOutDives.join(QLatin1Char('\n'));
}
if (chkBoats->isChecked() && go())
    summary += QLatin1Char('\n') + tr("Boats:") + QStringLiteral("\t\t") +
               QString::number(import.AddBoats(file("export$BOAT.CSV")));

// Done after a cancel too, since the readers that ran before it have stored their items. The
// refill happens while the tree's controls are still held back, and they are given back right
// after it, before the summary is shown.
m_data->PopulateLists(m_data->CurrentUserId);
controls.EnableControls();
if (m_cancelRequested)
    summary += QStringLiteral("\n\n") + tr("Import cancelled. What is listed above was stored until then.");
else
    summary += QStringLiteral("\n\n") + FixString(TextFinished);
txtItems->setText(summary);
}

// Makes the dialog ready to show on its first page. The caller owns it, but it is also a Qt child
// of the owner, so it must be destroyed before the owner is, or it would be deleted twice.
std::unique_ptr<TfrmImport> exchange::CreateImportDialog(QWidget *owner, TNembo9Data *data, int parentId,
                                                         int itemId, int itemType)
{
    auto form = std::make_unique<TfrmImport>(owner);
    if (owner != nullptr)
        form->setPalette(owner->palette());
    form->pagImportWizard->setCurrentWidget(form->Import1);
    // Has to be set before the wizard runs: without a data module both imports return at once.
    form->SetDB(data);
    // The selection is only stored here; ImportPreviousVersion copies it into TImport when the run
    // starts.
    form->SelectedParentId = parentId;
    form->SelectedItemId = itemId;
    form->SelectedItemType = itemType;
    return form;
}
