// The dive kit page (see the header).
#include "FraDiveKit.h"

#include "ButtonPageControl.h"
#include "DataAwareEditors.h"
#include "FormCaptions.h"
#include "GuardedCall.h"
#include "ImageList.h"
#include "PageEditors.h"

#include "datastore/TNembo9Data.h"

#include <QEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

// A list under a bold caption; the page's retranslateUi sets the caption and the headers.
QTreeWidget *MakeList(QLabel *&caption, QWidget *panel)
{
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    caption = new QLabel(panel);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    layout->addWidget(caption);
    auto *list = new QTreeWidget(panel);
    // One column for each ListColumn value, in that order, since the rest of the page addresses
    // the columns by these values.
    list->setColumnCount(5);
    // The hidden columns carry the numbers that the buttons and the icon lookup work with, so a
    // row needs no record behind it once it is loaded.
    for (int c : {TfraDiveKit::colId, TfraDiveKit::colIcon, TfraDiveKit::colTargetId})
        list->setColumnHidden(c, true);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSortingEnabled(true);
    list->sortByColumn(TfraDiveKit::colName, Qt::AscendingOrder);
    // The last column is hidden, so stretching it would give the width to nothing visible; Name
    // and Notes share the free width instead.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(TfraDiveKit::colName, QHeaderView::Stretch);
    list->header()->setSectionResizeMode(TfraDiveKit::colNotes, QHeaderView::Stretch);
    layout->addWidget(list, 1);
    return list;
}

} // namespace

// Builds both tabs and connects the buttons. Captions stay blank until retranslateUi runs at the
// end, which needs each label, list and button to exist by then.
TfraDiveKit::TfraDiveKit(QWidget *owner) : QFrame(owner)
{
    setObjectName(QStringLiteral("fraDiveKit"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    PageControl = new TButtonPageControl(this);
    layout->addWidget(PageControl);
    tabDetails = PageControl->AddPage(QString(), QStringLiteral("tabDetails"));
    tabContents = PageControl->AddPage(QString(), QStringLiteral("tabContents"));

    m_form = new QFormLayout(tabDetails);
    dxFolderName = new TDBEdit(tabDetails);
    dxFolderDescription = new TDBMemo(tabDetails);
    ::AddRow(m_form, dxFolderName);
    ::AddRow(m_form, dxFolderDescription);

    // The three panels are placed by FrameResize, as the kit page always laid them out.
    pnlLeft = new QWidget(tabContents);
    pnlMiddle = new QWidget(tabContents);
    pnlRight = new QWidget(tabContents);
    dxGearListIN = MakeList(m_selectedCaption, pnlLeft);
    dxGearListIN->setObjectName(QStringLiteral("dxGearListIN"));
    dxGearListALL = MakeList(m_allCaption, pnlRight);
    dxGearListALL->setObjectName(QStringLiteral("dxGearListALL"));
    auto *buttons = new QVBoxLayout(pnlMiddle);
    buttons->setContentsMargins(2, 0, 2, 0);
    btnAdd = new QPushButton(QStringLiteral("<--"), pnlMiddle);
    btnRemove = new QPushButton(QStringLiteral("-->"), pnlMiddle);
    buttons->addStretch(1);
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnRemove);
    buttons->addStretch(1);
    // FrameResize reads this width back and divides what remains between the two lists.
    pnlMiddle->setFixedWidth(48);
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(btnAdd); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { btnRemoveClick(btnRemove); });
    // The panels are in no layout, so the page watches the tab itself and places them whenever it
    // is resized or shown.
    tabContents->installEventFilter(this);
    PageControl->SetActivePage(tabContents);
    retranslateUi();
}

void TfraDiveKit::retranslateUi()
{
    PageControl->SetPageCaption(0, tr("Details"));
    PageControl->SetPageCaption(1, tr("Contents"));
    SetRowCaption(m_form, dxFolderName, tr("Name"));
    SetRowCaption(m_form, dxFolderDescription, tr("Description"));
    m_selectedCaption->setText(tr("Selected items"));
    m_allCaption->setText(tr("All items"));
    for (QTreeWidget *list : {dxGearListIN, dxGearListALL})
        list->setHeaderLabels({tr("Name"), tr("Notes"), tr("Id"), QString(), tr("Target id")});
    btnAdd->setToolTip(tr("Add selected"));
    btnRemove->setToolTip(tr("Remove"));
}

void TfraDiveKit::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QFrame::changeEvent(event);
}

TfraDiveKit::~TfraDiveKit() = default;

// Binds the name and description edits to the tree data set. Without a data module or a tree slot
// the source is null and both edits are left unbound.
void TfraDiveKit::SetDB(TNembo9Data *dataModule)
{
    GuardedCall("TfraDiveKit::SetDB -> ", [&] {
        m_data = dataModule;
        m_source = dataModule != nullptr && dataModule->TreeSlot >= 0
                       ? dataModule->GetDataSetSource(dataModule->TreeSlot)
                       : nullptr;
        dxFolderName->SetDataField(QStringLiteral("NAME"));
        dxFolderName->SetDataSource(m_source);
        dxFolderDescription->SetDataField(QStringLiteral("NOTES"));
        dxFolderDescription->SetDataSource(m_source);
    });
}

// Takes effect for rows added later; lists that are already filled get their icons at the next
// LoadLists.
void TfraDiveKit::SetImages(const TImageList *images)
{
    m_images = images;
}

// Adds the current record of the query slot as a row, so the caller must have placed the cursor.
// As a member it hides the free AddRow for form rows, which the constructor therefore calls as
// ::AddRow.
void TfraDiveKit::AddRow(QTreeWidget *list, bool withTarget)
{
    const int slot = m_data->QuerySlot;
    auto *row = new QTreeWidgetItem;
    row->setText(colName, m_data->ReadFieldAsString(slot, QStringLiteral("NAME")));
    row->setText(colNotes, m_data->ReadFieldAsString(slot, QStringLiteral("MEMO")));
    row->setText(colId, m_data->ReadFieldAsString(slot, QStringLiteral("ITEMID")));
    const QString icon = m_data->ReadFieldAsString(slot, QStringLiteral("ICONID"));
    row->setText(colIcon, icon);
    if (withTarget)
        row->setText(colTargetId, m_data->ReadFieldAsString(slot, QStringLiteral("I_CUSTOM24")));
    if (m_images != nullptr)
        row->setIcon(colName, m_images->Icon(icon.toInt()));
    // The row joins the list after its texts are set, because a sorting list places it by name at
    // this moment.
    list->addTopLevelItem(row);
}

// Fills both lists for one kit, first with its links and then with the gear that no link points
// to. The kit id is kept even without a data module, since the buttons reload with it.
void TfraDiveKit::LoadLists(int kitId)
{
    m_kitId = kitId;
    dxGearListIN->clear();
    dxGearListALL->clear();
    if (m_data == nullptr)
        return;
    GuardedCall("DiveKit::LoadLists -> ", [&] {
        const int slot = m_data->QuerySlot;
        const int links = m_data->RefreshDataSet2(
            slot,
            QStringLiteral("SELECT NAME, ITEMID, ICONID, MEMO, I_CUSTOM24 FROM ITEMS WHERE TYPE = ? AND "
                           "USERID = ? AND PARENT = ? ORDER BY TYPE, NAME"),
            {int(ikGearLink), m_data->CurrentUserId, kitId});
        // Both queries use the same slot, so every link has to be read before the second query
        // replaces the result. The row count returned by the query drives the loop.
        m_data->FirstDataSetRecord(slot);
        // -1 keeps the list valid when the kit is empty.
        QVariantList targets = {-1};
        for (int i = 0; i < links; ++i) {
            AddRow(dxGearListIN, true);
            targets << m_data->ReadField(slot, QStringLiteral("I_CUSTOM24")).toInt();
            m_data->NextDataSetRecord(slot);
        }
        // One placeholder is made per target, so the ids travel as bound values. Links to gear 12
        // and 15 give the targets -1, 12, 15, the text "?, ?, ?" and five parameters: the type,
        // the user and the three ids.
        QStringList marks;
        for (qsizetype i = 0; i < targets.size(); ++i)
            marks << QStringLiteral("?");
        QVariantList params = {int(ikGear), m_data->CurrentUserId};
        params << targets;
        const int gear = m_data->RefreshDataSet2(
            slot,
            QStringLiteral("SELECT NAME, ITEMID, ICONID, MEMO, I_CUSTOM24 FROM ITEMS WHERE TYPE = ? AND "
                           "USERID = ? AND ITEMID NOT IN (%1) ORDER BY TYPE, NAME")
                .arg(marks.join(QStringLiteral(", "))),
            params);
        m_data->FirstDataSetRecord(slot);
        for (int i = 0; i < gear; ++i) {
            AddRow(dxGearListALL, false);
            m_data->NextDataSetRecord(slot);
        }
    });
}

void TfraDiveKit::btnAddClick(QObject *)
{
    if (m_data != nullptr)
        for (QTreeWidgetItem *row : dxGearListALL->selectedItems())
            // A failing row is reported by the data module; the others are still added.
            m_data->CopyGearAsNewDiveItem(static_cast<int>(row->text(colId).toDouble()), m_kitId);
    // Reloading waits until the loop has ended, because LoadLists clears the lists and with that
    // deletes the rows being walked.
    LoadLists(m_kitId);
}

// The id in the left list is that of the link row, not of the gear it points to. Removing it takes
// the link away, and after the reload the gear is listed on the right again.
void TfraDiveKit::btnRemoveClick(QObject *)
{
    if (m_data != nullptr)
        for (QTreeWidgetItem *row : dxGearListIN->selectedItems())
            m_data->RemoveItem(static_cast<int>(row->text(colId).toDouble()), false);
    LoadLists(m_kitId);
}

// Gives both lists the same width beside the fixed middle panel. With a tab 600 wide and a middle
// of 48, each list gets (600 - 48) / 2 - 5 = 271: left from 0, middle from 271, right from 319 to
// 589, with 10 pixels left over. The + 1 is needed because right() is the last pixel inside a
// rectangle.
void TfraDiveKit::FrameResize(QObject *)
{
    const int top = 4;
    const int width = (tabContents->width() - pnlMiddle->width()) / 2 - 5;
    const int height = tabContents->height() - top;
    pnlLeft->setGeometry(0, top, width, height);
    pnlMiddle->setGeometry(pnlLeft->geometry().right() + 1, top, pnlMiddle->width(), height);
    pnlRight->setGeometry(pnlMiddle->geometry().right() + 1, top, width, height);
}

bool TfraDiveKit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tabContents && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        FrameResize(this);
    // The event is only observed here; the tab still handles it as usual.
    return QFrame::eventFilter(watched, event);
}
