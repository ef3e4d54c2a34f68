// The log details page: the gear on the dive beside the user's other gear and kits (links of kind 21 under
// the log, each naming its gear in I_CUSTOM24), and the picture, video and sound files attached to the
// dive, with their preview. Attached files are never copied, moved or deleted here.
#include "TfraLogDetails.h"
#include "TfraLogDetailsParts.h"

#include "datastore/TNembo9Data.h"
#include "datastore/helpers/FixString.h"
#include "platform/UserDialogs.h"
#include "shell/DataAwareGrid.h"
#include "shell/FileExecuter.h"
#include "shell/GuardedCall.h"
#include "shell/ImageList.h"
#include "shell/ImageViewer.h"

#include "Common/SDK/DiveComputer/Singleton.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

// These numbers are the values of the TYPE field. The queries in LoadGearList and
// LoadAnnotationList spell the same values out as literals (21, 35, 96 and 26, 27), so a change
// here must be carried over to them by hand.
constexpr int kGearLink = 21;
constexpr int kGear = 35;
constexpr int kDiveKit = 96;
constexpr int kPicture = 26;
constexpr int kVideo = 27;
constexpr int kGearIcon = 5;
constexpr int kKitIcon = 18;
// The buttons between the gear lists: their least width, and the room beside a caption (the style sheet's
// pixel of padding and the frame's on either side).
constexpr int kGearButtonWidth = 58;
// Added to the measured width of a caption before it is compared with the least width above.
constexpr int kGearButtonPadding = 4;
// The catalogue's texts of the preview panel when it shows no picture.
constexpr int kNoPreviewText = 12040;
constexpr int kFileNotFoundText = 12045;

// The cursor back to normal on every way out.
class WaitCursor
{
public:
    // Qt keeps override cursors on a stack, so one set must be paired with exactly one restore.
    // Copying is ruled out because the copy's destructor would pop a second time.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// A NULL field reads as an empty string, so callers can test for a missing type or path with
// isEmpty() alone.
QString Text(TADODataSet *dataSet, const char *field)
{
    TField *f = dataSet->FieldByName(QString::fromLatin1(field));
    return f->IsNull() ? QString() : f->AsString();
}

// Renames a gear item, kit or link on the data set's current row and posts.
void WriteNameAndNotes(TADODataSet *dataSet, const QString &name, const QString &notes)
{
    // The caller must have placed the data set on the right row first. Every caller does so with
    // Locate and skips the write when nothing is found.
    logdetails::WriteField(dataSet, "NAME", name);
    logdetails::WriteField(dataSet, "MEMO", notes);
    dataSet->Post();
}

} // namespace

// Used both when the tab is built and when the language changes, since the column titles can only
// be given together with the columns. NOTES holds the path of the attached file, while MEMO holds
// the user's own notes on it, so the two must not be swapped.
void TfraLogDetails::SetAnnotationColumns()
{
    // Read before the columns are replaced and put back afterwards, so a change of language keeps
    // the user's place. A negative value means there is no row to go back to.
    const int row = dxAnnotationList->FocusedRow();
    dxAnnotationList->SetColumns(
        {{QStringLiteral("colAnnotationID"), QStringLiteral("ITEMID"), QString(), false},
         {QStringLiteral("colAnnotationPicture"), QStringLiteral("NAME"), tr("File")},
         {QStringLiteral("colAnnotationPictureLocation"), QStringLiteral("NOTES"), QString(), false},
         {QStringLiteral("colAnnotationNotes"), QStringLiteral("MEMO"), tr("Notes")},
         {QStringLiteral("colAnnotationType"), QStringLiteral("TYPE"), QString(), false}});
    if (row >= 0)
        dxAnnotationList->SetFocusedRow(row);
}

// Keeps the number of the text and not the text itself, so that RetranslateGearTab can fetch it
// again in the new language. The picture is hidden because the panel takes its place.
void TfraLogDetails::ShowNoImage(int text)
{
    m_noImageText = text;
    panNoImage->setText(FixString(text));
    panNoImage->show();
    imgAnnotation->hide();
}

// Fills in the captions that BuildAnnotationTab leaves empty. The widgets of both tabs must exist
// by then.
void TfraLogDetails::RetranslateGearTab()
{
    dxGearListIN->setHeaderLabels(
        {tr("Gear for this dive: Name"), tr("Notes"), tr("Id"), tr("IconId"), tr("Target id")});
    dxGearListALL->setHeaderLabels({tr("All dive kits and items: Name"), tr("Notes"), tr("Id"), QString()});
    btnTo->setToolTip(tr("Add selected dive gear to divelog"));
    btnFrom->setToolTip(tr("Remove selected dive gear from divelog"));
    btnNewKit->setText(tr("New divekit"));
    btnNew->setText(tr("New gear"));
    for (QPushButton *button : {btnNewKit, btnNew})
        button->setToolTip(tr("Create new gear"));
    // The panel between the lists grows with a caption that is wider in the language in force.
    int width = kGearButtonWidth;
    // Takes the widest of the captions, but never less than the minimum. A widest caption of 70
    // pixels gives 70 + 4 = 74, while one of 40 gives 44 and the result stays 58. The ampersand
    // only marks the shortcut key and takes no room on the button, so it is left out of the
    // measuring.
    for (QPushButton *button : {btnTo, btnFrom, btnNewKit, btnNew})
        width =
            std::max(width, button->fontMetrics().horizontalAdvance(button->text().remove(QLatin1Char('&'))) +
                                kGearButtonPadding);
    for (QPushButton *button : {btnTo, btnFrom, btnNewKit, btnNew})
        button->setMaximumWidth(width);
    // The panel is kept two pixels wider than its buttons. The resize handler is then called by
    // hand so that the tab is arranged with the panel's new width.
    panGearButtons->resize(width + 2, panGearButtons->height());
    TabSheet1Resize(TabSheet1);

    SetAnnotationColumns();
    dxAnnotationList->setToolTip(tr("Double click item to open it on Windows default application!"));
    mnuAddMultimedia->setText(tr("Add file..."));
    btnAddMedia->setText(tr("Add &file..."));
    btnDeleteMedia->setText(tr("Delete file"));
    // The number kept by ShowNoImage is looked up again, whether or not the panel is visible at
    // the moment.
    panNoImage->setText(FixString(m_noImageText));
}

// Creates the widgets only: captions come from RetranslateGearTab, signals from WireGearHandlers
// and rows from LoadAnnotationList. Widgets made without a parent are taken over by TabImages
// through its layout, which shares the width 3 to 2 between the list and the preview.
void TfraLogDetails::BuildAnnotationTab()
{
    auto *layout = new QHBoxLayout(TabImages);
    auto *left = new QVBoxLayout;
    dxAnnotationList = new TDBGrid;
    dxAnnotationList->setObjectName(QStringLiteral("dxAnnotationList"));
    SetAnnotationColumns();
    dxAnnotationList->SetKeyField(QStringLiteral("ITEMID"));
    dxAnnotationList->SetFooterVisible(false);
    // Without this policy the view would not emit customContextMenuRequested, on which the popup
    // menu depends.
    dxAnnotationList->View()->setContextMenuPolicy(Qt::CustomContextMenu);
    popAnnotations = new QMenu(this);
    popAnnotations->setObjectName(QStringLiteral("popAnnotations"));
    mnuAddMultimedia = popAnnotations->addAction(QString());
    mnuAddMultimedia->setObjectName(QStringLiteral("mnuAddMultimedia"));
    left->addWidget(dxAnnotationList, 1);
    auto *buttons = new QHBoxLayout;
    btnAddMedia = new QPushButton;
    btnAddMedia->setObjectName(QStringLiteral("btnAddMedia"));
    btnDeleteMedia = new QPushButton;
    btnDeleteMedia->setObjectName(QStringLiteral("btnDeleteMedia"));
    // Stays off until dxAnnotationListChangeNodeEx finds a current row that has a type.
    btnDeleteMedia->setEnabled(false);
    buttons->addWidget(btnAddMedia);
    buttons->addWidget(btnDeleteMedia);
    buttons->addStretch(1);
    left->addLayout(buttons);
    layout->addLayout(left, 3);

    auto *preview = new QVBoxLayout;
    imgAnnotation = new QLabel;
    imgAnnotation->setObjectName(QStringLiteral("imgAnnotation"));
    // The label scales whatever pixmap it is given, so the picture can be handed over in full size
    // while the label stays between 160 by 120 and 320 by 240.
    imgAnnotation->setScaledContents(true);
    imgAnnotation->setMinimumSize(160, 120);
    imgAnnotation->setMaximumSize(320, 240);
    imgAnnotation->hide();
    panNoImage = new QLabel;
    panNoImage->setObjectName(QStringLiteral("panNoImage"));
    panNoImage->setAlignment(Qt::AlignCenter);
    panNoImage->setFrameShape(QFrame::StyledPanel);
    panNoImage->setMinimumSize(160, 120);
    panNoImage->setWordWrap(true);
    panNoImage->hide();
    preview->addWidget(imgAnnotation);
    preview->addWidget(panNoImage);
    preview->addStretch(1);
    layout->addLayout(preview, 2);
}

// Must run after the widgets of both tabs are built, since it connects to them directly. The
// buttons pass themselves as sender, and MoveGear tells the direction of the move from that.
void TfraLogDetails::WireGearHandlers()
{
    connect(btnTo, &QPushButton::clicked, this, [this] { AddRemoveGear(btnTo); });
    connect(btnFrom, &QPushButton::clicked, this, [this] { AddRemoveGear(btnFrom); });
    connect(btnNew, &QPushButton::clicked, this, [this] { tlbAddGearClick(btnNew); });
    connect(btnNewKit, &QPushButton::clicked, this, [this] { btnNewKitClick(btnNewKit); });
    // An edit in place ends in a changed item; the lists' own filling is no edit.
    connect(dxGearListIN, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *node, int) {
        if (!m_buildingTabs)
            dxGearListINEdited(node);
    });
    // Setting a text, an icon or flags from code emits itemChanged just as typing does, so the
    // flag is what tells the two apart.
    connect(dxGearListALL, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *node, int) {
        if (!m_buildingTabs)
            dxGearListALLEdited(node);
    });
    connect(dxAnnotationList->View(), &QTableView::doubleClicked, this,
            [this] { dxAnnotationListDblClick(dxAnnotationList); });
    connect(dxAnnotationList->View(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { popAnnotations->popup(dxAnnotationList->View()->mapToGlobal(at)); });
    connect(mnuAddMultimedia, &QAction::triggered, this, [this] { mnuAddMultimediaClick(mnuAddMultimedia); });
    connect(btnAddMedia, &QPushButton::clicked, this, [this] { btnAddMediaClick(btnAddMedia); });
    connect(btnDeleteMedia, &QPushButton::clicked, this, [this] { btnDeleteMediaClick(btnDeleteMedia); });
    // QLabel has no signal for a double click, so the page watches the label's events itself.
    imgAnnotation->installEventFilter(this);
    connect(dxAnnotationList->View()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { dxAnnotationListChangeNodeEx(dxAnnotationList); });
}

// ------------------------------------------------------------------------------------------- gear lists

int TfraLogDetails::DestroyEveryChildData(QTreeWidgetItem *node)
{
    // The lists hold copies of the rows in their columns and attach no further data to their nodes.
    return node == nullptr ? -1 : 0;
}

// Fills both lists from one data set in two passes. The first takes the links under the log and
// collects the ids of the gear they name; the second takes the user's gear and kits except those
// ids. With links naming 12 and 15 and items 12, 15 and 20, the second list shows only 20.
void TfraLogDetails::LoadGearList(int logId)
{
    GuardedCall("TfraLogDetails::LoadGearList -> ", [&] {
        if (m_data == nullptr)
            return;
        // Must be in force before the lists are touched, or each text set below would reach the
        // edit handlers and be written back as a rename.
        const logdetails::FlagSet filling(m_buildingTabs);
        for (QTreeWidget *list : {dxGearListIN, dxGearListALL}) {
            if (list->topLevelItemCount() > 0)
                DestroyEveryChildData(list->topLevelItem(0));
            list->clear();
        }
        const QString sql = QStringLiteral(
            "SELECT * FROM ITEMS WHERE USERID = ? AND TYPE IN (21, 35, 96) ORDER BY TYPE, NAME");
        // A negative slot means the data set has not been created yet. Once it exists, the query
        // is run again only when GearChanged is set; otherwise a change of log merely filters the
        // rows already held. Code that alters gear must therefore set the flag before calling
        // this.
        if (FGearSlot < 0) {
            FGearSlot = m_data->CreateDataSet(sql, nullptr, {}, {}, clUseClient, ltPessimistic, 1000,
                                              ctKeyset, {m_data->CurrentUserId});
            if (FGearSlot < 0)
                return;
            m_data->RefreshDataSet1(FGearSlot);
        } else if (m_data->GearChanged) {
            m_data->RefreshDataSet2(FGearSlot, sql, {m_data->CurrentUserId});
        }
        TADODataSet *gear = m_data->GetDataSet(FGearSlot);
        auto icon = [this](int id) { return m_stateImages != nullptr ? m_stateImages->Icon(id) : QIcon(); };

        // The filters compare with whole numbers only.
        m_data->FilterDataSet(FGearSlot, QStringLiteral("PARENT = %1").arg(logId));
        // Sorting is off while rows are added, because a sorted list would move items about as
        // their texts are set.
        dxGearListIN->setSortingEnabled(false);
        QList<int> linked;
        for (gear->First(); !gear->Eof(); gear->Next()) {
            auto *node = new QTreeWidgetItem(dxGearListIN);
            const int iconId = gear->FieldByName(QStringLiteral("ICONID"))->AsInteger();
            node->setText(colINId, Text(gear, "ITEMID"));
            node->setText(colINIcon, QString::number(iconId));
            node->setText(colINName, Text(gear, "NAME"));
            node->setText(colINGearNotes, Text(gear, "MEMO"));
            node->setText(colINTargetId, Text(gear, "I_CUSTOM24"));
            node->setIcon(colINName, icon(iconId));
            // Makes the row editable in place; the result arrives in dxGearListINEdited through
            // itemChanged.
            node->setFlags(node->flags() | Qt::ItemIsEditable);
            // A link that names no gear is still shown, but it keeps nothing out of the second
            // list.
            if (!gear->FieldByName(QStringLiteral("I_CUSTOM24"))->IsNull())
                linked << gear->FieldByName(QStringLiteral("I_CUSTOM24"))->AsInteger();
        }
        dxGearListIN->setSortingEnabled(true);

        // This filter stays on the data set after loading and hides the link rows. The edit
        // handlers therefore switch filtering off before they look for a link.
        m_data->FilterDataSet(FGearSlot, QStringLiteral("TYPE = %1 OR TYPE = %2").arg(kGear).arg(kDiveKit));
        for (gear->First(); !gear->Eof(); gear->Next()) {
            TField *id = gear->FieldByName(QStringLiteral("ITEMID"));
            if (!id->IsNull() && linked.contains(id->AsInteger()))
                continue;
            auto *node = new QTreeWidgetItem(dxGearListALL);
            const int iconId = gear->FieldByName(QStringLiteral("ICONID"))->AsInteger();
            node->setText(colALLId, Text(gear, "ITEMID"));
            node->setText(colALLIcon, QString::number(iconId));
            node->setText(colALLName, Text(gear, "NAME"));
            node->setText(colALLGearNotes, Text(gear, "MEMO"));
            node->setIcon(colALLName, icon(iconId));
            node->setFlags(node->flags() | Qt::ItemIsEditable);
        }
        m_data->GearChanged = false;
    });
}

void TfraLogDetails::AddRemoveGear(QObject *sender)
{
    MoveGear(sender);
}

// The direction is read from the sender's object name, so the buttons must keep the names btnTo
// and btnFrom. Any other sender is ignored.
void TfraLogDetails::MoveGear(QObject *sender)
{
    GuardedCall("TfraLogDetails::MoveGear -> ", [&] {
        if (m_data == nullptr || sender == nullptr)
            return;
        const bool to = sender->objectName() == QLatin1String("btnTo");
        const bool from = sender->objectName() == QLatin1String("btnFrom");
        if (!to && !from)
            return;
        // The nodes belong to the lists and are freed when LoadGearList clears them, so the reload
        // has to wait until the loop below is done with them.
        const QList<QTreeWidgetItem *> selected =
            to ? dxGearListALL->selectedItems() : dxGearListIN->selectedItems();
        if (selected.isEmpty())
            return;
        {
            // Buttons, display updates and cursor come back also when a step fails.
            const WaitCursor wait;
            struct Buttons {
                QPushButton *a, *b;
                Buttons(QPushButton *x, QPushButton *y) : a(x), b(y)
                {
                    a->setEnabled(false);
                    b->setEnabled(false);
                }
                ~Buttons()
                {
                    a->setEnabled(true);
                    b->setEnabled(true);
                }
            } buttons(btnTo, btnFrom);
            // Held for the whole loop, so a selection of several items does not redraw the log
            // once per item.
            const logdetails::UpdatesHeld held(LogDataSet());
            for (QTreeWidgetItem *node : selected) {
                if (to) {
                    m_data->ItemsChanged = true;
                    // Adding makes a new item under the log from the chosen gear, which itself
                    // stays where it is.
                    m_data->CopyGearAsNewDiveItem(node->text(colALLId).toInt(), FLogId);
                } else {
                    m_data->ItemsChanged = true;
                    // The id is that of the link row, not the target id in the neighbouring
                    // column, so the gear itself is not what gets removed.
                    m_data->RemoveItem(node->text(colINId).toInt(), false);
                }
            }
        }
        // Without the flag the reload would only filter the old rows and the move would not show.
        m_data->GearChanged = true;
        LoadGearList(FLogId);
        m_data->GearChanged = false;
    });
}

void TfraLogDetails::tlbAddGearClick(QObject *)
{
    AddGear();
}

void TfraLogDetails::btnNewKitClick(QObject *)
{
    AddDiveKit();
}

// Asks for a name, adds the item to the gear folder and reloads both lists. Returns the value
// AddItem gave, or -1 when there is no data, the user cancels or no gear folder exists. The prompt
// number serves for both texts of the input box.
int TfraLogDetails::AddGearItem(int type, int icon, int prompt)
{
    if (m_data == nullptr)
        return -1;
    const std::optional<QString> name =
        platform::Dialogs().InputText(FixString(prompt), FixString(prompt), QString(), false);
    if (!name)
        return -1;
    int id = -1;
    // With no gear folder nothing is added and id keeps its -1, though the lists are still
    // reloaded.
    if (m_data->GearFolderId != -1)
        id = m_data->AddItem(type, icon, *name, QStringLiteral(" "), m_data->GearFolderId, true, false);
    m_data->GearChanged = true;
    LoadGearList(FLogId);
    m_data->GearChanged = false;
    return id;
}

void TfraLogDetails::AddGear()
{
    GuardedCall("TfraLogDetails::AddGear -> ", [&] {
        const int id = AddGearItem(kGear, kGearIcon, 12097);
        // Done after AddGearItem has reloaded the lists, as the reload runs through the data set
        // and would lose the position. The filter it leaves behind lets gear through, so the new
        // row can be found.
        if (id > 0 && FGearSlot >= 0)
            m_data->LocateDataSetRecord(FGearSlot, QStringLiteral("ITEMID"), id, false, false);
    });
}

void TfraLogDetails::AddDiveKit()
{
    GuardedCall("TfraLogDetails::AddDiveKit -> ", [&] { AddGearItem(kDiveKit, kKitIcon, 12098); });
}

// The flag is raised before the event so that whoever handles it sees the gear as changed. The
// opening call of an edit passes false and leaves the flag up; the closing call passes true and
// lowers it once the handler has returned. With no handler attached the flag is not touched.
// Callers check m_data beforehand.
void TfraLogDetails::FireGearChange(const TNotifyEvent &event, bool after)
{
    if (!event)
        return;
    m_data->GearChanged = true;
    event(this);
    if (after)
        m_data->GearChanged = false;
}

// Carries an edit of a linked item to two rows: the link under the log and the gear it names, so
// that both bear the same name and notes.
void TfraLogDetails::dxGearListINEdited(QTreeWidgetItem *node)
{
    GuardedCall("TfraLogDetails::dxGearListINEdited -> ", [&] {
        if (m_data == nullptr || node == nullptr || FGearSlot < 0)
            return;
        btnNew->setEnabled(true);
        TADODataSet *tree = m_data->GetDataSet(m_data->TreeSlot);
        // The lookup of the gear below moves the current row of the tree's data set, so its id is
        // remembered here and found again at the end. An empty tree leaves the value invalid and
        // nothing is restored.
        const QVariant remembered = tree != nullptr && !tree->IsEmpty()
                                        ? tree->FieldByName(QStringLiteral("ITEMID"))->Value()
                                        : QVariant();
        FireGearChange(OnChangeBegin, false);
        const int linkId = node->text(colINId).toInt();
        const int targetId = node->text(colINTargetId).toInt();
        const QString name = node->text(colINName);
        const QString notes = node->text(colINGearNotes);
        TADODataSet *gear = m_data->GetDataSet(FGearSlot);
        // LoadGearList leaves a filter for gear and kits only, under which the link row could not
        // be found.
        gear->SetFiltered(false);
        // The name must be strictly shorter than the limit. Otherwise neither row is written,
        // notes included, and the reload brings back the stored texts.
        if (name.size() < MaxLinkNameLength) {
            auto rename = [&](TADODataSet *dataSet, int id) {
                if (dataSet == nullptr || !dataSet->Locate(QStringLiteral("ITEMID"), id, 0))
                    return;
                WriteNameAndNotes(dataSet, name, notes);
            };
            rename(gear, linkId);
            rename(tree, targetId);
        }
        m_data->RefreshDataSet1(FGearSlot);
        if (tree != nullptr && remembered.isValid())
            tree->Locate(QStringLiteral("ITEMID"), remembered, 0);
        FireGearChange(OnChangeEnd, true);
    });
    // The lists show the stored names again, so a name that was too long is not left standing; after the
    // list's own edit has returned, as the reload frees the edited node.
    QMetaObject::invokeMethod(
        this, [this] { LoadGearList(FLogId); }, Qt::QueuedConnection);
}

// Works the other way round from dxGearListINEdited: the edited row is the gear itself, written
// through the tree's data set, and the link is then brought into line with it.
void TfraLogDetails::dxGearListALLEdited(QTreeWidgetItem *node)
{
    GuardedCall("TfraLogDetails::dxGearListALLEdited -> ", [&] {
        if (m_data == nullptr || node == nullptr || FGearSlot < 0)
            return;
        btnNew->setEnabled(true);
        FireGearChange(OnChangeBegin, false);
        const int id = node->text(colALLId).toInt();
        const QString name = node->text(colALLName);
        const QString notes = node->text(colALLGearNotes);
        TADODataSet *tree = m_data->GetDataSet(m_data->TreeSlot);
        if (tree != nullptr && name.size() < MaxGearNameLength &&
            tree->Locate(QStringLiteral("ITEMID"), id, 0)) {
            WriteNameAndNotes(tree, name, notes);
        }
        TADODataSet *gear = m_data->GetDataSet(FGearSlot);
        // Link rows are hidden by the filter from the last load, so it has to go before the
        // search. The search is by I_CUSTOM24, where a link keeps the id of its gear, as its own
        // ITEMID is a different number.
        gear->SetFiltered(false);
        if (name.size() < MaxGearNameLength && gear->Locate(QStringLiteral("I_CUSTOM24"), id, 0)) {
            WriteNameAndNotes(gear, name, notes);
            m_data->RefreshDataSet1(FGearSlot);
        }
        if (tree != nullptr) {
            m_data->RefreshDataSet1(m_data->TreeSlot);
            // The refresh may move the current row, so the tree is set back to the log shown on
            // this page.
            tree->Locate(QStringLiteral("ITEMID"), FLogId, 0);
        }
        FireGearChange(OnChangeEnd, true);
    });
    // Queued for the same reason as in the other handler: clearing the list at once would free the
    // node whose change is still being reported.
    QMetaObject::invokeMethod(
        this, [this] { LoadGearList(FLogId); }, Qt::QueuedConnection);
}

// ------------------------------------------------------------------------------------------- annotations

void TfraLogDetails::LoadAnnotationList(int logId)
{
    // The data set holds the media of the user's whole collection and a filter narrows it to one
    // log, so going to another dive needs no new query. The grid is bound to it once, on creation.
    GuardedCall("TfraLogDetails::LoadAnnotationList: ", [&] {
        if (m_data == nullptr)
            return;
        imgAnnotation->hide();
        const QString sql = QStringLiteral("SELECT * FROM ITEMS WHERE USERID = ? AND TYPE IN (26, 27)");
        if (FAnnotationSlot < 0) {
            FAnnotationSlot = m_data->CreateDataSet(sql, nullptr, {}, {}, clUseClient, ltPessimistic, 1000,
                                                    ctKeyset, {m_data->CurrentUserId});
            if (FAnnotationSlot < 0)
                return;
            m_data->RefreshDataSet1(FAnnotationSlot);
            dxAnnotationList->SetDataSource(m_data->GetDataSetSource(FAnnotationSlot));
        } else if (m_data->ItemsChanged || m_data->MediaChanged) {
            m_data->RefreshDataSet2(FAnnotationSlot, sql, {m_data->CurrentUserId});
            m_data->MediaChanged = false;
        }
        {
            // The inner block ends the hold before the current row is read below, so the grid has
            // taken in the new filter by then.
            const logdetails::UpdatesHeld held(m_data->GetDataSet(FAnnotationSlot));
            m_data->FilterDataSet(
                FAnnotationSlot,
                QStringLiteral("PARENT = %1 AND USERID = %2").arg(logId).arg(m_data->CurrentUserId));
        }
        // Called directly, so the preview and the delete button follow the new log without relying
        // on the grid to report a change of row.
        dxAnnotationListChangeNodeEx(dxAnnotationList);
    });
}

// Brings the delete button and the preview into line with the current row. An empty type stands
// for no usable row and ends the work with the button off.
void TfraLogDetails::dxAnnotationListChangeNodeEx(QObject *)
{
    GuardedCall("TfraLogDetails::dxAnnotationListChangeNodeEx: ", [&] {
        panNoImage->hide();
        TADODataSet *media = dxAnnotationList->DataSet();
        const bool hasRow = media != nullptr && !media->IsEmpty();
        const QString type = hasRow ? Text(media, "TYPE") : QString();
        btnDeleteMedia->setEnabled(!type.isEmpty());
        if (type.isEmpty())
            return;
        const QString path = Text(media, "NOTES");
        const int kind = type.toInt();
        if (path.isEmpty())
            return;
        auto notFound = [this] { ShowNoImage(kFileNotFoundText); };
        if (kind == kPicture) {
            // Only a regular file is read: a path may name a device or a pipe.
            const QFileInfo file(path);
            QImage picture;
            if (!file.isFile() || !QImageReader(path).read(&picture)) {
                // Cleared so that the viewer cannot be given the picture of a row visited earlier.
                m_preview = QImage();
                notFound();
                return;
            }
            // Kept in its full size for the viewer, while the label shows its scaled copy.
            m_preview = picture;
            imgAnnotation->setPixmap(QPixmap::fromImage(picture));
            imgAnnotation->show();
        } else if (kind == kVideo) {
            ShowNoImage(kNoPreviewText);
        }
    });
}

void TfraLogDetails::dxAnnotationListDblClick(QObject *)
{
    GuardedCall("TfraLogDetails::dxAnnotationListDblClick: ", [&] {
        TADODataSet *media = dxAnnotationList->DataSet();
        if (media == nullptr || media->IsEmpty())
            return;
        const QString path = Text(media, "NOTES");
        // Checked first, so a file that has since been moved or renamed gives a message instead of
        // a failed start.
        if (QFileInfo::exists(path))
            Varvik::SwToolkit::TSingleton<FileExecuter>::instance()->Execute(path);
        else
            platform::ShowMessage(tr("Could not open file!"));
    });
}

// Shows the image already decoded for the preview, so the file is not read a second time.
void TfraLogDetails::imgAnnotationDblClick(QObject *)
{
    GuardedCall("TfraLogDetails::imgAnnotationDblClick: ",
                [&] { ShowImageViewer(this, FixString(13387) + QLatin1Char(' '), m_preview); });
}

// The handler does the adding; without one the command does nothing. MediaChanged is raised after
// it returns and before the reload, because the existing data set would otherwise be filtered
// again without the new row.
void TfraLogDetails::mnuAddMultimediaClick(QObject *)
{
    GuardedCall("TfraLogDetails::mnuAddMultimediaClick :", [&] {
        if (!OnAddMultimedia || m_data == nullptr)
            return;
        OnAddMultimedia(this);
        m_data->MediaChanged = true;
        LoadAnnotationList(FLogId);
    });
}

void TfraLogDetails::btnAddMediaClick(QObject *sender)
{
    mnuAddMultimediaClick(sender);
}

void TfraLogDetails::btnDeleteMediaClick(QObject *)
{
    GuardedCall("TfraLogDetails::btnDeleteMediaClick: ", [&] {
        TADODataSet *media = dxAnnotationList->DataSet();
        // The same conditions that enable the button are tested again, since the row may have
        // changed since then.
        if (m_data == nullptr || media == nullptr || media->IsEmpty() || Text(media, "TYPE").isEmpty())
            return;
        if (platform::Dialogs().AskQuestion(FixString(211), platform::DialogButtons::OkCancel,
                                            platform::MessageIcon::Question,
                                            QString()) != platform::DialogAnswer::Ok)
            return;
        // Taken before the removal, while the data set still stands on the row the user was asked
        // about.
        const int id = media->FieldByName(QStringLiteral("ITEMID"))->AsInteger();
        {
            const logdetails::UpdatesHeld held(LogDataSet());
            m_data->RemoveItem(id, false);
            // Makes the reload below run the query again, so the removed row leaves the list.
            m_data->ItemsChanged = true;
        }
        LoadAnnotationList(FLogId);
        // Lasts to the end of the function, so the tree's display is held while the change of the
        // log is announced.
        const logdetails::UpdatesHeld held(m_data->GetDataSet(m_data->TreeSlot));
        NotifyLogChanged();
    });
}
