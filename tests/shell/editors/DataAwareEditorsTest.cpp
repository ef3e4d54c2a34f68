// The data-aware editors and the button page control: each editor shows its field of the current row
// through the field's handlers, follows the row, stores the user's changes into the row without posting
// them, and tells the owner through its events; the page control switches pages by its buttons.
#include "DataAwareEditors.h"
#include "ButtonPageControl.h"
#include "DataAwareGrid.h"
#include "DataAwareModel.h"
#include "FrameTeardown.h"
#include "ValueChecks.h"

#include "datastore/TADOData.h"
#include "datastore/TADODataSet.h"
#include "platform/ProgramFolders.h"
#include "platform/RegionalSettings.h"
#include "platform/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Drives the editors, the grid and the page control as a user would, with key presses and clicks,
// and compares the widget's text, the field of the current row and what the table holds.
// EditorsTest gives each of its tests a new database file with two GEAR rows, one open data set
// and a form; GridTest adds a grid to it and CheckedEditorTest a table of typed values. A typical
// test binds an editor, shows the form, focuses the editor, types, leaves it and then looks at the
// field and the table. Focus needs the shown form, so ShowForm comes before Focus and Leave. The
// page control, value range and teardown tests use no database.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace
{

// The shared ground of the database tests. Data errors are collected in m_reports and dialogs go
// to m_dialogs, so a test can check both without anything waiting for a user.
class EditorsTest : public ::testing::Test
{
protected:
    // The folders are taken from m_dir's path, so m_dir must be declared before m_folders.
    // Constructor and destructor check with EXPECT because gtest's ASSERT macros return from the
    // function and cannot be used in either.
    EditorsTest()
        : m_folders(platform::ProgramFolders::InFolder(m_dir.path(), QStringLiteral("QZ"))),
          m_installDialogs(m_dialogs), m_regional(platform::RegionalSettings{})
    {
        const QString path = m_dir.path() + QStringLiteral("/editors.mdb");
        EXPECT_TRUE(TADOData::CreateDatabaseFile(path));
        m_db = std::make_unique<TADOData>();
        // Reports are only gathered here; the destructor fails the test if there are any, so no
        // single test has to ask for them.
        m_db->SetErrorReporter([this](const QString &text) { m_reports << text; });
        EXPECT_TRUE(m_db->OpenDataBase(path, QString(), false));
        m_db->ExecQuery(QStringLiteral(
            "CREATE TABLE GEAR (ID INTEGER PRIMARY KEY AUTOINCREMENT, NAME TEXT(50), DEPTH DOUBLE, "
            "COUNT INTEGER, FLAG YESNO DEFAULT 0, UNIT TEXT(20), MARK TEXT(10))"));
        // The automatic key numbers the rows 1 and 2, and tests rely on that: Stored reads ID 1
        // unless told otherwise, and grid row 1 is ID 2. The two rows differ in every column, so
        // an editor that fails to follow the row shows up whichever field it is bound to.
        Insert(QStringLiteral("Alpha"), 10.5, 3, true, QStringLiteral("liters"), QStringLiteral("True"));
        Insert(QStringLiteral("Beta"), 20, 7, false, QStringLiteral("cu ft"), QStringLiteral("false"));
        // Sorting by ID fixes the row order: Alpha is the current row when a test starts, and one
        // Next leads to Beta.
        m_slot = m_db->CreateDataSet(QStringLiteral("SELECT * FROM GEAR ORDER BY ID"));
        m_db->OpenDataSet(m_slot);
        m_form.resize(300, 400);
        // The layout must exist before the first Add, which puts its widget into m_form.layout().
        // The form owns the layout.
        new QVBoxLayout(&m_form);
        m_other = Add<QLineEdit>();
    }
    ~EditorsTest() override
    {
        EXPECT_TRUE(m_reports.isEmpty()) << m_reports.join(QLatin1Char('\n')).toStdString();
    }

    void Insert(const QString &name, double depth, int count, bool flag, const QString &unit,
                const QString &mark)
    {
        m_db->ExecQuery(QStringLiteral("INSERT INTO GEAR (NAME, DEPTH, COUNT, FLAG, UNIT, MARK) "
                                       "VALUES (?, ?, ?, ?, ?, ?)"),
                        {name, depth, count, flag ? 1 : 0, unit, mark});
    }

    // The form is the parent and owns the editor, so tests keep plain pointers and need not delete
    // them.
    template <class Editor> Editor *Add()
    {
        auto *editor = new Editor(&m_form);
        m_form.layout()->addWidget(editor);
        return editor;
    }
    // Returns an editor that already shows the current row: tests read its text straight after
    // this call. Settings such as style, items or limits are made afterwards, on the bound editor.
    template <class Editor> Editor *Bound(const QString &field)
    {
        auto *editor = Add<Editor>();
        editor->SetDataSource(m_db->GetDataSetSource(m_slot));
        editor->SetDataField(field);
        return editor;
    }

    // Real focus needs a shown, active window.
    void ShowForm()
    {
        m_form.show();
        QApplication::setActiveWindow(&m_form);
        // A failed ASSERT leaves only this helper; the calling test runs on and its focus checks
        // then fail as well.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_form));
    }
    void Focus(QWidget *w)
    {
        w->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(w->hasFocus());
    }
    // Moving the focus to the plain edit is what makes an editor report leaving, so this is the
    // step that triggers the exit events, the refusals and the return to the display text.
    void Leave() { Focus(m_other); }

    TADODataSet &Data() { return *m_db->GetDataSet(m_slot); }
    // Reads the table through a second data set of its own, so it sees only what was posted. While
    // the user's 25 stands in the current row's DEPTH, this still gives 10.5 until Post. The
    // helper data set is removed again before returning.
    QVariant Stored(const QString &column, int id = 1)
    {
        int q = m_db->CreateDataSet(QStringLiteral("SELECT %1 FROM GEAR WHERE ID = %2").arg(column).arg(id));
        m_db->OpenDataSet(q);
        QVariant v = m_db->ReadField(q, column);
        m_db->KillDataSet(q);
        return v;
    }

    // The members are destroyed in reverse order, and tests depend on it: m_form and its editors
    // go first, while the data set still exists, then m_db, and the folder with the database file
    // last.
    QTemporaryDir m_dir;
    platform::ScopedFolders m_folders;
    platform::ScriptedDialogs m_dialogs;
    platform::ScopedDialogs m_installDialogs;
    platform::ScopedRegional m_regional;
    std::unique_ptr<TADOData> m_db;
    QStringList m_reports;
    int m_slot = -1;
    QWidget m_form;
    QLineEdit *m_other = nullptr;
};

TEST_F(EditorsTest, EveryEditorShowsItsFieldAndFollowsTheCurrentRow)
{
    auto *label = Bound<TDBLabel>(QStringLiteral("NAME"));
    auto *edit = Bound<TDBEdit>(QStringLiteral("NAME"));
    auto *list = Bound<TDBComboBox>(QStringLiteral("UNIT"));
    // With this style the list shows one of its items or none; the test relies on "liters" being
    // found among the items that are set after binding.
    list->SetStyle(TDBComboBox::DropDownList);
    list->SetItems({QStringLiteral("cu ft"), QStringLiteral("liters")});
    auto *spin = Bound<TDBSpinEdit>(QStringLiteral("COUNT"));
    auto *check = Bound<TDBCheckBox>(QStringLiteral("FLAG"));
    auto *mark = Bound<TDBCheckBox>(QStringLiteral("MARK"));
    int changes = 0;
    // One counter serves all five editors, so the final check for 0 covers each of them. The label
    // takes no input and is not in the list.
    for (TDBEditorEvents *e : std::initializer_list<TDBEditorEvents *>{edit, list, spin, check, mark})
        e->OnChange = [&changes](QObject *) { ++changes; };

    auto expectRow = [&](const char *name, const char *unit, int count, bool flag, bool marked) {
        EXPECT_EQ(label->text(), QLatin1String(name));
        EXPECT_EQ(edit->Text(), QLatin1String(name));
        EXPECT_EQ(list->Text(), QLatin1String(unit));
        EXPECT_EQ(spin->Value(), count);
        EXPECT_EQ(check->isChecked(), flag);
        EXPECT_EQ(mark->isChecked(), marked); // "True" and "false": the text compares without case
    };
    expectRow("Alpha", "liters", 3, true, true);
    Data().Next();
    expectRow("Beta", "cu ft", 7, false, false);
    // A re-query shows what the table holds now.
    m_db->ExecQuery(QStringLiteral("UPDATE GEAR SET NAME = 'Gamma', COUNT = 9, FLAG = 1 WHERE ID = 1"));
    // The current row was Beta before this call. Expecting Gamma afterwards, with no move in
    // between, shows that the re-query puts the data set back on its first row.
    m_db->RefreshDataSet1(m_slot);
    expectRow("Gamma", "liters", 9, true, true);
    // Showing values is no change: no event, and the row is not put into edit state.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(Data().State(), dsBrowse);
}

TEST_F(EditorsTest, TextEditorsShowTheDisplayTextAndTakeTheEditTextWhileFocused)
{
    TField *depth = Data().FieldByName(QStringLiteral("DEPTH"));
    // The flag chooses between the two texts: for 10.5 the editor shows "10.5 m" at rest and
    // "10.5" while it has the focus, so the user never has to type around the unit.
    depth->OnGetText = [](TField *f, QString &text, bool display) {
        text = display ? QString::number(f->AsFloat()) + QStringLiteral(" m") : QString::number(f->AsFloat());
    };
    // The entry handler stores tenths of what is typed, so the test sees that it ran.
    depth->OnSetText = [](TField *f, const QString &text) { f->SetAsFloat(text.toDouble() / 10); };
    auto *edit = Bound<TDBEdit>(QStringLiteral("DEPTH"));
    ShowForm();
    EXPECT_EQ(edit->Text(), QStringLiteral("10.5 m"));
    Focus(edit);
    EXPECT_EQ(edit->Text(), QStringLiteral("10.5"));
    edit->selectAll();
    // Each key is stored as it comes. The first one replaces the selection, and the handler turns
    // "2", "25" and "250" into 0.2, 2.5 and 25. The field's own edit text would now be "25", so
    // the check for "250" proves that the editor does not rewrite the text under the user's hands.
    QTest::keyClicks(edit, QStringLiteral("250"));
    EXPECT_EQ(edit->Text(), QStringLiteral("250")); // what the user typed stays while typing
    EXPECT_EQ(Data().State(), dsEdit);
    EXPECT_DOUBLE_EQ(depth->AsFloat(), 25);
    EXPECT_DOUBLE_EQ(Stored(QStringLiteral("DEPTH")).toDouble(), 10.5); // stored, not posted
    Leave();
    // Losing the focus brings the display text back, made from the value now in the field and not
    // from the typed 250.
    EXPECT_EQ(edit->Text(), QStringLiteral("25 m"));
    Data().Post();
    EXPECT_DOUBLE_EQ(Stored(QStringLiteral("DEPTH")).toDouble(), 25);
}

TEST_F(EditorsTest, EventsComeInTheOrderTheOwnerReliesOn)
{
    auto *edit = Bound<TDBEdit>(QStringLiteral("COUNT"));
    QStringList seen;
    edit->OnChange = [&](QObject *sender) {
        EXPECT_EQ(sender, edit);
        seen << QStringLiteral("change ") + Data().FieldByName(QStringLiteral("COUNT"))->AsString();
    };
    // The key comes by reference, so the owner can change it. Setting it to 0 stops it before it
    // reaches the text, which is why the typed "4x2" gives 42 and no change event for the x.
    edit->OnKeyDown = [&](QObject *sender, int &key, Qt::KeyboardModifiers) {
        EXPECT_EQ(sender, edit);
        if (key == Qt::Key_Return) {
            // The value typed so far is in the row when Enter arrives, so the owner can post it.
            seen << QStringLiteral("enter ") + Data().FieldByName(QStringLiteral("COUNT"))->AsString();
            // This is the only Post in the test. The 42 found in the table at the end must
            // therefore have been in the field before the Enter handler ran.
            Data().Post();
        }
        if (key == Qt::Key_X)
            key = 0; // swallowed
    };
    edit->OnExit = [&](QObject *) {
        seen << QStringLiteral("exit ") + Data().FieldByName(QStringLiteral("COUNT"))->AsString();
    };
    ShowForm();
    Focus(edit);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("4x2"));
    QTest::keyClick(edit, Qt::Key_Return);
    Leave();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("change 4"), QStringLiteral("change 42"),
                                 QStringLiteral("enter 42"), QStringLiteral("exit 42")}));
    EXPECT_EQ(Stored(QStringLiteral("COUNT")).toInt(), 42);
}

// A text the field refuses: kept while typing, reported when the user leaves, and the stored value shows
// again; nothing already stored is lost.
TEST_F(EditorsTest, ARefusedTextIsReportedOnLeavingAndTheStoredValueShowsAgain)
{
    auto *edit = Bound<TDBEdit>(QStringLiteral("COUNT"));
    int changes = 0;
    edit->OnChange = [&](QObject *) { ++changes; };
    ShowForm();
    Focus(edit);
    edit->selectAll();
    // A lone minus is no integer yet, but it is the way to -5, so it must neither be taken away
    // nor bring up a message.
    QTest::keyClicks(edit, QStringLiteral("-"));
    EXPECT_EQ(edit->Text(), QStringLiteral("-"));
    EXPECT_TRUE(m_dialogs.Messages().isEmpty());
    QTest::keyClicks(edit, QStringLiteral("5"));
    EXPECT_EQ(Data().FieldByName(QStringLiteral("COUNT"))->AsInteger(), -5);
    QTest::keyClicks(edit, QStringLiteral("q"));
    // The event comes for each typed key, whether the field takes the text or not: "-" and "-5q"
    // are refused, "-5" is taken, and that makes three.
    EXPECT_EQ(changes, 3);
    Leave();
    ASSERT_EQ(m_dialogs.Messages().size(), 1);
    EXPECT_EQ(edit->Text(), QStringLiteral("-5")); // the last value the field took
    // The -5 stands only in the row being edited. Nothing was posted, so the table keeps its 3.
    EXPECT_EQ(Stored(QStringLiteral("COUNT")).toInt(), 3);
}

TEST_F(EditorsTest, WithoutACurrentRowEditorsShowNothingAndUndoTheUsersChange)
{
    // The IDs start at 1, so this query finds no row and leaves the data set open but empty.
    m_db->RefreshDataSet2(m_slot, QStringLiteral("SELECT * FROM GEAR WHERE ID < 0"));
    auto *edit = Bound<TDBEdit>(QStringLiteral("NAME"));
    auto *check = Bound<TDBCheckBox>(QStringLiteral("FLAG"));
    auto *unknown = Add<TDBEdit>();
    unknown->SetDataSource(m_db->GetDataSetSource(m_slot));
    // A field name the data set does not have counts as no field: the editor shows nothing and
    // undoes typing, just as it does without a row.
    unknown->SetDataField(QStringLiteral("NO_SUCH_FIELD"));
    int changes = 0;
    edit->OnChange = check->OnChange = unknown->OnChange = [&](QObject *) { ++changes; };
    QTest::keyClicks(edit, QStringLiteral("new"));
    QTest::keyClicks(unknown, QStringLiteral("new"));
    // The click turns the box on, and the editor must turn it off again, because there is no row
    // to hold the value.
    check->click();
    EXPECT_EQ(edit->Text(), QString());
    EXPECT_EQ(unknown->Text(), QString());
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(Data().RecordCount(), 0); // no row was made
    // The data set may go first.
    m_db->RefreshDataSet2(m_slot, QStringLiteral("SELECT * FROM GEAR ORDER BY ID"));
    // The editor was bound while the data set was empty and is not bound again here: it follows
    // the new query by itself.
    EXPECT_EQ(edit->Text(), QStringLiteral("Alpha"));
    // The editors still exist when their data set goes. They must let go of it, show nothing and
    // undo later typing instead of reaching for it.
    m_db->KillDataSet(m_slot);
    EXPECT_EQ(edit->Text(), QString());
    QTest::keyClicks(edit, QStringLiteral("x"));
    EXPECT_EQ(edit->Text(), QString());
}

TEST_F(EditorsTest, AnUnboundEditIsAPlainEditWithTheEvents)
{
    auto *edit = Add<TDBMaskEdit>();
    edit->SetEditMask(QStringLiteral("99:99.99"));
    QStringList texts;
    edit->OnChange = [&](QObject *) { texts << edit->Text(); };
    // The masked text has all eight characters even when empty: blanks for the digits, and the
    // colon and point in their places.
    EXPECT_EQ(edit->Text(), QStringLiteral("  :  .  "));
    edit->SetText(QStringLiteral("01:30.00"));
    EXPECT_EQ(edit->Text(), QStringLiteral("01:30.00"));
    EXPECT_TRUE(texts.isEmpty()); // the program's own text is no change
    // Position 3 is the first digit after the colon. The 7 overwrites the 3 there and pushes
    // nothing along, so "01:30.00" becomes "01:70.00". The mask looks at digits only; 70 is not
    // questioned.
    edit->setCursorPosition(3);
    QTest::keyClicks(edit, QStringLiteral("7"));
    EXPECT_EQ(texts, QStringList{QStringLiteral("01:70.00")});
    EXPECT_EQ(edit->Text().size(), 8);
    // Letters do not enter; the literals stay where they are.
    edit->clear();
    // The letter is dropped and uses up no position, so the 2 lands directly behind the 1.
    QTest::keyClicks(edit, QStringLiteral("1a2"));
    EXPECT_EQ(edit->Text(), QStringLiteral("12:  .  "));
}

TEST_F(EditorsTest, CombosMatchTheFieldWithoutCaseAndStoreTheChosenItem)
{
    auto *list = Bound<TDBComboBox>(QStringLiteral("UNIT"));
    list->SetStyle(TDBComboBox::DropDownList);
    list->SetSorted(true);
    list->SetItems({QStringLiteral("liters"), QStringLiteral("CU FT"), QStringLiteral("bar")});
    // The sorting ignores case as well. By plain character codes the capital C of "CU FT" would
    // come before the small b of "bar".
    EXPECT_EQ(list->Items(),
              (QStringList{QStringLiteral("bar"), QStringLiteral("CU FT"), QStringLiteral("liters")}));
    EXPECT_EQ(list->Text(), QStringLiteral("liters"));
    Data().Next();
    EXPECT_EQ(list->Text(), QStringLiteral("CU FT")); // "cu ft" stored
    m_db->ExecQuery(QStringLiteral("UPDATE GEAR SET UNIT = 'gallons' WHERE ID = 2"));
    m_db->RefreshDataSet1(m_slot);
    Data().Next();
    EXPECT_EQ(list->currentIndex(), -1); // no item matches: none chosen

    int changes = 0;
    list->OnChange = [&](QObject *) { ++changes; };
    // Setting the index from code is not the user's choice. Only the activated signal, which Qt
    // sends when a user picks an item, may store the value, so both lines together must give one
    // change.
    list->setCurrentIndex(0);
    emit list->activated(0); // the user's choice
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Data().FieldByName(QStringLiteral("UNIT"))->AsString(), QStringLiteral("bar"));
    EXPECT_EQ(Data().State(), dsEdit);

    // A drop-down also takes typed text.
    auto *free = Bound<TDBComboBox>(QStringLiteral("NAME"));
    free->SetItems({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    EXPECT_EQ(free->Text(), QStringLiteral("Beta"));
    free->lineEdit()->selectAll();
    QTest::keyClicks(free->lineEdit(), QStringLiteral("Delta"));
    EXPECT_EQ(Data().FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Delta"));
    // The counter belongs to the UNIT list; typing into the NAME box must not make the list report
    // a change.
    EXPECT_EQ(changes, 1);
}

TEST_F(EditorsTest, SpinEditsShowWithinTheirLimitsAndStoreWholeOrDecimalNumbers)
{
    auto *whole = Bound<TDBSpinEdit>(QStringLiteral("COUNT"));
    whole->SetLimits(5, 99);
    EXPECT_EQ(whole->Value(), 5); // 3 shows at the lower limit
    EXPECT_EQ(Data().State(), dsBrowse);
    EXPECT_EQ(Data().FieldByName(QStringLiteral("COUNT"))->AsInteger(), 3); // and is not stored
    int changes = 0;
    whole->OnChange = [&](QObject *) { ++changes; };
    // The step starts from the shown value and not from the stored one: 5 becomes 6, where the
    // stored 3 would have given 4.
    whole->stepUp();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Data().FieldByName(QStringLiteral("COUNT"))->Value(), QVariant(6));

    auto *decimal = Bound<TDBSpinEdit>(QStringLiteral("DEPTH"));
    decimal->SetDecimals(1);
    decimal->SetLimits(0.5, 1.6);
    decimal->SetIncrement(0.1);
    // Drops the 6 that still stands in the row being edited, so the update and the re-query start
    // from an unedited row.
    Data().Cancel();
    m_db->ExecQuery(QStringLiteral("UPDATE GEAR SET DEPTH = 1.4 WHERE ID = 1"));
    m_db->RefreshDataSet1(m_slot);
    EXPECT_DOUBLE_EQ(decimal->Value(), 1.4);
    decimal->stepUp();
    EXPECT_DOUBLE_EQ(Data().FieldByName(QStringLiteral("DEPTH"))->AsFloat(), 1.5);
    // From 1.5 the first step reaches 1.6 and the second has nowhere to go; it must stay there and
    // not store 1.7.
    decimal->stepUp();
    decimal->stepUp();
    EXPECT_DOUBLE_EQ(Data().FieldByName(QStringLiteral("DEPTH"))->AsFloat(), 1.6); // the upper limit
}

TEST_F(EditorsTest, CheckBoxesStoreTrueOrFalse)
{
    // One line for each kind of field a check box can serve: FLAG holds a truth value, while MARK
    // holds text and gets the words "True" and "False" with a capital.
    struct Case {
        const char *field;
        QVariant afterUntick; // what the field holds after the first click on the first row
        QVariant stored;      // what the table holds after ticking again and posting
    };
    for (const Case &c :
         {Case{"FLAG", QVariant(false), QVariant(true)},
          Case{"MARK", QVariant(QStringLiteral("False")), QVariant(QStringLiteral("True"))}}) {
        SCOPED_TRACE(c.field);
        auto *check = Bound<TDBCheckBox>(QLatin1String(c.field));
        ASSERT_TRUE(check->isChecked());
        check->click();
        EXPECT_EQ(Data().FieldByName(QLatin1String(c.field))->Value(), c.afterUntick);
        // Ticking again before Post makes the table's value come from the check box itself, not
        // from what the fixture inserted, since the field held the opposite in between.
        check->click();
        Data().Post();
        EXPECT_TRUE(check->isChecked());
        EXPECT_EQ(Stored(QLatin1String(c.field)), c.stored);
        // The editor goes while its data set stays open, and the next case binds a new one to the
        // same row.
        delete check;
    }
}

// The grid over the same table: GEAR rows as samples of an owner (COUNT holds the owner's id).
class GridTest : public EditorsTest
{
protected:
    // Builds the grid that the tests address by number: column 0 is NAME, 1 is DEPTH and 2 is the
    // hidden UNIT. The key field, the footer and the display handler are set before the data
    // source, so the first filling already uses them.
    GridTest()
    {
        m_grid = Add<TDBGrid>();
        m_grid->SetColumns(
            {{QStringLiteral("colName"), QStringLiteral("NAME"), QStringLiteral("Name")},
             {QStringLiteral("colDepth"), QStringLiteral("DEPTH"), QStringLiteral("Depth")},
             {QStringLiteral("colHidden"), QStringLiteral("UNIT"), QStringLiteral("Unit"), false}});
        m_grid->SetKeyField(QStringLiteral("ID"));
        // The footer formats the field's number itself and does not go through the field's display
        // handler. That keeps the two apart in the checks: the largest DEPTH, 20, shows as "200
        // dm" in its cell and "20 m" in the footer.
        m_grid->SetFooter(QStringLiteral("colDepth"), TDBGridSummary::Max,
                          [](double v) { return QString::number(v) + QStringLiteral(" m"); });
        Data().FieldByName(QStringLiteral("DEPTH"))->OnGetText = [](TField *f, QString &text, bool) {
            text = QString::number(f->AsFloat() * 10) + QStringLiteral(" dm");
        };
        m_grid->SetDataSource(m_db->GetDataSetSource(m_slot));
    }
    TDBGrid *m_grid = nullptr;
};

TEST_F(GridTest, CellsFooterAndFocusFollowTheDataSet)
{
    EXPECT_EQ(m_grid->RowCount(), 2);
    EXPECT_EQ(m_grid->CellText(1, QStringLiteral("colDepth")), QStringLiteral("200 dm"));
    EXPECT_TRUE(m_grid->View()->isColumnHidden(2));
    EXPECT_EQ(m_grid->FooterText(QStringLiteral("colDepth")), QStringLiteral("20 m"));
    // Checks both directions: moving the data set moves the grid's focus, and focusing a grid row
    // moves the data set. RecNo counts from 1 and grid rows from 0.
    Data().Next();
    EXPECT_EQ(m_grid->FocusedRow(), 1);
    m_grid->SetFocusedRow(0);
    EXPECT_EQ(Data().RecNo(), 1);
    // The footer is computed again when the rows change.
    m_db->ExecQuery(QStringLiteral("UPDATE GEAR SET DEPTH = 31.5 WHERE ID = 1"));
    m_db->RefreshDataSet1(m_slot);
    EXPECT_EQ(m_grid->FooterText(QStringLiteral("colDepth")), QStringLiteral("31.5 m"));
    m_db->RefreshDataSet2(m_slot, QStringLiteral("SELECT * FROM GEAR WHERE ID < 0"));
    EXPECT_EQ(m_grid->FooterText(QStringLiteral("colDepth")), QString()); // no rows, no summary
}

TEST_F(GridTest, AnEditedCellIsPostedThroughItsEntryHandlerThenReported)
{
    Data().FieldByName(QStringLiteral("DEPTH"))->OnSetText = [](TField *f, const QString &text) {
        f->SetAsFloat(text.toDouble() / 10); // decimetres typed
    };
    std::vector<int> edited;
    m_grid->OnEdited = [&](QObject *sender, int row) {
        EXPECT_EQ(sender, m_grid);
        edited.push_back(row);
    };
    ShowForm();
    QModelIndex cell = m_grid->Model()->index(1, 1);
    m_grid->View()->setCurrentIndex(cell);
    // The cell's editor is made by the grid and takes the focus, which is how the next line gets
    // hold of it. This works only in the shown, active form.
    m_grid->View()->edit(cell);
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    // The cell opens with the text of the display handler, "200 dm", as that handler ignores its
    // flag. Selecting everything makes the typed digits replace the unit too.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("355"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits a cell on Enter through a queued call
    EXPECT_EQ(edited, std::vector<int>{1});
    // The test never calls Post, so the value found in the table shows that the grid posted the
    // cell. Typed were 355, and the entry handler divides by 10.
    EXPECT_DOUBLE_EQ(Stored(QStringLiteral("DEPTH"), 2).toDouble(), 35.5);
    EXPECT_EQ(m_grid->FooterText(QStringLiteral("colDepth")), QStringLiteral("35.5 m"));
}

TEST_F(GridTest, RowsAreInsertedAppendedAndDeletedAfterConfirmation)
{
    // Runs while the new row is being made, early enough for the value to be stored with it.
    // Without it the rows would not be found by the query for 77 below.
    m_grid->OnNewRecord = [](QObject *, TADODataSet &ds) {
        ds.FieldByName(QStringLiteral("COUNT"))->SetAsInteger(77); // ties the row to its owner
    };
    ShowForm();
    m_grid->View()->setFocus();
    m_grid->SetFocusedRow(1);
    QTest::keyClick(m_grid->View(), Qt::Key_Insert);
    EXPECT_EQ(m_grid->RowCount(), 3);
    EXPECT_EQ(m_db->GetDataSetRecordCount(m_slot), 3);
    m_grid->SetFocusedRow(2);
    // Row 2 is the last of three, so Down has no row to go to and appends one. The new row is
    // index 3 and takes the focus.
    QTest::keyClick(m_grid->View(), Qt::Key_Down); // on the last row: a new one
    EXPECT_EQ(m_grid->RowCount(), 4);
    EXPECT_EQ(m_grid->FocusedRow(), 3);
    int q = m_db->CreateDataSet(QStringLiteral("SELECT ID FROM GEAR WHERE COUNT = 77"));
    EXPECT_EQ(m_db->RefreshDataSet1(q), 2); // both stored with their owner
    m_db->KillDataSet(q);

    // The answer must be laid ready before the key press, because the question is asked and
    // answered while the key is handled.
    m_dialogs.AnswerQuestion(platform::DialogAnswer::Cancel);
    QTest::keyClick(m_grid->View(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(m_grid->RowCount(), 4);
    m_dialogs.AnswerQuestion(platform::DialogAnswer::Ok);
    QTest::keyClick(m_grid->View(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(m_grid->RowCount(), 3);
    ASSERT_EQ(m_dialogs.Calls().size(), 2u);
    EXPECT_EQ(m_dialogs.Calls()[0].text, QStringLiteral("Delete record?"));
    // The focus was on the appended row, so that one was deleted. ID 1 still holding its 3 shows
    // that the deletion hit only the focused row.
    EXPECT_EQ(Stored(QStringLiteral("COUNT"), 1).toInt(), 3); // the other rows stay
}

TEST_F(GridTest, TheDrawHookSeesTheSelectedCellAndTheGridsFocus)
{
    int selectedWithoutFocus = 0, selectedWithFocus = 0;
    m_grid->OnCustomDrawCell = [&](QObject *, const QModelIndex &, bool selected, bool focused) {
        // Paintings may come more than once, so the counters tell only whether a selected cell was
        // ever drawn with or without the grid's focus; the checks ask for more than 0 and not for
        // a number.
        if (selected)
            ++(focused ? selectedWithFocus : selectedWithoutFocus);
    };
    ShowForm();
    m_grid->View()->selectionModel()->select(m_grid->Model()->index(0, 0), QItemSelectionModel::Select);
    Focus(m_other);
    // Repaint draws at once, without waiting for the event loop, so the counters are filled before
    // the next check.
    m_grid->View()->viewport()->repaint();
    EXPECT_GT(selectedWithoutFocus, 0);
    EXPECT_EQ(selectedWithFocus, 0);
    Focus(m_grid->View());
    m_grid->View()->viewport()->repaint();
    EXPECT_GT(selectedWithFocus, 0);
}

TEST(ButtonPageControlTest, ButtonsChooseThePageAndOnlyTheUsersChoiceTellsTheOwner)
{
    TButtonPageControl pages;
    EXPECT_EQ(pages.ActivePageIndex(), -1);
    // The first page added becomes the active one by itself, and its button is checked. The second
    // argument ends up as the page's object name.
    QWidget *first = pages.AddPage(QStringLiteral("Simulation details"), QStringLiteral("TabSheet2"));
    QWidget *second = pages.AddPage(QStringLiteral("Cylinder"), QStringLiteral("TabSheet4"));
    EXPECT_EQ(first->objectName(), QStringLiteral("TabSheet2"));
    EXPECT_EQ(pages.ActivePage(), first);
    EXPECT_TRUE(pages.PageButton(0)->isChecked());
    int changes = 0;
    pages.OnChange = [&](QObject *sender) {
        EXPECT_EQ(sender, &pages);
        ++changes;
    };
    pages.PageButton(1)->click();
    EXPECT_EQ(pages.ActivePage(), second);
    EXPECT_FALSE(pages.PageButton(0)->isChecked());
    // A click on the checked button must not uncheck it or count as a new choice; the counter
    // stays at 1.
    pages.PageButton(1)->click(); // the shown page's button
    EXPECT_EQ(changes, 1);
    // Choosing from code switches the page without the event. The two calls after it name an index
    // and a widget that are no pages, and they must leave the first page shown.
    pages.SetActivePage(first);
    pages.SetActivePageIndex(7);
    pages.SetActivePage(&pages);
    EXPECT_EQ(pages.ActivePage(), first);
    EXPECT_TRUE(pages.PageButton(0)->isChecked());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(pages.PageButton(2), nullptr);
}

} // namespace

// ----- plausible values: what an editor told its kind of value refuses when it is left

struct CheckedEntry {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores, as gtest demands.
    const char *name;
    TValueKind kind;
    const char *field;
    const char *typed; // replaces the whole text; "" empties it
    QVariant kept;     // the field's value after the editor was left
    const char *note;  // the sentence beside the field; "" for none
};

// Lets gtest name the failing entry in its messages. gtest finds it through the type of its
// argument, so it must stay in the same namespace as CheckedEntry.
void PrintTo(const CheckedEntry &entry, std::ostream *out)
{
    *out << entry.name << ": '" << entry.typed << "' into " << entry.field;
}

class CheckedEditorTest : public EditorsTest, public ::testing::WithParamInterface<CheckedEntry>
{
};

// Shared with the grid test further down, which expects the same sentence from a cell as from an
// editor.
constexpr const char *kLetters = "Please type a number here, without letters.";

// For a refused entry the kept value is the one row 1 started with: 10.5, 3 or "Alpha". Emptying a
// number is allowed and gives null, while a name may be neither empty nor only blanks. The lower
// limit itself is accepted, as -5 degrees shows. The pressure rows type hectopascal although the
// sentence speaks of bar: 232000 hPa are 232 bar and pass, 450000 hPa are 450 bar and exceed the
// 400.
const CheckedEntry kCheckedEntries[] = {
    {"DepthInRange", TValueKind::Depth, "DEPTH", "35.5", 35.5, ""},
    {"DepthDeeperThanDivers", TValueKind::Depth, "DEPTH", "450", 10.5,
     "A depth must be between 0 and 400 m."},
    {"DepthAboveTheSurface", TValueKind::Depth, "DEPTH", "-3", 10.5, "A depth must be between 0 and 400 m."},
    {"DepthWithALetter", TValueKind::Depth, "DEPTH", "1o", 10.5, kLetters},
    {"DepthEmptied", TValueKind::Depth, "DEPTH", "", QVariant(), ""},
    {"WaterTemperature", TValueKind::Temperature, "COUNT", "22", 22, ""},
    {"BoilingWater", TValueKind::Temperature, "COUNT", "99999", 3,
     "A temperature must be between -5 and 50 \u00B0C."},
    {"IceWater", TValueKind::Temperature, "COUNT", "-5", -5, ""},
    {"PressureInHectopascal", TValueKind::Pressure, "DEPTH", "232000", 232000.0, ""},
    {"PressureBeyondCylinders", TValueKind::Pressure, "DEPTH", "450000", 10.5,
     "A pressure must be between 0 and 400 bar."},
    {"LeadNone", TValueKind::LeadWeight, "DEPTH", "0", 0.0, ""},
    {"NameTyped", TValueKind::Name, "NAME", "Gamma", QStringLiteral("Gamma"), ""},
    {"NameEmptied", TValueKind::Name, "NAME", "", QStringLiteral("Alpha"), "A name cannot be empty."},
    {"NameOfBlanks", TValueKind::Name, "NAME", "   ", QStringLiteral("Alpha"), "A name cannot be empty."},
};

TEST_P(CheckedEditorTest, LeavingTheFieldStoresOnlyAPlausibleValueAndNotesWhyNot)
{
    const CheckedEntry &entry = GetParam();
    auto *edit = Bound<TDBEdit>(QString::fromLatin1(entry.field));
    // The note's label is looked up below by this name with "Note" added, so the two must be
    // changed together.
    edit->setObjectName(QStringLiteral("dxChecked"));
    edit->CheckValues(entry.kind);
    ShowForm();
    Focus(edit);
    edit->selectAll();
    // Empties the text first. For entries that type nothing this is the whole edit, since typing
    // an empty string sends no key.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::fromUtf8(entry.typed));
    // A value that will be refused never stands in the field while it is typed.
    if (*entry.note != 0) {
        EXPECT_NE(Data().FieldByName(QString::fromLatin1(entry.field))->Value().toString(),
                  QString::fromUtf8(entry.typed));
    }
    // Leaving decides. On the way to "450" the text was "45", which is in range, and still the
    // field must be back at 10.5 afterwards, not at a half-typed value.
    Leave();
    TField *field = Data().FieldByName(QString::fromLatin1(entry.field));
    // A null value, a double and the rest need different comparisons: null has no number to
    // compare, doubles get a small tolerance, and the others compare as text so the exact type the
    // field returns does not matter.
    if (entry.kept.isNull())
        EXPECT_TRUE(field->IsNull());
    else if (entry.kept.typeId() == QMetaType::Double)
        EXPECT_DOUBLE_EQ(field->AsFloat(), entry.kept.toDouble());
    else
        EXPECT_EQ(field->Value().toString(), entry.kept.toString());
    EXPECT_EQ(edit->Note(), QString::fromUtf8(entry.note));
    if (*entry.note != 0) {
        auto *note = m_form.findChild<QLabel *>(QStringLiteral("dxCheckedNote"));
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->isVisible());
        EXPECT_GE(note->y(), edit->geometry().bottom()); // beside the field, not over it
        EXPECT_EQ(edit->Text(), field->Text());          // the value kept shows again
    }
    // An editor that checks its values explains a refusal in the note, so the message an unchecked
    // editor shows on leaving must not come as well.
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << m_dialogs.Messages().join('\n').toStdString();
}

// Makes one test per table row and names it after the entry, so a new case needs only a new row.
INSTANTIATE_TEST_SUITE_P(Ranges, CheckedEditorTest, ::testing::ValuesIn(kCheckedEntries),
                         [](const ::testing::TestParamInfo<CheckedEntry> &info) { return info.param.name; });

TEST_F(EditorsTest, ANoteGoesWithTheNextPlausibleValueAndAnUnboundFieldGetsItsTextBack)
{
    auto *height = Add<TDBEdit>();
    height->CheckValues(TValueKind::Height);
    int exits = 0;
    QString seenOnExit;
    height->OnExit = [&](QObject *) {
        ++exits;
        seenOnExit = height->Text();
    };
    // Text set by the program is what an unbound editor falls back to, as it has no field to read
    // the old value from.
    height->SetText(QStringLiteral("180"));
    ShowForm();
    Focus(height);
    height->selectAll();
    // Zero is the edge of the range and not part of it: a height must be more than 0.
    QTest::keyClicks(height, QStringLiteral("0"));
    Leave();
    // The owner's exit handler, which writes the text, sees the text from before.
    EXPECT_EQ(seenOnExit, QStringLiteral("180"));
    EXPECT_EQ(height->Note(), QStringLiteral("A height must be more than 0 and at most 1000."));
    Focus(height);
    height->selectAll();
    QTest::keyClicks(height, QStringLiteral("175"));
    Leave();
    // The exit event comes on both leavings, the refused one included, so the owner's handler runs
    // each time and has to find a usable text.
    EXPECT_EQ(exits, 2);
    EXPECT_EQ(seenOnExit, QStringLiteral("175"));
    EXPECT_EQ(height->Note(), QString());
    EXPECT_TRUE(m_dialogs.Messages().isEmpty());
}

TEST(ValueRanges, EveryKindHasOneRowAndYearsEndNextYear)
{
    for (const TValueRange &range : ValueRanges()) {
        // Comparing addresses shows that the lookup finds this very row. If two rows had the same
        // kind, the lookup could return only one of them and the other would fail here.
        EXPECT_EQ(&ValueRange(range.kind), &range) << range.what;
        // The upper limit for years is taken from LatestYear and not from the table row, so that
        // kind is compared with the function's result.
        EXPECT_LE(range.low, range.kind == TValueKind::Year ? LatestYear() : range.high) << range.what;
    }
    // An empty result means the value is accepted; otherwise it carries the sentence to show. The
    // years checked here mark both ends: the latest year and 1950 pass, 1949 does not.
    EXPECT_EQ(RefusedValue(TValueKind::Year, LatestYear()), std::nullopt);
    EXPECT_EQ(RefusedValue(TValueKind::Year, 1950), std::nullopt);
    EXPECT_NE(RefusedValue(TValueKind::Year, 1949), std::nullopt);
    EXPECT_EQ(RefusedValue(TValueKind::SampleDepth, -15.24),
              std::optional<QString>(QStringLiteral("A sample depth cannot be above the surface.")));
    // A decimal comma is accepted as well as a point.
    EXPECT_EQ(RefusedText(TValueKind::Number, QStringLiteral("1,5")), std::nullopt);
    EXPECT_EQ(TypedNumber(QStringLiteral("12.5")), std::optional<double>(12.5));
}

TEST_F(GridTest, ACellOutsideItsKindsRangeIsNotStoredAndSaysWhyOnce)
{
    // The kinds are tied to field names, "DEPTH", and not to the grid's column names such as
    // "colDepth".
    m_grid->Model()->SetValueKind(QStringLiteral("DEPTH"), TValueKind::SampleDepth);
    m_grid->Model()->SetValueKind(QStringLiteral("NAME"), TValueKind::Name);
    QStringList refusals;
    m_grid->Model()->OnRefused = [&](const QString &sentence) { refusals << sentence; };
    const struct {
        int column;
        const char *typed;
    } typedCells[] = {{1, "-50"}, {1, "4x"}, {0, ""}, {1, "12"}};
    // All edits go to row 0, straight into the model and without a cell editor. The first three
    // are refused, for the range, the letter and the empty name, and only the 12 gets through.
    for (const auto &cell : typedCells)
        m_grid->Model()->setData(m_grid->Model()->index(0, cell.column), QString::fromLatin1(cell.typed),
                                 Qt::EditRole);
    EXPECT_EQ(refusals,
              QStringList({QStringLiteral("A sample depth cannot be above the surface."),
                           QString::fromLatin1(kLetters), QStringLiteral("A name cannot be empty.")}));
    // No entry handler is set in this test, so 12 is stored as typed, although the cell would show
    // it as "120 dm".
    EXPECT_DOUBLE_EQ(Stored(QStringLiteral("DEPTH")).toDouble(), 12);
    EXPECT_EQ(Stored(QStringLiteral("NAME")).toString(), QStringLiteral("Alpha"));
    EXPECT_TRUE(m_dialogs.Messages().isEmpty());
}

// A frame shown as a window of its own is destroyed while one of its editors has the focus: Qt destroys
// the editors after the frame's destructor, and the focused one still reports leaving. Released in the
// frame's destructor, none of the frame's handlers runs any more.
TEST(FrameTeardown, AFrameGoneWhileItsEditorHasTheFocusHearsNothingFromIt)
{
    // Holds one editor of each kind, because they report leaving in different ways: the bound edit
    // through its OnExit handler, the plain one through a Qt signal connected with the frame as
    // receiver. Both count into the caller's variable.
    struct Frame : QWidget {
        explicit Frame(int &calls)
        {
            new QVBoxLayout(this);
            auto *bound = new TDBEdit(this);
            auto *plain = new QLineEdit(this);
            layout()->addWidget(bound);
            layout()->addWidget(plain);
            bound->OnExit = [&calls](QObject *) { ++calls; };
            connect(plain, &QLineEdit::editingFinished, this, [&calls] { ++calls; });
        }
        ~Frame() override { ReleaseFrameHandlers(this); }
    };
    // The numbers are positions in the frame's layout: 0 is the bound edit and 1 the plain one.
    // Each round builds a new frame and destroys it with the other editor focused.
    for (const int focused : {0, 1}) {
        int calls = 0;
        // The frame is declared after the counter, so it is destroyed first even when an ASSERT
        // leaves the test early, and its handlers never refer to a variable that is gone.
        auto frame = std::make_unique<Frame>(calls);
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        auto *editor = qobject_cast<QLineEdit *>(frame->layout()->itemAt(focused)->widget());
        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral("7"));
        ASSERT_TRUE(editor->hasFocus());
        calls = 0; // the window's first focus went to the other editor, which has reported leaving
        frame.reset();
        EXPECT_EQ(calls, 0) << "editor " << focused;
    }
}
