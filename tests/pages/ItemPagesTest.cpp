// The boat, gear, location and site pages on real logbooks: editing the tree's row, the picture and
// "View Image...", the dives at a place, the gear rename and the jump to a dive.
#include "BoatPage.h"
#include "PlacePages.h"

#include "DataAwareEditors.h"
#include "DiveListFixture.h"
#include "ImageViewer.h"
#include "PageEditors.h"

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace
{

// Fixture whose helpers fill a logbook with places, dives and picture files, drive the editors
// with real focus and key events, and read back what a page lists. A test usually adds its rows,
// selects one with SelectInTree, attaches the page with SetDB and then compares the page's widgets
// with the stored columns.
class ItemPagesTest : public LogbookPageTest
{
protected:
    // The picture path is kept in NOTES, the column the browse test reads back. The default leaves
    // NOTES empty, which gives a place without a picture.
    int AddPlace(int type, const QString &name, const QString &picture = {})
    {
        return AddItem(
            type, name, m_user.locations,
            {{QStringLiteral("ICONID"), type == ikSite ? 8 : 9}, {QStringLiteral("NOTES"), picture}});
    }
    // A dive is tied to a place by text only: the location name goes into T_CUSTOM3 and the site
    // name into T_CUSTOM4, with no item id. The day is a day in May 2007, so it also sets the
    // order of the dives.
    int AddDiveAt(const QString &name, const QString &location, const QString &site, int day)
    {
        DiveRow dive;
        dive.name = name;
        dive.start = At(2007, 5, day);
        const int id = AddDive(dive);
        // Bound parameters carry the names, so one with quotes such as Ras 'Um' Sid needs no
        // escaping.
        m_data->ExecQuery(QStringLiteral("UPDATE ITEMS SET T_CUSTOM3 = ?, T_CUSTOM4 = ? WHERE ITEMID = ?"),
                          {location, site, id});
        return id;
    }
    QString WritePicture(const QString &name)
    {
        // The viewer test compares its natural size with this 120 x 80, so change both together.
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(QColor(30, 120, 200));
        const QString path = Path(name);
        // ASSERT_TRUE cannot be used here because the function returns a value. QImage picks the
        // format from the name's suffix.
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // Sorted, so callers compare which dives are listed and not their order; the site test checks
    // the order itself.
    static QStringList ListedDives(const TfraPlacePage &page)
    {
        QStringList names;
        QAbstractItemModel *model = page.dxDiveList()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            names << model->index(r, 0).data().toString();
        names.sort();
        return names;
    }
    // Focus moves only in the active window.
    static void Activate(QWidget &page)
    {
        page.show();
        QApplication::setActiveWindow(&page);
        page.activateWindow();
        // Activation is asynchronous. Without the wait a following setFocus could come too early,
        // and leaving an editor would not reach its focus handling.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&page));
    }
    // Types into an editor as a user does.
    static void Type(QWidget *editor, const QString &text)
    {
        editor->setFocus();
        // Ctrl+A selects the old text so that the typed keys replace it instead of being added to
        // it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
    }

    // Given to SetDB as the page's owner; it records the notifications that the dive click test
    // reads.
    RecordingOwner m_owner;
};

TEST_F(ItemPagesTest, TypingOnTheBoatPageEditsTheBoatRowWhichTheTreePostsWhenItMovesOn)
{
    const int boat =
        AddItem(ikBoat, QStringLiteral("Sea Star"), m_user.user, {{QStringLiteral("ICONID"), 10}});
    // The second boat gives the tree's data set a row to move to.
    const int other =
        AddItem(ikBoat, QStringLiteral("Blue Fin"), m_user.user, {{QStringLiteral("ICONID"), 10}});
    SelectInTree(boat);
    TfraBoat page;
    page.SetDB(m_data.get());
    page.BoatMode(nullptr);
    Activate(page);
    EXPECT_EQ(page.dxName()->text(), QStringLiteral("Sea Star"));
    Type(page.dxName(), QStringLiteral("Sea Queen"));
    Type(page.dxNotes(), QStringLiteral("Skipper Ali"));
    // The typed text is still a pending edit of the current row, so the stored name is the old
    // one.
    EXPECT_EQ(logbook::ItemValue(*m_data, boat, QStringLiteral("NAME")).toString(),
              QStringLiteral("Sea Star"))
        << "the editors only edit";
    // Leaving the row is what posts the edit; no save method of the page is called.
    ASSERT_TRUE(m_data->LocateDataSetRecord(m_data->TreeSlot, QStringLiteral("ITEMID"), other, false, false));
    EXPECT_EQ(logbook::ItemValue(*m_data, boat, QStringLiteral("NAME")).toString(),
              QStringLiteral("Sea Queen"));
    EXPECT_EQ(logbook::ItemValue(*m_data, boat, QStringLiteral("NOTES")).toString(),
              QStringLiteral("Skipper Ali"));
    // The notes editor belongs to NOTES; MEMO must stay untouched.
    EXPECT_EQ(logbook::ItemValue(*m_data, boat, QStringLiteral("MEMO")).toString(), QString());
    // The page follows the data set to the other boat without a ReLoad.
    EXPECT_EQ(page.dxName()->text(), QStringLiteral("Blue Fin"));
    page.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/boat_page.png"));
}

TEST_F(ItemPagesTest, APictureThatIsNotThereIsHiddenWithoutAMessageAndAnExistingOneIsShown)
{
    const QString picture = WritePicture(QStringLiteral("reef.png"));
    // NOTES is filled here, but no file is ever written at that path.
    const int missing = AddPlace(ikSite, QStringLiteral("Lost"), Path(QStringLiteral("no such file.jpg")));
    const int shown = AddPlace(ikSite, QStringLiteral("Found"), picture);
    const int empty = AddPlace(ikSite, QStringLiteral("Empty"));
    TfraSite page;
    page.resize(700, 500);
    page.show();
    SelectInTree(missing);
    page.SetDB(m_data.get(), &m_owner);
    struct Case {
        int item;
        bool picture;
    };
    // The order matters: after the found picture the empty place has to clear it, and the missing
    // one comes again to show that nothing is left over from earlier rows.
    for (const Case &c :
         {Case{missing, false}, Case{shown, true}, Case{empty, false}, Case{missing, false}}) {
        SCOPED_TRACE(c.item);
        ASSERT_TRUE(
            m_data->LocateDataSetRecord(m_data->TreeSlot, QStringLiteral("ITEMID"), c.item, false, false));
        page.ReLoad();
        EXPECT_EQ(page.HasPicture(), c.picture);
        // isVisible is true only when the parents are shown too, hence the page.show() before the
        // loop.
        EXPECT_EQ(page.imgLocation()->isVisible(), c.picture);
    }
    EXPECT_TRUE(m_dialogs.Calls().empty());
}

TEST_F(ItemPagesTest, AFrameTooSmallForThePictureShowsViewImageAndAGrownOneThePictureAgain)
{
    const int gear = AddItem(ikGear, QStringLiteral("Camera"), m_user.diveGear,
                             {{QStringLiteral("NOTES"), WritePicture(QStringLiteral("camera.png"))}});
    SelectInTree(gear);
    TfraGear page;
    page.SetDB(m_data.get());
    page.resize(600, 700);
    page.show();
    // Lets the pending show and layout events run, since the choice between picture and button
    // depends on the final size.
    QApplication::processEvents();
    ASSERT_TRUE(page.HasPicture());
    EXPECT_TRUE(page.imgLocation()->isVisible());
    EXPECT_FALSE(page.btnShowImage()->isVisible());
    page.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/gear_page.png"));

    // The smallest height the layout asks for leaves the frame too little room, so the button
    // takes the picture's place.
    page.resize(600, page.minimumSizeHint().height());
    QApplication::processEvents();
    EXPECT_FALSE(page.imgLocation()->isVisible());
    EXPECT_TRUE(page.btnShowImage()->isVisible());
    page.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/gear_page_small.png"));

    // Back to the first size: the switch to the button must not be permanent.
    page.resize(600, 700);
    QApplication::processEvents();
    EXPECT_TRUE(page.imgLocation()->isVisible());
    EXPECT_FALSE(page.btnShowImage()->isVisible());
}

TEST_F(ItemPagesTest, ViewImageShowsThePictureInTheViewerWithThePagesCaption)
{
    const QString picture = WritePicture(QStringLiteral("wall.png"));
    const int location = AddPlace(ikLocation, QStringLiteral("Egypt"), picture);
    SelectInTree(location);
    TfraLocation page;
    page.SetDB(m_data.get(), &m_owner);
    page.ReLoad();
    QString caption;
    QSize size;
    // Queued before the click, the callback runs once the viewer's event loop turns. It reads the
    // viewer while it is open and then rejects it, so that btnShowImageClick can return. If no
    // viewer is open, caption and size stay empty and the checks below fail.
    QTimer::singleShot(0, [&] {
        if (frmImageViewer != nullptr) {
            caption = frmImageViewer->windowTitle();
            size = QSize(frmImageViewer->NaturalWidth(), frmImageViewer->NaturalHeight());
            frmImageViewer->reject();
        }
    });
    page.btnShowImageClick();
    EXPECT_EQ(caption, QStringLiteral("Image Viewer - ") + picture);
    EXPECT_EQ(size, QSize(120, 80));
}

TEST_F(ItemPagesTest, BrowsePutsTheChosenPathIntoTheItemAndShowsThePicture)
{
    const int site = AddPlace(ikSite, QStringLiteral("Jackfish Alley"));
    SelectInTree(site);
    TfraSite page;
    page.resize(700, 500);
    page.show();
    page.SetDB(m_data.get(), &m_owner);
    const QString picture = WritePicture(QStringLiteral("alley.png"));
    // No value stands for a cancelled dialog, after which NOTES must be unchanged.
    m_dialogs.AnswerOpenFile(std::nullopt);
    page.btnBrowseClick();
    EXPECT_EQ(logbook::ItemValue(*m_data, site, QStringLiteral("NOTES")).toString(), QString());
    m_dialogs.AnswerOpenFile(picture);
    page.btnBrowseClick();
    ASSERT_EQ(m_dialogs.Calls().size(), 2u);
    // Index 1 is the second dialog, the one that was answered. The scripted answer is not run
    // through this filter, so a PNG path arrives as well.
    EXPECT_EQ(m_dialogs.Calls()[1].file.filter, QStringLiteral("Bitmaps|*.bmp|GIF|*.gif|JPG|*.jpg"));
    EXPECT_EQ(logbook::ItemValue(*m_data, site, QStringLiteral("NOTES")).toString(), picture);
    EXPECT_TRUE(page.HasPicture());
    EXPECT_EQ(page.txtFilename()->text(), picture);
}

TEST_F(ItemPagesTest, APlaceListsTheDivesThatCarryItsNameAndOnlyThose)
{
    const int egypt = AddPlace(ikLocation, QStringLiteral("Egypt"));
    // Two places with one name both list the same two dives, because the match is by name.
    const int twin = AddPlace(ikLocation, QStringLiteral("Egypt"));
    const int quoted = AddPlace(ikLocation, QStringLiteral("Ras 'Um' Sid"));
    const int lonely = AddPlace(ikLocation, QStringLiteral("Iceland"));
    const int reef = AddDiveAt(QStringLiteral("Reef"), QStringLiteral("Egypt"), QStringLiteral("A"), 1);
    AddDiveAt(QStringLiteral("Wreck"), QStringLiteral("Egypt"), QStringLiteral("B"), 2);
    AddDiveAt(QStringLiteral("Quote"), QStringLiteral("Ras 'Um' Sid"), QStringLiteral("C"), 3);
    // Matches none of the four places at first; it is found after the rename to Norway below.
    AddDiveAt(QStringLiteral("Elsewhere"), QStringLiteral("Norway"), QStringLiteral("D"), 4);
    TfraLocation page;
    page.resize(700, 500);
    Activate(page);
    page.SetDB(m_data.get(), &m_owner);
    struct Case {
        int item;
        QStringList dives;
    };
    for (const Case &c : {Case{egypt, {QStringLiteral("Reef"), QStringLiteral("Wreck")}},
                          Case{twin, {QStringLiteral("Reef"), QStringLiteral("Wreck")}},
                          Case{quoted, {QStringLiteral("Quote")}}, Case{lonely, {}}}) {
        SCOPED_TRACE(c.item);
        SelectInTree(c.item);
        page.ReLoad();
        EXPECT_EQ(ListedDives(page), c.dives);
        // A place without dives has its list disabled, not just empty.
        EXPECT_EQ(page.dxDiveList()->isEnabled(), !c.dives.isEmpty());
    }

    // Renaming the place leaves the dives' texts alone; the list follows the new name.
    SelectInTree(egypt);
    page.ReLoad();
    Type(page.dxLocationName(), QStringLiteral("Norway"));
    // Focus leaves the name as it does for a user, then PostItems stores the row before ReLoad
    // builds the list from the new name.
    page.dxLocationNotes()->setFocus();
    m_data->PostItems();
    page.ReLoad();
    EXPECT_EQ(ListedDives(page), QStringList{QStringLiteral("Elsewhere")});
    EXPECT_EQ(logbook::ItemValue(*m_data, reef, QStringLiteral("T_CUSTOM3")).toString(),
              QStringLiteral("Egypt"));
}

TEST_F(ItemPagesTest, AClickOnADiveAtASiteAsksTheOwnerToShowThatDive)
{
    const int site = AddPlace(ikSite, QStringLiteral("Shark Reef"));
    AddDiveAt(QStringLiteral("Morning"), QStringLiteral("Egypt"), QStringLiteral("Shark Reef"), 1);
    const int second =
        AddDiveAt(QStringLiteral("Afternoon"), QStringLiteral("Egypt"), QStringLiteral("Shark Reef"), 2);
    SelectInTree(site);
    TfraSite page;
    page.resize(700, 500);
    page.show();
    page.SetDB(m_data.get(), &m_owner);
    QListView *list = page.dxDiveList();
    // Must hold before index(1, 0) is used below.
    ASSERT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(list->model()->index(1, 0).data().toString(), QStringLiteral("Afternoon"))
        << "in order of start";
    // The click goes to the viewport because visualRect gives viewport coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(1, 0)).center());
    // Exactly one: attaching the page has not notified the owner, and one click asks once.
    ASSERT_EQ(m_owner.notifications.size(), 1u);
    EXPECT_EQ(m_owner.notifications[0].code, NotifyCode::SelectItem);
    // The first argument is the dive's item id, not its row in the list.
    EXPECT_EQ(m_owner.notifications[0].a, second);
    EXPECT_EQ(m_owner.notifications[0].b, -1);
    page.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/site_page.png"));
}

TEST_F(ItemPagesTest, LeavingTheGearNameRenamesEveryLinkAndMarksTheGearListsChanged)
{
    const int fins = AddItem(ikGear, QStringLiteral("Fins"), m_user.diveGear);
    const int lonely = AddItem(ikGear, QStringLiteral("Knife"), m_user.diveGear);
    const int dive = AddDive(DiveRow{QStringLiteral("Reef"), At(2007, 5, 1)});
    const int kit = AddItem(ikDiveKit, QStringLiteral("Warm water"), m_user.diveGear);
    const int underDive =
        AddItem(ikGearLink, QStringLiteral("Fins"), dive, {{QStringLiteral("I_CUSTOM24"), fins}});
    // I_CUSTOM24 holds the gear's id. The stale name shows that links are found by this id, not by
    // their text.
    const int underKit =
        AddItem(ikGearLink, QStringLiteral("Old name"), kit, {{QStringLiteral("I_CUSTOM24"), fins}});
    SelectInTree(fins);
    TfraGear page;
    page.SetDB(m_data.get());
    Activate(page);
    // Unchanged: the links still take the gear's name.
    page.dxName()->setFocus();
    page.dxSerial()->setFocus();
    EXPECT_EQ(logbook::ItemValue(*m_data, underKit, QStringLiteral("NAME")).toString(),
              QStringLiteral("Fins"));
    EXPECT_TRUE(m_data->GearChanged);
    // Cleared so that the next check sees only the mark set by the rename.
    m_data->GearChanged = false;
    Type(page.dxName(), QStringLiteral("Split fins"));
    page.dxSerial()->setFocus();
    for (int link : {underDive, underKit})
        EXPECT_EQ(logbook::ItemValue(*m_data, link, QStringLiteral("NAME")).toString(),
                  QStringLiteral("Split fins"));
    EXPECT_TRUE(m_data->GearChanged);

    m_data->GearChanged = false;
    SelectInTree(lonely);
    page.dxName()->setFocus();
    page.dxSerial()->setFocus();
    EXPECT_TRUE(m_data->GearChanged) << "a gear item without links still marks the lists";
}

TEST_F(ItemPagesTest, TheGearDateKeepsNoTimeOfDay)
{
    // Starts at 15:30, a day fraction of about 0.646, so that there is a time of day to lose.
    const int gear =
        AddItem(ikGear, QStringLiteral("Computer"), m_user.diveGear,
                {{QStringLiteral("STARTTIME"), TDateTime::FromQDateTime(At(2006, 3, 14, 15, 30)).Val()}});
    SelectInTree(gear);
    TfraGear page;
    page.SetDB(m_data.get());
    Activate(page);
    EXPECT_EQ(page.dxDate()->date(), QDate(2006, 3, 14));
    // The editor gets the focus first and loses it after the change, as when a user edits the date
    // and moves on.
    page.dxDate()->setFocus();
    page.dxDate()->setDate(QDate(2006, 4, 1));
    page.dxSerial()->setFocus();
    m_data->PostItems();
    // FromQDate gives a whole day; a surviving 15:30 would make the values differ by 0.646.
    EXPECT_DOUBLE_EQ(logbook::ItemValue(*m_data, gear, QStringLiteral("STARTTIME")).toDouble(),
                     TDateTime::FromQDate(QDate(2006, 4, 1)).Val());
}

} // namespace
