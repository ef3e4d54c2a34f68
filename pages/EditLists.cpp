// The pick-list editor.
#include "EditLists.h"

#include "ColumnSorter.h"
#include "DBColumnList.h"
#include "DataAwareGrid.h"
#include "DataAwareModel.h"
#include "FormPlacement.h"
#include "GridReport.h"
#include "GuardedCall.h"
#include "ValueChecks.h"
#include "datastore/TNembo9Data.h"
#include "datastore/helpers/FixString.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace
{

// Gear and kits are the two types whose entries are rows of ITEMS; the other types are kept in
// Lists. Each choice between the two tables below tests for these two values.
constexpr int kGear = 35;
constexpr int kKits = 96;
const char *const kHint =
    QT_TRANSLATE_NOOP("TfrmEditLists", "Ctrl+Del to delete item, Ins to insert new item");

// One grid shows rows of two tables, so a column carries a field name for each. ReLoad binds
// listsField or itemsField according to the type on show; the gearOnly columns have no field in
// Lists and an empty name there.
struct ListColumn {
    const char *name;
    const char *caption;
    int tag; // the printed width
    const char *listsField;
    const char *itemsField;
    bool gearOnly;
};
// The user id and type columns stay hidden, since ReLoad shows just colName and, for gear, the
// gearOnly ones. The names in the first column are the keys by which the grid's columns are
// addressed.
constexpr ListColumn kColumns[] = {
    {"colName", QT_TRANSLATE_NOOP("TfrmEditLists", "Description"), 150, "Description", "NAME", false},
    {"colUserId", QT_TRANSLATE_NOOP("TfrmEditLists", "Userid"), 0, "Userid", "Userid", false},
    {"colType", QT_TRANSLATE_NOOP("TfrmEditLists", "Type"), 0, "Type", "Type", false},
    {"colSerial", QT_TRANSLATE_NOOP("TfrmEditLists", "Serial number"), 0, "", "T_CUSTOM5", true},
    {"colDate", QT_TRANSLATE_NOOP("TfrmEditLists", "Date purchased"), 50, "", "STARTTIME", true},
    {"colManufacturer", QT_TRANSLATE_NOOP("TfrmEditLists", "Manufacturer"), 50, "", "T_CUSTOM2", true},
    {"colCost", QT_TRANSLATE_NOOP("TfrmEditLists", "Cost"), 50, "", "T_CUSTOM4", true},
    {"colNotes", QT_TRANSLATE_NOOP("TfrmEditLists", "Notes"), 200, "", "MEMO", true},
};

// The tables hold the source texts, so the translation is looked up at each call and follows the
// current language.
QString Translated(const char *text)
{
    return QCoreApplication::translate("TfrmEditLists", text);
}

// The type does double duty: ReLoad selects the rows by it and NewRecord writes it into new ones.
// Changing a number would cut a tab off from the entries already stored under it.
struct ListTab {
    const char *caption;
    int type;
};
// Position ties this table to the widgets: the tabs are created in its order, and retranslateUi
// finds their captions again by the same indexes.
struct MainTab {
    const char *caption;
    std::vector<ListTab> subTabs;
};
// "&&" shows one ampersand.
const MainTab kTabs[] = {
    {QT_TRANSLATE_NOOP("TfrmEditLists", "Custom fields"),
     {{QT_TRANSLATE_NOOP("TfrmEditLists", "Custom 1"), 201},
      {QT_TRANSLATE_NOOP("TfrmEditLists", "Custom 2"), 202},
      {QT_TRANSLATE_NOOP("TfrmEditLists", "Custom 3"), 203},
      {QT_TRANSLATE_NOOP("TfrmEditLists", "Custom 4"), 204},
      {QT_TRANSLATE_NOOP("TfrmEditLists", "Custom 5"), 205}}},
    {QT_TRANSLATE_NOOP("TfrmEditLists", "Other fields"),
     {{QT_TRANSLATE_NOOP("TfrmEditLists", "Weather"), 39},
      {QT_TRANSLATE_NOOP("TfrmEditLists", "Visibility"), 206},
      {QT_TRANSLATE_NOOP("TfrmEditLists", "Dive Master"), 207},
      {QT_TRANSLATE_NOOP("TfrmEditLists", "Dive buddy"), 208},
      {QT_TRANSLATE_NOOP("TfrmEditLists", "Boat"), 1}}},
    {QT_TRANSLATE_NOOP("TfrmEditLists", "Gear && Kits"),
     {{QT_TRANSLATE_NOOP("TfrmEditLists", "Gear"), kGear},
      {QT_TRANSLATE_NOOP("TfrmEditLists", "Kits"), kKits}}},
};

} // namespace

// Sets up the window without loading anything. There is a single grid, which ActivateSubTab moves
// from page to page; the rows arrive with showEvent, for which SetDB must have supplied the data
// module.
TfrmEditLists::TfrmEditLists(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmEditLists"));
    resize(720, 480);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_title = new QLabel(this);
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    m_title->setFont(bold);
    m_print = new QPushButton(this);
    m_print->setObjectName(QStringLiteral("btnPrint"));
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    top->addWidget(m_title, 1);
    top->addWidget(m_print);
    top->addWidget(m_close);
    layout->addLayout(top);
    // No button takes Enter: in this window it belongs to the list's entries.
    for (QPushButton *button : {m_print, m_close})
        button->setAutoDefault(false);
    connect(m_print, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);

    m_grid = new TDBGrid(this);
    m_grid->setObjectName(QStringLiteral("grdLists"));
    QList<TDBGridColumn> columns;
    for (const ListColumn &c : kColumns)
        columns.push_back({QString::fromLatin1(c.name), QString::fromLatin1(c.listsField),
                           Translated(c.caption), !c.gearOnly && std::string_view(c.name) == "colName"});
    m_grid->SetColumns(columns);
    m_grid->SetFooter(QStringLiteral("colName"), TDBGridSummary::Count);
    m_grid->OnNewRecord = [this](QObject *, TADODataSet &dataSet) { NewRecord(dataSet); };
    m_grid->View()->horizontalHeader()->setStretchLastSection(true);
    m_sorter = new TColumnSorter(m_grid->Model(), m_grid->View()->horizontalHeader(), this);
    // The signal lets FollowCurrentRow notice when the user leaves a freshly added row, so that
    // one left blank can be removed.
    connect(m_grid->Model(), &TDataAwareModel::CurrentRowChanged, this, [this] { FollowCurrentRow(); });
    m_grid->View()->setColumnWidth(m_grid->ColumnIndex(QStringLiteral("colName")), 220);
    m_grid->View()->installEventFilter(this);
    // An entry's name, a list's text or a gear's, is never emptied.
    for (const char *name : {"Description", "NAME"})
        m_grid->Model()->SetValueKind(QString::fromLatin1(name), TValueKind::Name);
    // m_status is created further down, which works because the lambda reads the member when it is
    // called, not here.
    m_grid->Model()->OnRefused = [this](const QString &sentence) { m_status->showMessage(sentence); };

    m_main = new QTabWidget(this);
    m_main->setObjectName(QStringLiteral("pcMain"));
    for (const MainTab &mainTab : kTabs) {
        auto *sub = new QTabWidget;
        for (const ListTab &tab : mainTab.subTabs) {
            auto *page = new QWidget;
            // The page carries its list type with it; ActivateSubTab reads it back and hands it to
            // ReLoad.
            page->setProperty("tag", tab.type);
            auto *pageLayout = new QVBoxLayout(page);
            pageLayout->setContentsMargins(2, 2, 2, 2);
            if (tab.type == 39) {
                // The weather tab has a status bar of its own under the grid.
                auto *hint = new QStatusBar(page);
                hint->setObjectName(QStringLiteral("sbWeather"));
                m_hints.push_back(new QLabel(hint));
                hint->addWidget(m_hints.last());
                hint->setSizeGripEnabled(false);
                pageLayout->addStretch(1);
                pageLayout->addWidget(hint);
            }
            sub->addTab(page, QString());
        }
        m_main->addTab(sub, QString());
        m_subs.push_back(sub);
        // Just the visible group may load: a change of tab inside a hidden group would otherwise
        // fill the grid with a list that is not on show.
        connect(sub, &QTabWidget::currentChanged, this, [this, sub] {
            if (m_main->currentWidget() == sub)
                ActivateSubTab(sub);
        });
    }
    // Connected after the tabs are added, because the first addTab already emits currentChanged
    // and would start a load in the middle of construction. An index of -1 gives a null group,
    // which ActivateSubTab ignores.
    connect(m_main, &QTabWidget::currentChanged, this,
            [this](int index) { ActivateSubTab(m_subs.value(index)); });
    layout->addWidget(m_main, 1);

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    // A lasting text: the status bar's passing messages are cleared by the widgets' own tips.
    m_hints.push_back(new QLabel(m_status));
    m_status->addWidget(m_hints.last());
    layout->addWidget(m_status);
    retranslateUi();
}

// Relies on m_subs and kTabs having the same shape, as both are walked with one pair of indexes.
// The constructor calls it last, when the widgets it writes to exist.
void TfrmEditLists::retranslateUi()
{
    setWindowTitle(tr("Lists"));
    m_title->setText(tr("Edit lists"));
    m_print->setText(tr("&Print"));
    m_close->setText(tr("&Close"));
    for (QLabel *hint : m_hints)
        hint->setText(Translated(kHint));
    ShowColumnCaptions();
    for (int i = 0; i < m_subs.size(); ++i) {
        m_main->setTabText(i, Translated(kTabs[i].caption));
        for (int j = 0; j < m_subs[i]->count(); ++j)
            m_subs[i]->setTabText(j, Translated(kTabs[i].subTabs[j].caption));
    }
}

void TfrmEditLists::ShowColumnCaptions()
{
    for (const ListColumn &c : kColumns)
        m_grid->SetColumnCaption(QString::fromLatin1(c.name), Translated(c.caption));
    // Run after the captions are set, since a translation can be longer than the text the section
    // was sized for.
    WidenSectionsToCaptions(m_grid->View()->horizontalHeader());
}

void TfrmEditLists::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

// The order matters. FormClose may still post a row and delete a blank one, which needs the open
// data set; then the grid is unbound, and only after that is the slot given up.
TfrmEditLists::~TfrmEditLists()
{
    FormClose();
    // The window's slot goes with it; the grid must not hear from it any more.
    m_grid->SetDataSource(nullptr);
    if (m_data != nullptr && m_slot >= 0)
        m_data->KillDataSet(m_slot);
}

// Returns null for an index outside the groups.
QTabWidget *TfrmEditLists::SubTabs(int mainTab) const
{
    return m_subs.value(mainTab);
}

// Only stores the pointer. It has to be set before the window is shown; while it is null, ReLoad
// returns at once and the grid stays empty.
void TfrmEditLists::SetDB(TNembo9Data *data)
{
    m_data = data;
}

void TfrmEditLists::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_closed = false;
    // FormClose takes this handler away, so it is put back here for a window that is shown again.
    m_grid->OnNewRecord = [this](QObject *, TADODataSet &dataSet) { NewRecord(dataSet); };
    m_main->setCurrentIndex(0);
    m_subs.first()->setCurrentIndex(0);
    // Called directly because setCurrentIndex emits nothing when the first tab is already current,
    // as on the first show.
    ActivateSubTab(m_subs.first());
}

void TfrmEditLists::ActivateSubTab(QTabWidget *sub)
{
    if (sub == nullptr || sub->currentWidget() == nullptr)
        return;
    QWidget *page = sub->currentWidget();
    // The one grid moves onto the active tab.
    auto *pageLayout = static_cast<QVBoxLayout *>(page->layout());
    // Skipped when the grid is already on this page, so activating a tab again just reloads its
    // rows.
    if (m_grid->parentWidget() != page) {
        m_grid->setParent(page);
        pageLayout->insertWidget(0, m_grid, 1);
        // Qt hides a widget when it gets a new parent, so it has to be shown again.
        m_grid->show();
    }
    ReLoad(page->property("tag").toInt());
}

// Fills the grid with the entries of one type. The window uses a single data-set slot: the first
// call creates and opens it, later calls run a new statement in it. Switching between Lists and
// ITEMS also changes the grid's field names and key field.
void TfrmEditLists::ReLoad(int type)
{
    if (m_data == nullptr)
        return;
    GuardedCall("TfrmEditLists::ReLoad -> ", [&] {
        // Must come before anything is switched: m_type still names the list being left, and it
        // decides from which table the blank row is deleted.
        DropUnchangedNewRow();
        m_awaitingNewKey = false;
        const bool items = type == kGear || type == kKits;
        for (const ListColumn &c : kColumns) {
            const QString name = QString::fromLatin1(c.name);
            m_grid->SetColumnField(name, QString::fromLatin1(items ? c.itemsField : c.listsField));
            m_grid->SetColumnVisible(name, c.gearOnly ? type == kGear : name == QLatin1String("colName"));
        }
        // The gear's columns come into sight here: none may cut its caption.
        ShowColumnCaptions();
        const QString sql =
            items ? QStringLiteral("SELECT * FROM ITEMS WHERE TYPE = ? AND USERID = ? ORDER BY NAME")
                  : QStringLiteral("SELECT * FROM Lists WHERE Type = ? AND UserId = ? ORDER BY "
                                   "Description");
        // Same order as the two question marks: the type first, then the user.
        const QVariantList params = {type, m_data->CurrentUserId};
        m_grid->SetKeyField(items ? QStringLiteral("ITEMID") : QStringLiteral("ID"));
        if (m_slot < 0) {
            const int slot = m_data->CreateDataSet(sql, nullptr, {}, {}, clUseClient, ltPessimistic, 1000,
                                                   ctKeyset, params);
            // On failure m_slot stays negative and m_type unchanged, so the next activation of a
            // tab tries to create the slot again.
            if (slot < 0)
                return;
            m_slot = slot;
            m_data->OpenDataSet(slot);
            m_grid->SetDataSource(m_data->GetDataSetSource(slot));
        } else {
            m_data->RefreshDataSet2(m_slot, sql, params);
        }
        // Set at the end, so an attempt that failed above leaves the earlier type in place.
        m_type = type;
    });
}

// Fills in the columns that the user does not see. ReLoad selects by type and user, so a row
// stored without these two values would be missing from its own list after the next load.
void TfrmEditLists::NewRecord(TADODataSet &dataSet)
{
    if (m_data == nullptr)
        return;
    // Tells FollowCurrentRow that the next stored row it stands on is the new one, whose key it
    // should remember.
    m_awaitingNewKey = true;
    dataSet.FieldByName(QStringLiteral("UserId"))->SetAsInteger(m_data->CurrentUserId);
    dataSet.FieldByName(QStringLiteral("Type"))->SetAsInteger(m_type);
    // Rows of ITEMS also need a parent, the gear folder, and an icon number: 18 for a kit, 5 for a
    // piece of gear.
    if (m_type == kKits || m_type == kGear) {
        dataSet.FieldByName(QStringLiteral("Parent"))->SetAsInteger(m_data->GearFolderId);
        dataSet.FieldByName(QStringLiteral("Iconid"))->SetAsInteger(m_type == kKits ? 18 : 5);
    }
}

// Watches over the newest row by its key in m_newKey, where -1 means none. Suppose a new row is
// stored with key 57: m_newKey becomes 57 and nothing is removed. When the user moves on to row
// 12, m_newKey returns to -1 and 57 is checked for removal. If another new row, 58, is stored
// instead, 58 takes its place and 57 is checked as well.
void TfrmEditLists::FollowCurrentRow()
{
    TADODataSet *rows = m_grid->DataSet();
    // During typing the state is not dsBrowse, so nothing is decided until the row is stored.
    if (rows == nullptr || !rows->Active() || rows->RecNo() <= 0 || rows->State() != dsBrowse)
        return;
    TField *key =
        rows->FindField(m_type == kGear || m_type == kKits ? QStringLiteral("ITEMID") : QStringLiteral("Id"));
    if (key == nullptr)
        return;
    // Kept before m_newKey is changed below; the two are compared at the end to see whether a new
    // row was left.
    const int left = m_newKey;
    if (m_awaitingNewKey) {
        // The grid stands on the row it has just stored.
        m_awaitingNewKey = false;
        m_newKey = key->AsInteger();
    } else if (m_newKey >= 0 && key->AsInteger() != m_newKey) {
        m_newKey = -1;
    }
    if (left >= 0 && left != m_newKey) {
        // The focus left a new row; it is removed after the grid has finished moving.
        const bool items = m_type == kGear || m_type == kKits;
        // Key and table are captured by value, as m_newKey has moved on and m_type may change
        // before the queued call runs. Qt discards the call if the window is gone by then.
        QMetaObject::invokeMethod(
            this, [this, left, items] { DropUnchangedRow(left, items); }, Qt::QueuedConnection);
    }
}

// Used when a list is left or the window closes. The key is cleared first, so the row is tried
// once and later moves do not ask for it again.
bool TfrmEditLists::DropUnchangedNewRow()
{
    const int key = m_newKey;
    m_newKey = -1;
    return DropUnchangedRow(key, m_type == kGear || m_type == kKits);
}

// Returns true only if a row was deleted. A negative key means there is no new row to check.
bool TfrmEditLists::DropUnchangedRow(int key, bool items)
{
    if (key < 0 || m_data == nullptr || m_slot < 0)
        return false;
    TADODataSet *rows = m_data->GetDataSet(m_slot);
    if (rows == nullptr || rows->State() != dsBrowse)
        return false; // a row being typed is left to its post
    // One statement that deletes the row only while every field the diver can type is still empty.
    const int removed =
        items
            ? m_data->ExecQuery(
                  QStringLiteral("DELETE FROM ITEMS WHERE ITEMID = ? AND COALESCE(NAME, '') = '' AND "
                                 "COALESCE(T_CUSTOM5, '') = '' AND COALESCE(T_CUSTOM2, '') = '' AND "
                                 "COALESCE(T_CUSTOM4, '') = '' AND COALESCE(MEMO, '') = '' AND "
                                 "STARTTIME IS NULL"),
                  {key})
            : m_data->ExecQuery(
                  QStringLiteral("DELETE FROM Lists WHERE Id = ? AND COALESCE(Description, '') = ''"), {key});
    // Refreshed only after a deletion, to take the vanished row out of the grid.
    if (removed > 0)
        m_data->RefreshDataSet1(m_slot);
    return removed > 0;
}

void TfrmEditLists::btnPrintClick()
{
    GuardedCall("TfrmEditLists::btnPrintClick -> ", [&] {
        // The report prints a data-bound list: one with the grid's shown columns and their print widths
        // over the same rows.
        TDBColumnList list;
        QList<TDBListColumn> columns;
        for (const ListColumn &c : kColumns) {
            const QString name = QString::fromLatin1(c.name);
            // Visibility is taken from the grid, so the printout has the columns now on show: the
            // gear columns for gear, otherwise the name alone.
            const bool shown = m_grid->View()->isColumnHidden(m_grid->ColumnIndex(name)) == false;
            // A tag of 0 would give a column no width, so 100 stands in for it, as with the serial
            // number.
            columns.push_back({m_grid->ColumnFieldName(name), Translated(c.caption), c.tag > 0 ? c.tag : 100,
                               Qt::AlignLeft, shown, c.tag});
        }
        list.SetColumns(columns);
        list.SetDataSource(m_data->GetDataSetSource(m_slot));
        // Declared after the list, so it is destroyed first and cannot outlive the list it prints
        // from.
        auto report = std::make_unique<TfrmGridReport>(this);
        if (!m_printPdf.isEmpty())
            report->SetPdfOutput(m_printPdf);
        // Gear has many columns and is printed as cards with a title; the other types go out as a
        // plain table without one.
        if (m_type == kGear)
            report->PrintGrid(&list, TfrmGridReport::CardLayout, FixString(12117));
        else
            report->PrintGrid(&list, TfrmGridReport::TableLayout, QString());
        // The data source lives on after this method while the list does not, so the tie is cut
        // here.
        list.SetDataSource(nullptr);
    });
}

// Reached from done() and again from the destructor; m_closed turns the second call into nothing.
// The steps build on each other: the cell's text goes to the row, the row is posted, and then a
// new row that is still blank is deleted.
void TfrmEditLists::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    GuardedCall("TfrmEditLists::FormClose -> ", [&] {
        // Leaving the grid's editor hands its text to the row.
        if (QWidget *focus = QApplication::focusWidget(); focus != nullptr && m_grid->isAncestorOf(focus))
            focus->clearFocus();
        TADODataSet *rows = m_data != nullptr && m_slot >= 0 ? m_data->GetDataSet(m_slot) : nullptr;
        // Posting also brings the data set back to browsing, without which DropUnchangedRow would
        // refuse to act.
        if (rows != nullptr && (rows->State() == dsEdit || rows->State() == dsInsert))
            rows->Post();
        DropUnchangedNewRow();
    });
    m_grid->OnNewRecord = nullptr;
}

// Makes Enter work through a list. On a row being typed that has a name, it stores the row; on a
// row at rest, it adds a new one and opens its name cell; on a row being typed without a name, it
// goes back to that cell. Other keys and events pass to the base class.
bool TfrmEditLists::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_grid->View() || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() != Qt::NoModifier)
        return QDialog::eventFilter(watched, event);
    // Enter in a cell's editor comes on to the grid once the editor has let it pass; the grid's delegate
    // commits the text itself, and the key goes no further.
    if (QApplication::focusWidget() != m_grid->View())
        return true;
    GuardedCall("TfrmEditLists::EnterKey -> ", [&] {
        TADODataSet *rows = m_data != nullptr && m_slot >= 0 ? m_data->GetDataSet(m_slot) : nullptr;
        if (rows == nullptr || !rows->Active())
            return;
        QTableView *view = m_grid->View();
        // Asked of the grid, because the name column is bound to NAME for gear and kits and to
        // Description for the rest.
        const QString name = m_grid->ColumnFieldName(QStringLiteral("colName"));
        const bool typing = rows->State() == dsEdit || rows->State() == dsInsert;
        TField *field = rows->FindField(name);
        if (typing && field != nullptr && !field->AsString().trimmed().isEmpty()) {
            rows->Post();
            return;
        }
        // A row already being typed is used again, so repeated Enter on a blank name does not pile
        // up rows.
        if (!typing)
            m_grid->AppendRow();
        m_grid->SetFocusedColumn(QStringLiteral("colName"));
        view->edit(view->currentIndex());
    });
    // Reports the key as handled even when no data set is open, so it does not travel on to the
    // dialog.
    return true;
}

// Accept, reject and the Escape key all end in done(), so a pending entry is stored here while the
// window and its data set still exist.
void TfrmEditLists::done(int result)
{
    FormClose();
    QDialog::done(result);
}

// The data module is handed over before exec(), since showing the window loads the first list. The
// window lives on the stack, so its data-set slot is released before this function returns.
void ShowEditLists(TNembo9Data *data, QWidget *owner)
{
    GuardedCall("TfrmMain::mnuListsClick -> ", [&] {
        TfrmEditLists window(owner);
        window.SetDB(data);
        window.exec();
    });
}
