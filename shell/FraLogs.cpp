// The logbook tree panel: building it, binding it to the data module, order, selection reports, the two
// events it observes, folding and the small operations of the main window.
#include "FraLogs.h"

#include "DataAwareModel.h"
#include "GuardedCall.h"
#include "ItemTypeImages.h"

#include "datastore/TNembo9Data.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
const QColor kPanelColour(148, 144, 139);
const QColor kFoldedTitleColour(200, 196, 190);
constexpr int kSeveralDrawnAtMost = 20; // a larger selection of logs is not drawn together

// A picture that calls back when clicked: the fold arrows.
class TClickImage : public QLabel
{
public:
    TClickImage(QWidget *parent, std::function<void()> onClick)
        : QLabel(parent), m_onClick(std::move(onClick))
    {
        // This is the size of the pixmap that Arrow draws, so the whole picture shows and takes
        // clicks. FrameResize reads the width from here to put the arrow at the right edge.
        setFixedSize(45, 20);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A click counts on release, with the left button and inside the label: pressing the
        // arrow, moving off it and letting go does nothing. The callback is called without a test,
        // and an empty std::function would throw, so give each arrow a real one.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

// A red arrow pointing right (unfolded) or down (folded).
QPixmap Arrow(bool folded)
{
    QPixmap pixmap(45, 20);
    // A new QPixmap has undefined contents, so it must be filled before anything is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 30, 30));
    if (folded)
        p.drawPolygon(QPolygonF({{26, 6}, {38, 6}, {32, 14}}));
    else
        p.drawPolygon(QPolygonF({{28, 4}, {36, 10}, {28, 16}}));
    return pixmap;
}

// Draws a vertical shaft at x = 5 with the head at its upper end (5, 2) for up or its lower end
// (5, 14) for down. The letters stand to the right of it, Z above A for up and A above Z for down.
QIcon SortIcon(bool up)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.drawLine(QPointF(5, 2), QPointF(5, 14));
    p.setBrush(QColor(40, 40, 40));
    p.drawPolygon(up ? QPolygonF({{2, 6}, {5, 2}, {8, 6}}) : QPolygonF({{2, 10}, {5, 14}, {8, 10}}));
    p.setFont(QFont(QStringLiteral("Tahoma"), 5));
    p.drawText(QRectF(8, 0, 8, 8), Qt::AlignCenter, up ? QStringLiteral("Z") : QStringLiteral("A"));
    p.drawText(QRectF(8, 8, 8, 8), Qt::AlignCenter, up ? QStringLiteral("A") : QStringLiteral("Z"));
    return QIcon(pixmap);
}
} // namespace

Varvik::SwToolkit::NullType *GetSelectParentPublisherLock()
{
    return Varvik::SwToolkit::getLock<TSelectParentEvent>();
}

Varvik::SwToolkit::TPublisher<const TSelectParentEvent &> *GetSelectParentPublisher()
{
    return Varvik::SwToolkit::getPublisher<TSelectParentEvent>();
}

// The constructor hands the tree the address of this list. As a static it stays valid for as long
// as a panel exists.
const std::vector<int> TfraLogs::TypeOrder{ikAllDivesFolder, ikFolder,   ikDiveLog, ikShortcut,
                                           ikSimulation,     ikLocation, ikSite,    ikPicture,
                                           ikVideoOrSound,   ikGear};

// ------------------------------------------------------------------------------------ construction

TfraLogs::TfraLogs(QWidget *owner)
    : QFrame(owner), ActionObserver(this, &TfraLogs::OnActionData),
      ParentNodeObserver(this, &TfraLogs::OnSelectParentNode)
{
    setObjectName(QStringLiteral("fraLogs"));
    setMinimumWidth(200);
    // The build order matters. The images and the popup menu go into TreeSettings, the settings
    // must be complete before the tree is constructed from them, and retranslateUi comes last
    // because it writes to the labels, buttons and menu actions, which must all exist by then.
    GuardedCall("TfraLogs::TfraLogs -> ", [&] {
        imgItemTypes = MakeItemTypeImages();
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        panMain = new QFrame(this);
        panMain->setFrameStyle(QFrame::Panel | QFrame::Raised);
        // Without this a child widget leaves its background to its parent, and the Window colour
        // set below would not be painted.
        panMain->setAutoFillBackground(true);
        QPalette palette = panMain->palette();
        palette.setColor(QPalette::Window, kPanelColour);
        panMain->setPalette(palette);
        outer->addWidget(panMain);
        auto *main = new QVBoxLayout(panMain);
        main->setContentsMargins(1, 1, 1, 1);
        main->setSpacing(0);

        lblTitle = new QLabel(panMain);
        lblTitle->setFixedHeight(20);
        QFont titleFont(QStringLiteral("Tahoma"));
        titleFont.setPixelSize(12);
        titleFont.setBold(true);
        lblTitle->setFont(titleFont);
        lblTitle->setStyleSheet(QStringLiteral("color: white;"));
        main->addWidget(lblTitle);
        // Both title arrows take the same place and call the same toggle; lblTitleClick shows one
        // and hides the other. They are children of the label outside any layout, so FrameResize
        // has to position them.
        imgRedRight = new TClickImage(lblTitle, [this] { lblTitleClick(); });
        imgRedRight->setPixmap(Arrow(false));
        imgRedRightMinimized = new TClickImage(lblTitle, [this] { lblTitleClick(); });
        imgRedRightMinimized->setPixmap(Arrow(true));

        panTools = new QFrame(panMain);
        panTools->setFixedHeight(24);
        main->addWidget(panTools);
        bvlMiddle = new QFrame(panTools);
        bvlMiddle->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        imgRedRightBottom = new TClickImage(panTools, [this] { lblTitleClick(); });
        imgRedRightBottom->setPixmap(Arrow(false));
        // The arrows and the line follow the right edge whenever the layout gives the bars their width.
        lblTitle->installEventFilter(this);
        panTools->installEventFilter(this);
        imgActions = new QLabel(panTools);
        imgActions->hide();
        btnSortUp = new QToolButton(panTools);
        btnSortDown = new QToolButton(panTools);
        for (QToolButton *button : {btnSortUp, btnSortDown}) {
            button->setAutoRaise(true);
            // The two sort buttons lie on top of each other and look like one button that changes:
            // each click handler hides its own button and shows the other. The tree starts with
            // sort order 4, so btnSortDown, which switches to order 5, is the visible one.
            button->setGeometry(0, 2, 23, 22);
        }
        btnSortUp->setIcon(SortIcon(true));
        btnSortDown->setIcon(SortIcon(false));
        btnSortUp->hide();
        connect(btnSortUp, &QToolButton::clicked, this, [this] { btnSortUpClick(); });
        connect(btnSortDown, &QToolButton::clicked, this, [this] { btnSortDownClick(); });

        mnuDBTree = new QMenu(this);
        BuildPopupMenu();
        popDropOptions = new QMenu(this);
        BuildDropMenu();

        // DataSource stays null here, because the data arrives later through SetDB. TextField
        // stays empty too, which means the model gets no column for a second text.
        TreeSettings.ParentField = QStringLiteral("PARENT");
        TreeSettings.KeyField = QStringLiteral("ITEMID");
        TreeSettings.StateIndexField = QStringLiteral("ICONID");
        TreeSettings.TypeField = QStringLiteral("TYPE");
        TreeSettings.ShortcutField = QStringLiteral("I_CUSTOM24");
        TreeSettings.TitleField = QStringLiteral("NAME");
        TreeSettings.DateField = QStringLiteral("STARTTIME");
        TreeSettings.StateImages = &imgItemTypes;
        TreeSettings.PopupMenu = mnuDBTree;

        // The panel passes itself as the notifier, so selections, drags, drops and deletions in
        // the tree come back to its MTreeNotifier methods.
        LogbookTree = new TfraDBTree(panMain, TreeSettings, this);
        LogbookTree->SetSortOrder(4, &TypeOrder);
        LogbookTree->SetTreeName(TreeName::LocalData);
        // The tree frame starts with this switched on and would then move dropped rows under the
        // target itself, besides whatever DragDrop does here.
        LogbookTree->SetAutoDragDrop(false); // drops go through the panel alone
        LogbookTree->SetEditDoneHandler(
            [this](const QModelIndex &node, const QString &text) { OnTitleEdited(node, text); });
        main->addWidget(LogbookTree, 1);

        // Minimised starts at 0, so the arrow for the folded state is hidden until the first fold.
        imgRedRightMinimized->hide();
        LogbookTree->Resort();
        retranslateUi();
    });
}

TfraLogs::~TfraLogs()
{
    GuardedCall("TfraLogs::~TfraLogs( ) -> ", [&] {
        DraggedIds.clear();
        DraggedTypes.clear();
        DraggedTitles.clear();
        // The tree was given pointers to imgItemTypes and to this panel. Deleting it here, and not
        // leaving it to the QWidget destructor, ends it while the panel's members still exist;
        // those are destroyed after this body and before the base class deletes its children.
        delete LogbookTree;
        LogbookTree = nullptr;
    });
}

// Sends a notification with the panel as its sender. Until SetDB has supplied a notifier the call
// does nothing, so earlier clicks and selection reports are dropped. Codes without arguments go
// out with a and b as -1.
void TfraLogs::Notify(unsigned int code, int a, int b)
{
    if (Notifier != nullptr)
        Notifier->Notify(this, code, a, b);
}

// ---------------------------------------------------------------------------------------- binding

void TfraLogs::SetDB(TNembo9Data *data, MNotifier *notifier)
{
    GuardedCall("TfraLogs::SetDB -> ", [&] {
        // Both pointers are stored before the tree is bound, so a report raised during the binding
        // already finds them. With null data the tree keeps the source it had.
        m_data = data;
        Notifier = notifier;
        if (m_data != nullptr)
            LogbookTree->SetDataSource(m_data->GetDataSetSource(m_data->TreeSlot));
    });
}

void TfraLogs::RefreshLogsList()
{
    GuardedCall("TfraLogs::RefreshLogsList: ", [&] { LogbookTree->RefreshTree(); });
}

void TfraLogs::SelectUserNode()
{
    if (m_data == nullptr)
        return;
    // SelectFocused takes no id: it selects whichever node has the focus. The result therefore
    // depends on the tree's focus following the data set's current row, which is moved here first.
    m_data->LocateDataSetRecord(m_data->TreeSlot, QStringLiteral("ITEMID"), m_data->CurrentUserId, false,
                                false);
    LogbookTree->SelectFocused(true);
}

void TfraLogs::SelectFocusedNode()
{
    LogbookTree->SelectFocused(true);
}

bool TfraLogs::IsFocusedSelected()
{
    // The current index can lie in any column, so it is brought to column 0, the title, before the
    // selection is asked. With no focused node the answer is false.
    QModelIndex focused = LogbookTree->GetTreeList()->currentIndex();
    return focused.isValid() &&
           LogbookTree->GetTreeList()->selectionModel()->isSelected(focused.siblingAtColumn(0));
}

void TfraLogs::ExpandRoot()
{
    // selectedRows lists a row only when all its columns are selected. With nothing selected,
    // nothing is opened.
    QModelIndexList selected = LogbookTree->GetTreeList()->selectionModel()->selectedRows(0);
    if (!selected.isEmpty())
        LogbookTree->GetTreeList()->expand(selected.first());
}

void TfraLogs::GetSelectedItems(QStringList &ids, QStringList &types, QStringList &linkIds,
                                QStringList &titles)
{
    // The lists are emptied first, so nothing the caller left in them survives. Each record then
    // adds one entry to each list, which keeps equal positions belonging to the same item.
    ids.clear();
    types.clear();
    linkIds.clear();
    titles.clear();
    for (const TTreeData *record : LogbookTree->GetSelectedData()) {
        ids << QString::number(record->ItemId);
        types << QString::number(record->Type);
        linkIds << QString::number(record->LinkId);
        titles << record->Title;
    }
}

void TfraLogs::SaveActiveNode()
{
    TIniFile ini(platform::IniFilePath());
    // GetFocusedData does not make a missing record. When it returns null nothing is written, and
    // the id stored earlier stays in the file.
    if (const TTreeData *focused = LogbookTree->GetFocusedData())
        ini.WriteString(QStringLiteral("Settings"), QStringLiteral("ActiveNode"),
                        QString::number(focused->ItemId));
}

// ------------------------------------------------------------------------------------------ events

void TfraLogs::OnActionData(const TQZActionEvent &event)
{
    // Other actions are ignored. Resort is used and not RefreshTree, because the latter repaints
    // without sorting and a changed row could stay in its old place.
    if (event.value.Action == QZAction::LogbookChanged)
        LogbookTree->Resort();
}

void TfraLogs::OnSelectParentNode(const TSelectParentEvent &)
{
    TTreeList *tree = LogbookTree->GetTreeList();
    // The parent of an invalid index is itself invalid, so the one test below covers both a
    // missing focus and a top-level node.
    QModelIndex parent = tree->currentIndex().parent();
    if (!parent.isValid())
        return; // no focused node, or the user's node
    // The old selection has to go first: the Select flag used below adds to a selection and would
    // otherwise leave the file's node selected beside its parent.
    LogbookTree->SelectFocused(false);
    // NoUpdate moves only the focus. The selection is then made on its own with the Rows flag,
    // since selectedRows, which ExpandRoot reads, counts complete rows only.
    tree->selectionModel()->setCurrentIndex(parent, QItemSelectionModel::NoUpdate);
    tree->selectionModel()->select(parent, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// --------------------------------------------------------------------------------------- selection

void TfraLogs::SelectionChanged(QObject *, TTreeDataList &records, unsigned char)
{
    // The flag is set before the main window is notified, so code that runs during the
    // notification already reads the new state.
    const int count = LogbookTree->GetSelectedCount();
    SeveralSelected = count > 1;
    // The last record stands for the whole selection; -1 means that nothing is selected.
    const int type = records.empty() ? -1 : records.back()->Type;
    Notify(NotifyCode::SelectionChanged, type, SeveralSelected ? 1 : 0);
    // The selection is reported first and drawn second. With three logs selected the main window
    // gets the type with 1 for several, then the request to draw; with 20 it is the same, and with
    // 21 only the report is sent.
    if (SeveralSelected && (type == ikDiveLog || type == ikShortcut) && count <= kSeveralDrawnAtMost)
        DrawItem();
}

// ---------------------------------------------------------------------------------- sort and fold

void TfraLogs::btnSortDownClick()
{
    // The order is changed before Resort runs, so the rows are sorted by the new one at once.
    // btnSortUpClick is the way back to order 4.
    GuardedCall("TfraLogs::btnSortDownClick -> ", [&] {
        LogbookTree->SetSortOrder(5, nullptr);
        btnSortDown->hide();
        btnSortUp->show();
        LogbookTree->Resort();
    });
}

void TfraLogs::btnSortUpClick()
{
    GuardedCall("TfraLogs::btnSortUpClick -> ", [&] {
        LogbookTree->SetSortOrder(4, nullptr);
        btnSortDown->show();
        btnSortUp->hide();
        LogbookTree->Resort();
    });
}

void TfraLogs::lblTitleClick()
{
    GuardedCall("TfraLogs::LblTiltleClick: ", [&] {
        // The state flips before the callback and the notification, so both see the new value.
        // Assigning Minimised alone changes neither the arrows nor the title colour; that happens
        // only further down in this method.
        Minimised = Minimised == 0 ? 1 : 0;
        if (ResizeCallback)
            ResizeCallback(this);
        Notify(NotifyCode::FoldArrowClicked);
        const QColor colour = Minimised != 0 ? kFoldedTitleColour : QColor(Qt::white);
        // QColor::name gives the #rrggbb form a style sheet takes: the folded colour 200, 196, 190
        // becomes #c8c4be.
        lblTitle->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
        imgRedRight->setVisible(Minimised == 0);
        imgRedRightMinimized->setVisible(Minimised != 0);
    });
}

// Places by hand the controls that no layout manages. With both bars 240 wide, the 45 wide title
// arrows go to x = 195 and the lower arrow to 240 - 45 - 1 = 194; the line lies at y = 12, half
// the tool row's height of 24.
void TfraLogs::FrameResize()
{
    GuardedCall("TfraLogs::FrameResize :", [&] {
        const int w = lblTitle->width();
        imgRedRight->move(w - imgRedRight->width(), 0);
        imgRedRightMinimized->move(w - imgRedRightMinimized->width(), 0);
        imgRedRightBottom->move(panTools->width() - imgRedRightBottom->width() - 1, 2);
        bvlMiddle->setGeometry(0, panTools->height() / 2, panTools->width(), 1);
    });
}

// Runs at the end of the constructor and again on each language change, so it sets whole texts and
// never adds to what is there. A new menu action or button needs its text here, or it keeps the
// old language.
void TfraLogs::retranslateUi()
{
    // The title's leading spaces are its indent, not part of the word.
    lblTitle->setText(QStringLiteral("  ") + tr("Logbook"));
    btnSortUp->setToolTip(tr("Sort Up"));
    btnSortDown->setToolTip(tr("Sort Down"));

    mnuAddFolder->setText(tr("Add folder"));
    mnuAddDive->setText(tr("Add divelog"));
    mnuAddSite->setText(tr("Add site"));
    mnuAddLocation->setText(tr("Add &location"));
    mnuAddSimulation->setText(tr("Add &simulation"));
    mnuAddMultimedia->setText(tr("Add multimedia"));
    mnuAddboat->setText(tr("Add boat"));
    mnuAddDiveKit->setText(tr("Add divekit"));
    mnuAddItem->setText(tr("Add item"));
    mnuCopyToClipboard->setText(tr("Copy to Clipboard"));
    mnuImport->setText(tr("Import..."));
    mnuDraw->setText(tr("&Compare logs"));
    mnuCombine->setText(tr("Combine logs"));
    mnuRemoveFromChart->setText(tr("Remove from chart"));
    mnuExportToSimulator->setText(tr("Export to simulator"));
    mnuPrint->setText(tr("Print"));
    mnuViewVideo->setText(tr("Open video on default player"));
    mnuDelete->setText(tr("Delete"));
    mnuLinkToPlan->setText(tr("Link to Plan..."));

    mnuCreateShortCut->setText(tr("Create shortcut"));
    mnuDownload->setText(tr("Download"));
    mnuCopyAsNewSimu->setText(tr("Copy as a new simulation"));
    mnuCopyHere->setText(tr("Copy Here"));
    mnuMoveHere->setText(tr("Move Here"));
}

void TfraLogs::changeEvent(QEvent *event)
{
    // Texts set through tr() are plain strings and do not change with the translator, so they are
    // fetched again here.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QFrame::changeEvent(event);
}

bool TfraLogs::eventFilter(QObject *watched, QEvent *event)
{
    // A resize event arrives after the widget has its new geometry, so FrameResize can read the
    // widths directly. The filter is installed after the arrows and the line exist, as FrameResize
    // uses them all. The event is passed on and not consumed.
    if (event->type() == QEvent::Resize && (watched == lblTitle || watched == panTools))
        FrameResize();
    return QFrame::eventFilter(watched, event);
}
