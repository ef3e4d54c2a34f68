// The log details page's "Profile" tab: one grid of the dive's samples and bookmarks in time order, in
// which the diver corrects a sample's values, writes annotations (user bookmarks) and renames or deletes
// bookmarks; and the free-dive descent and ascent rates drawn from the same rows.
//
// Nothing is posted through the grid: each change is one statement or one data-module call, after which
// the rows come back from the database. Samples and bookmarks number their keys in different tables, so
// a row is known by the pair of its TYPE and KEYCOL (the ROWKEY column), never by KEYCOL alone.
#include "TfraLogDetails.h"
#include "TfraLogDetailsParts.h"

#include "BookmarkMarkers.h"
#include "datastore/Nembo9Log.h"
#include "datastore/TNembo9Data.h"
#include "datastore/helpers/FixString.h"
#include "datastore/helpers/UnitFactors.h"
#include "datastore/helpers/ZyloMath.h"
#include "platform/RegionalSettings.h"
#include "platform/UserDialogs.h"
#include "platform/widgets/FormPlacement.h"
#include "platform/widgets/GuardedCall.h"
#include "shell/DataAwareModel.h"
#include "shell/ValueChecks.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace
{

// The pictures of the bookmark types, in the order of the class library's image list, with the texts
// their tooltips give (in the language in force).
struct BookmarkLook {
    // A BookmarkType value, the key by which LookOf searches.
    int type;
    // Source text that is only marked for translation. BookmarkDescription translates it on each
    // request, so a change of language needs no new table.
    const char *description;
};
constexpr BookmarkLook kBookmarkLooks[] = {
    {BookmarkType::Surface, QT_TRANSLATE_NOOP("TfraLogDetails", "Surface")},
    {BookmarkType::Ceiling, QT_TRANSLATE_NOOP("TfraLogDetails", "Ceiling")},
    {BookmarkType::Deco, QT_TRANSLATE_NOOP("TfraLogDetails", "Deco")},
    {BookmarkType::Violation, QT_TRANSLATE_NOOP("TfraLogDetails", "Violation")},
    {BookmarkType::Error, QT_TRANSLATE_NOOP("TfraLogDetails", "Error")},
    {BookmarkType::GasChange, QT_TRANSLATE_NOOP("TfraLogDetails", "Gas Change")},
    {BookmarkType::Bookmark, QT_TRANSLATE_NOOP("TfraLogDetails", "Bookmark")},
    {BookmarkType::Annotation, QT_TRANSLATE_NOOP("TfraLogDetails", "User bookmark")},
    {BookmarkType::SafetyStop, QT_TRANSLATE_NOOP("TfraLogDetails", "Safety stop")},
    {BookmarkType::Slow, QT_TRANSLATE_NOOP("TfraLogDetails", "Slow")},
};

// Returns nullptr for a type that is not in the table, so a caller has to test the result before
// using it.
const BookmarkLook *LookOf(int type)
{
    for (const BookmarkLook &look : kBookmarkLooks)
        if (look.type == type)
            return &look;
    return nullptr;
}

} // namespace

// UNION matches columns by position, so both halves must list them in the same order. The time
// comes twice: A is given a text handler for display, AA stays plain seconds for sorting and
// calculation. At equal times TYPE DESC puts the sample (1) above its bookmark (0), and
// dxdbGridEdited counts on that. A sample and a bookmark that both have key 7 become '1:7' and
// '0:7'.
QString TfraLogDetails::ProfileRowSetQuery()
{
    // The aliases are the grid's fields; ROWKEY tells a sample from a bookmark of the same key.
    return QStringLiteral(
        "SELECT 1 AS TYPE, TRACKPOINTID AS KEYCOL, SAMPLETIME AS AA, SAMPLETIME AS A, ALTITUDE AS B, "
        "TEMPERATURE AS C, ROUND(D_CUSTOM2, 2) AS D, D_CUSTOM3 AS E, '' AS F, '' AS G, LOGID AS LogID, "
        "'1:' || TRACKPOINTID AS ROWKEY FROM TRACKPOINTS WHERE LOGID = ? "
        "UNION "
        "SELECT 0, ItemID, Sampletime, Sampletime, Altitude, 0, 0, 0, Type, Name, LogID, '0:' || ItemID "
        "FROM Bookmarks WHERE LogID = ? AND Type <> ? AND UserId = ? "
        "ORDER BY AA, TYPE DESC");
}

namespace
{

// The one list of columns that hold sample values. The model's flags, the editor, the write and
// the popup all ask it, so a new value column has to be added here as well as to the switch in
// dxdbGridEdited.
bool IsValueColumn(int column)
{
    return column == TfraLogDetails::colDepth || column == TfraLogDetails::colTemp ||
           column == TfraLogDetails::colAir || column == TfraLogDetails::colSAC;
}

// Tells a typed number from text such as "-" or ",", which has no digit in it.
bool HasDigit(const QString &text)
{
    for (QChar c : text)
        if (c.isDigit())
            return true;
    return false;
}

// Writes the editor's text to the page rather than to the model: the page stores it its own way.
class ProfileGridDelegate : public QStyledItemDelegate
{
public:
    ProfileGridDelegate(TfraLogDetails *page, QObject *parent) : QStyledItemDelegate(parent), m_page(page) {}

    // Returning nullptr keeps the cell closed. The view fills the editor from the model
    // afterwards.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        // This call does more than ask: it also empties the page's FEditText, so each edit starts
        // without the text of the one before.
        if (!m_page->dxdbGridEditing(index.column()))
            return nullptr;
        auto *editor = new QLineEdit(parent);
        editor->setFrame(false);
        if (index.column() == TfraLogDetails::colAnnotations)
            editor->setMaxLength(TfraLogDetails::MaxAnnotationLength);
        // textEdited reports the diver's typing but not setText, so the stored value that the view
        // puts into the editor does not reach FEditText.
        QObject::connect(editor, &QLineEdit::textEdited, editor,
                         [page = m_page](const QString &text) { page->dxdbGridEditChange(text); });
        (void)option;
        return editor;
    }
    // The model argument is ignored on purpose. The text is already in the page's FEditText, and
    // the page writes it to the database.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        auto *edit = qobject_cast<QLineEdit *>(editor);
        if (edit == nullptr || !edit->isModified())
            return; // an editor left without a change stores nothing
        m_page->dxdbGridEditValidate();
        // After the editor has closed: the write re-reads the rows the editor stands on.
        QTimer::singleShot(0, m_page, [page = m_page, row = index.row()] { page->dxdbGridEdited(row); });
    }

private:
    // Not owned. The delegate is a child of the grid, which stands on the page's own tab.
    TfraLogDetails *m_page;
};

} // namespace

// The grid's model: the row set's fields with the pictures of the bookmark types, and empty value cells
// on bookmark rows (which carry 0 there). Its column captions are the English texts, shown in the
// language in force.
class TProfileGridModel : public TDataAwareModel
{
public:
    using TDataAwareModel::TDataAwareModel;

    // Captions are translated whenever the header asks for them, so after a change of language it
    // is enough to announce headerDataChanged.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        QVariant header = TDataAwareModel::headerData(section, orientation, role);
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && header.typeId() == QMetaType::QString)
            return QCoreApplication::translate("TfraLogDetails", header.toString().toUtf8().constData());
        return header;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        // The query gives samples an empty F, so any text there marks a bookmark. The text is
        // tested rather than the number because an empty text also reads as 0.
        const bool bookmarkRow = !CellText(index, TfraLogDetails::colBookmarkType).isEmpty();
        // This column is bound to F too, so the base class would print the type's number. Every
        // role except picture and tooltip therefore gets nothing.
        if (index.column() == TfraLogDetails::colBookmarks) {
            const int type = CellValue(index, TfraLogDetails::colBookmarkType).toInt();
            if (!bookmarkRow)
                return {};
            if (role == Qt::DecorationRole)
                return TfraLogDetails::BookmarkImage(type);
            if (role == Qt::ToolTipRole)
                return TfraLogDetails::BookmarkDescription(type);
            return {};
        }
        // Depth is left out of this list because a bookmark row carries an altitude of its own.
        if (bookmarkRow && (role == Qt::DisplayRole || role == Qt::EditRole) &&
            (index.column() == TfraLogDetails::colTemp || index.column() == TfraLogDetails::colAir ||
             index.column() == TfraLogDetails::colSAC))
            return QString();
        return TDataAwareModel::data(index, role);
    }
    // Editing is decided by column alone, so the value cells of a bookmark row open as well.
    // dxdbGridEdited writes nothing for those.
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags flags = TDataAwareModel::flags(index) & ~Qt::ItemIsEditable;
        if (index.column() == TfraLogDetails::colAnnotations || IsValueColumn(index.column()))
            flags |= Qt::ItemIsEditable;
        return flags;
    }
    // Refuses every write through the model. Changes go from the delegate to the page, and the
    // rows are then read again.
    bool setData(const QModelIndex &, const QVariant &, int) override { return false; }
};

QIcon TfraLogDetails::BookmarkImage(int type)
{
    // The picture the profile chart and the printed report show for the same type.
    static QHash<int, QIcon> images;
    // The cache is static, so all log pages share it and each picture is fetched once.
    if (auto it = images.constFind(type); it != images.constEnd())
        return *it;
    // Left before the insert, so unknown types do not fill the cache.
    if (LookOf(type) == nullptr)
        return {};
    const QPixmap picture = bookmarks::PictureOfType(type);
    // A missing picture is cached as an empty icon, which saves asking for it again at every
    // paint.
    return images.insert(type, picture.isNull() ? QIcon() : QIcon(picture)).value();
}

QString TfraLogDetails::BookmarkDescription(int type)
{
    const BookmarkLook *look = LookOf(type);
    return look != nullptr ? QCoreApplication::translate("TfraLogDetails", look->description) : QString();
}

// Needs the menu actions and the grid model, so BuildProfileTab has to run first. That method
// creates the actions without any text.
void TfraLogDetails::RetranslateProfileTab()
{
    // The popup sets the first item's text for the cell it opens on.
    mnuAddBookmark->setText(FixString(13396));
    mnuEdit->setText(tr("Edit"));
    mnuDeleteBookmark->setText(tr("Delete bookmark"));
    emit m_gridModel->headerDataChanged(Qt::Horizontal, 0, GridColumnCount - 1);
    // Comes after the header signal because the widths are measured against the captions of the
    // new language.
    WidenSectionsToCaptions(dxdbGrid->horizontalHeader());
}

// Builds the grid and its popup without reading any data. The rows come with the first
// LoadSamples.
void TfraLogDetails::BuildProfileTab()
{
    dxdbGrid = new QTableView(TabProfile);
    dxdbGrid->setObjectName(QStringLiteral("dxdbGrid"));
    m_gridModel = new TProfileGridModel(dxdbGrid);
    // An entry's position is its column number, so the order must agree with the col constants. F
    // is used twice, once for the picture and once as the hidden type column that the model reads.
    m_gridModel->SetColumns({{QStringLiteral("F"), QString()},
                             {QStringLiteral("A"), QStringLiteral(QT_TR_NOOP("Dive time"))},
                             {QStringLiteral("B"), QStringLiteral(QT_TR_NOOP("Depth"))},
                             {QStringLiteral("C"), QStringLiteral(QT_TR_NOOP("Temperature"))},
                             {QStringLiteral("E"), QStringLiteral(QT_TR_NOOP("Tank pressure"))},
                             {QStringLiteral("D"), QStringLiteral(QT_TR_NOOP("SAC rate"))},
                             {QStringLiteral("G"), QStringLiteral(QT_TR_NOOP("Annotations"))},
                             {QStringLiteral("F"), QString()},
                             {QStringLiteral("AA"), QStringLiteral(QT_TR_NOOP("TimeAsSeconds"))}});
    m_gridModel->SetKeyField(QStringLiteral("ROWKEY"));
    dxdbGrid->setModel(m_gridModel);
    dxdbGrid->setItemDelegate(new ProfileGridDelegate(this, dxdbGrid));
    dxdbGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
    // Single cells are selected, not rows, because the column decides what an edit, the Delete key
    // or the popup does.
    dxdbGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    dxdbGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    dxdbGrid->verticalHeader()->hide();
    dxdbGrid->verticalHeader()->setDefaultSectionSize(20);
    dxdbGrid->horizontalHeader()->setStretchLastSection(true);
    // Hidden rather than left out: the model's data() takes the bookmark type from its hidden
    // column.
    for (int column : {colSAC, colBookmarkType, colTimeAsSeconds})
        dxdbGrid->setColumnHidden(column, true);
    // The pictures are 14 pixels wide; the column is no wider than they need.
    dxdbGrid->setColumnWidth(colBookmarks, 22);
    dxdbGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    dxdbGrid->installEventFilter(this);
    // Must follow setModel, which gives the view a new selection model. A connection made earlier
    // would hang on the old one.
    connect(dxdbGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { dxdbGridCustomDrawCell(current); });

    popBookmark = new QMenu(dxdbGrid);
    popBookmark->setObjectName(QStringLiteral("popBookmark"));
    mnuAddBookmark = popBookmark->addAction(QString());
    mnuAddBookmark->setObjectName(QStringLiteral("mnuAddBookmark"));
    mnuEdit = popBookmark->addAction(QString());
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuDeleteBookmark = popBookmark->addAction(QString());
    mnuDeleteBookmark->setObjectName(QStringLiteral("mnuDeleteBookmark"));
    connect(mnuAddBookmark, &QAction::triggered, this, [this] { mnuAddBookmarkClick(); });
    connect(mnuEdit, &QAction::triggered, this, [this] { mnuEditClick(); });
    connect(mnuDeleteBookmark, &QAction::triggered, this, [this] { mnuDeleteBookmarkClick(); });
    connect(dxdbGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex cell = dxdbGrid->indexAt(at);
        // popBookmarkPopup and the menu commands work on the current cell, so it moves to the
        // clicked one first. A click beside the rows leaves it where it was.
        if (cell.isValid())
            dxdbGrid->setCurrentIndex(cell);
        popBookmarkPopup();
        popBookmark->exec(dxdbGrid->viewport()->mapToGlobal(at));
    });

    auto *layout = new QVBoxLayout(TabProfile);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dxdbGrid);
    // Stays hidden until LoadSamples finds rows.
    dxdbGrid->hide();
    TabProfile->installEventFilter(this);
}

// The first call creates and opens the row set, later calls run the query again in the same slot.
// Either way the text handlers are attached afterwards and the first row becomes the current
// record.
void TfraLogDetails::LoadSamples(int logId)
{
    if (m_data == nullptr)
        return;
    const logdetails::FlagSet loading(FLoadingSamples);
    GuardedCall("TfraLogDetails::LoadSamples -> ", [&] {
        // In the order of the query's placeholders: the log for the samples, the log for the
        // bookmarks, the bookmark type to leave out, and the user whose bookmarks are shown.
        const QVariantList params = {logId, logId, HiddenBookmarkType, m_data->CurrentUserId};
        if (FSamplesSlot < 0) {
            const int slot = m_data->CreateDataSet(ProfileRowSetQuery(), nullptr, {}, {}, clUseClient,
                                                   ltPessimistic, 1000, ctKeyset, params);
            if (slot < 0)
                return; // no slot free: the grid keeps what it showed
            // Stored only once the slot is known to be good, so after a failure the next load
            // tries to create it again.
            FSamplesSlot = slot;
            m_data->OpenDataSet(FSamplesSlot);
            m_gridModel->SetDataSource(m_data->GetDataSetSource(FSamplesSlot));
            dxdbGrid->setColumnWidth(colAnnotations, 64);
        } else {
            m_data->RefreshDataSet2(FSamplesSlot, ProfileRowSetQuery(), params);
        }
        TADODataSet *samples = m_data->GetDataSet(FSamplesSlot);
        auto attach = [&](const char *name, MQZDataConverter::GetTextHandler get,
                          MQZDataConverter::SetTextHandler set) { AttachHandler(samples, name, get, set); };
        // These four fields are shown and read through the unit converter. D and AA get no handler
        // here, so AA keeps its plain seconds.
        attach("B", &MQZDataConverter::DepthGetText, &MQZDataConverter::DepthSetText);
        attach("C", &MQZDataConverter::TemperatureGetText, &MQZDataConverter::TemperatureSetText);
        attach("A", &MQZDataConverter::DurationGetText, &MQZDataConverter::DurationSetText);
        attach("E", &MQZDataConverter::PressureGetText, &MQZDataConverter::PressureSetText);
        dxdbGrid->setVisible(!samples->IsEmpty());
        samples->First();
        // Counted only after a completed load. AfterGridWrite compares the number to learn whether
        // someone else has already reloaded the rows.
        ++m_samplesLoads;
        s_gridLogId = logId;
    });
}

// Copies the row's values, so they stay usable after a write has replaced the rows. Without a row
// set or a valid row the defaults come back.
TfraLogDetails::GridRow TfraLogDetails::ReadGridRow(int row) const
{
    GridRow values;
    TADODataSet *samples = FSamplesSlot >= 0 ? m_data->GetDataSet(FSamplesSlot) : nullptr;
    const QModelIndex index = m_gridModel->index(row, 0);
    if (samples == nullptr || !index.isValid())
        return values;
    const TADODataSet::TRowPeek peek(*samples, m_gridModel->RecNoOf(index));
    values.type = samples->FieldByName(QStringLiteral("TYPE"))->AsInteger();
    TField *key = samples->FieldByName(QStringLiteral("KEYCOL"));
    // A key of -1 fails the key test in dxdbGridEdited, so no sample is updated from such a row.
    values.key = key->IsNull() ? -1 : key->AsInteger();
    values.time = samples->FieldByName(QStringLiteral("A"))->AsInteger();
    values.depth = samples->FieldByName(QStringLiteral("B"))->AsFloat();
    TField *type = samples->FieldByName(QStringLiteral("F"));
    // A sample has '' here, which gives 0; a null gives -1. popBookmarkPopup treats both as "no
    // bookmark".
    values.bookmarkType = type->IsNull() ? -1 : type->AsString().toInt();
    return values;
}

// Remembers the current cell for the edit and key handlers. An invalid index is ignored, so the
// last real cell stays known.
void TfraLogDetails::dxdbGridCustomDrawCell(const QModelIndex &cell)
{
    if (!cell.isValid())
        return;
    FGridColumn = cell.column();
    FGridNode = cell.row();
}

bool TfraLogDetails::dxdbGridEditing(int column)
{
    FEditText.clear();
    return column == colAnnotations || IsValueColumn(column);
}

void TfraLogDetails::dxdbGridEditChange(const QString &text)
{
    FEditText = text;
}

// Shows the wait cursor while the queued dxdbGridEdited is pending; that method takes it away
// again.
void TfraLogDetails::dxdbGridEditValidate()
{
    dxdbGrid->setCursor(Qt::WaitCursor);
}

// Brings the rows up to date after a change and returns the diver to a cell. The caller passes the
// row and scroll position already shifted for a row added or removed.
void TfraLogDetails::AfterGridWrite(int row, int topRow, int column)
{
    // Taken before OnChangeEnd fires, since its handler may run LoadSamples and raise the counter.
    const int loads = m_samplesLoads;
    Fire(OnChangeEnd);
    // The main window's re-show loads the rows again; without it the page does.
    if (m_samplesLoads == loads)
        LoadSamples(FLogId);
    const int rows = m_gridModel->rowCount();
    if (rows > 0) {
        // Keeps the target inside the new rows: deleting row 0 passes -1 and lands on 0, and with
        // 5 rows a target of 5 lands on 4.
        const int target = std::clamp(row, 0, rows - 1);
        // Set before the scroll bar, because making a cell current can scroll the view by itself.
        dxdbGrid->setCurrentIndex(m_gridModel->index(target, column));
        dxdbGrid->verticalScrollBar()->setValue(std::max(topRow, 0));
    }
}

// Writes the text collected in FEditText to the place that FGridColumn names. An annotation is
// updated, added or, when the text is empty, removed; a sample value is converted to its stored
// unit, checked and updated.
void TfraLogDetails::dxdbGridEdited(int row)
{
    GuardedCall("TfraLogDetails::dxdbGridEdited: ", [&] {
        // Read before anything is written, because the reload replaces the rows.
        const GridRow values = ReadGridRow(row);
        int rowIndex = row;
        int topRow = dxdbGrid->verticalScrollBar()->value();
        dxdbGrid->setCursor(Qt::WaitCursor);
        if (FGridColumn == colAnnotations) {
            if (!FEditText.isEmpty()) {
                // The bookmark is looked for by time and depth, not by key. A negative result
                // means none was updated, so a new annotation is added at the sample's own time
                // and depth.
                if (m_data->UpdateBookmarkToChart(FLogId, FEditText, values.time, values.depth) < 0) {
                    m_data->AddBookmarkToChart(FLogId, FEditText, values.time, values.depth,
                                               BookmarkType::Annotation, false, 0);
                    // The new bookmark has the same time as its sample and sorts below it, so the
                    // selection moves one row down to reach it.
                    ++rowIndex;
                    ++topRow;
                }
            } else if (values.bookmarkType == BookmarkType::Annotation) {
                // An emptied text removes only the diver's own annotation. On a bookmark of
                // another type nothing is written and the reload brings its name back.
                m_data->RemoveBookMarkFromChart(FLogId, values.time, values.depth, false);
                --rowIndex;
                --topRow;
            }
            AfterGridWrite(rowIndex, topRow, colAnnotations);
        } else if (IsValueColumn(FGridColumn) && values.type == 1 && values.key >= 0 &&
                   !FEditText.isEmpty()) {
            // A text without a digit is a slip of the finger, not a 0: nothing is written and the reload
            // shows the stored value again.
            if (HasDigit(FEditText)) {
                const double typed = MakeDouble(FEditText, false);
                double stored = 0;
                // A placeholder cannot stand for a column name, so the name is put into the
                // statement's text. It comes from the literals in this switch, while the typed
                // value is bound.
                const char *column = nullptr;
                // SAC keeps this general kind; the other three columns set their own.
                TValueKind kind = TValueKind::Number;
                switch (FGridColumn) {
                case colAir:
                    stored = m_data->PressureToHPa(typed);
                    column = "D_CUSTOM3";
                    kind = TValueKind::Pressure;
                    break;
                case colDepth:
                    stored = m_data->DepthToMeters(typed);
                    column = "ALTITUDE";
                    kind = TValueKind::SampleDepth;
                    break;
                case colSAC:
                    stored = m_data->VolumeToLiters(typed);
                    column = "D_CUSTOM2";
                    break;
                // Temperature: IsValueColumn let only four columns in, and the other three have
                // their own case.
                default:
                    stored = m_data->TemperatureToCelsius(typed);
                    column = "TEMPERATURE";
                    kind = TValueKind::Temperature;
                    break;
                }
                // A value outside the plausible range is not written either, and says why.
                std::optional<QString> refused = RefusedText(kind, FEditText);
                // The converted value is checked only if the text itself passed, so the diver gets
                // a single message.
                if (!refused)
                    refused = RefusedValue(kind, stored);
                if (refused)
                    platform::ShowMessage(*refused);
                else
                    m_data->ExecQuery(
                        QStringLiteral("UPDATE TRACKPOINTS SET %1 = ? WHERE TRACKPOINTID = ? AND LOGID = ?")
                            .arg(QString::fromLatin1(column)),
                        {stored, values.key, FLogId});
            }
            // Reached whether or not a value was written. The row stays the same, since a changed
            // value does not affect the sort by time.
            AfterGridWrite(rowIndex, topRow, FGridColumn);
        } else if (IsValueColumn(FGridColumn)) {
            // A bookmark row carries no sample values; the reload shows the row as stored.
            AfterGridWrite(rowIndex, topRow, FGridColumn);
        }
        dxdbGrid->unsetCursor();
    });
    // Repeated outside the guarded body, so the wait cursor also goes when the body ends before
    // its own unsetCursor.
    dxdbGrid->unsetCursor();
}

// Delete on a filled annotation cell acts like an edit that left the text empty, so the rules of
// dxdbGridEdited apply: the diver's own annotation goes, other bookmarks stay.
void TfraLogDetails::dxdbGridKeyDown(int key)
{
    if (key != Qt::Key_Delete || FGridColumn != colAnnotations)
        return;
    const QModelIndex cell = m_gridModel->index(FGridNode, colAnnotations);
    if (!cell.isValid() || m_gridModel->data(cell, Qt::DisplayRole).toString().isEmpty())
        return;
    FEditText.clear();
    dxdbGridEdited(FGridNode);
}

void TfraLogDetails::popBookmarkPopup()
{
    GuardedCall("TfraLogDetails::popBookmarkPopup :", [&] {
        const QModelIndex cell = dxdbGrid->currentIndex();
        // Sample rows (0), null types (-1) and a missing cell all become 0, so below 0 means "no
        // bookmark here".
        const int type = cell.isValid() ? std::max(ReadGridRow(cell.row()).bookmarkType, 0) : 0;
        mnuAddBookmark->setText(FixString(type != 0 ? 13395 : 13396));
        // All three items are hidden first and then shown by column, so a cell in the time or
        // picture column offers none of them.
        mnuAddBookmark->setVisible(false);
        mnuEdit->setVisible(false);
        mnuDeleteBookmark->setVisible(false);
        if (!cell.isValid())
            return;
        if (cell.column() == colAnnotations) {
            mnuAddBookmark->setVisible(true);
            mnuDeleteBookmark->setVisible(type == BookmarkType::Annotation || type == BookmarkType::Bookmark);
        } else if (IsValueColumn(cell.column())) {
            // Offered on sample rows only, as the value cells of a bookmark row have nothing to
            // correct.
            mnuEdit->setVisible(type == 0);
        }
    });
}

void TfraLogDetails::mnuAddBookmarkClick()
{
    GuardedCall("TfraLogDetails::mnuAddBookmarkClick :", [&] {
        const QModelIndex cell = dxdbGrid->currentIndex();
        if (!cell.isValid())
            return;
        dxdbGrid->edit(cell);
        // Must follow edit(): opening the editor empties FEditText through dxdbGridEditing, and a
        // text set earlier would be lost.
        FEditText = m_gridModel->data(cell, Qt::EditRole).toString();
    });
}

void TfraLogDetails::mnuEditClick()
{
    const QModelIndex cell = dxdbGrid->currentIndex();
    if (cell.isValid())
        dxdbGrid->edit(cell);
}

void TfraLogDetails::mnuDeleteBookmarkClick()
{
    GuardedCall("TfraLogDetails::mnuDeleteBookmarkClick :", [&] {
        FEditText.clear();
        const QModelIndex cell = dxdbGrid->currentIndex();
        if (!cell.isValid())
            return;
        int topRow = dxdbGrid->verticalScrollBar()->value();
        int rowIndex = cell.row();
        // Time and depth are taken before the removal, which finds the bookmark by these two.
        const GridRow values = ReadGridRow(rowIndex);
        // A bookmark set on the dive computer is asked for; the diver's own annotations are not.
        if (values.bookmarkType == BookmarkType::Bookmark &&
            platform::Dialogs().AskQuestion(FixString(211), platform::DialogButtons::OkCancel,
                                            platform::MessageIcon::Question,
                                            QString()) != platform::DialogAnswer::Ok)
            return;
        if (FGridColumn != colAnnotations)
            return;
        dxdbGrid->setCursor(Qt::WaitCursor);
        m_data->RemoveBookMarkFromChart(FLogId, values.time, values.depth, false);
        // The row above takes the place of the removed one. AfterGridWrite lifts a -1 back to 0.
        AfterGridWrite(rowIndex - 1, topRow - 1, colAnnotations);
        dxdbGrid->unsetCursor();
    });
    dxdbGrid->unsetCursor();
}

void TfraLogDetails::TabProfileEnter(QObject *)
{
    if (FSamplesSlot >= 0 && m_gridModel->rowCount() > 0)
        dxdbGrid->selectRow(0);
}

// Both rates divide the greatest depth by a time: descent by the time until it was reached, ascent
// by the rest of the dive. With 20 m reached at 40 s in a dive of 100 s, the descent is 20 / (40 /
// 60) = 30 m/min and the ascent 20 / (60 / 60) = 20 m/min.
void TfraLogDetails::ShowFreeDiveRates()
{
    GuardedCall("TfraLogDetails::ShowFreeDiveRates: ", [&] {
        if (m_data == nullptr || FSamplesSlot < 0)
            return;
        TADODataSet *samples = m_data->GetDataSet(FSamplesSlot);
        TADODataSet *log = LogDataSet();
        if (samples == nullptr || log == nullptr)
            return;
        const bool feet = m_data->DepthUnit == 1;
        const double diveTime =
            log->IsEmpty() ? 0 : std::trunc(log->FieldByName(QStringLiteral("DISTANCE"))->AsFloat());
        double depth = 0;
        // Stays 0 when no row is deeper than 0, and the descent then shows dashes.
        double deepestAt = 0;
        {
            // The walk reads the rows without moving the grid's cursor.
            for (int recNo = 1; recNo <= samples->RecordCount(); ++recNo) {
                // Record numbers start at 1. The peek lasts for one pass of the loop, so the
                // fields below belong to this record.
                const TADODataSet::TRowPeek peek(*samples, recNo);
                const double b = samples->FieldByName(QStringLiteral("B"))->AsFloat();
                // The comparison is strict, so a later row at the same depth does not move the
                // time of the deepest point.
                if (b > depth) {
                    depth = static_cast<double>(RoundToDecimals(1, b));
                    deepestAt = samples->FieldByName(QStringLiteral("AA"))->AsFloat();
                }
            }
        }
        // Converted once, after the search, because the rows hold metres. The rate lambda refers
        // to this variable and must be called after this line.
        if (m_data->DepthUnit == 1)
            depth *= UnitFactors::FeetPerMetre;
        auto rate = [&](double seconds) {
            const QString value =
                platform::FloatToStr(static_cast<double>(RoundToDecimals(1, depth / (seconds / 60.0))));
            return feet ? tr("%1 ft/min").arg(value) : tr("%1 m/min").arg(value);
        };
        // Dashes stand in where the time would be 0, which would divide by zero, or where no depth
        // was found. The ascent below has the same guard for a dive that ends at its deepest
        // point.
        txtDescRate->setText(deepestAt != 0 && depth > 0 ? rate(deepestAt) : QStringLiteral("---"));
        txtAscRate->setText(diveTime != deepestAt && depth > 0 ? rate(diveTime - deepestAt)
                                                               : QStringLiteral("---"));
    });
}
