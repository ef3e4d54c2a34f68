// The dive-computer panel: its form, the collapsing title bar, the device tree built from the logbook and
// the tree's reports, and the small operations the downloads call.
#include "TfraNembo9.h"

#include "DownloadWidgets.h"
#include "TKVR.h"
#include "TfrabNembo9.h"

#include "AlarmNames.h"
#include "Common/SDK/DiveComputer/DiveComputer.h"
#include "FraTree.h"
#include "GuardedCall.h"
#include "Progress.h"
#include "RetranslatedTexts.h"
#include "Simulator.h"
#include "datastore/helpers/FixString.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/UserDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace
{
const QString PortSection = QStringLiteral("Port Settings");
const QString SettingsSection = QStringLiteral("Settings");
// The stored value is a row of cmbPort, not a catalogue id, so the order of ModelChoices is part
// of the saved format: a stored 3 means the entry 14003, and an entry inserted before it would
// shift every later choice.
const QString SelectedDeviceKey = QStringLiteral("SelectedDevice");
constexpr QRgb PanelColour = 0x8B9094;    // 9146516
constexpr QRgb CollapsedTitle = 0xBEC4C8; // 12502216

// The title bar's fold mark: a red chevron, pointing up while the panel is expanded, down when collapsed.
QPixmap FoldMark(bool expanded)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Widget coordinates grow downwards, so going from y 10 to 4 and back to 10 draws the peak at
    // the top, which is the upward chevron.
    if (expanded) {
        path.moveTo(2, 10), path.lineTo(7, 4), path.lineTo(12, 10);
    } else {
        path.moveTo(2, 4), path.lineTo(7, 10), path.lineTo(12, 4);
    }
    painter.setPen(QPen(QColor(0xC8, 0x10, 0x10), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    return pixmap;
}

// The Connect button's picture: a wrist instrument with an arrow down into the logbook.
QIcon ConnectIcon()
{
    QPixmap pixmap(18, 18);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.2));
    painter.setBrush(QColor(0x3A, 0x6E, 0xA5));
    painter.drawRoundedRect(QRectF(2, 2, 10, 10), 2, 2);
    painter.setBrush(QColor(0xD0, 0xE8, 0xFF));
    painter.drawRect(QRectF(4, 4, 6, 5));
    painter.setPen(QPen(QColor(0x10, 0x90, 0x20), 2));
    painter.drawLine(QPointF(14, 6), QPointF(14, 15));
    painter.drawLine(QPointF(11, 12), QPointF(14, 15));
    painter.drawLine(QPointF(17, 12), QPointF(14, 15));
    return QIcon(pixmap);
}

QLabel *ImageLabel(QWidget *parent, const char *name, const QPixmap &pixmap)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setPixmap(pixmap);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

// hint: marked with QT_TRANSLATE_NOOP in the panel's context.
QToolButton *SpeedButton(TRetranslatedTexts &texts, QWidget *parent, const char *name, const char *hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    // The lambda keeps the bare hint pointer and looks the text up again whenever it runs, so hint
    // must live as long as the button; the string literals passed by BuildForm do.
    texts.Keep(button,
               [button, hint] { button->setToolTip(QCoreApplication::translate("TfraNembo9", hint)); });
    return button;
}

// The hidden model list's catalogue texts.
constexpr int ModelChoices[] = {13418, 13419, 14011, 14003, 14004, 14005, 14010, 14012, 14030, 13417};

} // namespace

// BuildForm comes first because every later step touches its widgets, and retranslateUi comes last
// because it names the rows that are added empty here. An exception is reported and not passed on,
// so the owner still gets a panel, though perhaps an incomplete one.
TfraNembo9::TfraNembo9(QWidget *owner) : QFrame(owner)
{
    try {
        BuildForm();
        OnStatusText = nullptr;
        OnPortChange = nullptr;
        FBusy = false;
        resize(width(), CollapsedHeight);

        for (int k = 0; k < static_cast<int>(std::size(ModelChoices)); ++k)
            cmbPort->addItem(QString());
        cmbPort->setCurrentIndex(0);
        mnuOther->setVisible(false);

        FKVR = std::make_unique<TKVR>();
        FSimulator = std::make_unique<TSimulator>();

        imgRedRight->show();
        imgRedRightMinimized->hide();
        ClearList();
        AddPlaceholderNode();
        FTargetFolder = -1;
        mnuIgnoreLog->setVisible(false);
        mnuUnIgnoreLog->setVisible(false);
        retranslateUi();
    } catch (...) {
        ReportCurrentException(QStringLiteral("TfraNembo9::Constructor:"));
    }
}

TfraNembo9::~TfraNembo9()
{
    try {
        // The nodes hold bare pointers to the records in FLogNodes, so the tree is emptied before
        // the records go. FTree also has a Qt parent, panMain; deleting it here, while panMain
        // still exists, takes it out of the parent's child list and so prevents a second deletion.
        if (FTree)
            FTree->Clear();
        FLogNodes.clear();
        FTree.reset();
        FKVR.reset();
        FSimulator.reset();
    } catch (...) {
        ReportCurrentException(QStringLiteral("TfraNembo9::Destructo:"));
    }
}

// Runs once at the end of construction and again on each language change, so it must stay
// repeatable. A model's catalogue id is 14000 plus its code, which lets the shown name be rebuilt
// from FModelCode: code 4 gives text 14004. An empty FModelName means that no model is shown and
// stays empty.
void TfraNembo9::retranslateUi()
{
    m_texts.Apply();
    for (int k = 0; k < cmbPort->count() && k < static_cast<int>(std::size(ModelChoices)); ++k)
        cmbPort->setItemText(k, FixString(ModelChoices[k]));
    const std::pair<QAction *, int> olderModels[] = {{mnuTessane, 14011}, {mnuPellix, 14003},
                                                     {mnuFennick, 14004}, {mnuNembo3, 14005},
                                                     {mnuCorvane, 14010}, {mnuBrontel, 14012}};
    for (const auto &[action, id] : olderModels)
        action->setText(FixString(id));
    // The bookmarks of the next download are named in the language now in force.
    AlarmNames::Fill();
    // The settings page compares the model it shows with the catalogue's names: it shows them again.
    if (!FModelName.isEmpty())
        FModelName = FixString(14000 + FModelCode);
    if (FSettingsPage != nullptr) {
        FSettingsPage->lblModel->setText(FModelName);
        ShowDeviceData();
    }
}

void TfraNembo9::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QFrame::changeEvent(event);
}

// Widgets and menus belong to their Qt parents and need no deletion; the tree is the exception,
// held by FTree. It is built last because it takes panMain and the finished popUpload. The order
// of the addWidget calls on column is the order on screen: title, tool bar, tree.
void TfraNembo9::BuildForm()
{
    setObjectName(QStringLiteral("TfraNembo9"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    panMain = new QFrame(this);
    panMain->setObjectName(QStringLiteral("panMain"));
    // Without automatic filling the panel would not paint the Window colour set in the palette
    // below.
    panMain->setAutoFillBackground(true);
    QPalette palette = panMain->palette();
    palette.setColor(QPalette::Window, QColor(PanelColour));
    panMain->setPalette(palette);
    outer->addWidget(panMain);
    auto *column = new QVBoxLayout(panMain);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    lblTitle = new QFrame(panMain);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setFixedHeight(CollapsedHeight);
    lblTitle->setCursor(Qt::PointingHandCursor);
    auto *title = new QHBoxLayout(lblTitle);
    title->setContentsMargins(0, 0, 3, 0);
    lblTitleText =
        m_texts.Fixed(new QLabel(lblTitle), "TfraNembo9", QT_TRANSLATE_NOOP("TfraNembo9", "  Dive computer"));
    lblTitleText->setObjectName(QStringLiteral("lblTitleText"));
    QFont bold(QStringLiteral("Tahoma"));
    bold.setBold(true);
    lblTitleText->setFont(bold);
    lblTitleText->setStyleSheet(QStringLiteral("color: white;"));
    imgRedRight = ImageLabel(lblTitle, "imgRedRight", FoldMark(true));
    imgRedRightMinimized = ImageLabel(lblTitle, "imgRedRightMinimized", FoldMark(false));
    title->addWidget(lblTitleText, 1);
    title->addWidget(imgRedRight);
    title->addWidget(imgRedRightMinimized);
    column->addWidget(lblTitle);

    Panel2 = new QFrame(panMain);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(24);
    Panel2->setFrameShape(QFrame::NoFrame);
    // The #Panel2 selector ties the border to the object name given above. A rule without it would
    // also apply to the buttons and labels inside the panel.
    Panel2->setStyleSheet(QStringLiteral("#Panel2 { border-top: 1px solid #A8ADB0; }"));
    auto *tools = new QHBoxLayout(Panel2);
    tools->setContentsMargins(2, 1, 4, 1);
    tools->setSpacing(2);
    btnConnect = SpeedButton(m_texts, Panel2, "btnConnect",
                             QT_TRANSLATE_NOOP("TfraNembo9", "Connect to dive computer and download logs"));
    btnConnect->setIcon(ConnectIcon());
    btnConnectToDC = SpeedButton(m_texts, Panel2, "btnConnectToDC",
                                 QT_TRANSLATE_NOOP("TfraNembo9", "Search for device (testing)"));
    btnDelete =
        SpeedButton(m_texts, Panel2, "btnDelete", QT_TRANSLATE_NOOP("TfraNembo9", "Delete selected item"));
    btnTestConnection =
        SpeedButton(m_texts, Panel2, "btnTestConnection",
                    QT_TRANSLATE_NOOP("TfraNembo9", "Check cable (remove device from cable first!)"));
    for (QToolButton *hidden : {btnConnectToDC, btnDelete, btnTestConnection})
        hidden->hide();
    cmbPort = new QComboBox(Panel2);
    cmbPort->setObjectName(QStringLiteral("cmbPort"));
    // Though hidden, the box still carries state: its current row is the chosen model, which SetDB
    // restores from the ini file and cmbPortSelect writes back.
    cmbPort->hide();
    lblModel = new QLabel(Panel2);
    lblModel->setObjectName(QStringLiteral("lblModel"));
    lblModel->hide();
    imgRedRightBottom = ImageLabel(Panel2, "imgRedRightBottom", FoldMark(true));
    for (QWidget *widget : std::initializer_list<QWidget *>{btnConnect, btnConnectToDC, btnDelete,
                                                            btnTestConnection, cmbPort, lblModel})
        tools->addWidget(widget);
    tools->addStretch(1);
    tools->addWidget(imgRedRightBottom);
    column->addWidget(Panel2);

    connect(btnConnect, &QToolButton::clicked, this, [this] { btnConnectClick(btnConnect); });
    connect(btnConnectToDC, &QToolButton::clicked, this, [this] { btnConnectToDCClick(btnConnectToDC); });
    connect(btnTestConnection, &QToolButton::clicked, this,
            [this] { btnTestConnectionClick(btnTestConnection); });
    connect(btnDelete, &QToolButton::clicked, this, [this] { btnDeleteClick(btnDelete); });
    // The activated signal comes from the user's choice and not from setCurrentIndex, so restoring
    // the saved row in the constructor or in SetDB neither writes the ini file nor clears the
    // tree.
    connect(cmbPort, &QComboBox::activated, this, [this] { cmbPortSelect(); });
    for (QWidget *clickable : std::initializer_list<QWidget *>{lblTitle, imgRedRight, imgRedRightMinimized,
                                                               imgRedRightBottom, lblTitleText})
        clickable->installEventFilter(this);

    popUpload = new QMenu(this);
    popUpload->setObjectName(QStringLiteral("popUpload"));
    mnuUpload = m_texts.Fixed(popUpload->addAction(QString()), "TfraNembo9",
                              QT_TRANSLATE_NOOP("TfraNembo9", "Upload"));
    mnuUpload->setVisible(false);
    mnuIgnoreLog = m_texts.Fixed(popUpload->addAction(QString()), "TfraNembo9",
                                 QT_TRANSLATE_NOOP("TfraNembo9", "Ignore log"));
    mnuUnIgnoreLog = m_texts.Fixed(popUpload->addAction(QString()), "TfraNembo9",
                                   QT_TRANSLATE_NOOP("TfraNembo9", "UnIgnore log"));
    mnuReadHistory = m_texts.Fixed(popUpload->addAction(QString()), "TfraNembo9",
                                   QT_TRANSLATE_NOOP("TfraNembo9", "Read history"));
    mnuConnectNembo9 = m_texts.Fixed(popUpload->addAction(QString()), "TfraNembo9",
                                     QT_TRANSLATE_NOOP("TfraNembo9", "Connect"));
    mnuConnect = popUpload->addMenu(QString());
    // A submenu carries its text as a title, so it registers its own lambda where the plain
    // actions go through Fixed.
    m_texts.Keep(mnuConnect, [this] { mnuConnect->setTitle(tr("Connect")); });
    // These six actions start without text. retranslateUi names them from its table of catalogue
    // ids, and the handlers table below connects them, so a further model needs an entry in both.
    mnuTessane = mnuConnect->addAction(QString());
    mnuPellix = mnuConnect->addAction(QString());
    mnuFennick = mnuConnect->addAction(QString());
    mnuNembo3 = mnuConnect->addAction(QString());
    mnuCorvane = mnuConnect->addAction(QString());
    mnuBrontel = mnuConnect->addAction(QString());
    mnuOther = m_texts.Fixed(mnuConnect->addAction(QString()), "TfraNembo9",
                             QT_TRANSLATE_NOOP("TfraNembo9", "Other"));
    mnuDeleteLogs = m_texts.Fixed(popUpload->addAction(QString()), "TfraNembo9",
                                  QT_TRANSLATE_NOOP("TfraNembo9", "Delete dives from logbook"));
    NumberingByDevice1 = m_texts.Fixed(popUpload->addAction(QString()), "TfraNembo9",
                                       QT_TRANSLATE_NOOP("TfraNembo9", "Numbering By Device"));
    NumberingByDevice1->setCheckable(true);
    connect(popUpload, &QMenu::aboutToShow, this, [this] { popUploadPopup(popUpload); });
    const std::pair<QAction *, void (TfraNembo9::*)(QObject *)> handlers[] = {
        {mnuIgnoreLog, &TfraNembo9::mnuIgnoreLogClick},
        {mnuUnIgnoreLog, &TfraNembo9::mnuUnIgnoreLogClick},
        {mnuReadHistory, &TfraNembo9::mnuReadHistoryClick},
        {mnuConnectNembo9, &TfraNembo9::mnuConnectNembo9Click},
        {mnuTessane, &TfraNembo9::mnuTessaneClick},
        {mnuPellix, &TfraNembo9::mnuPellixClick},
        {mnuFennick, &TfraNembo9::mnuFennickClick},
        {mnuNembo3, &TfraNembo9::mnuNembo3Click},
        {mnuCorvane, &TfraNembo9::mnuCorvaneClick},
        {mnuBrontel, &TfraNembo9::mnuBrontelClick},
        {mnuOther, &TfraNembo9::mnuOtherClick},
        {mnuDeleteLogs, &TfraNembo9::mnuDeleteLogsClick},
        {NumberingByDevice1, &TfraNembo9::NumberingByDevice1Click},
    };
    // The init-captures copy the action and the member pointer into the lambda. The copies are
    // needed because the handlers array ends with this method, while the connections live on.
    for (const auto &[action, handler] : handlers)
        connect(action, &QAction::triggered, this,
                [this, action = action, handler = handler] { (this->*handler)(action); });

    FTree = std::make_unique<TfraTree>(panMain, this, nullptr, popUpload);
    FTree->SetEditing(false);
    FTree->SetTreeName(TreeName::DeviceTree);
    FTree->SetMultiSelect(false);
    FTree->SetSortOrder(0, nullptr);
    TTreeList *list = FTree->GetTreeList();
    list->setHeaderHidden(true);
    // The argument list->itemDelegate() is evaluated before setItemDelegate takes effect, so the
    // new delegate receives the one the tree had until now. The lambda's pointer to this panel
    // stays valid because the destructor deletes the tree first.
    list->setItemDelegate(new TCellDrawDelegate(
        "TfraNembo9::TreeCustomDrawCell :",
        [this](const QModelIndex &index, QStyleOptionViewItem &option) { TreeCustomDrawCell(index, option); },
        list->itemDelegate(), list));
    column->addWidget(FTree.get(), 1);
}

bool TfraNembo9::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease)
        lblTitleClick(watched);
    return QFrame::eventFilter(watched, event);
}

void TfraNembo9::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    FrameResize();
}

void TfraNembo9::FrameResize()
{
    // The title and tool bar layouts keep the fold marks right-aligned; nothing is placed by hand.
    GuardedCall("TfraNembo9::FrameResize :", [this] {
        if (imgRedRightBottom != nullptr)
            imgRedRightBottom->setContentsMargins(0, 0, 1, 0);
    });
}

// Until SetDB has supplied a notifier the codes are dropped, so the other methods can call this
// without checking.
void TfraNembo9::Notify(unsigned int code, int value)
{
    if (FNotifier != nullptr)
        FNotifier->Notify(this, code, value, -1);
}

// The same id is passed as node and as parent, which is how a top-level node is asked for;
// LoadDeviceTree does the same for its devices. Throughout the tree, type 3 marks a device and
// type 33 a dive.
void TfraNembo9::AddPlaceholderNode()
{
    FTree->AddNode(PlaceholderId, 3, PlaceholderId, FixString(895), TDateTime::Now(), DeviceImage, nullptr);
}

// The data module and the notifier are stored first because LoadDeviceTree uses both. With a null
// data module the settings are left alone and LoadDeviceTree returns at once, so the tree keeps
// what it shows.
void TfraNembo9::SetDB(TNembo9Data *data, MNotifier *notifier)
{
    GuardedCall("TfraNembo9::SetDB:", [&] {
        FDataModule = data;
        FNotifier = notifier;
        if (FDataModule != nullptr) {
            const TIniFile ini(platform::IniFilePath());
            const int selected = ini.ReadInteger(SettingsSection, SelectedDeviceKey, cmbPort->currentIndex());
            // The ini value may be out of range for the list. With the ten entries of
            // ModelChoices, rows 0 to 9 are taken, while -1 or 12 leaves the current row in place.
            if (selected >= 0 && selected < cmbPort->count())
                cmbPort->setCurrentIndex(selected);
            const int numbering = ini.ReadInteger(
                SettingsSection, QStringLiteral("NumberingByDevice%1").arg(FDataModule->CurrentUserId), 0);
            // setChecked does not emit triggered, the signal the menu handlers are connected to,
            // so restoring the tick does not run NumberingByDevice1Click. The key is kept per
            // user: user 7 reads NumberingByDevice7.
            NumberingByDevice1->setChecked(numbering != 0);
        }
        LoadDeviceTree(0);
    });
}

void TfraNembo9::SetImages(const TImageList *images)
{
    FTree->SetStateImages(images);
}

void TfraNembo9::SetSettingsPage(TfrabNembo9 *page)
{
    FSettingsPage = page;
    if (page == nullptr)
        return;
    // Both callbacks hold a bare pointer to this panel, so the page may call them only while the
    // panel exists. Reading from the page takes the same path as a double click on a device node.
    page->OnUpdateSettings = [this] { UpdateSettings(); };
    page->OnReadDevice = [this] { SallowTreeClick(this); };
}

// The order matters: the nodes point into the records that FLogNodes owns, so the nodes must be
// gone before the records are released.
void TfraNembo9::ClearList()
{
    GuardedCall("TfraNembo9::ClearList:", [this] {
        FTree->Clear();
        FLogNodes.clear();
    });
}

// Leading zeros and outer blanks do not count: " 0042 " gives 42. Text that is not a number, or is
// too large for an int, gives 0, the value LoadDeviceTree takes as no serial to look for.
int TfraNembo9::StoredSerial(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Rebuilds the whole tree in one pass over the sorted dive rows: a change of model or serial opens
// a new device node, and the rows that follow hang below it. A serial other than 0 names the
// device to focus afterwards; with 0, or when no device matches, the first node is selected.
void TfraNembo9::LoadDeviceTree(int serial)
{
    GuardedCall("", [&] {
        if (FDataModule == nullptr)
            return;
        TNembo9Data &db = *FDataModule;
        const bool numbering =
            TIniFile(platform::IniFilePath())
                .ReadInteger(SettingsSection, QStringLiteral("NumberingByDevice%1").arg(db.CurrentUserId),
                             0) != 0;

        // The grouping below relies on this sort order. If the rows of one instrument were not
        // next to each other, it would get several device nodes, and the dive numbers would start
        // again at 1 in each.
        const QString sql =
            QStringLiteral("SELECT ITEMID, NAME, STARTTIME, T_CUSTOM1, T_CUSTOM5, I_CUSTOM23, I_CUSTOM5, "
                           "B_CUSTOM2 FROM ITEMS "
                           "WHERE USERID = ? AND TYPE = ? AND T_CUSTOM1 <> '0' AND T_CUSTOM1 <> '' "
                           "ORDER BY T_CUSTOM1, T_CUSTOM5, STARTTIME");
        const QVariantList params{db.CurrentUserId, 33};
        // The data set is created on the first load and only refreshed after that. A failed
        // creation leaves FTreeSlot at -1, so the next load tries again.
        if (FTreeSlot == -1) {
            const int slot = db.CreateDataSet(sql, nullptr, QString(), QString(), clUseClient, ltPessimistic,
                                              1000, ctKeyset, params);
            if (slot < 0)
                return;
            FTreeSlot = slot;
            db.OpenDataSet(FTreeSlot);
        } else {
            db.RefreshDataSet2(FTreeSlot, sql, params);
        }
        // A query that failed counts as no rows; the data store has reported it.
        const int count = std::max(db.GetDataSetRecordCount(FTreeSlot), 0);
        db.FirstDataSetRecord(FTreeSlot);

        ClearList();
        FTree->BeginUpdate();
        // Device ids count up from below zero to stay apart from the dives, whose ids are row
        // numbers from 0. The first device gets -999, and the ids stay negative for up to 999
        // devices.
        int deviceId = -1000;
        int counter = 0;
        QString previousModel, previousSerial;
        QStandardItem *selectNode = nullptr;
        int selectItemId = 0;
        for (int row = 0; row < count; ++row) {
            const QString model = db.ReadFieldAsString(FTreeSlot, QStringLiteral("T_CUSTOM1"));
            const QString serialText = db.ReadFieldAsString(FTreeSlot, QStringLiteral("T_CUSTOM5"));
            const TDateTime start(db.ReadField(FTreeSlot, QStringLiteral("STARTTIME")).toDouble());
            const int rowSerial = StoredSerial(serialText);
            // The query leaves out empty models, so an empty previousModel can only mean the first
            // row. Serials are compared as text here, not as numbers: "07" and "7" under one model
            // make two device nodes, although StoredSerial gives 7 for both.
            if (previousModel.isEmpty() || serialText != previousSerial || model != previousModel) {
                counter = 1;
                ++deviceId;
                QStandardItem *device = FTree->AddNode(
                    deviceId, 3, deviceId, model + QStringLiteral(" (") + serialText + QStringLiteral(")"),
                    start, DeviceImage, nullptr);
                if (serial != 0 && rowSerial == serial)
                    selectNode = device;
                previousModel = model;
                previousSerial = serialText;
            }

            // The node receives only the bare pointer; the entry in FLogNodes keeps the record
            // alive. A record that gets no node below is released at the end of its turn.
            auto record = std::make_shared<nodedata>();
            record->Type = 33;
            record->Index = row;
            record->Parent = row;
            record->ItemId = db.ReadField(FTreeSlot, QStringLiteral("ITEMID")).toInt();
            record->DiveId = db.ReadField(FTreeSlot, QStringLiteral("I_CUSTOM23")).toInt();
            record->Series = db.ReadField(FTreeSlot, QStringLiteral("I_CUSTOM5")).toInt();
            record->Serial = rowSerial;
            record->StartTime = start;
            // Read as a number and compared with 0, so an empty field counts as not ignored and
            // any value other than 0 as ignored.
            record->Ignored = db.ReadField(FTreeSlot, QStringLiteral("B_CUSTOM2")).toDouble() != 0 ? 1 : 0;
            const QString storedName = db.ReadFieldAsString(FTreeSlot, QStringLiteral("NAME"));
            QString name = storedName;
            // The mark is removed from the shown name only. storedName stays as read because the
            // test below compares it with PlaceholderDiveName.
            name.remove(QStringLiteral(" ~"));
            if (numbering)
                name = QString::number(counter) + QStringLiteral(". ") + name;
            record->Name = name;

            // An ignored row that still bears the placeholder name gets no node and does not
            // advance the counter, so the numbers have no gap: a shown, a hidden and a shown dive
            // are numbered 1 and 2. The device node is already there by then, even if all its
            // dives are hidden.
            if (!(record->Ignored && storedName == PlaceholderDiveName)) {
                FTree->AddNode(row, 33, deviceId, record->Name, start, DiveImage, record.get());
                ++counter;
                FLogNodes.push_back(record);
            }
            // Each matching row overwrites the id, and the rows come sorted by start time, so the
            // device's latest dive remains: items 12, 15 and 19 in that order leave 19 for the
            // notification below. Hidden rows count here too.
            if (selectNode != nullptr && rowSerial == serial)
                selectItemId = record->ItemId;
            db.NextDataSetRecord(FTreeSlot);
        }
        FTree->EndUpdate();
        FTree->CollapseLevel(0);

        TTreeList *list = FTree->GetTreeList();
        QStandardItemModel *nodes = FTree->Model();
        if (selectNode != nullptr) {
            list->expand(selectNode->index());
            // NoUpdate moves the current index and leaves the selection as it is. The two are
            // separate: FocusedTitle, and through it the choice of model to connect to, reads the
            // current index.
            list->selectionModel()->setCurrentIndex(selectNode->index(), QItemSelectionModel::NoUpdate);
            Notify(NotifyCode::SelectDeviceItem, selectItemId);
        } else if (nodes->rowCount() > 0) {
            const QModelIndex first = nodes->index(0, 0);
            list->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
            list->selectionModel()->clearSelection();
            list->selectionModel()->select(first, QItemSelectionModel::Select);
        }
    });
}

void TfraNembo9::lblTitleClick(QObject *)
{
    GuardedCall("TfraNembo9::LblTiltleClick: ", [this] {
        // The state is switched before OnLayoutChange runs, so a handler that asks for it already
        // sees the new one.
        FCollapsed = FCollapsed == 0 ? 1 : 0;
        if (OnLayoutChange)
            OnLayoutChange(this);
        const bool expanded = FCollapsed == 0;
        // The colour is written as hexadecimal digits, here bec4c8. The padding to six places
        // matters for a colour whose red part is below 0x10, which would otherwise lose a digit
        // and name another colour.
        lblTitleText->setStyleSheet(
            expanded ? QStringLiteral("color: white;")
                     : QStringLiteral("color: #%1;").arg(CollapsedTitle, 6, 16, QLatin1Char('0')));
        imgRedRight->setVisible(expanded);
        imgRedRightMinimized->setVisible(!expanded);
    });
}

void TfraNembo9::ToolPanelClick(QObject *)
{
    GuardedCall("TfraNembo9::Panel1Click:", [this] {
        if (FSettingsPage != nullptr)
            FSettingsPage->raise();
        Notify(NotifyCode::ShowDeviceSettings, 301);
    });
}

void TfraNembo9::cmbPortSelect()
{
    // The model the diver picked is the one the panel starts with next time.
    TIniFile(platform::IniFilePath())
        .WriteInteger(SettingsSection, SelectedDeviceKey, cmbPort->currentIndex());
    if (FSettingsPage != nullptr)
        FSettingsPage->raise();
    // With the name empty, a later language change does not bring back the model shown before; see
    // retranslateUi.
    FModelName.clear();
    ClearList();
    AddPlaceholderNode();
    Notify(NotifyCode::ShowDeviceSettings, 301);
}

// processEvents lets the new text appear while a long read holds the thread. Other waiting events,
// clicks included, are handled as well before this returns, so a caller must have its own state in
// order before calling.
void TfraNembo9::SetStatus(const QString &text)
{
    FStatusText = text;
    if (OnStatusText)
        OnStatusText(this);
    QCoreApplication::processEvents();
}

// The number written here is the one SallowTreeClick opens next time, with 3 as its default when
// none was ever stored. It should therefore be a port on which an instrument answered.
void TfraNembo9::SetPort(int port)
{
    FPort = port;
    if (OnPortChange)
        OnPortChange(this);
    TIniFile(platform::IniFilePath()).WriteInteger(PortSection, QStringLiteral("LastGoodPort"), port);
}

// Looks for a dive of the current user by dive id, start time and, for ids above 0, serial. The
// placeholders are bound by position, so each clause added to the text needs its value appended at
// the same point.
TNembo9Data::LogExistence TfraNembo9::LogAlReadyExists(int diveId, int serial, TDateTime start)
{
    using Existence = TNembo9Data::LogExistence;
    try {
        if (FDataModule == nullptr)
            return Existence::CouldNotTell;
        TNembo9Data &db = *FDataModule;
        QString sql = QStringLiteral("SELECT ITEMID, B_CUSTOM2 FROM ITEMS WHERE I_CUSTOM23 = ?");
        QVariantList params{diveId};
        // The instrument gives no dive id to some dives; their serial is not compared.
        if (diveId > 0) {
            sql += QStringLiteral(" AND T_CUSTOM5 = ?");
            // The serial is compared as text in the form QString::number gives, without leading
            // zeros: 1020304 does not match a stored "01020304".
            params << QString::number(serial);
        }
        sql += QStringLiteral(" AND ROUND(STARTTIME * 86400) = ? AND TYPE = ? AND USERID = ?");
        // A start time counts in days and is a floating-point number, so both sides are rounded to
        // whole seconds before comparing; 45000.5 becomes 3888043200. That no longer fits 32 bits,
        // hence the 64-bit type.
        params << static_cast<qint64>(std::llround(start.Val() * 86400.0)) << 33 << db.CurrentUserId;
        // QuerySlot belongs to the data module and is refilled here, so a caller must not be
        // stepping through rows of that slot when it asks.
        db.RefreshDataSet2(db.QuerySlot, sql, params);
        const int rows = db.GetDataSetRecordCount(db.QuerySlot);
        if (rows < 0)
            return Existence::CouldNotTell;
        if (rows == 0) {
            FFoundIgnored = false;
            return Existence::DoesNotExist;
        }
        db.FirstDataSetRecord(db.QuerySlot);
        // Of several matching rows the first is taken. When no row matches, only FFoundIgnored is
        // reset and FFoundItemId keeps its earlier value, so the id has a meaning only after a row
        // was found.
        FFoundItemId = db.ReadField(db.QuerySlot, QStringLiteral("ITEMID")).toInt();
        FFoundIgnored = db.ReadField(db.QuerySlot, QStringLiteral("B_CUSTOM2")).toDouble() != 0;
        return Existence::Exists;
    } catch (...) {
        // An exception answers Exists, while a query that fails without one answers CouldNotTell;
        // callers must tell the two apart.
        ReportCurrentException(QStringLiteral("TfraNembo9::LogAlReadyExists :"));
        return Existence::Exists;
    }
}

// Two digits at least for each part: 1, 2, 3 and 4 give "01020304", and a part of 100 or more
// takes three. snprintf cuts the text at 15 characters plus the terminator.
QString TfraNembo9::SerialDigits(const Varvik::DeviceInfo &device)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d%02d", device.serial[0], device.serial[1], device.serial[2],
                  device.serial[3]);
    return QString::fromLatin1(text);
}

// The conversion drops leading zeros, so "01020304" becomes 1020304. Digits that exceed the range
// of an int give 0.
int TfraNembo9::SerialNumber(const Varvik::DeviceInfo &device)
{
    return SerialDigits(device).toInt();
}

// The caption has the same shape as the device titles of LoadDeviceTree, model and then serial in
// brackets, which is what lets MakeNodeKey recognise a device that came from the logbook. Model 18
// with serial parts 1, 2, 3, 4 gives text 14018 followed by " (1020304)".
QString TfraNembo9::DeviceCaption(const Varvik::DeviceInfo &device)
{
    return FixString(14000 + device.version[0]) + QStringLiteral(" (") +
           QString::number(SerialNumber(device)) + QStringLiteral(")");
}

// Works from the record members and not from its argument, so FDeviceInfo and the histories must
// be filled before the call. Reading the same device again replaces its entry in FDevices.
void TfraNembo9::MakeNodeKey(const QString &)
{
    const QString caption = DeviceCaption(FDeviceInfo);
    FDevices[caption] = Varvik::TreeComputerData{FDiveHistory, FPersonalInfo, FDeviceInfo, FFreeDiveHistory};

    // Device nodes are the top-level nodes and the devices read under the "Not connected" placeholder;
    // a device already shown under either is focused, not added again.
    QStandardItemModel *nodes = FTree->Model();
    QStandardItem *focused = nullptr;
    // A std::function is used because the search calls itself for nested devices. Dive nodes are
    // passed over without looking below them, and the search does not stop at a hit, so the last
    // node with this caption wins.
    const std::function<void(QStandardItem *)> look = [&](QStandardItem *parent) {
        for (int r = 0; r < parent->rowCount(); ++r) {
            QStandardItem *node = parent->child(r);
            const TTreeData *record = TfraTree::RecordOfItem(node);
            if (record == nullptr || record->Type != 3)
                continue;
            if (record->Title == caption)
                focused = node;
            look(node);
        }
    };
    look(nodes->invisibleRootItem());
    if (focused == nullptr)
        focused = FTree->AddNode(SerialNumber(FDeviceInfo), 3, PlaceholderId, caption, TDateTime::Now(),
                                 DeviceImage, nullptr);
    FTree->CollapseLevel(0);
    QItemSelectionModel *selection = FTree->GetTreeList()->selectionModel();
    selection->setCurrentIndex(focused->index(), QItemSelectionModel::NoUpdate);
    selection->clearSelection();
    selection->select(focused->index(), QItemSelectionModel::Select);
}

// All four members are assigned before MakeNodeKey, which builds the caption from FDeviceInfo and
// stores the four together under it.
void TfraNembo9::SetDeviceData(const QString &, Varvik::DiveHistory history, Varvik::PersonalInfo personal,
                               Varvik::DeviceInfo device, Varvik::FreeDiveHistory freeDive)
{
    FDiveHistory = history;
    FPersonalInfo = personal;
    FDeviceInfo = device;
    FFreeDiveHistory = freeDive;
    MakeNodeKey(QString());
}

// Nothing is stopped on the spot: the request is only recorded in FCancel, for the running work to
// notice. Hiding the button keeps the user from asking twice, and the flag is set even when there
// is no progress window.
void TfraNembo9::ProgressCancel()
{
    if (frmProgress != nullptr) {
        frmProgress->ShowCancelButton(false);
        frmProgress->SetMessage(FixString(13276) + QStringLiteral("..."));
    }
    FCancel = true;
}

// The current cell may lie in another column, so the title is fetched from column 0 of its row.
// With no current node the result is empty.
QString TfraNembo9::FocusedTitle() const
{
    const QModelIndex current = FTree->GetTreeList()->currentIndex();
    return current.isValid() ? current.siblingAtColumn(0).data(Qt::DisplayRole).toString() : QString();
}

// Takes the first word of a device title, at most 19 characters: "Pellix (1020304)" gives
// "Pellix". The test for text 14019 must come before the split, which would keep just the first
// word of that name. A blank title gives an empty name.
QString TfraNembo9::ReadModelName(const QString &nodeTitle)
{
    if (nodeTitle.contains(FixString(14019)))
        return QStringLiteral("Corvane3");
    const QStringList words = nodeTitle.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.front().left(19);
}

void TfraNembo9::ReadDeviceRecords(Varvik::DiveComputer &device)
{
    // The device info has to be read first: its model code decides below whether the free-dive
    // history is asked for.
    device.getDeviceInfo(FDeviceInfo);
    device.getPersonalInfo(FPersonalInfo);
    device.getDiveHistory(FDiveHistory);
    // Only model 18 keeps a free-dive history; another model leaves the last one read as it was.
    if (FDeviceInfo.version[0] == 18)
        device.getFreeDiveHistory(FFreeDiveHistory);
}

// Connects to the focused device on the last good port, reads its records, and then updates the
// tree and the settings page. Without an answer the tree and the records stay as they were, but
// the status text, the closing of the progress window and the notification still follow.
void TfraNembo9::SallowTreeClick(QObject *)
{
    std::unique_ptr<Varvik::DiveComputer> device;
    GuardedCall("TfraNembo9::TreeClick:", [&] {
        if (FSettingsPage != nullptr)
            FSettingsPage->raise();
        FPort = TIniFile(platform::IniFilePath()).ReadInteger(PortSection, QStringLiteral("LastGoodPort"), 3);
        SetStatus(FixString(685));
        // The bytes are kept in a named variable because constData points into them and must stay
        // valid during the constructor call below.
        const QByteArray model = ReadModelName(FocusedTitle()).toLatin1();
        device = std::make_unique<Varvik::DiveComputer>(FPort, model.constData());
        if (!device->isConnected()) {
            // The first connection is released before the second is made. Assigning the new object
            // directly would construct it while the old one still existed, with both on the same
            // port.
            device.reset();
            device = std::make_unique<Varvik::DiveComputer>(FPort, "");
        }
        const bool answered = device->isConnected();
        if (answered) {
            SetStatus(FixString(12094));
            ReadDeviceRecords(*device);
            MakeNodeKey(QString());
            ShowDeviceData();
            FModelCode = FDeviceInfo.version[0];
            SetDeviceModel(QString());
        }
        // "Download finished" would tell the diver that a device was read.
        SetStatus(FixString(answered ? 12087 : 550));
        HideSharedProgress();
        Notify(NotifyCode::ShowDeviceSettings, 301);
        device.reset();
    });
}

// Ignored dives are drawn grey and the others black. The cast holds because LoadDeviceTree
// attaches a nodedata to its dive nodes, while device nodes carry a null pointer and are left to
// the default colours.
void TfraNembo9::TreeCustomDrawCell(const QModelIndex &index, QStyleOptionViewItem &option) const
{
    const TTreeData *record = UnselectedDiveTitleRecord(index, option);
    if (record == nullptr || record->Data == nullptr)
        return;
    const bool ignored = static_cast<const nodedata *>(record->Data)->Ignored != 0;
    option.palette.setColor(QPalette::Text, ignored ? QColor(0x80, 0x80, 0x80) : QColor(Qt::black));
}

// --- MTreeNotifier

void TfraNembo9::SelectionChanged(QObject *, TTreeDataList &records, unsigned char kind)
{
    // Acts on a single node only. A click on a dive reports its item id; a click on a device just
    // switches the shown model without using the cable, and a double click on a device reads it. A
    // double click on a dive does nothing here.
    if (kind == SelectionKind::None || records.size() != 1)
        return;
    const TTreeData *record = records.front();
    const QString title = record->Title;
    const bool dive = record->Type == 33;
    const int itemId =
        dive && record->Data != nullptr ? static_cast<const nodedata *>(record->Data)->ItemId : 0;
    if (kind == SelectionKind::Click) {
        if (dive) {
            Notify(NotifyCode::SelectDeviceItem, itemId);
        } else {
            SetDeviceModel(title);
            Notify(NotifyCode::ShowDeviceSettings, 301);
        }
    } else if (kind == SelectionKind::DoubleClick && !dive) {
        SallowTreeClick(this);
    }
}

void TfraNembo9::CanSelectNode(QObject *, int, bool &) {}

void TfraNembo9::NodeEdited(QObject *, TTreeData *) {}

// All or nothing: one device node or one ignored dive among the records refuses the whole drag,
// and so does an empty list.
void TfraNembo9::CanDrag(TTreeDataList &records, bool &allow)
{
    allow = !records.empty();
    for (const TTreeData *record : records) {
        // The cast alone touches no data. The pointer is followed only after the type test in the
        // next line has ruled out device nodes.
        const auto *dive = static_cast<const nodedata *>(record->Data);
        if (record->Type != 33 || dive == nullptr || dive->Ignored)
            allow = false;
    }
}

// The tree is a source for dragging and never a target, which is why DragDrop has nothing to do.
void TfraNembo9::DragOver(QObject *, TTreeDataList &, TTreeData *, bool &accept)
{
    accept = false;
}

void TfraNembo9::DragDrop(QObject *, QObject *, TTreeDataList &, TTreeData *) {}

// The flag is left as the tree passed it in, so this panel neither grants nor refuses a deletion;
// CanSelectNode treats its flag the same way.
void TfraNembo9::DeleteNodes(QObject *, TTreeDataList &, bool &) {}

void TfraNembo9::NodesDeleted(QObject *, TTreeDataList &) {}
