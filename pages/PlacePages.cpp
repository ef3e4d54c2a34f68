// The gear, location and site pages and the picture part they share.
#include "PlacePages.h"

#include "DataAwareModel.h"
#include "FormCaptions.h"
#include "GuardedCall.h"
#include "ImageViewer.h"
#include "PageEditors.h"
#include "ValueChecks.h"
#include "datastore/TNembo9Data.h"
#include "datastore/helpers/FixString.h"
#include "platform/UserDialogs.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

// ------------------------------------------------------------------------------------------ picture part

TfraPicturePage::TfraPicturePage(QWidget *owner, int kind) : QFrame(owner), m_kind(kind)
{
    m_path = new TDBEdit(this);
    m_path->setObjectName(QStringLiteral("txtFilename"));
    m_browse = new QPushButton(this);
    m_browse->setObjectName(QStringLiteral("btnBrowse"));
    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("pnlPicture"));
    // Keeps enough height for the view button when there is no room for a picture.
    m_area->setMinimumHeight(m_browse->sizeHint().height());
    auto *stack = new QStackedLayout(m_area);
    // StackAll lets the image and the button share one place with their visibility set by hand;
    // the default mode would itself show just the current widget.
    stack->setStackingMode(QStackedLayout::StackAll);
    m_image = new TViewerImage(m_area);
    m_image->setObjectName(QStringLiteral("imgLocation"));
    m_image->SetProportional(true);
    m_image->setCursor(Qt::PointingHandCursor);
    // Clicks on the image arrive through eventFilter. The area's own filter is installed by the
    // derived constructors once they have placed it.
    m_image->installEventFilter(this);
    m_view = new QPushButton(m_area);
    m_view->setObjectName(QStringLiteral("btnShowImage"));
    m_view->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    stack->addWidget(m_image);
    stack->addWidget(m_view);
    m_view->hide();
    m_image->hide();

    // The path edit is data-aware: its text follows the tree's row, and every change, the program's and
    // the user's, reloads the page as the form's change event did.
    connect(m_path, &QLineEdit::textChanged, this, [this] { txtFilenameChange(); });
    connect(m_browse, &QPushButton::clicked, this,
            [this] { Guarded("btnBrowseClick", [this] { btnBrowseClick(); }); });
    connect(m_view, &QPushButton::clicked, this,
            [this] { Guarded("btnShowImageClick", [this] { btnShowImageClick(); }); });
    // The derived part does not exist yet, so only the shared captions can be set here. The gear,
    // location and site constructors end with their own retranslateUi call.
    TfraPicturePage::retranslateUi();
}

void TfraPicturePage::retranslateUi()
{
    m_browse->setText(tr("Browse..."));
    m_image->setToolTip(tr("Click to view"));
    m_view->setText(tr("View Image..."));
    // The label is still null during the base constructor, since a page creates it later while
    // building its form.
    if (m_pictureLabel != nullptr)
        m_pictureLabel->setText(tr("&Picture"));
}

void TfraPicturePage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QFrame::changeEvent(event);
}

// Creates a new label on each call, so a page calls it once. The label has no text until the next
// retranslateUi.
QLabel *TfraPicturePage::PictureLabel()
{
    // The path row is a layout; the label needs its buddy for the mnemonic.
    m_pictureLabel = new QLabel(this);
    m_pictureLabel->setBuddy(m_path);
    return m_pictureLabel;
}

// Binds the path edit to the tree's NOTES column; the notes text of the pages is in MEMO. m_data
// is set first because binding can change the edit's text and so run txtFilenameChange at once.
void TfraPicturePage::BindPath(TNembo9Data *data)
{
    m_data = data;
    m_path->SetDataSource(m_data->GetDataSetSource(m_data->TreeSlot));
    m_path->SetDataField(QStringLiteral("NOTES"));
}

// Gives the TYPE of the tree's current row, or -1 when there is no data module, slot, open data
// set, current row or value. Callers can compare the result without checking any of these
// themselves.
int TfraPicturePage::CurrentType() const
{
    if (m_data == nullptr || m_data->TreeSlot < 0)
        return -1;
    TADODataSet *tree = m_data->GetDataSet(m_data->TreeSlot);
    if (tree == nullptr || !tree->Active() || tree->RecNo() <= 0)
        return -1;
    TField *type = tree->FindField(QStringLiteral("TYPE"));
    return type == nullptr || type->IsNull() ? -1 : type->AsInteger();
}

// Runs a handler body and reports whatever it throws under the class name of the actual object,
// followed by the handler's name.
void TfraPicturePage::Guarded(const char *handler, const std::function<void()> &body)
{
    // These handlers do not catch their errors; the program's default report shows them, as an error
    // must not pass through the event loop.
    try {
        body();
    } catch (...) {
        ReportCurrentException(QString::fromLatin1(metaObject()->className()) + QStringLiteral("::") +
                               QString::fromLatin1(handler) + QStringLiteral(" -> "));
    }
}

// The result tells whether the tree's row is of this page's kind, not whether a picture was found.
// For another kind it returns false and leaves the old picture alone; for the right kind it
// returns true even if the file could not be read.
bool TfraPicturePage::LoadPicture()
{
    if (CurrentType() != m_kind)
        return false;
    const QString path = m_path->text();
    QImage picture;
    // A missing or empty path, or a file that is no picture, hides the picture without a message.
    if (!path.isEmpty() && QFileInfo(path).isFile())
        picture = QImageReader(path).read();
    // A failed read leaves a null image here, which replaces the picture of the row shown before.
    m_picture = picture;
    m_image->SetPicture(m_picture);
    ShowPictureOrButton();
    return true;
}

// The height alone chooses between image and button. With enough room and no picture neither is
// visible; with too little room the button shows whether or not there is a picture.
void TfraPicturePage::ShowPictureOrButton()
{
    const bool room = m_area->height() >= MinimumPictureRoom;
    m_image->setVisible(room && HasPicture());
    m_view->setVisible(!room);
}

void TfraPicturePage::txtFilenameChange()
{
    PathChanged();
}

void TfraPicturePage::btnBrowseClick()
{
    const std::optional<QString> file = platform::Dialogs().OpenFileName(
        {QString(), QString(), tr("Bitmaps") + QStringLiteral("|*.bmp|GIF|*.gif|JPG|*.jpg"), QString()});
    // An empty result means that no file was chosen, and the row stays untouched.
    if (!file)
        return;
    TADODataSet *tree = m_data->GetDataSet(m_data->TreeSlot);
    if (tree == nullptr)
        return;
    // The row goes into edit mode before the field is written, and PostItems then stores it. The
    // picture needs no reload call here, because the bound path edit follows the field and its
    // change event does that.
    tree->Edit();
    // An absolute path still finds the file when the working directory changes.
    const QString path = QFileInfo(*file).absoluteFilePath();
    tree->FieldByName(QStringLiteral("NOTES"))->SetAsString(path);
    m_data->PostItems();
}

// Shows the image already held in m_picture without reading the file again; the caption comes from
// the derived page.
void TfraPicturePage::btnShowImageClick()
{
    ShowImageViewer(this, ViewerCaption(), m_picture);
}

void TfraPicturePage::FrameResize()
{
    ShowPictureOrButton();
}

void TfraPicturePage::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    FrameResize();
}

bool TfraPicturePage::eventFilter(QObject *watched, QEvent *event)
{
    // Left button releases on the image act as a click on the view button. Returning true stops
    // the event there.
    if (watched == m_image && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Guarded("btnShowImageClick", [this] { btnShowImageClick(); });
        return true;
    }
    // The area can change height while the page keeps its size, so its own resize is watched as
    // well. Qt has set the new geometry before it sends this event, so height() is already
    // current.
    if (watched == m_area && event->type() == QEvent::Resize)
        FrameResize();
    return QFrame::eventFilter(watched, event);
}

// ------------------------------------------------------------------------------------------ gear

TfraGear::TfraGear(QWidget *owner) : TfraPicturePage(owner, ikGear)
{
    setObjectName(QStringLiteral("fraGear"));
    auto make = [this](const char *name) {
        auto *edit = new TDBEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    };
    m_name = make("dxName");
    m_name->CheckValues(TValueKind::Name);
    m_serial = make("dxSerial");
    m_manufacturer = make("dxManufacturer");
    m_phone = make("dxPhone");
    m_date = new TDBDateEdit(this);
    m_date->setObjectName(QStringLiteral("dxDate"));
    LimitToPlausibleYears(m_date, true);
    m_cost = make("dxCost");
    m_lastService = make("dxLastService");
    m_nextService = make("dxNextService");
    m_notes = new TDBMemo(this);
    m_notes->setObjectName(QStringLiteral("dxNotes"));
    m_notes->setMaximumHeight(90);

    auto *layout = new QVBoxLayout(this);
    // Created without a parent; addLayout below hands it to the page's layout.
    m_form = new QFormLayout;
    for (QWidget *field : std::initializer_list<QWidget *>{m_name, m_serial, m_manufacturer, m_phone, m_date,
                                                           m_cost, m_lastService, m_nextService, m_notes})
        AddRow(m_form, field);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(txtFilename(), 1);
    pathRow->addWidget(btnBrowse());
    // PictureLabel() creates the label here, ahead of the retranslateUi call at the end that gives
    // it its text.
    m_form->addRow(PictureLabel(), pathRow);
    layout->addLayout(m_form);
    // The stretch gives spare height to the picture area, while the notes stay at 90 pixels or
    // less.
    layout->addWidget(PictureArea(), 1);
    PictureArea()->installEventFilter(this);
    m_name->OnExit = [this](QObject *) { Guarded("dxNameExit", [this] { dxNameExit(); }); };
    retranslateUi();
}

void TfraGear::retranslateUi()
{
    TfraPicturePage::retranslateUi();
    SetRowCaption(m_form, m_name, tr("&Name"));
    SetRowCaption(m_form, m_serial, tr("Serial number"));
    SetRowCaption(m_form, m_manufacturer, tr("Manufacturer"));
    SetRowCaption(m_form, m_phone, tr("Phone"));
    SetRowCaption(m_form, m_date, tr("Date purchased"));
    SetRowCaption(m_form, m_cost, tr("Cost"));
    SetRowCaption(m_form, m_lastService, tr("Last serviced"));
    SetRowCaption(m_form, m_nextService, tr("Next service"));
    SetRowCaption(m_form, m_notes, tr("Notes"));
}

void TfraGear::SetDB(TNembo9Data *data)
{
    GuardedCall("TfraGear::SetDB -> ", [&] {
        m_data = data;
        TDataSource *tree = m_data->GetDataSetSource(m_data->TreeSlot);
        // Pairs each editor with its column in the tree's row. The editors are different widget
        // classes, so the table holds them by their common binding base.
        const std::pair<TDBEditorBinding *, const char *> bindings[] = {
            {m_name, "NAME"},
            {m_serial, "T_CUSTOM5"},
            {m_manufacturer, "T_CUSTOM2"},
            {m_phone, "T_CUSTOM3"},
            {m_date, "STARTTIME"},
            {m_cost, "T_CUSTOM4"},
            {m_lastService, "T_CUSTOM12"},
            {m_nextService, "T_CUSTOM13"},
            {m_notes, "MEMO"},
        };
        for (const auto &[editor, field] : bindings) {
            editor->SetDataSource(tree);
            editor->SetDataField(QString::fromLatin1(field));
        }
        BindPath(data);
        // An explicit load is needed because binding fires no text change when the new path equals
        // the text already in the edit, for example when both are empty.
        ReLoad();
    });
}

void TfraGear::ReLoad()
{
    GuardedCall("TfraGear::ReLoad -> ", [&] { LoadPicture(); });
}

// Runs whenever the name editor is left. For a gear with ITEMID 7, the rows of type ikGearLink
// whose I_CUSTOM24 is 7 get the name.
void TfraGear::dxNameExit()
{
    // Every link to this gear, under dive logs and dive kits, takes the name, changed or not; the log
    // details page reloads its gear lists by the mark.
    TADODataSet *tree = m_data->GetDataSet(m_data->TreeSlot);
    if (tree == nullptr || !tree->Active() || tree->RecNo() <= 0)
        return;
    const int id = tree->FieldByName(QStringLiteral("ITEMID"))->AsInteger();
    // The values fill the question marks in order: name, link type, gear id. The name is taken
    // from the editor's text, not from the field.
    m_data->ExecQuery(QStringLiteral("UPDATE ITEMS SET NAME = ? WHERE TYPE = ? AND I_CUSTOM24 = ?"),
                      {m_name->text(), int(ikGearLink), id});
    // Reached only if the update did not throw, so a failed update leaves the mark as it was.
    m_data->GearChanged = true;
}

QString TfraGear::ViewerCaption() const
{
    return FixString(13387) + QLatin1Char(' ');
}

// ------------------------------------------------------------------------------------------ places

TfraPlacePage::TfraPlacePage(QWidget *owner, int kind, const char *diveColumn, bool ordered)
    : TfraPicturePage(owner, kind), m_diveColumn(QString::fromLatin1(diveColumn)), m_ordered(ordered)
{
    // The constructor leaves the captions empty: the location and site constructors set them
    // through retranslateUi once the form rows exist.
    m_name = new TDBEdit(this);
    m_name->CheckValues(TValueKind::Name);
    m_notes = new TDBMemo(this);
    m_notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_notes->setMaximumHeight(120);
    m_diveList = new QListView(this);
    m_diveList->setObjectName(QStringLiteral("dxDiveList"));
    m_diveList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The list stays disabled until LoadDives finds at least one dive.
    m_diveList->setEnabled(false);
    m_diveModel = new TDataAwareModel(this);
    m_diveModel->SetColumns({{QStringLiteral("NAME"), QString()}});
    m_diveModel->SetKeyField(QStringLiteral("ITEMID"));
    m_diveModel->SetEditable(false);
    m_diveList->setModel(m_diveModel);
    // Has to follow setModel, which gives the view a new selection model; a link made earlier
    // would hold the old one.
    new TCurrentRowLink(m_diveModel, m_diveList->selectionModel(), m_diveList);
    connect(m_diveList, &QAbstractItemView::clicked, this,
            [this] { Guarded("dxDiveListClick", [this] { dxDiveListClick(); }); });

    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    m_form = new QFormLayout;
    AddRow(m_form, m_name);
    AddRow(m_form, m_notes);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(txtFilename(), 1);
    pathRow->addWidget(btnBrowse());
    m_form->addRow(PictureLabel(), pathRow);
    left->addLayout(m_form);
    left->addWidget(PictureArea(), 1);
    PictureArea()->installEventFilter(this);
    layout->addLayout(left, 3);
    auto *right = new QVBoxLayout;
    m_divesLabel = new QLabel(this);
    right->addWidget(m_divesLabel);
    right->addWidget(m_diveList, 1);
    layout->addLayout(right, 2);
}

void TfraPlacePage::retranslateUi()
{
    TfraPicturePage::retranslateUi();
    m_divesLabel->setText(tr("Dives"));
    // Column 0 is the NAME column, which the constructor added with an empty caption.
    m_diveModel->SetColumnCaption(0, tr("Dives"));
}

void TfraPlacePage::SetPlaceCaptions(const QString &nameCaption, const QString &notesCaption)
{
    SetRowCaption(m_form, m_name, nameCaption);
    SetRowCaption(m_form, m_notes, notesCaption);
}

// Binds the editors and keeps the receiver of dive clicks, but does not load the dives itself;
// TfraSite::SetDB does that with a ReLoad afterwards.
void TfraPlacePage::SetDB(TNembo9Data *data, MNotifier *owner)
{
    m_data = data;
    m_owner = owner;
    TDataSource *tree = m_data->GetDataSetSource(m_data->TreeSlot);
    m_name->SetDataSource(tree);
    m_name->SetDataField(QStringLiteral("NAME"));
    m_notes->SetDataSource(tree);
    m_notes->SetDataField(QStringLiteral("MEMO"));
    BindPath(data);
}

// Lists the current user's dive logs whose place column equals the name in the editor; the match
// is by name, not by id. The first call creates the data set and later calls refresh it with new
// values. For a site the condition ends in T_CUSTOM4 = ? ORDER BY STARTTIME. A column name cannot
// be a bound value, so it is joined into the text from the constructor's argument.
void TfraPlacePage::LoadDives()
{
    // The place's name is a bound value, so names with quote characters match.
    const QString sql = QStringLiteral("SELECT ITEMID, NAME FROM ITEMS WHERE TYPE = ? AND USERID = ? AND ") +
                        m_diveColumn + QStringLiteral(" = ?") +
                        (m_ordered ? QStringLiteral(" ORDER BY STARTTIME") : QString());
    const QVariantList params = {int(ikDiveLog), m_data->CurrentUserId, m_name->text()};
    if (m_slot < 0) {
        const int slot =
            m_data->CreateDataSet(sql, nullptr, {}, {}, clUseClient, ltPessimistic, 1000, ctKeyset, params);
        // A negative slot means that no data set was created. m_slot stays negative, so the next
        // call tries again.
        if (slot < 0)
            return;
        // Stored before the data set is opened: if opening throws, the next call refreshes this
        // slot instead of creating a second one.
        m_slot = slot;
        m_data->OpenDataSet(slot);
        m_diveModel->SetDataSource(m_data->GetDataSetSource(slot));
    } else {
        m_data->RefreshDataSet2(m_slot, sql, params);
    }
    // Runs after both branches, so a place without dives disables the list again.
    m_diveList->setEnabled(m_data->GetDataSetRecordCount(m_slot) > 0);
}

// Passes the clicked dive's ITEMID to the owner given in SetDB. Nothing happens without an owner,
// an open data set or a current row.
void TfraPlacePage::dxDiveListClick()
{
    TADODataSet *dives = m_slot >= 0 ? m_data->GetDataSet(m_slot) : nullptr;
    if (dives == nullptr || !dives->Active() || dives->RecNo() <= 0 || m_owner == nullptr)
        return;
    m_owner->Notify(this, NotifyCode::SelectItem, dives->FieldByName(QStringLiteral("ITEMID"))->AsInteger(),
                    -1);
}

// Uses the path as it stands in the edit, so the viewer's caption names the file.
QString TfraPlacePage::ViewerCaption() const
{
    return FixString(13387) + QStringLiteral(" - ") + txtFilename()->text();
}

// Dive logs hold the location's name in T_CUSTOM3. The false leaves out the ORDER BY, so the dives
// come in no promised order.
TfraLocation::TfraLocation(QWidget *owner) : TfraPlacePage(owner, ikLocation, "T_CUSTOM3", false)
{
    setObjectName(QStringLiteral("fraLocation"));
    dxPlaceName()->setObjectName(QStringLiteral("dxLocationName"));
    dxPlaceNotes()->setObjectName(QStringLiteral("dxLocationNotes"));
    retranslateUi();
}

void TfraLocation::retranslateUi()
{
    TfraPlacePage::retranslateUi();
    SetPlaceCaptions(tr("&Location name"), tr("Notes"));
}

void TfraLocation::SetDB(TNembo9Data *data, MNotifier *owner)
{
    GuardedCall("TfraLocation::SetDB -> ", [&] { TfraPlacePage::SetDB(data, owner); });
}

void TfraLocation::ReLoad()
{
    // Failures here are passed over: the list keeps what it showed.
    try {
        // The picture goes first because its result also guards the dive list: when the tree
        // stands on a row of another kind, the query is not run and the old list stays.
        if (!LoadPicture())
            return;
        LoadDives();
    } catch (...) {
    }
}

// Dive logs hold the site's name in T_CUSTOM4, and the true sorts the dives by STARTTIME.
TfraSite::TfraSite(QWidget *owner) : TfraPlacePage(owner, ikSite, "T_CUSTOM4", true)
{
    setObjectName(QStringLiteral("fraSite"));
    dxPlaceName()->setObjectName(QStringLiteral("dxSiteName"));
    dxPlaceNotes()->setObjectName(QStringLiteral("dxSiteNotes"));
    retranslateUi();
}

void TfraSite::retranslateUi()
{
    TfraPlacePage::retranslateUi();
    SetPlaceCaptions(tr("&Site name"), tr("&Notes"));
}

void TfraSite::SetDB(TNembo9Data *data, MNotifier *owner)
{
    GuardedCall("TfraSite::SetDB -> ", [&] {
        TfraPlacePage::SetDB(data, owner);
        // Loads at once, so the page is filled even if binding caused no change event.
        ReLoad();
    });
}

// Unlike the location page, this one loads the dives whatever kind the row has, and reports errors
// through GuardedCall. An exception in LoadDives also skips the picture.
void TfraSite::ReLoad()
{
    GuardedCall("TfraSite::ReLoad -> ", [&] {
        // LoadDives uses m_data without a check, so a call before SetDB has to end here.
        if (m_data == nullptr)
            return;
        LoadDives();
        LoadPicture();
    });
}
