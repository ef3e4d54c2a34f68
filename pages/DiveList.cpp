// The dive list page: its controls, columns, layouts, loading and the grid's events. The statistics and
// the footers are in DiveListStatistics.cpp, the menu commands in DiveListCommands.cpp.
#include "DiveList.h"

#include "ColumnSorter.h"
#include "DataAwareModel.h"
#include "FrameTeardown.h"
#include "GuardedCall.h"
#include "ImageList.h"
#include "PageEditors.h"
#include "SectionStrip.h"
#include "datastore/TNembo9Data.h"
#include "datastore/helpers/FixString.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// The fourteen columns whose positions the INI file keeps by name, in the order SaveColumnOrder writes
// them, with their default positions.
struct OrderKey {
    // The entry's name in the INI section, independent of the column's caption, so a change of
    // language does not lose the stored order.
    const char *key;
    int column;
    // The place from the left, hidden columns counted, that is used when the INI file has no entry
    // for the key.
    int position;
};
// The defaults run from 3 to 16 because the hidden Id, item type and unnamed columns take places 0
// to 2. kReadOrder addresses this table by index, so a row inserted or moved here also changes
// what that list means.
constexpr OrderKey kOrderKeys[] = {
    {"StateImage", TfraDiveList::colStateImage, 3},
    {"DiveNumber", TfraDiveList::colDiveNumber, 4},
    {"Name", TfraDiveList::colName, 5},
    {"Date", TfraDiveList::colDate, 6},
    {"Location", TfraDiveList::colLocation, 7},
    {"Site", TfraDiveList::colSite, 8},
    {"MaxDepth", TfraDiveList::colMaxDepth, 9},
    {"Notes", TfraDiveList::colNotes, 10},
    {"GasMode", TfraDiveList::colGasMode, 11},
    {"SampleRate", TfraDiveList::colSampleRate, 12},
    {"DCModel", TfraDiveList::colDCModel, 13},
    {"Annotation", TfraDiveList::colAnnotations, 14},
    {"Duration", TfraDiveList::colDuration, 15},
    {"DCDiveNumber", TfraDiveList::colDCNumber, 16},
};
// Reading applies each position at once, so a later key can push an earlier column along; the dive
// number is read after the annotations.
constexpr int kReadOrder[] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1, 12, 13};

// Columns that take typed text: plain texts of the row. The others show converted or identifying values
// (depths, times, codes, the instrument's dive id) that a typed text would not turn back into.
bool TakesTypedText(int column)
{
    // A column that is not listed here is read-only, so a new column stays closed to typing until
    // it is added.
    switch (column) {
    case TfraDiveList::colName:
    case TfraDiveList::colLocation:
    case TfraDiveList::colSite:
    case TfraDiveList::colNotes:
    case TfraDiveList::colCustom1:
    case TfraDiveList::colCustom2:
    case TfraDiveList::colCustom3:
    case TfraDiveList::colCustom4:
    case TfraDiveList::colCustom5:
    case TfraDiveList::colVisibility:
    case TfraDiveList::colPartner:
    case TfraDiveList::colBoat:
        return true;
    default:
        return false;
    }
}

// Draws the state image in the "Icon" column (the model gives the item icon to the first column, the
// hidden Id) and asks the page for the text of every other cell.
class TDiveListDelegate : public QStyledItemDelegate
{
public:
    // The page is borrowed. The delegate is a child of the grid, which itself sits inside the
    // page.
    TDiveListDelegate(TfraDiveList *page, QObject *parent) : QStyledItemDelegate(parent), m_page(page) {}

    // Returning null makes the view open no editor, so the edit triggers set on the grid have no
    // effect in the columns TakesTypedText refuses.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        if (!TakesTypedText(index.column()))
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

protected:
    // Runs for each cell that is painted or measured. The base class fills the option from the
    // model first, and the changes below then replace single parts of it; in the other order the
    // base class would overwrite them.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() == TfraDiveList::colStateImage) {
            // The index of a hidden column still answers for its data, so the icon can be fetched
            // from column 0 of the same row. The base class sets HasDecoration only for a cell
            // with a decoration of its own; without the flag the style would leave the icon out.
            option->icon = qvariant_cast<QIcon>(index.siblingAtColumn(0).data(Qt::DecorationRole));
            option->features |= QStyleOptionViewItem::HasDecoration;
            option->decorationAlignment = Qt::AlignCenter;
            option->text.clear();
            return;
        }
        // The cast gives null for an index of another kind of model, and the base class's text
        // then stays. The page is handed the record number, not the view row, because it looks up
        // the row's type by record.
        const auto *model = qobject_cast<const TDataAwareModel *>(index.model());
        if (model != nullptr)
            option->text =
                m_page->gridItemsCustomDrawCell(index.column(), model->RecNoOf(index), option->text);
    }

private:
    TfraDiveList *m_page;
};

// The design columns with their captions in the language in force.
QList<TDBListColumn> DesignColumns()
{
    // The caption is translated at the moment of the call, which is why the list is built anew
    // after a language change instead of being kept. A null caption gives an empty header.
    auto col = [](const char *field, const char *caption, int width, bool visible,
                  Qt::Alignment alignment = Qt::AlignLeft) {
        const QString text =
            caption == nullptr ? QString() : QCoreApplication::translate("TfraDiveList", caption);
        return TDBListColumn{QString::fromLatin1(field), text, width, alignment, visible, 0};
    };
    // A column's index in this list is its number: SetupColumns' two layouts and
    // ApplyCustomCaptions walk the list by index, so the order must match the page's Column
    // values. An empty field name marks a column without stored data, which the sorter then
    // refuses.
    QList<TDBListColumn> columns = {
        col("ITEMID", QT_TRANSLATE_NOOP("TfraDiveList", "Id"), 50, false),
        col("TYPE", QT_TRANSLATE_NOOP("TfraDiveList", "Item type"), 50, false),
        col("", nullptr, 20, false),
        col("", QT_TRANSLATE_NOOP("TfraDiveList", "Icon"), 18, true),
        col("I_CUSTOM11", QT_TRANSLATE_NOOP("TfraDiveList", "Dive no."), 55, true, Qt::AlignRight),
        col("NAME", QT_TRANSLATE_NOOP("TfraDiveList", "Name"), 160, true),
        col("STARTTIME", QT_TRANSLATE_NOOP("TfraDiveList", "Date / Time"), 150, true),
        col("T_CUSTOM3", QT_TRANSLATE_NOOP("TfraDiveList", "Location"), 110, true),
        col("T_CUSTOM4", QT_TRANSLATE_NOOP("TfraDiveList", "Site"), 110, true),
        col("D_CUSTOM9", QT_TRANSLATE_NOOP("TfraDiveList", "Max. depth"), 80, true, Qt::AlignRight),
        col("MEMO", QT_TRANSLATE_NOOP("TfraDiveList", "Notes"), 150, true),
        col("I_CUSTOM1", QT_TRANSLATE_NOOP("TfraDiveList", "Gas mode"), 70, true),
        col("I_CUSTOM4", QT_TRANSLATE_NOOP("TfraDiveList", "Sample rate"), 75, true),
        col("T_CUSTOM1", QT_TRANSLATE_NOOP("TfraDiveList", "DC Model"), 80, true),
        col("", QT_TRANSLATE_NOOP("TfraDiveList", "Annotations"), 80, true),
        col("DISTANCE", QT_TRANSLATE_NOOP("TfraDiveList", "Dive time"), 80, true, Qt::AlignRight),
        col("I_CUSTOM23", QT_TRANSLATE_NOOP("TfraDiveList", "Dive"), 45, true, Qt::AlignRight),
    };
    // The five custom columns: i = 0 gives field T_CUSTOM12 with text 16009, i = 4 gives
    // T_CUSTOM16 with text 16013. These captions are only the defaults; ApplyCustomCaptions puts
    // the names from the INI file over them.
    for (int i = 0; i < 5; ++i) {
        columns.push_back(col("", nullptr, 90, false));
        columns.last().caption = FixString(16009 + i);
        columns.last().field = QStringLiteral("T_CUSTOM%1").arg(12 + i);
    }
    columns.push_back(col("T_CUSTOM10", QT_TRANSLATE_NOOP("TfraDiveList", "Visibility"), 80, false));
    columns.push_back(col("T_CUSTOM8", QT_TRANSLATE_NOOP("TfraDiveList", "Partner"), 90, false));
    columns.push_back(col("T_CUSTOM6", QT_TRANSLATE_NOOP("TfraDiveList", "Boat"), 90, false));
    columns.push_back(
        col("D_CUSTOM5", QT_TRANSLATE_NOOP("TfraDiveList", "Weight"), 60, false, Qt::AlignRight));
    columns.push_back(col("I_CUSTOM2", QT_TRANSLATE_NOOP("TfraDiveList", "Altitude mode"), 80, false));
    columns.push_back(col("I_CUSTOM3", QT_TRANSLATE_NOOP("TfraDiveList", "Personal setting"), 90, false));
    return columns;
}

} // namespace

// ------------------------------------------------------------------------------------------ the grid

TDiveListGrid::TDiveListGrid(TfraDiveList *page, QWidget *parent) : TDBColumnList(parent), m_page(page) {}

// Changes made by keys or by code are reported to the page at once. During a mouse press the
// change is only noted, because the selection is still the old one and the page acts on the
// selected rows.
void TDiveListGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    TDBColumnList::currentChanged(current, previous);
    if (m_inPress)
        m_changedInPress = true;
    else
        m_page->gridItemsChangeNodeEx();
}

void TDiveListGrid::mousePressEvent(QMouseEvent *event)
{
    // The view moves the focus before it changes the selection; the page's rule reads both.
    m_inPress = true;
    // Cleared before the base class runs, so that only a change caused by this very press is
    // reported.
    m_changedInPress = false;
    TDBColumnList::mousePressEvent(event);
    m_inPress = false;
    // By now the base class has updated the selection too. A press on the row that is already
    // current changes nothing and so reports nothing here.
    if (m_changedInPress) {
        m_changedInPress = false;
        m_page->gridItemsChangeNodeEx();
    }
}

// The page must hear of the key before the base class handles it: the base class moves the current
// row, which calls gridItemsChangeNodeEx, and that call is dropped only if the arrow flag is
// already up.
void TDiveListGrid::keyPressEvent(QKeyEvent *event)
{
    m_page->gridItemsKeyDown(event->key());
    TDBColumnList::keyPressEvent(event);
}

// Together with keyPressEvent this turns a run into one report: holding Down over ten rows gives
// ten suppressed changes and a single selection of the last row when the key is let go.
void TDiveListGrid::keyReleaseEvent(QKeyEvent *event)
{
    TDBColumnList::keyReleaseEvent(event);
    // A held key repeats press and release; only the real release ends the move.
    if (!event->isAutoRepeat())
        m_page->gridItemsKeyUp(event->key());
}

// ------------------------------------------------------------------------------------------ the page

TfraDiveList::TfraDiveList(QWidget *owner) : QFrame(owner)
{
    setObjectName(QStringLiteral("fraDiveList"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    m_tabs->setDocumentMode(true);
    layout->addWidget(m_tabs);

    // The tabs are made without a parent; addTab hands them to the tab widget, which then owns
    // them.
    m_tabDetails = new QWidget;
    m_tabContents = new QWidget;
    m_tabIgnored = new QWidget;
    m_tabStatistics = new QWidget;
    for (QWidget *tab : {m_tabDetails, m_tabContents, m_tabIgnored, m_tabStatistics})
        m_tabs->addTab(tab, QString());
    // Index 2 is the ignored dives tab, by the order of the loop above. It stays in the tab
    // widget, so the indexes of the others do not shift.
    m_tabs->setTabVisible(2, false);

    BuildDetailsTab(m_tabDetails);

    auto *contents = new QVBoxLayout(m_tabContents);
    contents->setContentsMargins(0, 0, 0, 0);
    contents->setSpacing(0);
    m_grid = new TDiveListGrid(this, m_tabContents);
    m_grid->setObjectName(QStringLiteral("gridItems"));
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A double click is left out of the edit triggers because it jumps to the dive. Editing starts
    // with the platform's edit key or a click on a row that is already selected.
    m_grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_grid->setItemDelegate(new TDiveListDelegate(this, m_grid));
    m_grid->SetLayoutSection(QString::fromLatin1(Section));
    m_grid->SetKeyField(QStringLiteral("ITEMID"));
    contents->addWidget(m_grid);
    // The footer strip is built on the grid's header, so the grid has to exist first.
    m_footer = new TSectionStrip(m_grid->header(), m_tabContents);
    m_footer->setObjectName(QStringLiteral("gridItemsFooter"));
    contents->addWidget(m_footer);
    // The columns must be in place before ReadColumnOrder moves them and retranslateUi sets their
    // captions further down.
    BuildColumns();
    new TCurrentRowLink(m_grid->Model(), m_grid->selectionModel(), m_grid);

    connect(m_grid, &QAbstractItemView::clicked, this, [this] { gridItemsClick(); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { gridItemsDblClick(); });
    m_sorter = new TColumnSorter(m_grid->Model(), m_grid->header(), this);
    // The name sorts by what it shows: the program's mark on a name is hidden.
    m_sorter->SetDisplayTextColumns({colName});
    // Icon and Annotations have no field behind them, so there is no stored value to order their
    // rows by.
    m_sorter->CanSort = [this](int column) { return !m_grid->Field(column).isEmpty(); };
    TDataAwareModel *model = m_grid->Model();
    // Sorting, resetting, editing, adding and removing rows all lead here, so code that changes
    // the list through the model need not refresh the footers itself.
    auto footers = [this] { UpdateFooters(); };
    connect(model, &QAbstractItemModel::layoutChanged, this, footers);
    connect(model, &QAbstractItemModel::modelReset, this, footers);
    connect(model, &QAbstractItemModel::dataChanged, this, footers);
    connect(model, &QAbstractItemModel::rowsRemoved, this, footers);
    connect(model, &QAbstractItemModel::rowsInserted, this, footers);

    m_diveMenu = new QMenu(this);
    m_copy = m_diveMenu->addAction(QString(), this, [this] { Copy1Click(); });
    m_copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    // The shortcut works only while the grid or a child of it has the focus, which leaves Ctrl+C
    // in the Details editors to the editors. For this the action must also belong to the grid, not
    // just to the menu.
    m_copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_grid->addAction(m_copy);
    m_customize = m_diveMenu->addAction(QString(), this, [this] { Customizecolumns1Click(); });
    m_print = m_diveMenu->addAction(QString(), this, [this] { Print1Click(); });
    m_print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    m_print->setVisible(false); // the main window's print command calls the handler
    m_plainMenu = new QMenu(this);
    m_delete = m_plainMenu->addAction(QString(), this, [this] { Delete1Click(); });
    m_delete->setVisible(false);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The layout in force picks the menu. The plain menu holds nothing but Delete, which is
        // hidden unless a row of type 21 is selected, so the loop below keeps an empty menu from
        // popping up.
        QMenu *menu = m_diveLayout ? m_diveMenu : m_plainMenu;
        bool anyVisible = false;
        for (QAction *action : menu->actions())
            anyVisible = anyVisible || action->isVisible();
        if (anyVisible)
            menu->popup(m_grid->viewport()->mapToGlobal(pos));
    });

    BuildStatisticsTab(m_tabStatistics);
    ReadColumnOrder();
    // The grid stays hidden until LoadRows finds at least one row.
    ShowGrid(false);
    m_tabs->setCurrentWidget(m_tabContents);
    // Comes last because it writes to the labels, actions and columns made above; until this call
    // they have no text.
    retranslateUi();
}

// Serves both the constructor and a change of language. Tabs are found by their widget, so the
// texts do not depend on the tab order.
void TfraDiveList::retranslateUi()
{
    m_tabs->setTabText(m_tabs->indexOf(m_tabDetails), tr("Details"));
    m_tabs->setTabText(m_tabs->indexOf(m_tabContents), tr("Contents"));
    m_tabs->setTabText(m_tabs->indexOf(m_tabIgnored), tr("Ignored dives"));
    m_tabs->setTabText(m_tabs->indexOf(m_tabStatistics), tr("Statistics"));
    m_grid->setToolTip(tr("Double click to jump to wanted item"));
    m_copy->setText(tr("&Copy"));
    m_customize->setText(tr("Customize columns"));
    m_print->setText(tr("Print"));
    m_delete->setText(tr("Delete"));
    m_nameLabel->setText(tr("Name"));
    m_descriptionLabel->setText(tr("Description"));
    RetranslateStatistics();
    ApplyCustomCaptions();
    // Has to follow ApplyCustomCaptions: the widths are fitted to the captions in the new language
    // and to the custom names.
    m_grid->FitCaptions();
    UpdateFooters();
}

void TfraDiveList::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QFrame::changeEvent(event);
}

TfraDiveList::~TfraDiveList()
{
    ReleaseFrameHandlers(this);
    GuardedCall("TfraDiveList::~TfraDiveList -> ", [&] {
        // The order and the layout are read from the grid, so both are saved while it is still
        // intact and attached to its data.
        SaveColumnOrder();
        // In the plain layout only three columns are visible; storing that would replace the
        // diver's own dive layout.
        if (m_diveLayout)
            m_grid->StoreLayout();
        // The list data set lives in the data module's slots; the grid must not hear from it any more.
        m_grid->SetDataSource(nullptr);
    });
}

void TfraDiveList::BuildColumns()
{
    m_grid->SetColumns(DesignColumns());
    QHeaderView *head = m_grid->header();
    // The state image is neither dragged nor resized.
    head->setSectionResizeMode(colStateImage, QHeaderView::Fixed);
    // The fixed mode stops only the user's dragging of the edge; code can still set the width.
    head->resizeSection(colStateImage, 18);
    // No caption is cut ("Icor" for "Icon"): a design width grows to what the header needs for its text.
    m_grid->FitCaptions();
}

// Both editors work on the tree data set, not on the grid's list. They are bound to it in SetDB;
// until then they have no data source.
void TfraDiveList::BuildDetailsTab(QWidget *tab)
{
    auto *layout = new QVBoxLayout(tab);
    m_nameLabel = new QLabel(tab);
    layout->addWidget(m_nameLabel);
    m_nameEdit = new TDBEdit(tab);
    m_nameEdit->setObjectName(QStringLiteral("txtName"));
    layout->addWidget(m_nameEdit);
    m_descriptionLabel = new QLabel(tab);
    layout->addWidget(m_descriptionLabel);
    m_descriptionEdit = new TDBMemo(tab);
    m_descriptionEdit->setObjectName(QStringLiteral("memDescription"));
    layout->addWidget(m_descriptionEdit, 1);

    // Typing edits the tree data set's current row; Enter in the name and leaving an editor post it.
    auto post = [this](QObject *) {
        // The editors can lose the focus before SetDB has supplied a data module, so there may be
        // nothing to post to.
        if (m_data != nullptr)
            GuardedCall("TfraDiveList::PostDetails -> ", [&] { m_data->PostItems(); });
    };
    m_nameEdit->OnExit = post;
    m_descriptionEdit->OnExit = post;
    // The key is passed by reference and left unchanged, so posting does not swallow Enter. Both
    // the main and the keypad key count.
    m_nameEdit->OnKeyDown = [post](QObject *sender, int &key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            post(sender);
    };
}

// Null data or a tree slot that is not open yet gives a null source, which detaches the two
// editors. Call it again once the tree slot exists, since the source is looked up only here.
void TfraDiveList::SetDB(TNembo9Data *data, MNotifier *owner)
{
    m_data = data;
    m_owner = owner;
    m_loading = false;
    m_runningMaxDepth = 0;
    TDataSource *tree =
        data != nullptr && data->TreeSlot >= 0 ? data->GetDataSetSource(data->TreeSlot) : nullptr;
    m_nameEdit->SetDataSource(tree);
    m_nameEdit->SetDataField(QStringLiteral("NAME"));
    m_descriptionEdit->SetDataSource(tree);
    m_descriptionEdit->SetDataField(QStringLiteral("NOTES"));
    m_sorter->SortBy(colName, true);
}

void TfraDiveList::SetStateImages(const TImageList *images)
{
    // The model finds a row's image through the ICONID field; the delegate then draws it in the
    // Icon column instead of the hidden first one.
    m_grid->Model()->SetStateImages(images, QStringLiteral("ICONID"));
}

// ------------------------------------------------------------------------------------------ column order

void TfraDiveList::ReadColumnOrder()
{
    GuardedCall("TfraDiveList::ReadColumnOrder :", [&] {
        const TIniFile ini(platform::IniFilePath());
        // A key missing from the INI file yields its default. With no keys at all, each column is
        // moved to the place it already has after BuildColumns, so the design order stands.
        for (int index : kReadOrder) {
            const OrderKey &entry = kOrderKeys[index];
            m_grid->MoveColumn(entry.column, ini.ReadInteger(QString::fromLatin1(Section),
                                                             QString::fromLatin1(entry.key), entry.position));
        }
    });
}

void TfraDiveList::SaveColumnOrder()
{
    // Stores the place where each column now stands, not its column number. The first failed write
    // throws and so leaves the remaining keys as they were. Columns outside the table, such as the
    // custom ones, are not written here.
    GuardedCall("TfraDiveList::SaveColumnOrder :", [&] {
        TIniFile ini(platform::IniFilePath());
        for (const OrderKey &entry : kOrderKeys)
            if (!ini.WriteInteger(QString::fromLatin1(Section), QString::fromLatin1(entry.key),
                                  m_grid->PositionOf(entry.column)))
                throw std::runtime_error("The column order could not be written to " +
                                         ini.FileName().toStdString());
    });
}

void TfraDiveList::ApplyCustomCaptions()
{
    // The design captions in the language in force, the five custom columns named as the INI file says;
    // the columns keep their rows, places, widths and the sort.
    const TIniFile ini(platform::IniFilePath());
    const QList<TDBListColumn> design = DesignColumns();
    // All captions are set first, the custom ones included, and the next loop then overwrites
    // those five.
    for (int c = 0; c < design.size(); ++c)
        m_grid->SetCaption(c, design[c].caption);
    // Key CUSTOM1 names the first custom column and CUSTOM5 the last; a missing key falls back to
    // the program's own text, 16009 to 16013. As this also runs after each load, a name changed in
    // the INI file shows up with the next list.
    for (int i = 0; i < 5; ++i)
        m_grid->SetCaption(colCustom1 + i,
                           ini.ReadString(QStringLiteral("Settings"), QStringLiteral("CUSTOM%1").arg(i + 1),
                                          FixString(16009 + i)));
}

// ------------------------------------------------------------------------------------------ layouts

void TfraDiveList::ApplyPlainLayout()
{
    // Every column is set, shown or hidden, so the result does not depend on the layout before.
    // Places and widths are not touched.
    for (int c = 0; c < ColumnCount; ++c)
        m_grid->SetVisible(c, c == colStateImage || c == colName || c == colNotes);
    // The flag also switches the context menu and keeps the destructor from storing this layout.
    m_diveLayout = false;
}

void TfraDiveList::ApplyDiveLayout()
{
    // After the plain layout the columns come back as designed before the stored layout applies, so that
    // a layout that was never stored does not leave the dives with three columns.
    if (!m_diveLayout) {
        // The visibility comes from the design list by index, which requires it to hold
        // ColumnCount entries in column order.
        const QList<TDBListColumn> design = DesignColumns();
        for (int c = 0; c < ColumnCount; ++c)
            m_grid->SetVisible(c, design[c].visible);
    }
    // Runs on each call, also when the dive layout is already on.
    m_grid->RestoreLayout();
    m_diveLayout = true;
}

void TfraDiveList::ShowGrid(bool show)
{
    // The footer strip follows the grid's header, so the two are shown and hidden together.
    m_grid->setVisible(show);
    m_footer->setVisible(show);
}

// ------------------------------------------------------------------------------------------ loading

QList<int> TfraDiveList::IdsOf(const QStringList &texts) const
{
    // Texts that are not whole numbers, or too large for an int, are dropped without notice; order
    // and duplicates stay. For example "12", " 7 ", "x" and "" give 12 and 7.
    QList<int> ids;
    for (const QString &text : texts) {
        bool ok = false;
        const int id = text.trimmed().toInt(&ok);
        if (ok)
            ids.push_back(id);
    }
    return ids;
}

// Compares the tree's current record with the id of the all-dives folder. Whatever is missing on
// the way (data module, slot, folder id, open data set, current row) gives false, and the source
// is then loaded like an ordinary folder.
bool TfraDiveList::SelectedIsAllDives() const
{
    if (m_data == nullptr || m_data->TreeSlot < 0 || m_data->AllDivesFolderId <= 0)
        return false;
    TADODataSet *tree = m_data->GetDataSet(m_data->TreeSlot);
    if (tree == nullptr || !tree->Active() || tree->RecNo() <= 0)
        return false;
    TField *id = tree->FindField(QStringLiteral("ITEMID"));
    return id != nullptr && !id->IsNull() && id->AsInteger() == m_data->AllDivesFolderId;
}

void TfraDiveList::ReLoad(const TDiveListSource &source)
{
    // A call that arrives during a load is dropped, not queued.
    if (m_loading)
        return;
    GuardedCall("TfraDiveList::ReLoad -> ", [&] {
        m_runningMaxDepth = 0;
        // Without a single usable id there is nothing to query, so the grid is hidden and its old
        // rows stay loaded behind it. The return leaves only the lambda; the line after the
        // guarded call still runs.
        if (IdsOf(source.ItemIds).isEmpty() || m_data == nullptr) {
            ShowGrid(false);
            return;
        }
        const bool allDives = source.IsFolder && SelectedIsAllDives();
        // The columns are settled before the rows arrive. LoadRows raises the loading flag itself,
        // so this step runs with the flag down.
        SetupColumns(source, allDives);
        LoadRows(source);
    });
    m_loading = false;
}

void TfraDiveList::SetupColumns(const TDiveListSource &source, bool allDives)
{
    // Items picked one by one get the dive layout without a look at their types.
    if (!source.IsFolder) {
        ApplyDiveLayout();
        return;
    }
    QString sql;
    QVariantList params;
    if (allDives) {
        // COALESCE lets a null mark count as not ignored; a plain comparison with 0 would drop
        // those rows. The condition is the one LoadRows uses, so the probe sees the same dives.
        sql = QStringLiteral(
            "SELECT TYPE FROM ITEMS WHERE TYPE = ? AND USERID = ? AND COALESCE(B_CUSTOM2, 0) = 0");
        params = {int(ikDiveLog), m_data->CurrentUserId};
    } else {
        sql = QStringLiteral("SELECT TYPE FROM ITEMS WHERE ") +
              m_data->BuildOrClauseForSQL(QStringLiteral("ITEMS"), QStringLiteral("PARENT"),
                                          IdsOf(source.ItemIds)) +
              QStringLiteral(" AND USERID = ?");
        params = {m_data->CurrentUserId};
    }
    // The probe uses the data module's query slot and leaves the grid's own list slot alone.
    m_data->RefreshDataSet2(m_data->QuerySlot, sql, params);
    if (m_data->GetDataSetRecordCount(m_data->QuerySlot) == -1)
        return; // the probe did not open: the grid keeps its layout
    // One dive-like row is enough: a folder with two sub-folders and one dive gets the dive
    // layout, an empty folder the plain one. Record numbers start at 1.
    bool dives = false;
    TADODataSet *probe = m_data->GetDataSet(m_data->QuerySlot);
    const int rows = probe->RecordCount();
    TField *type = probe->FindField(QStringLiteral("TYPE"));
    for (int recNo = 1; recNo <= rows && !dives && type != nullptr; ++recNo) {
        // The field reads from the row the peek stands on, so the peek has to live until the type
        // is read.
        TADODataSet::TRowPeek peek(*probe, recNo);
        // A null type counts as 0, which is no dive. A shortcut counts as one because LoadRows
        // lists the item it points to in its place.
        const int kind = type->IsNull() ? 0 : type->AsInteger();
        dives = kind == ikDiveLog || kind == ikSimulation || kind == ikShortcut;
    }
    if (dives)
        ApplyDiveLayout();
    else
        ApplyPlainLayout();
}

void TfraDiveList::LoadRows(const TDiveListSource &source)
{
    // The destructor lowers the flag on every way out, including the early return and an
    // exception. While it is up, row changes caused by the loading are not taken for a choice by
    // the user, and ReLoad does nothing.
    struct LoadingFlag {
        bool &flag;
        explicit LoadingFlag(bool &f) : flag(f) { flag = true; }
        ~LoadingFlag() { flag = false; }
    } loading(m_loading);

    const bool allDives = source.IsFolder && SelectedIsAllDives();
    const QList<int> ids = IdsOf(source.ItemIds);
    const int user = m_data->CurrentUserId;
    QString condition;
    QVariantList params;
    // The all-dives folder ignores parents: it lists the user's dive logs wherever they are filed.
    if (source.IsFolder && allDives) {
        condition = QStringLiteral("TYPE = ? AND USERID = ? AND COALESCE(B_CUSTOM2, 0) = 0");
        params = {int(ikDiveLog), user};
    } else if (source.IsFolder) {
        // Two groups are joined: direct children that are not shortcuts, and the items that
        // shortcut children name in I_CUSTOM24. If a folder holds dive 12 and a shortcut to dive
        // 40, the rows are 12 and 40, not the shortcut. A dive that is both child and target
        // appears once, since the outer query reads each item once.
        const QString parents =
            m_data->BuildOrClauseForSQL(QStringLiteral("ITEMS"), QStringLiteral("PARENT"), ids);
        // The ignored mark binds to the shortcut targets only: an ignored direct child is listed.
        condition = QStringLiteral("ITEMID IN (SELECT ITEMID FROM ITEMS WHERE ") + parents +
                    QStringLiteral(" AND TYPE <> ? AND USERID = ?) OR (ITEMID IN (SELECT I_CUSTOM24 FROM "
                                   "ITEMS WHERE ") +
                    parents + QStringLiteral(" AND TYPE = ? AND USERID = ?) AND COALESCE(B_CUSTOM2, 0) = 0)");
        // One value for each placeholder, in the order of the text: type and user for the
        // children, then type and user for the shortcuts.
        params = {int(ikShortcut), user, int(ikShortcut), user};
    } else {
        condition = m_data->BuildOrClauseForSQL(QStringLiteral("ITEMS"), QStringLiteral("ITEMID"), ids) +
                    QStringLiteral(" AND USERID = ? AND COALESCE(B_CUSTOM2, 0) = 0");
        params = {user};
    }
    const QString sql =
        QStringLiteral("SELECT * FROM ITEMS WHERE ") + condition + QStringLiteral(" ORDER BY STARTTIME");

    // The first load creates the slot and ties the grid to it. Later loads only run a new query in
    // the same slot, so the grid keeps its source.
    if (m_listSlot < 0) {
        const int slot =
            m_data->CreateDataSet(sql, nullptr, {}, {}, clUseClient, ltPessimistic, 1000, ctKeyset, params);
        if (slot < 0)
            return; // no free slot: the next ReLoad tries again
        m_listSlot = slot;
        m_data->OpenDataSet(slot);
        m_grid->SetDataSource(m_data->GetDataSetSource(slot));
    } else {
        m_data->RefreshDataSet2(m_listSlot, sql, params);
    }
    AttachDisplayHandlers();
    TADODataSet *list = m_data->GetDataSet(m_listSlot);
    // A query that did not open counts as no rows, so the grid is hidden instead of showing a
    // stale list.
    const int count = list != nullptr && list->Active() ? list->RecordCount() : 0;
    m_grid->clearSelection();
    ShowGrid(count > 0);
    if (count > 0) {
        list->First();
        TDataAwareModel *model = m_grid->Model();
        const QModelIndex first = model->index(0, colType);
        const QString type = model->CellText(first, colType);
        // The loading flag silences gridItemsChangeNodeEx, so the first row's dive is stored here
        // directly, without a call of OnDiveSelected. With another type in the first row the
        // previous id stays.
        if (type == QLatin1String("33") || type == QLatin1String("34"))
            SelectedDiveId = model->CellValue(first, colID).toInt();
    }
    // The owner's handler runs while the flag still stands, so that a ReLoad it issues is dropped.
    if (OnContentsLoaded)
        OnContentsLoaded(this);
    // These steps run for an empty result as well.
    tabStatisticsShow();
    ApplyCustomCaptions();
    UpdateFooters();
}

void TfraDiveList::AttachDisplayHandlers()
{
    TADODataSet *list = m_data->GetDataSet(m_listSlot);
    if (list == nullptr)
        return;
    // A field that the data set lacks is skipped. The handlers hang on the fields of the list and
    // shape the text shown; code that needs the number reads CellValue.
    auto attach = [&](const char *name, MQZDataConverter::GetTextHandler handler) {
        if (TField *field = list->FindField(QString::fromLatin1(name)))
            field->OnGetText = m_data->GetHandler(handler);
    };
    attach("NAME", &MQZDataConverter::LogNameGetText);
    attach("DISTANCE", &MQZDataConverter::DurationGetText);
    for (const char *coded : {"I_CUSTOM1", "I_CUSTOM2", "I_CUSTOM3", "I_CUSTOM4"})
        attach(coded, &MQZDataConverter::LogFieldGetText);
    attach("D_CUSTOM9", &MQZDataConverter::DepthGetText);
    attach("D_CUSTOM10", &MQZDataConverter::DepthGetText);
    attach("D_CUSTOM5", &MQZDataConverter::WeightGetText);
}

// Judges the list by its top row alone, in the order now shown; a mixed list with a sub-folder on
// top gives false.
bool TfraDiveList::FirstItemIsDive() const
{
    TDataAwareModel *model = m_grid->Model();
    if (model->DataSet() == nullptr || model->rowCount() == 0)
        return false;
    const QVariant type = model->CellValue(model->index(0, colType), colType);
    return type.isValid() && (type.toInt() == ikDiveLog || type.toInt() == ikSimulation);
}

// ------------------------------------------------------------------------------------------ grid events

QString TfraDiveList::TypeTextOf(const QModelIndex &index) const
{
    // The type field gets no display handler, so its text is the bare number that the callers
    // compare with.
    return m_grid->Model()->CellText(index, colType);
}

// Held arrow keys and loading are filtered out first; gridItemsKeyUp calls again after the last
// move.
void TfraDiveList::gridItemsChangeNodeEx()
{
    if (m_arrowKey || m_loading)
        return;
    GuardedCall("TfraDiveList::gridItemsChangeNodeEx -> ", [&] {
        // The controls bound to the tree data set wait while the owner redraws for the new dive.
        TADODataSet *tree =
            m_data != nullptr && m_data->TreeSlot >= 0 ? m_data->GetDataSet(m_data->TreeSlot) : nullptr;
        // Tied to the scope, so the controls are enabled again at each of the returns below and
        // after an exception in the owner's handler. A null data set is allowed.
        struct Suspended {
            TADODataSet *dataSet;
            explicit Suspended(TADODataSet *ds) : dataSet(ds)
            {
                if (dataSet)
                    dataSet->DisableControls();
            }
            ~Suspended()
            {
                if (dataSet)
                    dataSet->EnableControls();
            }
        } suspended(tree);
        const QModelIndexList rows = m_grid->selectionModel()->selectedRows();
        // With several rows marked, or none, the dive selected last stays in force.
        if (rows.size() != 1)
            return;
        const QString id = m_grid->Model()->CellText(rows.first(), colID);
        if (id == QLatin1String("0"))
            return;
        const QString type = TypeTextOf(rows.first());
        // Only type 33 is announced to the owner. Other rows leave SelectedDiveId alone but still
        // decide below whether Delete is offered.
        if (type == QLatin1String("33")) {
            SelectedDiveId = id.toInt();
            if (OnDiveSelected)
                OnDiveSelected(this);
        }
        m_delete->setVisible(type == QLatin1String("21"));
    });
}

void TfraDiveList::gridItemsClick()
{
    QModelIndexList rows = m_grid->selectionModel()->selectedRows();
    // The selection model lists rows in no promised order, so they are sorted to let the topmost
    // one decide: with rows 7, 2 and 5 selected, row 2 counts. Unlike a change of row, a click
    // sets Delete for a multiple selection too.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    m_delete->setVisible(!rows.isEmpty() && TypeTextOf(rows.first()) == QLatin1String("21"));
}

void TfraDiveList::gridItemsKeyDown(int key)
{
    // Any other key lowers the flag again, so movements by Home or Page Down are reported at once.
    m_arrowKey = key == Qt::Key_Down || key == Qt::Key_Up;
}

void TfraDiveList::gridItemsKeyUp(int key)
{
    if (key != Qt::Key_Down && key != Qt::Key_Up)
        return;
    m_arrowKey = false;
    // The flag must be down before this call, or the call would return without doing anything.
    gridItemsChangeNodeEx();
}

void TfraDiveList::gridItemsDblClick()
{
    GuardedCall("TfraDiveList::gridItemsDblClick -> ", [&] {
        // The dive comes from the list's current record, not from the clicked cell, so the data
        // set has to follow the grid's current row.
        TADODataSet *list = m_listSlot >= 0 && m_data != nullptr ? m_data->GetDataSet(m_listSlot) : nullptr;
        if (list == nullptr || !list->Active() || list->RecNo() <= 0)
            return;
        const int id = list->FieldByName(QStringLiteral("ITEMID"))->AsInteger();
        // Only dive logs are passed on; a double click on a simulation, a folder or any other item
        // does nothing.
        if (m_data->GetItemType(id) == ikDiveLog && m_owner != nullptr)
            m_owner->Notify(this, NotifyCode::SelectItem, id, -1);
    });
}

// Blanks the dive figures of rows that are no dives. In a mixed folder a dive log keeps its depth
// text, while a sub-folder beside it shows a blank instead of a meaningless figure; names, places
// and notes are shown for both.
QString TfraDiveList::gridItemsCustomDrawCell(int column, int recNo, const QString &text) const
{
    switch (column) {
    case colDiveNumber:
    case colGasMode:
    case colMaxDepth:
    case colDate:
    case colDuration:
    case colDCNumber:
    case colSampleRate: {
        const int type = m_grid->Model()->CellValue(recNo, colType).toInt();
        return type == ikDiveLog || type == ikSimulation ? text : QStringLiteral(" ");
    }
    default:
        return text;
    }
}
