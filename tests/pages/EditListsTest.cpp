// The pick-list editor on a real logbook: which rows each tab lists, what a new row becomes, closing
// with an open edit, printing, and the data module's shared query slot left alone.
#include "EditLists.h"

#include "DataAwareGrid.h"
#include "DiveListFixture.h"
#include "PdfText.h"

#include "datastore/TADODataSet.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace
{

// Seeds two users with the same four list types, so a query that forgot the user would show a
// second row. The tests create a window, hand it the database with SetDB, show it, and then
// compare what the grid shows with rows counted straight from the tables.
class EditListsTest : public LogbookPageTest
{
protected:
    EditListsTest()
    {
        // Set before a window exists, because new gear and kit rows are expected to have this
        // folder as their PARENT.
        m_data->GearFolderId = m_user.diveGear;
        m_other = logbook::AddUserWithTree(*m_data, QStringLiteral("Other"));
        // Gives one row per type and user, for example "201 of me" and "201 of other". Later
        // counts build on that single row: one append makes two.
        for (int type : {201, 39, 1, 207})
            for (int user : {m_user.user, m_other.user})
                AddList(user, type,
                        QStringLiteral("%1 of %2").arg(type).arg(user == m_user.user ? "me" : "other"));
    }
    // Writes straight to the table, past the window. Call it before the window runs its query if
    // the row has to show in the grid.
    void AddList(int user, int type, const QString &text)
    {
        logbook::InsertRow(*m_data, QStringLiteral("Lists"),
                           {{QStringLiteral("UserId"), user},
                            {QStringLiteral("Type"), type},
                            {QStringLiteral("Description"), text}},
                           QStringLiteral("Id"));
    }
    // Reads the names in the order the grid shows them, so the sort test can compare the order as
    // well as the content.
    QStringList Rows(const TfrmEditLists &window) const
    {
        QStringList rows;
        for (int r = 0; r < window.Grid()->RowCount(); ++r)
            rows << window.Grid()->CellText(r, QStringLiteral("colName"));
        return rows;
    }
    // Selects a main tab and one of its sub-tabs as the diver does.
    static void Choose(TfrmEditLists &window, int main, int sub)
    {
        // The main tab goes first because the sub-tabs belong to it. QTabWidget signals only a
        // real change, so when the wanted sub-tab is already current, the main tab's change alone
        // has to load the list.
        window.MainTabs()->setCurrentIndex(main);
        window.SubTabs(main)->setCurrentIndex(sub);
    }

    logbook::UserTree m_other;
};

TEST_F(EditListsTest, OpeningShowsTheFirstCustomListOfTheCurrentUserOnly)
{
    TfrmEditLists window;
    window.SetDB(m_data.get());
    window.show();
    EXPECT_EQ(window.MainTabs()->currentIndex(), 0);
    EXPECT_EQ(window.CurrentType(), 201);
    // Two rows of type 201 exist in Lists, and the one of the other user must not appear.
    EXPECT_EQ(Rows(window), QStringList{QStringLiteral("201 of me")});
    EXPECT_EQ(window.Grid()->FooterText(QStringLiteral("colName")), QStringLiteral("1"))
        << "the footer counts the rows";
    // Qt draws "&&" in a tab caption as one ampersand, while tabText returns the raw text with
    // both.
    EXPECT_EQ(window.MainTabs()->tabText(2), QStringLiteral("Gear && Kits"));
    window.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/edit_lists.png"));
}

TEST_F(EditListsTest, AfterALanguageChangeEveryTabShowsItsColumnsInThatLanguageAndUncut)
{
    TfrmEditLists window;
    window.SetDB(m_data.get());
    window.resize(720, 480);
    window.show();
    // The tests tell translated text by the angle brackets around it, as in "<Gear && Kits>".
    WrappingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // Lets the language change event reach the window before its captions are read.
    QApplication::processEvents();
    EXPECT_EQ(window.MainTabs()->tabText(2), QStringLiteral("<Gear && Kits>"));
    // Another tab gives the columns other fields, which rebuilds them: the captions stay translated.
    Choose(window, 2, 0);
    QHeaderView *header = window.Grid()->View()->horizontalHeader();
    // All three columns must be visible here, which is why the gear tab was chosen: a hidden
    // section reports size 0 and would fail the width check below.
    for (const char *name : {"colName", "colSerial", "colDate"}) {
        const int column = window.Grid()->ColumnIndex(QString::fromLatin1(name));
        const QString caption = header->model()->headerData(column, Qt::Horizontal).toString();
        EXPECT_TRUE(caption.startsWith(QLatin1Char('<'))) << name << ": " << caption.toStdString();
        // Measures the bare text in the header's own font, so this is the least width that shows
        // the caption uncut.
        EXPECT_GE(header->sectionSize(column), header->fontMetrics().horizontalAdvance(caption)) << name;
    }
    // Removed while the window still exists, so that it also goes through the change back. The
    // checks above are EXPECTs, so a failed one does not skip this step.
    QCoreApplication::removeTranslator(&translator);
    QApplication::processEvents();
}

TEST_F(EditListsTest, EachTabListsAndAddsTheRowsOfItsOwnKind)
{
    // This item has TYPE 1 in ITEMS, the same number as the boat names' type in Lists. The boat
    // names tab must neither list it nor add another one like it, which the count at the end
    // confirms.
    AddItem(ikBoat, QStringLiteral("Boat item"), m_user.user);
    AddItem(ikGear, QStringLiteral("Fins"), m_user.diveGear);
    TfrmEditLists window;
    window.SetDB(m_data.get());
    window.show();
    struct Case {
        const char *name;
        int main, sub, type;
        QStringList rows;
        const char *table;
        // The Lists cases hold -1, which is not compared with anything.
        int icon; // of a new ITEMS row
    };
    // The kits case starts with no rows, so it also covers appending to an empty grid.
    const std::vector<Case> cases = {
        {"weather", 1, 0, 39, {QStringLiteral("39 of me")}, "Lists", -1},
        {"boat names, not boat items", 1, 4, 1, {QStringLiteral("1 of me")}, "Lists", -1},
        {"dive masters", 1, 2, 207, {QStringLiteral("207 of me")}, "Lists", -1},
        {"gear", 2, 0, 35, {QStringLiteral("Fins")}, "ITEMS", 5},
        {"kits", 2, 1, 96, {}, "ITEMS", 18},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Choose(window, c.main, c.sub);
        EXPECT_EQ(window.CurrentType(), c.type);
        EXPECT_EQ(Rows(window), c.rows);
        // Gear and kits both live in ITEMS, yet only gear shows the serial column, so the type
        // decides this and not the table.
        EXPECT_EQ(
            !window.Grid()->View()->isColumnHidden(window.Grid()->ColumnIndex(QStringLiteral("colSerial"))),
            c.type == 35);
        // The row has to be in the table as soon as this returns: nothing is posted here before
        // the counts and values are read from the database.
        window.Grid()->AppendRow();
        TADODataSet *rows = window.Grid()->DataSet();
        ASSERT_NE(rows, nullptr);
        if (QString::fromLatin1(c.table) == QLatin1String("Lists")) {
            // For weather this is one seeded row plus the appended one, so 2. The row of the other
            // user is outside the condition.
            EXPECT_EQ(logbook::CountRows(*m_data, QStringLiteral("Lists"),
                                         QStringLiteral("UserId = ? AND Type = ?"), {m_user.user, c.type}),
                      c.rows.size() + 1);
        } else {
            // Relies on the append leaving the data set on the new record. On another record, the
            // checks below would look at the wrong item.
            const int id = rows->FieldByName(QStringLiteral("ITEMID"))->AsInteger();
            EXPECT_EQ(logbook::ItemValue(*m_data, id, QStringLiteral("TYPE")).toInt(), c.type);
            // Owner and parent are different ids: the row belongs to the user but hangs under the
            // gear folder.
            EXPECT_EQ(logbook::ItemValue(*m_data, id, QStringLiteral("USERID")).toInt(), m_user.user);
            EXPECT_EQ(logbook::ItemValue(*m_data, id, QStringLiteral("PARENT")).toInt(), m_user.diveGear);
            EXPECT_EQ(logbook::ItemValue(*m_data, id, QStringLiteral("ICONID")).toInt(), c.icon);
        }
    }
    EXPECT_EQ(logbook::CountRows(*m_data, QStringLiteral("ITEMS"), QStringLiteral("TYPE = 1")), 1)
        << "no boat item was made";
}

TEST_F(EditListsTest, ClosingWhileARowIsEditedKeepsTheEdit)
{
    TfrmEditLists window;
    window.SetDB(m_data.get());
    window.show();
    TADODataSet *rows = window.Grid()->DataSet();
    ASSERT_NE(rows, nullptr);
    // Leaves the record in edit state without a Post, so closing the window has to write the
    // change.
    rows->Edit();
    rows->FieldByName(QStringLiteral("Description"))->SetAsString(QStringLiteral("Macro lens"));
    window.accept();
    // Counted in the table, because the data set would also show a value that was never posted.
    EXPECT_EQ(logbook::CountRows(*m_data, QStringLiteral("Lists"), QStringLiteral("Description = ?"),
                                 {QStringLiteral("Macro lens")}),
              1);
}

TEST_F(EditListsTest, PrintingGearGivesACardPerItemAndAnyOtherTabAOneColumnTable)
{
    // The regulator has its extra fields filled and the wetsuit has none, so both a full and a
    // sparse card get printed.
    AddItem(ikGear, QStringLiteral("Regulator"), m_user.diveGear,
            {{QStringLiteral("T_CUSTOM5"), QStringLiteral("SN-4411")},
             {QStringLiteral("T_CUSTOM2"), QStringLiteral("Aqua Works")},
             {QStringLiteral("T_CUSTOM4"), QStringLiteral("450")},
             {QStringLiteral("MEMO"), QStringLiteral("Serviced yearly")}});
    AddItem(ikGear, QStringLiteral("Wetsuit"), m_user.diveGear);
    TfrmEditLists window;
    window.SetDB(m_data.get());
    window.show();

    const QString table = Path(QStringLiteral("weather.pdf"));
    Choose(window, 1, 0);
    // The path is set before each print and replaced for the gear cards, so the two layouts end up
    // in separate files.
    window.SetPrintOutput(table);
    window.btnPrintClick();
    const QString tableText = pdftext::LayoutText(table);
    EXPECT_TRUE(tableText.contains(QLatin1String("Description"))) << tableText.toStdString();
    EXPECT_TRUE(tableText.contains(QLatin1String("39 of me")));
    // A further column or the title of the gear cards in this file would mean that the wrong
    // layout or too many fields were printed.
    EXPECT_FALSE(tableText.contains(QLatin1String("Userid")));
    EXPECT_FALSE(tableText.contains(QLatin1String("Dive gear")));

    const QString cards = Path(QStringLiteral("gear.pdf"));
    Choose(window, 2, 0);
    window.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/edit_lists_gear.png"));
    window.SetPrintOutput(cards);
    window.btnPrintClick();
    const QString cardText = pdftext::LayoutText(cards);
    for (const char *expected :
         {"Dive gear", "Regulator", "Wetsuit", "Serial number", "SN-4411", "Manufacturer", "Aqua Works",
          "Cost", "450", "Date purchased", "Notes", "Serviced yearly"})
        EXPECT_TRUE(cardText.contains(QString::fromLatin1(expected))) << expected << "\n"
                                                                      << cardText.toStdString();
    // The wetsuit has no serial number, so a count of 2 also shows that a card prints the caption
    // of an empty field.
    EXPECT_EQ(cardText.count(QLatin1String("Serial number")), 2) << "one card per gear item";
}

TEST_F(EditListsTest, TheSharedQuerySlotIsLeftAloneWhileTheWindowIsOpen)
{
    // Puts a known query into the shared slot, so that any later change to it can be noticed.
    m_data->RefreshDataSet2(m_data->QuerySlot, QStringLiteral("SELECT TYPE FROM ITEMS WHERE ITEMID = ?"),
                            {m_user.user});
    const QString before = m_data->GetDataSet(m_data->QuerySlot)->CommandText();
    {
        TfrmEditLists window;
        window.SetDB(m_data.get());
        window.show();
        Choose(window, 1, 0);
        // Another caller uses the shared slot in between; the window's list and new rows stay its own.
        EXPECT_GE(m_data->GetItemType(m_user.user), 0);
        // Appending after the other caller is the critical order: a window working on the shared
        // slot would now add its row through a foreign query.
        window.Grid()->AppendRow();
        EXPECT_EQ(logbook::CountRows(*m_data, QStringLiteral("Lists"),
                                     QStringLiteral("UserId = ? AND Type = 39"), {m_user.user}),
                  2);
        EXPECT_NE(window.Slot(), m_data->QuerySlot);
        // The call to GetItemType used the slot, so its query is put back before the window goes.
        // The check after the block then tells whether closing the window changed it.
        m_data->RefreshDataSet2(m_data->QuerySlot, before, {m_user.user});
    }
    EXPECT_EQ(m_data->GetDataSet(m_data->QuerySlot)->CommandText(), before);
    // Type 39 belongs to Lists. A row in ITEMS would mean that the append went through the wrong
    // data set.
    EXPECT_EQ(logbook::CountRows(*m_data, QStringLiteral("ITEMS"), QStringLiteral("TYPE = 39")), 0);
}

TEST_F(EditListsTest, ANewRowLeftWithoutTextIsRemovedAndOneWithTextStays)
{
    TfrmEditLists window;
    window.SetDB(m_data.get());
    window.show();
    Choose(window, 1, 0); // weather: one row of the user
    // Queries the table on each call, so rows the grid merely hides or still holds in memory do
    // not distort the result.
    auto weatherRows = [&] {
        return logbook::CountRows(*m_data, QStringLiteral("Lists"),
                                  QStringLiteral("UserId = ? AND Type = 39"), {m_user.user});
    };
    window.Grid()->AppendRow();
    ASSERT_EQ(weatherRows(), 2);
    window.Grid()->SetFocusedRow(0);
    // Runs whatever the focus change has queued before the rows are counted.
    QApplication::processEvents();
    EXPECT_EQ(weatherRows(), 1) << "the untouched new row went when the focus left it";

    window.Grid()->AppendRow();
    TADODataSet *rows = window.Grid()->DataSet();
    rows->Edit();
    rows->FieldByName(QStringLiteral("Description"))->SetAsString(QStringLiteral("Windy"));
    // Once the text is posted the row is no longer an untouched one, so moving the focus away must
    // keep it.
    rows->Post();
    window.Grid()->SetFocusedRow(0);
    QApplication::processEvents();
    EXPECT_EQ(weatherRows(), 2);

    // A new row left untouched when the tab changes or the window closes goes as well.
    window.Grid()->AppendRow();
    Choose(window, 1, 1);
    // The seeded row and "Windy" remain. A count of 3 would mean that the tab change left the
    // empty row behind.
    EXPECT_EQ(weatherRows(), 2);
    Choose(window, 2, 1);
    // Kits are ITEMS rows, so the removal on closing is checked on the other table too.
    window.Grid()->AppendRow();
    window.accept();
    EXPECT_EQ(logbook::CountRows(*m_data, QStringLiteral("ITEMS"), QStringLiteral("TYPE = 96")), 0);
}

TEST_F(EditListsTest, AClickedColumnSortsTheListAndASecondClickTurnsTheOrder)
{
    // Added before the window opens, and not in sorted order, so the expected order cannot come
    // from the order of insertion.
    for (const char *text : {"Calm", "windy", "Breeze"})
        AddList(m_user.user, 39, QString::fromLatin1(text));
    TfrmEditLists window;
    window.SetDB(m_data.get());
    window.show();
    Choose(window, 1, 0);
    EXPECT_EQ(Rows(window), (QStringList{QStringLiteral("39 of me"), QStringLiteral("Breeze"),
                                         QStringLiteral("Calm"), QStringLiteral("windy")}))
        << "ordered by the query";
    const int column = window.Grid()->ColumnIndex(QStringLiteral("colName"));
    QHeaderView *header = window.Grid()->View()->horizontalHeader();
    // QHeaderView takes mouse events on its viewport, so the click goes there, 5 pixels inside the
    // column's left edge and at half height.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    // The first click sorts ascending, and digits come before letters, so the same row stays on
    // top. Only the second click changes the order visibly.
    EXPECT_EQ(Rows(window).first(), QStringLiteral("39 of me"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    EXPECT_EQ(Rows(window), (QStringList{QStringLiteral("windy"), QStringLiteral("Calm"),
                                         QStringLiteral("Breeze"), QStringLiteral("39 of me")}));
}

TEST_F(EditListsTest, EnterAddsAnEntryAndCommitsItsTextAndAnEmptiedNameIsRefused)
{
    const QString pdf = QStringLiteral(QZ_TEST_OUTPUT_DIR "/edit_lists_enter.pdf");
    // A file from an earlier run would look like a pressed Print button, since its existence is
    // the evidence used below.
    QFile::remove(pdf);
    TfrmEditLists window;
    window.SetPrintOutput(pdf); // a Print pressed by Enter would leave the file
    window.SetDB(m_data.get());
    window.show();
    // Without an active window QApplication::focusWidget returns null, and the editor could not be
    // found.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTableView *view = window.Grid()->View();
    view->setFocus();
    auto count = [&](const QString &text) {
        return logbook::CountRows(*m_data, QStringLiteral("Lists"),
                                  QStringLiteral("UserId = ? AND Type = 201 AND Description = ?"),
                                  {m_user.user, text});
    };

    // One key press has to do two things: add the entry and open its editor, which then holds the
    // focus.
    QTest::keyClick(view, Qt::Key_Return);
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor, view) << "Enter opens the new entry's text";
    QTest::keyClicks(editor, QStringLiteral("Sunny"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(count(QStringLiteral("Sunny")), 1) << Rows(window).join(QLatin1Char('|')).toStdString();
    // An Enter that got through to the dialog could close it.
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(QFile::exists(pdf)) << "Enter pressed Print";

    // Looked up by its text, because the new entry may have moved the row.
    const int row = Rows(window).indexOf(QStringLiteral("201 of me"));
    ASSERT_GE(row, 0);
    const QModelIndex name = view->model()->index(row, window.Grid()->ColumnIndex(QStringLiteral("colName")));
    view->setCurrentIndex(name);
    view->edit(name);
    editor = QApplication::focusWidget();
    ASSERT_NE(editor, view);
    // Selects and deletes the whole text, so that Return commits an empty name over an existing
    // one.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    // The refused edit must leave the old text in the table.
    EXPECT_EQ(count(QStringLiteral("201 of me")), 1);
    EXPECT_EQ(window.StatusBar()->currentMessage(), QStringLiteral("A name cannot be empty."));
    // The refusal is reported in the status bar alone, so no message box interrupts typing.
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << m_dialogs.Messages().join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

} // namespace
