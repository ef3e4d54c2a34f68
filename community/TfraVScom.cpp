// The community panel: its form, the tree of the user's service items, connecting, the tree's answers,
// downloads and uploads by drag and drop, deleting, the travel report record and folding.
#include "TfraVScom.h"

#include "datastore/TNembo9Data.h"
#include "datastore/helpers/FixString.h"
#include "platform/ClassLibraryColour.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/UserDialogs.h"
#include "platform/widgets/GuardedCall.h"
#include "shell/FraTree.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace
{
// List codes of the service's list entries and the node types the panel gives them.
constexpr int kOwnLog = 33;
constexpr int kTravelReport = 32;
constexpr int kCommunity = 92;
constexpr int kPublishedLog = 1111;
constexpr int kCommunityLog = 1112;
constexpr int kErrorEntry = -1;
// Logbook item types a drop from the logbook tree may carry.
constexpr int kLogbookShortcut = 55;
// Images of the logbook's item-type list.
constexpr int kImagePublished = 16;
constexpr int kImageLog = 3;
constexpr int kImageReportPublished = 15;
constexpr int kImageReport = 14;
constexpr int kImageGroup = 2;
constexpr int kImageRoot = 0;

// The root's type and its catalogue caption while the panel is not connected.
constexpr int RootType = 3;
constexpr int RootCaptionText = 895;
// The group nodes under the root while connected, in the order they are added.
struct FixedGroup {
    int id, type, caption;
};
constexpr FixedGroup FixedGroups[] = {{TfraVScom::PublishedGroupId, 37, 13398},
                                      {TfraVScom::TravelReportsGroupId, 35, 13399},
                                      {TfraVScom::CommunitiesGroupId, 38, 12399},
                                      {TfraVScom::OwnLogsGroupId, 36, 13400}};

const std::vector<int> kTypeOrder{3, 36, 38, 35, 37};
const QString kDefaultServiceName = QStringLiteral("Radorarirezi");
const QString kServiceNameKey = QStringLiteral("ServiceName");

// The corner pictures: a chevron pointing up while the panel is open (folding it), down while folded.
QPixmap Chevron(bool folded)
{
    QPixmap pixmap(45, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(190, 30, 40), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (folded)
        p.drawPolyline(QPolygonF({{27, 7}, {32, 12}, {37, 7}}));
    else
        p.drawPolyline(QPolygonF({{27, 12}, {32, 7}, {37, 12}}));
    return pixmap;
}

// The connect button's picture: two linked rings.
QIcon ConnectIcon()
{
    QPixmap pixmap(18, 18);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 90, 160), 2));
    p.drawEllipse(QRectF(2, 5, 8, 8));
    p.setPen(QPen(QColor(200, 120, 20), 2));
    p.drawEllipse(QRectF(8, 5, 8, 8));
    return QIcon(pixmap);
}

QToolButton *Picture(QWidget *parent, const QPixmap &pixmap)
{
    auto *button = new QToolButton(parent);
    button->setFixedSize(pixmap.size());
    button->setIcon(QIcon(pixmap));
    button->setIconSize(pixmap.size());
    button->setAutoRaise(true);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void Fill(QWidget *widget, const QColor &colour)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

// What an operation copies of a node before it talks to the service: the tree's report list is refilled
// by the next selection report, which the event loop may run while a request waits.
struct NodeCopy {
    int itemId;
    int type;
    QString title;
};

std::vector<NodeCopy> Copy(const TTreeDataList &records)
{
    std::vector<NodeCopy> copies;
    for (const TTreeData *record : records)
        copies.push_back({record->ItemId, record->Type, record->Title});
    return copies;
}
} // namespace

// Marks a service operation of the panel as under way for as long as it lives; its requests are one
// sequence, which the wait form's Cancel stops as a whole.
class TfraVScom::Running
{
public:
    explicit Running(TfraVScom &panel) : m_panel(panel), m_sequence(panel.m_connection)
    {
        ++m_panel.m_running;
    }
    ~Running() { --m_panel.m_running; }

private:
    TfraVScom &m_panel;
    TVSConnector::Sequence m_sequence;
};

// ------------------------------------------------------------------------------------ construction

TfraVScom::TfraVScom(QWidget *owner) : QFrame(owner)
{
    setObjectName(QStringLiteral("fraVScom"));
    setCursor(Qt::PointingHandCursor);
    GuardedCall("TfraVScom::Constructor:", [&] {
        m_serviceName = ServiceName();
        m_connection.SetListEntryCallback(
            [this](std::unique_ptr<DownloadedListItems> entry) { return AddItemToTree(std::move(entry)); });
        m_report = std::make_unique<Nembo9TravelReport>();

        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        panMain = new QFrame(this);
        panMain->setObjectName(QStringLiteral("panMain"));
        panMain->setFrameStyle(QFrame::Panel | QFrame::Raised);
        Fill(panMain, platform::ClassLibraryColour(PanelColour));
        outer->addWidget(panMain);
        auto *main = new QVBoxLayout(panMain);
        main->setContentsMargins(1, 1, 1, 1);
        main->setSpacing(0);

        lblTitle = new QLabel(QStringLiteral("  ") + m_serviceName, panMain);
        lblTitle->setObjectName(QStringLiteral("lblTitle"));
        // The service's name alone.
        lblTitle->setProperty("showsData", true);
        lblTitle->setFixedHeight(20);
        lblTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        QFont titleFont(QStringLiteral("Tahoma"));
        titleFont.setPixelSize(12);
        titleFont.setBold(true);
        lblTitle->setFont(titleFont);
        Fill(lblTitle, platform::ClassLibraryColour(PanelColour));
        lblTitle->setStyleSheet(QStringLiteral("color: white;"));
        main->addWidget(lblTitle);
        imgRedRight = Picture(lblTitle, Chevron(false));
        imgRedRight->setObjectName(QStringLiteral("imgRedRight"));
        imgRedRightMinimized = Picture(lblTitle, Chevron(true));
        imgRedRightMinimized->setObjectName(QStringLiteral("imgRedRightMinimized"));

        Panel2 = new QFrame(panMain);
        Panel2->setObjectName(QStringLiteral("Panel2"));
        Panel2->setFixedHeight(23);
        main->addWidget(Panel2);
        btnConnect = new QToolButton(Panel2);
        btnConnect->setObjectName(QStringLiteral("btnConnect"));
        btnConnect->setAutoRaise(true);
        btnConnect->setGeometry(0, 0, 23, 23);
        btnConnect->setIcon(ConnectIcon());
        bvlMiddle = new QFrame(Panel2);
        bvlMiddle->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        imgRedRightBottom = Picture(Panel2, Chevron(false));
        imgRedRightBottom->setObjectName(QStringLiteral("imgRedRightBottom"));

        popConfirm = new QMenu(this);
        miSend = popConfirm->addAction(QString());
        popMenu = new QMenu(this);
        mnuDelete = popMenu->addAction(QString());
        mnuAddTravelReport = popMenu->addAction(QString());
        mnuEditTravelReport = popMenu->addAction(QString());
        mnuViewLogs = popMenu->addAction(QString());
        mnuViewLogs->setVisible(false);

        // The panel opens the popup itself, so that it decides on every right-click whether there is a
        // menu at all: Qt would open a menu whose items are all hidden as an empty popup window.
        m_tree = new TfraTree(panMain, this, nullptr, nullptr);
        m_tree->GetTreeList()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_tree->GetTreeList(), &QWidget::customContextMenuRequested, this,
                [this](const QPoint &at) { ShowPopupMenu(at); });
        // The diver's own clicks, told apart from the tree's later reports of the same selection.
        m_treeViewport = m_tree->GetTreeList()->viewport();
        m_treeViewport->installEventFilter(this);
        m_tree->SetSortOrder(2, &kTypeOrder);
        m_tree->SetEditing(false);
        m_tree->SetTreeName(TreeName::VSTree);
        main->addWidget(m_tree, 1);

        connect(imgRedRight, &QToolButton::clicked, this, [this] { lblTitleClick(); });
        connect(imgRedRightMinimized, &QToolButton::clicked, this, [this] { lblTitleClick(); });
        connect(imgRedRightBottom, &QToolButton::clicked, this, [this] { lblTitleClick(); });
        connect(btnConnect, &QToolButton::clicked, this, [this] { btnConnectClick(); });
        connect(miSend, &QAction::triggered, this, [this] { miSendClick(); });
        connect(mnuDelete, &QAction::triggered, this, [this] { mnuDeleteClick(); });
        connect(mnuAddTravelReport, &QAction::triggered, this, [this] { mnuAddTravelReportClick(); });
        connect(mnuEditTravelReport, &QAction::triggered, this, [this] { mnuEditTravelReportClick(); });
        connect(mnuViewLogs, &QAction::triggered, this, [this] { mnuViewLogsClick(); });
        // Clicks on the background, the title and the button row ask for the account page; the pictures
        // follow the right edge whenever the bars get their width.
        for (QWidget *area : {static_cast<QWidget *>(panMain), static_cast<QWidget *>(lblTitle),
                              static_cast<QWidget *>(Panel2)})
            area->installEventFilter(this);

        imgRedRight->show();
        imgRedRightMinimized->hide();
        retranslateUi();
    });
}

void TfraVScom::retranslateUi()
{
    btnConnect->setToolTip(tr("Connect to %1").arg(m_serviceName));
    miSend->setText(tr("Send"));
    mnuDelete->setText(tr("Delete"));
    mnuAddTravelReport->setText(tr("Add travel report"));
    mnuEditTravelReport->setText(tr("Edit travel report"));
    mnuViewLogs->setText(tr("View logs"));
    RetitleFixedNodes();
}

void TfraVScom::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        GuardedCall("TfraVScom::changeEvent :", [&] { retranslateUi(); });
    QFrame::changeEvent(event);
}

TfraVScom::~TfraVScom()
{
    GuardedCall("TfraVScom::~TfraVScom  :", [&] {
        // The tree's records point at the entries: the tree goes first.
        if (m_treeViewport != nullptr)
            m_treeViewport->removeEventFilter(this);
        m_treeViewport = nullptr;
        delete m_tree;
        m_tree = nullptr;
        m_entries.clear();
    });
}

QString TfraVScom::ServiceName()
{
    const QString name =
        TIniFile(platform::IniFilePath()).ReadString(community::kSettingsSection, kServiceNameKey, QString());
    return name.trimmed().isEmpty() ? kDefaultServiceName : name.trimmed();
}

bool TfraVScom::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != nullptr && watched == m_treeViewport) {
        // Seen before the tree handles them; the tree's own handling goes on.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m_clicked = true;
        else if (event->type() == QEvent::MouseButtonDblClick)
            m_doubleClicked = true;
        return false;
    }
    if (event->type() == QEvent::Resize && (watched == lblTitle || watched == Panel2))
        FrameResize();
    if (event->type() == QEvent::MouseButtonRelease) {
        // Handled here, so that a click on the title does not reach the panel below it as well.
        VSFrameActiveNotify();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

// ------------------------------------------------------------------------------- owner operations

void TfraVScom::SetImages(const TImageList *images)
{
    m_tree->SetStateImages(images);
}

void TfraVScom::SetDB(TNembo9Data *db, MNotifier *notifier)
{
    GuardedCall("TfraVSCom::SetDB -> ", [&] {
        m_db = db;
        m_notifier = notifier;
        m_connection.SetDB(db);
    });
}

void TfraVScom::ClearTree()
{
    m_tree->Clear();
    m_entries.clear();
}

QStandardItem *TfraVScom::AddFixedNode(int id, int type, int image, const QString &title)
{
    return m_tree->AddNode(id, type, RootId, title, TDateTime::Now(), image, nullptr);
}

void TfraVScom::RetitleFixedNodes()
{
    // The groups are there only while the tree shows the service's lists; then the root is the service.
    const bool connected = FindNode(PublishedGroupId, FixedGroups[0].type) != nullptr;
    if (QStandardItem *root = FindNode(RootId, RootType)) {
        const QString title = connected ? m_serviceName : FixString(RootCaptionText);
        root->setText(title);
        TfraTree::RecordOfItem(root)->Title = title;
    }
    for (const FixedGroup &group : FixedGroups)
        if (QStandardItem *node = FindNode(group.id, group.type)) {
            node->setText(FixString(group.caption));
            TfraTree::RecordOfItem(node)->Title = node->text();
        }
}

void TfraVScom::ResetAllValuesFromTree()
{
    GuardedCall("TfraVScom::ResetAllValuesFromTree :", [&] {
        ClearTree();
        m_tree->AddNode(RootId, RootType, RootId, FixString(RootCaptionText), TDateTime::Now(), kImageRoot,
                        nullptr);
    });
}

void TfraVScom::VSFrameActiveNotify()
{
    GuardedCall("TfraVScom::VSFrameActiveNotify :", [&] {
        if (m_notifier != nullptr)
            m_notifier->Notify(this, NotifyCode::ShowCommunityAccount, -1, -1);
    });
}

void TfraVScom::btnConnectClick()
{
    GuardedCall("TfraVScom::btnConnectClick :", [&] {
        if (Busy())
            return;
        VSFrameActiveNotify();
        if (m_db != nullptr && m_db->HasWebLogin())
            RefreshList();
    });
}

void TfraVScom::RefreshList()
{
    GuardedCall("TfraRadoraRirezi::RefreshList :", [&] {
        if (Busy())
            return;
        Running running(*this);
        ClearTree();
        m_tree->BeginUpdate();
        m_tree->AddNode(RootId, RootType, RootId, m_serviceName, TDateTime::Now(), kImageRoot, nullptr);
        for (const FixedGroup &group : FixedGroups)
            AddFixedNode(group.id, group.type, kImageGroup, FixString(group.caption));
        m_tree->EndUpdate();
        m_tree->BeginUpdate();
        {
            // The tree frame hangs new nodes only under parents it can see, so the groups are open while
            // the entries arrive. A failed list ends the sequence; the tree shows what arrived, collapsed.
            m_tree->GetTreeList()->expandAll();
            struct EndUpdate {
                TfraTree *tree;
                ~EndUpdate()
                {
                    tree->EndUpdate();
                    tree->CollapseLevel(0);
                }
            } endUpdate{m_tree};
            m_connection.GetLists();
        }
        if (m_tree->Model()->rowCount() > 0) {
            QItemSelectionModel *selection = m_tree->GetTreeList()->selectionModel();
            const QModelIndex first = m_tree->Model()->index(0, 0);
            selection->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
            selection->clearSelection();
            selection->select(first, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            // The tree reports this selection with the kind of the user's last mouse action; it is the
            // rebuild's, not a click, and asks for no page.
            m_rebuildSelection = true;
        }
    });
}

void *TfraVScom::AddItemToTree(std::unique_ptr<DownloadedListItems> entry)
{
    return GuardedCall("TfraVScom::AddItemToTree :", static_cast<void *>(nullptr), [&]() -> void * {
        int type = 0;
        int image = 0;
        int parent = 0;
        switch (entry->ListCode) {
        case kOwnLog:
            type = kOwnLog, image = entry->Published ? kImagePublished : kImageLog, parent = OwnLogsGroupId;
            break;
        case kTravelReport:
            type = kTravelReport, image = entry->Published ? kImageReportPublished : kImageReport;
            parent = TravelReportsGroupId;
            break;
        case kCommunity:
            type = kCommunity, image = kImageGroup, parent = CommunitiesGroupId;
            break;
        case kPublishedLog:
            type = kOwnLog, image = kImagePublished, parent = PublishedGroupId;
            break;
        case kCommunityLog:
            type = kCommunityLog, image = kImagePublished, parent = entry->GroupId;
            break;
        case kErrorEntry:
            platform::ShowMessage(FixString(88) + entry->Name);
            return nullptr;
        default:
            return nullptr;
        }
        DownloadedListItems *kept = entry.get();
        m_entries.push_back(std::move(entry));
        return m_tree->AddNode(kept->VSID, type, parent, kept->Name, TDateTime::Now(), image, kept);
    });
}

// ----------------------------------------------------------------------------------- tree answers

std::vector<QStandardItem *> TfraVScom::AllNodes() const
{
    std::vector<QStandardItem *> nodes;
    std::vector<QStandardItem *> pending;
    QStandardItem *top = m_tree->Model()->invisibleRootItem();
    for (int row = top->rowCount() - 1; row >= 0; --row)
        pending.push_back(top->child(row));
    while (!pending.empty()) {
        QStandardItem *item = pending.back();
        pending.pop_back();
        nodes.push_back(item);
        for (int row = item->rowCount() - 1; row >= 0; --row)
            pending.push_back(item->child(row));
    }
    return nodes;
}

QStandardItem *TfraVScom::ItemOf(const TTreeData *record) const
{
    for (QStandardItem *item : AllNodes())
        if (record != nullptr && TfraTree::RecordOfItem(item) == record)
            return item;
    return nullptr;
}

QStandardItem *TfraVScom::FindNode(int itemId, int type) const
{
    for (QStandardItem *item : AllNodes()) {
        const TTreeData *record = TfraTree::RecordOfItem(item);
        if (record != nullptr && record->ItemId == itemId && record->Type == type)
            return item;
    }
    return nullptr;
}

QStandardItem *TfraVScom::SingleNode() const
{
    TTreeDataList &records = m_tree->GetSelectedData();
    return records.size() == 1 ? ItemOf(records.front()) : nullptr;
}

void TfraVScom::SelectionChanged(QObject *, TTreeDataList &records, unsigned char kind)
{
    const bool rebuilt = std::exchange(m_rebuildSelection, false);
    // The tree reports a selection again whenever the panel's own changes move it (nodes hung in, a
    // resort), with the kind of the last mouse action: only a report that follows the diver's own click
    // or double click acts. A double click ends with the release of its second click, which the tree
    // reports as a click.
    const bool clicked = std::exchange(m_clicked, false);
    const bool doubleClicked = std::exchange(m_doubleClicked, false);
    if (kind == SelectionKind::Click || kind == SelectionKind::DoubleClick) {
        if (doubleClicked)
            kind = SelectionKind::DoubleClick;
        else if (clicked)
            kind = SelectionKind::Click;
        else
            return;
    }
    if (records.empty())
        return;
    if (rebuilt && records.size() == 1 && records.front()->ItemId == RootId)
        return;
    if (kind == SelectionKind::Click) {
        QStandardItem *node = ItemOf(records.back());
        if (node != nullptr && records.back()->Type == kCommunity && node->rowCount() == 0 && !Busy())
            LoadCommunityLogs(node);
        VSFrameActiveNotify();
    } else if (kind == SelectionKind::DoubleClick) {
        if (records.size() == 1 && records.front()->Type == kTravelReport)
            mnuEditTravelReportClick();
    }
}

void TfraVScom::CanSelectNode(QObject *, int type, bool &allow)
{
    allow = type == kOwnLog || type == kTravelReport || type == kCommunityLog;
}

void TfraVScom::NodeEdited(QObject *, TTreeData *) {}

void TfraVScom::CanDrag(TTreeDataList &records, bool &allow)
{
    // Own, published and community logs, and only they, may go to the logbook tree; whether a mixed
    // selection may be dragged does not depend on the order in which it was selected.
    allow = !records.empty() && std::all_of(records.begin(), records.end(), [](const TTreeData *record) {
        return record->ParentId == OwnLogsGroupId || record->ParentId == PublishedGroupId ||
               record->Type == kCommunityLog;
    });
}

bool TfraVScom::AcceptsUpload(QObject *source, const TTreeDataList &records)
{
    return source != nullptr && source->objectName() == TreeName::LocalData && !records.empty() &&
           std::all_of(records.begin(), records.end(), [](const TTreeData *record) {
               return record->Type == kOwnLog || record->Type == kLogbookShortcut ||
                      record->Type == kTravelReport;
           });
}

void TfraVScom::DragOver(QObject *source, TTreeDataList &records, TTreeData *, bool &accept)
{
    accept = !Busy() && AcceptsUpload(source, records);
}

void TfraVScom::DragDrop(QObject *source, QObject *, TTreeDataList &records, TTreeData *target)
{
    // A drop that the drag-over check refuses does nothing, whatever delivered it.
    if (Busy() || target == nullptr || !AcceptsUpload(source, records))
        return;
    // The published group and its logs publish what is dropped on them.
    m_publish = target->ItemId == PublishedGroupId || target->ParentId == PublishedGroupId;
    m_uploadIds.clear();
    m_uploadTypes.clear();
    m_uploadCommunities.clear();
    const int community = target->Type == kCommunity ? target->ItemId : 0;
    for (const TTreeData *record : records) {
        m_uploadTypes << QString::number(record->Type);
        m_uploadIds << QString::number(record->Type == kLogbookShortcut ? record->LinkId : record->ItemId);
        m_uploadCommunities << QString::number(community);
    }
    popConfirm->popup(QCursor::pos() - QPoint(5, 5));
}

void TfraVScom::DeleteNodes(QObject *, TTreeDataList &, bool &) {}

void TfraVScom::NodesDeleted(QObject *, TTreeDataList &) {}

// ------------------------------------------------------------------------------- popup and menus

void TfraVScom::popMenuPopup()
{
    mnuDelete->setVisible(false);
    mnuViewLogs->setVisible(false);
    mnuAddTravelReport->setVisible(false);
    mnuEditTravelReport->setVisible(false);
    if (m_tree->GetSelectedCount() > 1)
        return;
    TTreeDataList &records = m_tree->GetSelectedData();
    if (records.empty())
        return;
    const TTreeData &node = *records.front();
    if (node.Type == kOwnLog && node.ParentId == OwnLogsGroupId) {
        mnuDelete->setVisible(true);
    } else if (node.Type == kCommunityLog) {
        mnuDelete->setVisible(true);
    } else if (node.Type == kCommunity) {
        mnuViewLogs->setVisible(true);
    } else if (node.Type == kTravelReport) {
        mnuAddTravelReport->setVisible(true);
        mnuEditTravelReport->setVisible(true);
        mnuDelete->setVisible(true);
    } else if (node.Type == 35) {
        mnuAddTravelReport->setVisible(true);
    }
}

void TfraVScom::ShowPopupMenu(const QPoint &at)
{
    popMenuPopup();
    const QList<QAction *> actions = popMenu->actions();
    if (std::any_of(actions.begin(), actions.end(),
                    [](const QAction *action) { return action->isVisible(); }))
        popMenu->popup(m_tree->GetTreeList()->viewport()->mapToGlobal(at));
}

void TfraVScom::mnuViewLogsClick()
{
    ViewLogs();
}

void TfraVScom::ViewLogs()
{
    if (Busy())
        return;
    QStandardItem *node = SingleNode();
    const TTreeData *record = TfraTree::RecordOfItem(node);
    if (record != nullptr && record->Type == kCommunity)
        LoadCommunityLogs(node);
}

void TfraVScom::LoadCommunityLogs(QStandardItem *community)
{
    Running running(*this);
    const int communityId = TfraTree::RecordOfItem(community)->ItemId;
    // Re-hanging and sorting the nodes folds branches of the view; the user's open branches stay open.
    std::vector<std::pair<int, int>> open;
    for (QStandardItem *item : AllNodes()) {
        const TTreeData *record = TfraTree::RecordOfItem(item);
        if (record != nullptr && m_tree->GetTreeList()->isExpanded(item->index()))
            open.emplace_back(record->ItemId, record->Type);
    }
    community->removeRows(0, community->rowCount());
    // The tree frame hangs new nodes only under parents it can see: the community's branch is opened.
    for (QStandardItem *up = community->parent(); up != nullptr; up = up->parent())
        m_tree->GetTreeList()->expand(up->index());
    m_tree->BeginUpdate();
    {
        struct EndUpdate {
            TfraTree *tree;
            ~EndUpdate() { tree->EndUpdate(); }
        } endUpdate{m_tree};
        m_connection.GetCommunityLogs(communityId);
    }
    m_tree->Resort();
    for (const auto &[itemId, type] : open)
        if (QStandardItem *item = FindNode(itemId, type))
            m_tree->GetTreeList()->expand(item->index());
    m_tree->GetTreeList()->selectionModel()->setCurrentIndex(community->index(),
                                                             QItemSelectionModel::NoUpdate);
}

void TfraVScom::mnuDeleteClick()
{
    GuardedCall("TfraVScom::mnuDeleteClick :", [&] {
        if (Busy())
            return;
        if (platform::Dialogs().AskQuestion(FixString(320), platform::DialogButtons::OkCancel,
                                            platform::MessageIcon::Question,
                                            QString()) != platform::DialogAnswer::Ok)
            return;
        {
            Running running(*this);
            for (const NodeCopy &node : Copy(m_tree->GetSelectedData())) {
                const int type = node.type == kCommunityLog ? kOwnLog : node.type;
                if (type == kOwnLog || type == kTravelReport)
                    m_connection.DeleteItem(node.itemId, type);
                if (m_connection.Cancelled())
                    return;
            }
        }
        btnConnectClick();
    });
}

// ------------------------------------------------------------------------------ downloads, uploads

void TfraVScom::ReadyToDownload(int folderId, int folderType)
{
    GuardedCall("TfraVScom::ReadyToDownload -> ", [&] {
        if (Busy())
            return;
        Running running(*this);
        const std::vector<NodeCopy> nodes = Copy(m_tree->GetSelectedData());
        const int total = std::max<int>(1, static_cast<int>(nodes.size()));
        for (size_t i = 0; i < nodes.size(); ++i) {
            VSTransferHeaderInfos job;
            job.ItemId = nodes[i].itemId;
            job.TargetFolderId = folderId;
            job.TargetFolderType = folderType;
            job.Total = total;
            job.Index = static_cast<int>(i) + 1;
            job.ItemType = nodes[i].type;
            job.Name = nodes[i].title;
            m_connection.DownloadLog(job);
            if (m_connection.Cancelled())
                break;
            if (m_db != nullptr) {
                // The two marks by which the log pages and the log details reload their lists.
                m_db->ItemsChanged = true;
                m_db->MediaChanged = true;
            }
        }
    });
}

void TfraVScom::miSendClick()
{
    GuardedCall("TfraVScom::miSendClick :", [&] {
        if (Busy() || m_uploadIds.size() != m_uploadTypes.size())
            return;
        int community = 0;
        {
            Running running(*this);
            const int total = static_cast<int>(m_uploadIds.size());
            for (int i = 0; i < total; ++i) {
                VSTransferHeaderInfos job;
                job.ItemId = m_uploadIds[i].toInt();
                job.TargetFolderId = 0;
                job.Total = total;
                job.Index = i + 1;
                job.ItemType = m_uploadTypes[i].toInt();
                job.Publish = m_publish;
                job.CommunityId = i < m_uploadCommunities.size() ? m_uploadCommunities[i].toInt() : 0;
                if (job.CommunityId > 0)
                    community = job.CommunityId;
                if (job.ItemType == kOwnLog || job.ItemType == kLogbookShortcut)
                    m_connection.UploadLog(job);
                if (m_connection.Cancelled())
                    break;
            }
        }
        // The community the logs went to shows them again, whether or not it is the selected node; after
        // a Cancel nothing more goes out, and the lines are dropped as after a Send.
        QStandardItem *target = community > 0 ? FindNode(community, kCommunity) : nullptr;
        if (!m_connection.Cancelled()) {
            if (target != nullptr)
                LoadCommunityLogs(target);
            else if (community == 0)
                btnConnectClick();
        }
        m_uploadIds.clear();
        m_uploadTypes.clear();
        m_uploadCommunities.clear();
    });
}

// ---------------------------------------------------------------------------------- travel reports

void TfraVScom::FillOwnLogs(Nembo9TravelReport &report) const
{
    for (QStandardItem *item : AllNodes()) {
        const TTreeData *record = TfraTree::RecordOfItem(item);
        if (record != nullptr && record->Type == kOwnLog && record->ParentId == OwnLogsGroupId) {
            const auto *entry = static_cast<const DownloadedListItems *>(record->Data);
            report.OwnLogIds << QString::number(record->ItemId);
            report.OwnLogNames << record->Title;
            report.OwnLogDates << (entry != nullptr ? entry->Date : QString());
        }
    }
}

void TfraVScom::FillAllLogsToReport()
{
    GuardedCall("TfraVScom::FillAllLogsToReport :", [&] { FillOwnLogs(*m_report); });
}

namespace
{
void ClearLists(Nembo9TravelReport &report)
{
    for (QStringList *list : {&report.Images, &report.LogIds, &report.LogNames, &report.LogDates,
                              &report.OwnLogIds, &report.OwnLogNames, &report.OwnLogDates})
        list->clear();
}
} // namespace

void TfraVScom::mnuAddTravelReportClick()
{
    if (!OnTravelReport || Busy())
        return;
    ClearLists(*m_report);
    FillAllLogsToReport();
    m_report->VSID = -1;
    m_report->Title = FixString(13401);
    m_report->StartDate = TDateTime::Now();
    m_report->EndDate = m_report->StartDate;
    m_report->Country.clear();
    m_report->State.clear();
    m_report->Location.clear();
    m_report->Site.clear();
    m_report->Report.clear();
    m_report->Published = false;
    OnTravelReport(this, m_report.get(), false, true);
}

void TfraVScom::mnuEditTravelReportClick()
{
    if (!OnTravelReport || Busy())
        return;
    TTreeDataList &records = m_tree->GetSelectedData();
    if (records.empty())
        return;
    const NodeCopy node = Copy(records).back();
    // Fetched into a copy: the record keeps the report the page may still show until this one arrived
    // whole. A record handed over after a failed fetch would carry the other report's VSID, and its
    // "Update" would overwrite that report on the service.
    Nembo9TravelReport fetched;
    FillOwnLogs(fetched);
    fetched.VSID = -1;
    VSTransferHeaderInfos job;
    job.ItemId = node.itemId;
    job.TargetFolderId = 0;
    job.Total = 1;
    job.Index = 1;
    job.ItemType = node.type;
    job.Name = node.title;
    int result = -1;
    {
        Running running(*this);
        result = GuardedCall("TfraVScom::mnuEditTravelReportClick :", -1,
                             [&] { return m_connection.DownloadTravelReport(job, fetched); });
    }
    if (m_connection.Cancelled())
        return;
    if (result != 0 || fetched.VSID == -1) {
        platform::ShowMessage(tr("The travel report \"%1\" could not be fetched.").arg(node.title));
        return;
    }
    *m_report = std::move(fetched);
    OnTravelReport(this, m_report.get(), false, false);
}

void TfraVScom::SendTravelReport()
{
    if (Busy())
        return;
    {
        Running running(*this);
        m_connection.SendTravelReport(*m_report);
    }
    // The tree shows the sent report again, but the diver stays on the report: the rebuild does not
    // ask for the account page as the connect button does.
    if (!m_connection.Cancelled() && m_db != nullptr && m_db->HasWebLogin())
        RefreshList();
}

// ------------------------------------------------------------------------------- folding and size

void TfraVScom::lblTitleClick()
{
    GuardedCall("TfraVScom::LblTiltleClick: ", [&] {
        Minimised = Minimised == 0 ? 1 : 0;
        if (OnMinimizeChanged)
            OnMinimizeChanged(this);
        const QColor colour =
            Minimised != 0 ? platform::ClassLibraryColour(FoldedTitleColour) : QColor(Qt::white);
        lblTitle->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
        imgRedRight->setVisible(Minimised == 0);
        imgRedRightMinimized->setVisible(Minimised != 0);
    });
}

void TfraVScom::FrameResize()
{
    GuardedCall("TfraVScom::FrameResize :", [&] {
        const int w = lblTitle->width();
        imgRedRight->move(w - imgRedRight->width(), 0);
        imgRedRightMinimized->move(w - imgRedRightMinimized->width(), 0);
        imgRedRightBottom->move(Panel2->width() - imgRedRightBottom->width() - 1, 1);
        bvlMiddle->setGeometry(btnConnect->width() + 2, Panel2->height() / 2,
                               std::max(0, imgRedRightBottom->x() - btnConnect->width() - 4), 1);
    });
}
