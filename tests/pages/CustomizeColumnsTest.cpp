// The column customizer on a dive list: what it offers, its buttons, moves that reach the list at once,
// visibility only with "Ok", and the layout that "Ok" stores and a new list restores.
#include "CustomizeColumns.h"

#include "PagesFixture.h"

#include "platform/IniFile.h"
#include "platform/ScriptedDialogs.h"

#include <QDir>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace
{
// Five dives in a list of eleven columns, with the dialog attached but not yet shown. In the
// default order column numbers equal positions: 4 is Name, 5 Location, 6 Site, 9 the hidden Buddy
// and 10 Notes. A row in the dialog is therefore the list position minus 4.
class CustomizeColumnsTest : public PagesTest
{
protected:
    CustomizeColumnsTest()
    {
        for (int n = 1; n <= 5; ++n)
            AddDive(n, QStringLiteral("Notes of dive %1").arg(n));
        m_list = MakeList(OpenItems());
        m_list->resize(900, 300);
        m_dialog.SetGrid(m_list.get());
    }
    // Shown without exec(), so the test keeps control and can click. Changes made to m_list before
    // this call appear among the entries, although the constructor called SetGrid() earlier.
    void Open()
    {
        m_dialog.show();
        QApplication::processEvents();
    }
    // The state as the dialog shows it, "+" for checked and "-" for unchecked. It can differ from
    // the list's own visibility until Ok.
    QStringList Entries() const
    {
        QStringList entries;
        for (int row = 0; row < m_dialog.lbColumns()->count(); ++row) {
            const QListWidgetItem *item = m_dialog.lbColumns()->item(row);
            entries << (item->checkState() == Qt::Checked ? QStringLiteral("+") : QStringLiteral("-")) +
                           item->text();
        }
        return entries;
    }
    void Select(int row)
    {
        QListWidget *list = m_dialog.lbColumns();
        // Makes the row current, which is what the buttons act on; the check mark stays as it is.
        list->setCurrentRow(row);
    }
    // The captions of the list's columns by position, "-" before a hidden one.
    static QStringList Order(const TDBColumnList &list)
    {
        // Reads the list itself, not the dialog, so a test can tell which changes have really
        // arrived there.
        QStringList order;
        for (int position = 0; position < list.ColumnCount(); ++position) {
            const int column = list.ColumnAt(position);
            order << (list.IsVisible(column) ? QString() : QStringLiteral("-")) + list.Caption(column);
        }
        return order;
    }

    // Declared before the dialog, which works with a plain pointer to it, so that the dialog is
    // destroyed first.
    std::unique_ptr<TDBColumnList> m_list;
    TfrmCustomizeColumns m_dialog;
};
} // namespace

TEST_F(CustomizeColumnsTest, OffersTheColumnsFromPositionFourWithTheirVisibility)
{
    // A column moved into the first four is no longer offered; the one pushed out of them is.
    m_list->MoveColumn(5, 1); // Location among the first four, Item type to position 2, State to 4
    Open();
    EXPECT_EQ(m_dialog.windowTitle(), QStringLiteral("Customize columns"));
    // The move gives Id, Location, Item type, Icon, State and so on, so State now sits at position
    // 4 and heads the seven entries.
    EXPECT_EQ(Entries(),
              (QStringList{"+State", "+Name", "+Site", "+Max. depth", "+Dive no.", "-Buddy", "+Notes"}));
    EXPECT_FALSE(m_dialog.btnReset()->isEnabled());
}

TEST_F(CustomizeColumnsTest, ButtonsFollowTheSelectedEntry)
{
    // The expected state of the four buttons for one row. The first row cannot go up and the last
    // cannot go down, while exactly one of show and hide is possible, depending on the check mark.
    struct Case {
        int row;
        bool up, down, show, hide;
    };
    Open();
    const int last = m_dialog.lbColumns()->count() - 1;
    for (const Case &c : std::vector<Case>{{0, false, true, false, true},
                                           {3, true, true, false, true},
                                           {5, true, true, true, false}, // Buddy, hidden
                                           {last, true, false, false, true}}) {
        SCOPED_TRACE(c.row);
        Select(c.row);
        EXPECT_EQ(m_dialog.btnMoveUp()->isEnabled(), c.up);
        EXPECT_EQ(m_dialog.btnMoveDown()->isEnabled(), c.down);
        EXPECT_EQ(m_dialog.btnShow()->isEnabled(), c.show);
        EXPECT_EQ(m_dialog.btnHide()->isEnabled(), c.hide);
    }
    // "Hide" unchecks the entry and the buttons change with it; the list is not touched yet.
    Select(1);
    QTest::mouseClick(m_dialog.btnHide(), Qt::LeftButton);
    EXPECT_EQ(m_dialog.lbColumns()->item(1)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(m_dialog.btnShow()->isEnabled());
    EXPECT_FALSE(m_dialog.btnHide()->isEnabled());
    // Row 1 is Location, column 5.
    EXPECT_TRUE(m_list->IsVisible(5));
    // Moving an entry to the ends changes what its buttons allow.
    Select(1);
    // The selection follows the moved entry from row 1 to row 0, where no further move up is
    // possible.
    QTest::mouseClick(m_dialog.btnMoveUp(), Qt::LeftButton);
    EXPECT_EQ(m_dialog.lbColumns()->currentRow(), 0);
    EXPECT_FALSE(m_dialog.btnMoveUp()->isEnabled());
}

TEST_F(CustomizeColumnsTest, MovesReachTheListAtOnceAndTheCloseBoxDropsVisibility)
{
    Open();
    Select(0); // Name
    QTest::mouseClick(m_dialog.btnMoveDown(), Qt::LeftButton);
    QTest::mouseClick(m_dialog.btnMoveDown(), Qt::LeftButton);
    EXPECT_EQ(m_dialog.lbColumns()->currentItem()->text(), QStringLiteral("Name"));
    EXPECT_EQ(m_dialog.lbColumns()->currentRow(), 2);
    // Name is column 4. Two moves take it from row 0 to row 2, which is position 4 + 2 = 6 in the
    // list.
    EXPECT_EQ(m_list->PositionOf(4), 6) << "the move reached the list before any Ok";
    // Name is still the current entry, so this unchecks it in the dialog. The order checked after
    // closing shows it without "-", which proves that the change was dropped.
    QTest::mouseClick(m_dialog.btnHide(), Qt::LeftButton);
    Select(0);                                               // Location
    QTest::mouseClick(m_dialog.btnMoveUp(), Qt::LeftButton); // disabled: nothing happens
    // Location moved up to position 4 when Name passed it. A click that took effect would have
    // pushed it into the first four, at position 3.
    EXPECT_EQ(m_list->PositionOf(5), 4);
    m_dialog.close();
    EXPECT_EQ(m_dialog.result(), QDialog::Rejected);
    // Closing drops the hiding but does not take back the moves.
    EXPECT_EQ(Order(*m_list), (QStringList{"-Id", "-Item type", "-Icon", "State", "Location", "Site", "Name",
                                           "Max. depth", "Dive no.", "-Buddy", "Notes"}));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("QZ.ini")))) << "nothing stored without Ok";
}

TEST_F(CustomizeColumnsTest, OkStoresTheLayoutThatANewListRestores)
{
    // The dive list's own column order keys share the section.
    TIniFile ini(platform::IniFilePath());
    // These two values have to be unchanged at the end, which shows that storing the layout adds
    // its own keys and does not clear or overwrite the rest of the section.
    ini.WriteInteger(QStringLiteral("DiveList"), QStringLiteral("Name"), 4);
    ini.WriteInteger(QStringLiteral("DiveList"), QStringLiteral("Notes"), 7);
    m_list->SetWidth(6, 170);
    Open();
    Select(6); // Notes to the top of the offered ones
    // Each click moves Notes up one row and keeps it selected, so six clicks take it from row 6 to
    // row 0 and every other entry down by one.
    for (int i = 0; i < 6; ++i)
        QTest::mouseClick(m_dialog.btnMoveUp(), Qt::LeftButton);
    // Buddy stood at row 5 and was pushed down to row 6 when Notes moved to the top.
    Select(6); // Buddy, now last but one
    QTest::mouseClick(m_dialog.btnShow(), Qt::LeftButton);
    // The rows are now Notes, Name, Location, Site, so Site is at 3.
    Select(3); // Site
    QTest::mouseClick(m_dialog.btnHide(), Qt::LeftButton);
    QTest::mouseClick(m_dialog.btnOk(), Qt::LeftButton);
    EXPECT_EQ(m_dialog.result(), QDialog::Accepted);
    const QStringList expected{"-Id",      "-Item type", "-Icon",      "State",    "Notes", "Name",
                               "Location", "-Site",      "Max. depth", "Dive no.", "Buddy"};
    EXPECT_EQ(Order(*m_list), expected);

    // A second list starts with the default layout and can get the changed one from the INI file
    // alone.
    std::unique_ptr<TDBColumnList> fresh = MakeList(OpenItems());
    EXPECT_TRUE(fresh->RestoreLayout());
    EXPECT_EQ(Order(*fresh), expected);
    EXPECT_EQ(fresh->Width(6), 170);
    // Name was not resized, so its width comes back as 120, next to the 170 set for Site.
    EXPECT_EQ(fresh->Width(4), 120);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("DiveList"), QStringLiteral("Name"), -1), 4);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("DiveList"), QStringLiteral("Notes"), -1), 7);
}

TEST_F(CustomizeColumnsTest, RestoreIgnoresDamagedAndForeignEntries)
{
    TIniFile ini(platform::IniFilePath());
    EXPECT_FALSE(m_list->RestoreLayout()) << "no layout stored yet";
    // An entry holds a column name, position, width and visibility. The position here is not a
    // number, so the entry is skipped and Name stays at position 4.
    ini.WriteString(QStringLiteral("DiveList"), QStringLiteral("Layout.4"), QStringLiteral("NAME,x,120,1"));
    // No column has this name, so the entry moves and hides nothing.
    ini.WriteString(QStringLiteral("DiveList"), QStringLiteral("Layout.5"), QStringLiteral("OTHER,9,50,0"));
    ini.WriteString(QStringLiteral("DiveList"), QStringLiteral("Layout.6"),
                    QStringLiteral("T_CUSTOM4,10,90,0"));
    // One usable entry among the three is enough for true. It sends Site from position 6 to 10 and
    // hides it, and the columns behind it move up by one.
    EXPECT_TRUE(m_list->RestoreLayout());
    EXPECT_EQ(Order(*m_list), (QStringList{"-Id", "-Item type", "-Icon", "State", "Name", "Location",
                                           "Max. depth", "Dive no.", "-Buddy", "Notes", "-Site"}));
}

TEST_F(CustomizeColumnsTest, OkThatCannotStoreSaysSoAndKeepsTheVisibility)
{
    // Collects the message in place of a real box, which would wait for a user and stop the test.
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs install(dialogs);
    // A folder with the file's name makes writing fail whatever rights the test runs with.
    ASSERT_TRUE(QDir().mkpath(platform::IniFilePath())) << "a folder where the INI file should be";
    Open();
    Select(0);
    QTest::mouseClick(m_dialog.btnHide(), Qt::LeftButton);
    QTest::mouseClick(m_dialog.btnOk(), Qt::LeftButton);
    // Must hold before front() is used below.
    ASSERT_EQ(dialogs.Messages().size(), 1);
    EXPECT_TRUE(dialogs.Messages().front().contains(QLatin1String("could not be stored")));
    // Name stays hidden in the list even though storing failed, so the user keeps the choice for
    // as long as this list exists.
    EXPECT_FALSE(m_list->IsVisible(4));
}

TEST_F(CustomizeColumnsTest, WithoutAListClosesWithCancelAndListsNothing)
{
    // A dialog of its own, because the fixture's already has a list from the constructor.
    TfrmCustomizeColumns dialog;
    // Nobody clicks here, so exec() returns just because the dialog closes itself; if it stayed
    // open, the test would hang.
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(dialog.lbColumns()->count(), 0);
}

TEST_F(CustomizeColumnsTest, Screenshot)
{
    // The list is shown here so that its picture is taken as it looks on screen; the other tests
    // leave it hidden.
    m_list->show();
    Open();
    Select(2);
    // Lets the selection and button states be painted before the pictures are taken.
    QApplication::processEvents();
    // The pictures are written for people to look at and are not compared with anything. The test
    // fails if a file cannot be saved, for example when the output folder is missing.
    EXPECT_TRUE(m_dialog.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/customize_columns.png")));
    EXPECT_TRUE(m_list->grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/dive_list_columns.png")));
}
