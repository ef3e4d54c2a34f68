// The dive kit page and the cylinder editor on a logbook built in code: the kit's gear links beside the
// user's other gear, adding and removing links, and the cylinder row's editors.
#include "EditCylinder.h"
#include "FraDiveKit.h"

#include "ButtonPageControl.h"
#include "DataAwareEditors.h"
#include "ItemTypeImages.h"
#include "LogbookFixture.h"
#include "PageEditors.h"

#include "datastore/TADODataSet.h"
#include "datastore/TNembo9Data.h"
#include "platform/ProgramFolders.h"
#include "platform/RegionalSettings.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Runs the kit page and the cylinder editor on one small logbook and compares what they show with
// the rows in the database. KitPageTest creates a user with three pieces of gear and an empty kit;
// its tests pick rows by name, press the page's own buttons and then check both lists and the TYPE
// = 21 link rows in ITEMS. A link sits under its kit or dive as PARENT and points to the gear
// through I_CUSTOM24. CylinderEditorTest builds on the same fixture and binds the editor to the
// user's cylinder data set.
QStringList Names(const QTreeWidget *list, int column = TfraDiveKit::colName)
{
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        names << list->topLevelItem(i)->text(column);
    return names;
}

// Adds to the selection without clearing it, so several calls can gather several rows. A name that
// is not in the list selects nothing and reports nothing, which leaves the caller's later checks
// to notice.
void Select(QTreeWidget *list, const QString &name)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(TfraDiveKit::colName) == name)
            list->topLevelItem(i)->setSelected(true);
}

class KitPageTest : public ::testing::Test
{
protected:
    KitPageTest()
        : m_folders(platform::ProgramFolders::InFolder(m_dir.path(), QStringLiteral("QZ"))),
          m_installDialogs(m_dialogs), m_regional(platform::RegionalSettings{})
    {
        // Created in the body, after the initialisers have put the temporary folders, scripted
        // dialogs and regional settings in place.
        m_db = std::make_unique<TNembo9Data>();
        // Set before the first row is written, so that errors during the setup are recorded too.
        m_db->SetErrorReporter([this](const QString &text) { m_reports << text; });
        m_user = logbook::AddUserWithTree(*m_db, QStringLiteral("Anna"));
        m_fins = Gear(QStringLiteral("Fins"), QStringLiteral("split fins"));
        m_mask = Gear(QStringLiteral("Mask"), QStringLiteral("low volume"));
        m_computer = Gear(QStringLiteral("Computer"), QString());
        m_kit = logbook::AddItem(
            *m_db, 96, QStringLiteral("Warm water kit"), m_user.diveGear, m_user.user,
            {{QStringLiteral("ICONID"), 18}, {QStringLiteral("NOTES"), QStringLiteral("Red Sea")}});
        // Someone else's gear never shows.
        const logbook::UserTree other = logbook::AddUserWithTree(*m_db, QStringLiteral("Bert"));
        logbook::AddItem(*m_db, 35, QStringLiteral("Bert's fins"), other.diveGear, other.user);
        // Comes after the gear and the kit are written, so that the lookup by ITEMID below can
        // find the kit.
        EXPECT_NE(m_db->CreateItems(m_user.user), -1);
        m_images = MakeItemTypeImages();
        m_page.SetDB(m_db.get());
        m_page.SetImages(&m_images);
        // Stands the tree data set on the kit before the page loads, as when the kit is selected
        // in the tree.
        EXPECT_TRUE(m_db->LocateDataSetRecord(m_db->TreeSlot, QStringLiteral("ITEMID"), m_kit, false, false));
        m_page.LoadLists(m_kit);
    }
    // Runs after each test body, so an error report or a message box that the test did not look at
    // still fails it.
    ~KitPageTest() override
    {
        EXPECT_TRUE(m_reports.isEmpty()) << m_reports.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(m_dialogs.Messages().isEmpty())
            << m_dialogs.Messages().join(QLatin1Char('\n')).toStdString();
    }
    // MEMO is the text the page shows in its notes column.
    int Gear(const QString &name, const QString &memo)
    {
        return logbook::AddItem(*m_db, 35, name, m_user.diveGear, m_user.user,
                                {{QStringLiteral("ICONID"), 5}, {QStringLiteral("MEMO"), memo}});
    }
    // Without a parent it counts the links in the whole logbook, under dives as well as kits.
    int Links(int parent = -1)
    {
        return parent == -1 ? logbook::CountRows(*m_db, QStringLiteral("ITEMS"), QStringLiteral("TYPE = 21"))
                            : logbook::CountRows(*m_db, QStringLiteral("ITEMS"),
                                                 QStringLiteral("TYPE = 21 AND PARENT = ?"), {parent});
    }
    // Moves whatever else is already selected in the list along with the named gear.
    void Add(const QString &name)
    {
        Select(m_page.dxGearListALL, name);
        m_page.btnAdd->click();
    }

    // Declared first and so destroyed last: the folder is removed only after the database in it is
    // closed.
    QTemporaryDir m_dir;
    platform::ScopedFolders m_folders;
    platform::ScriptedDialogs m_dialogs;
    platform::ScopedDialogs m_installDialogs;
    platform::ScopedRegional m_regional;
    std::unique_ptr<TNembo9Data> m_db;
    QStringList m_reports;
    logbook::UserTree m_user;
    int m_fins = -1, m_mask = -1, m_computer = -1, m_kit = -1;
    TImageList m_images;
    // Declared last, so the page goes before the database and the image list it holds pointers to.
    TfraDiveKit m_page;
};

TEST_F(KitPageTest, ANewKitHoldsNothingAndOffersAllTheUsersGear)
{
    EXPECT_TRUE(Names(m_page.dxGearListIN).isEmpty());
    // Sorted by name: the gear was written as Fins, Mask, Computer.
    EXPECT_EQ(Names(m_page.dxGearListALL),
              (QStringList{QStringLiteral("Computer"), QStringLiteral("Fins"), QStringLiteral("Mask")}));
    // Read in the same row order, so the empty text belongs to the computer, which has no memo.
    EXPECT_EQ(Names(m_page.dxGearListALL, TfraDiveKit::colNotes),
              (QStringList{QString(), QStringLiteral("split fins"), QStringLiteral("low volume")}));
    EXPECT_EQ(m_page.PageControl->ActivePage(), m_page.tabContents);
    EXPECT_EQ(m_page.dxFolderName->Text(), QStringLiteral("Warm water kit"));
    EXPECT_EQ(m_page.dxFolderDescription->Text(), QStringLiteral("Red Sea"));
    EXPECT_TRUE(m_page.dxGearListIN->isColumnHidden(TfraDiveKit::colTargetId));
}

TEST_F(KitPageTest, AddingMovesGearIntoTheKitOnceAndRemovingMovesItBack)
{
    // Left selected on purpose: Add then selects the mask as well, and a single click moves both.
    Select(m_page.dxGearListALL, QStringLiteral("Fins"));
    Add(QStringLiteral("Mask"));
    EXPECT_EQ(Names(m_page.dxGearListIN), (QStringList{QStringLiteral("Fins"), QStringLiteral("Mask")}));
    EXPECT_EQ(Names(m_page.dxGearListALL), QStringList{QStringLiteral("Computer")});
    EXPECT_EQ(Links(m_kit), 2);
    // The target column holds the ITEMID of the gear itself, not that of the link row.
    const QStringList targets = Names(m_page.dxGearListIN, TfraDiveKit::colTargetId);
    EXPECT_EQ(targets, (QStringList{QString::number(m_fins), QString::number(m_mask)}));
    EXPECT_EQ(Names(m_page.dxGearListIN, TfraDiveKit::colNotes),
              (QStringList{QStringLiteral("split fins"), QStringLiteral("low volume")}));

    // The same gear on a dive log elsewhere, which removing it from the kit leaves alone.
    const int log = logbook::AddDiveLog(*m_db, m_user, QStringLiteral("Dive 1"), 1, 40000.5);
    // A second link to the same fins, this time under a dive.
    ASSERT_GT(m_db->CopyGearAsNewDiveItem(m_fins, log), 0);
    Select(m_page.dxGearListIN, QStringLiteral("Fins"));
    m_page.btnRemove->click();
    EXPECT_EQ(Names(m_page.dxGearListIN), QStringList{QStringLiteral("Mask")});
    EXPECT_EQ(Names(m_page.dxGearListALL), (QStringList{QStringLiteral("Computer"), QStringLiteral("Fins")}));
    // Removal has to go by the kit as well as the gear; deleting by I_CUSTOM24 alone would take
    // this link too.
    EXPECT_EQ(Links(log), 1);
    // Only the link is deleted, and the gear's own row stays.
    EXPECT_EQ(logbook::ItemValue(*m_db, m_fins, QStringLiteral("NAME")).toString(), QStringLiteral("Fins"));
}

TEST_F(KitPageTest, TheButtonsWithNothingSelectedOnlyReload)
{
    Add(QStringLiteral("Fins"));
    // A link written meanwhile by another page shows after the reload.
    ASSERT_GT(m_db->CopyGearAsNewDiveItem(m_computer, m_kit), 0);
    // Adding has taken the fins out of this list, so nothing is selected, and the click just
    // brings in the computer's link.
    m_page.btnAdd->click();
    EXPECT_EQ(Names(m_page.dxGearListIN), (QStringList{QStringLiteral("Computer"), QStringLiteral("Fins")}));
    m_page.btnRemove->click();
    // Counted over the whole logbook: the links to the fins and the computer are both still there,
    // so the click removed nothing.
    EXPECT_EQ(Links(), 2);
    EXPECT_EQ(Names(m_page.dxGearListALL), QStringList{QStringLiteral("Mask")});
}

TEST_F(KitPageTest, ARenamedGearShowsItsNewNameWhileItsNotesInTheKitStay)
{
    Add(QStringLiteral("Fins"));
    Add(QStringLiteral("Mask"));
    // What the gear page does on a rename: the gear and its links get the name; the notes of a link are
    // the ones it was added with.
    m_db->ExecQuery(
        QStringLiteral("UPDATE ITEMS SET NAME = 'Long fins', MEMO = 'new notes' WHERE ITEMID = ?"), {m_fins});
    // Links are found by their target in I_CUSTOM24. Their MEMO is left alone, unlike that of the
    // gear above.
    m_db->ExecQuery(QStringLiteral("UPDATE ITEMS SET NAME = 'Long fins' WHERE TYPE = 21 AND I_CUSTOM24 = ?"),
                    {m_fins});
    // One statement renames both the gear, by ITEMID, and its link, by I_CUSTOM24.
    m_db->ExecQuery(QStringLiteral("UPDATE ITEMS SET NAME = 'Wide mask' WHERE ITEMID = ? OR I_CUSTOM24 = ?"),
                    {m_mask, m_mask});
    // Selected only so that the reload in the next line has a selection to drop.
    Select(m_page.dxGearListIN, QStringLiteral("Wide mask"));
    m_page.LoadLists(m_kit);
    EXPECT_EQ(Names(m_page.dxGearListIN),
              (QStringList{QStringLiteral("Long fins"), QStringLiteral("Wide mask")}));
    // The fins' gear row now says 'new notes', yet the kit still shows the text copied into the
    // link when it was added.
    EXPECT_EQ(Names(m_page.dxGearListIN, TfraDiveKit::colNotes),
              (QStringList{QStringLiteral("split fins"), QStringLiteral("low volume")}));
    m_page.btnRemove->click(); // nothing selected after the reload
    Select(m_page.dxGearListIN, QStringLiteral("Wide mask"));
    m_page.btnRemove->click();
    EXPECT_EQ(Names(m_page.dxGearListALL),
              (QStringList{QStringLiteral("Computer"), QStringLiteral("Wide mask")}));
}

TEST_F(KitPageTest, TheListsShareTheContentsTabEqually)
{
    m_page.resize(700, 400);
    m_page.show();
    // The panels get their final widths from the resize and layout events, which have to run
    // before measuring.
    QCoreApplication::processEvents();
    const int tab = m_page.tabContents->width();
    // The side panels split what the middle one leaves, less 5 pixels each: a tab of 690 with a
    // middle of 50 would give 640 / 2 - 5 = 315.
    const int half = (tab - m_page.pnlMiddle->width()) / 2 - 5;
    EXPECT_EQ(m_page.pnlLeft->width(), half);
    EXPECT_EQ(m_page.pnlRight->width(), half);
    // QRect::right() is the last pixel inside the rectangle, so + 1 means that the panels touch
    // without a gap.
    EXPECT_EQ(m_page.pnlMiddle->x(), m_page.pnlLeft->geometry().right() + 1);
    EXPECT_EQ(m_page.pnlRight->x(), m_page.pnlMiddle->geometry().right() + 1);
    Add(QStringLiteral("Mask"));
    EXPECT_TRUE(m_page.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/dive_kit_page.png")));
}

// The cylinder editor on the user's cylinder data set, with the pressure handlers the main window gives
// its "Pressure" field.
class CylinderEditorTest : public KitPageTest
{
protected:
    // The base has already created the logbook and its user, who owns the cylinder written here.
    // Liters = 0 marks the capacity as cubic feet.
    CylinderEditorTest()
    {
        logbook::InsertRow(*m_db, QStringLiteral("Cylinders"),
                           {{QStringLiteral("Owner"), m_user.user},
                            {QStringLiteral("Name"), QStringLiteral("Aluminium 80")},
                            {QStringLiteral("Capacity"), 80},
                            {QStringLiteral("Pressure"), 207000},
                            {QStringLiteral("Liters"), 0}},
                           QStringLiteral("Id"));
        // The row was inserted behind the data set's back, so it is read again before the editor
        // is bound to it.
        m_db->RefreshDataSet1(m_db->CylinderSlot);
        TField *pressure = Cylinders().FieldByName(QStringLiteral("Pressure"));
        // Installed before the data source is set, so that the editor's first display already goes
        // through the converter.
        pressure->OnGetText = m_db->GetHandler(&MQZDataConverter::PressureGetText);
        pressure->OnSetText = m_db->SetHandler(&MQZDataConverter::PressureSetText);
        m_editor.SetDataSource(m_db->GetDataSetSource(m_db->CylinderSlot));
    }
    TADODataSet &Cylinders() { return *m_db->GetDataSet(m_db->CylinderSlot); }
    // A member of the derived class, so it is gone before the base destroys the data set it is
    // bound to.
    TfrmEditCylinder m_editor;
};

TEST_F(CylinderEditorTest, ACubicFeetCylinderOpensOnCuFtAndTheUnitChangesOnlyLiters)
{
    m_db->PressureUnit = 2; // bar
    ASSERT_EQ(Cylinders().RecordCount(), 1);
    EXPECT_EQ(m_editor.windowTitle(), QStringLiteral("Cylinder"));
    EXPECT_EQ(m_editor.dbcUnit->Text(), QStringLiteral("cu ft"));
    EXPECT_EQ(m_editor.dbeName->Text(), QStringLiteral("Aluminium 80"));
    // Compared with the field's own converted text, not a fixed number, so the test does not
    // depend on the rounding.
    EXPECT_EQ(m_editor.dbePressure->Text(),
              Cylinders().FieldByName(QStringLiteral("Pressure"))->DisplayText());
    const int liters = m_editor.dbcUnit->findText(QStringLiteral("liters"));
    m_editor.dbcUnit->setCurrentIndex(liters);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
    // test emits it itself.
    emit m_editor.dbcUnit->activated(liters);
    EXPECT_EQ(Cylinders().FieldByName(QStringLiteral("Liters"))->AsInteger(), 1);
    // Only the unit flag changes; the 80 is not converted from cubic feet to litres.
    EXPECT_DOUBLE_EQ(Cylinders().FieldByName(QStringLiteral("Capacity"))->AsFloat(), 80);
    // Until it is posted the change lives in the data set, and the count below reads the table.
    Cylinders().Post();
    EXPECT_EQ(logbook::CountRows(*m_db, QStringLiteral("Cylinders"),
                                 QStringLiteral("Liters = 1 AND Capacity = 80")),
              1);
}

TEST_F(CylinderEditorTest, TheNameTakesTwentyCharacters)
{
    // The first key replaces the selected old name, so its length does not use up the limit.
    m_editor.dbeName->selectAll();
    QTest::keyClicks(m_editor.dbeName, QStringLiteral("A cylinder name that is too long"));
    EXPECT_EQ(m_editor.dbeName->Text(), QStringLiteral("A cylinder name that"));
    // The field already has the text, although the editor has not lost the focus and nothing was
    // posted.
    EXPECT_EQ(Cylinders().FieldByName(QStringLiteral("Name"))->AsString(),
              QStringLiteral("A cylinder name that"));
    m_editor.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_editor.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/cylinder_editor.png")));
    // Typing began an edit of the row; it is dropped so that nothing is left pending when the
    // fixture closes.
    Cylinders().Cancel();
}

TEST_F(CylinderEditorTest, OkAndCancelAreTheDialogsResult)
{
    // Queued first because exec() blocks; the click happens inside the dialog's event loop and
    // ends it.
    QTimer::singleShot(0, &m_editor, [this] { m_editor.btnOk->click(); });
    EXPECT_EQ(m_editor.exec(), QDialog::Accepted);
    QTimer::singleShot(0, &m_editor, [this] { m_editor.btnCancel->click(); });
    EXPECT_EQ(m_editor.exec(), QDialog::Rejected);
    EXPECT_TRUE(m_editor.btnOk->isDefault());
}

} // namespace
