// The whole wizard against the newer family's emulator, from page 1 to page 6 on a fixture logbook: the
// chosen dives converted and stored with their samples, bookmarks and shortcut, the folder, location and
// site, the counts of page 6, ignoring and unignoring, and the failures of a store.
#include "WizardFixture.h"

#include "LogbookFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>

namespace
{

// Day count plus day fraction, with the milliseconds fixed at 0: a start at 06:00:00 adds 0.25 to
// the date's whole number. StoreAlready writes this value and StoredId searches by it, so both
// must go through here to agree.
TDateTime Start(const devtest::NemboDive &dive)
{
    return TDateTime(TDateTime::EncodeDate(dive.year, dive.month, dive.day).Val() +
                     TDateTime::EncodeTime(dive.hour, dive.minute, dive.second, 0).Val());
}

// Depth-first search in display order: a node is tested before its children, and its whole branch
// before its next sibling. The first match wins; nullptr means nothing in the tree matched.
QStandardItem *FindNode(TfraTree &tree, const std::function<bool(const TTreeData &)> &wanted)
{
    // Declared as a std::function, since a lambda held in auto could not name itself for the
    // recursion. It captures by reference, which is fine as it never outlives this call.
    std::function<QStandardItem *(QStandardItem *)> walk = [&](QStandardItem *parent) -> QStandardItem * {
        for (int r = 0; r < parent->rowCount(); ++r) {
            QStandardItem *child = parent->child(r);
            const TTreeData *record = TfraTree::RecordOfItem(child);
            // A node without a record can't match, but its children are still searched below.
            if (record != nullptr && wanted(*record))
                return child;
            if (QStandardItem *deeper = walk(child))
                return deeper;
        }
        return nullptr;
    };
    return walk(tree.Model()->invisibleRootItem());
}

// Selects the nodes with these item ids (the first becomes the focused one) and lets the tree report.
void Select(TfraTree &tree, const std::vector<int> &itemIds)
{
    // Works on the selection model directly, so no mouse events or visible window are needed.
    TTreeList *list = tree.GetTreeList();
    list->selectionModel()->clearSelection();
    bool first = true;
    for (int id : itemIds) {
        QStandardItem *item = FindNode(tree, [id](const TTreeData &r) { return r.ItemId == id; });
        // A fatal assertion returns from this helper alone; the calling test goes on with whatever
        // was selected so far, and the id is printed to show which node was absent.
        ASSERT_NE(item, nullptr) << id;
        // The first id both takes the focus and replaces the selection; later ids are added
        // without moving the focus. With {2, 3}, node 2 is current and both are selected.
        if (first)
            list->selectionModel()->setCurrentIndex(item->index(), QItemSelectionModel::ClearAndSelect);
        else
            list->selectionModel()->select(item->index(), QItemSelectionModel::Select);
        first = false;
    }
    // Called by hand, so the tree's reaction to the new selection has happened when this returns
    // and the tests need not wait for a timer.
    tree.SelectionTimerTick();
}

class WizardStore : public WizardTest
{
protected:
    // Four dives, indexed 0 to 3. Tests that need fewer shrink the vector before the emulator is
    // made from it.
    WizardStore() : m_dives(devtest::nemboDives(4, 3))
    {
        // The location has to exist before the site, which takes the location's id as its parent.
        m_location = m_data->AddItem(37, 9, QStringLiteral("Red Sea"), QString(), m_data->LocationFolderId,
                                     false, false);
        m_site = m_data->AddItem(36, 8, QStringLiteral("Elphinstone"), QString(), m_location, false, false);
        m_folder = m_data->AddLogFolder(QStringLiteral("Egypt 2024"), m_data->AllDivesFolderId);
    }
    // Puts a dive into the logbook before the wizard runs, under the serial number 1020304 that
    // Dives() counts and with the same start and series the emulator will report, so the wizard
    // meets it as a duplicate. The ignored flag goes into B_CUSTOM2. Returns the new row's item
    // id.
    int StoreAlready(const devtest::NemboDive &dive, bool ignored)
    {
        const logbook::UserTree user{m_user, m_data->AllDivesFolderId};
        return logbook::AddDiveLog(*m_data, user, QStringLiteral("stored"), 1, Start(dive).Val(), dive.series,
                                   {{QStringLiteral("T_CUSTOM5"), QStringLiteral("1020304")},
                                    {QStringLiteral("B_CUSTOM2"), ignored ? 1 : 0}});
    }
    // Pages 1 and 2: the instrument found and its dives listed.
    std::unique_ptr<TfrmDownloadWizard> ToPageTwo()
    {
        // Made on first use, so a test can still change m_dives beforehand, and kept afterwards,
        // so a second wizard in the same test talks to the same instrument with the same dives.
        if (!m_instrument)
            m_instrument = std::make_unique<NemboInstrument>(14, m_dives, 5);
        auto wizard = WizardFor(*m_instrument);
        wizard->OnNextClick();
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. A failed search therefore shows up here first and then in the caller's
        // later checks.
        EXPECT_EQ(wizard->CurrentPage(), 2);
        return wizard;
    }
    // From page 2 with every dive chosen to page 6, choosing the folder and the place nodes given (0:
    // leave the tree as it is).
    void ToTheEnd(TfrmDownloadWizard &wizard, int folder, int place, bool screenshots = false)
    {
        // Does nothing unless screenshots were asked for, so other runs never show the window.
        // Pending events are processed before the grab so that the shown page is laid out.
        auto shot = [&](const char *name) {
            if (!screenshots)
                return;
            wizard.show();
            QCoreApplication::processEvents();
            EXPECT_TRUE(wizard.grab().save(ShotPath(QString::fromLatin1(name))));
        };
        wizard.cbSelectAllLogs->click();
        // Leaving page 2 reads the profiles of the chosen dives and fills FDownloadedLogs; the
        // rows are written later, by btnStart on page 5.
        wizard.OnNextClick();
        ASSERT_EQ(wizard.CurrentPage(), 3);
        // Any value but 0 is looked up as an item id, so -1 picks the "[Not selected]" node
        // instead of skipping the choice.
        if (folder != 0)
            Select(*wizard.treeShortcuts, {folder});
        shot("wizard_page3.png");
        wizard.OnNextClick();
        ASSERT_EQ(wizard.CurrentPage(), 4);
        if (place != 0)
            Select(*wizard.treeLocations, {place});
        shot("wizard_page4.png");
        wizard.OnNextClick();
        ASSERT_EQ(wizard.CurrentPage(), 5);
        shot("wizard_page5.png");
        wizard.btnStart->click();
        // A fatal failure in this helper ends the helper and not the test, so the caller's own
        // checks still run afterwards.
        ASSERT_EQ(wizard.CurrentPage(), 6);
    }
    // Counts dive rows (TYPE 33) of the emulated instrument, including those from StoreAlready.
    // The condition is joined with AND and its placeholders are bound from params: "B_CUSTOM2 = 1"
    // narrows the count to ignored dives.
    int Dives(const QString &condition = {}, const QVariantList &params = {})
    {
        QString where = QStringLiteral("TYPE = 33 AND T_CUSTOM5 = '1020304'");
        if (!condition.isEmpty())
            where += QStringLiteral(" AND ") + condition;
        return logbook::CountRows(*m_data, QStringLiteral("ITEMS"), where, params);
    }
    // Finds a dive's row by series and start time. Returns -1 both when there is no row and when
    // there are several, so a dive stored twice fails a test just as a missing one does.
    int StoredId(const devtest::NemboDive &dive)
    {
        // Start times are fractions of a day held as floating point, so both sides are multiplied
        // by 86400 and rounded to whole seconds rather than compared exactly.
        const int slot =
            m_data->CreateDataSet(QStringLiteral("SELECT ITEMID FROM ITEMS WHERE TYPE = 33 AND I_CUSTOM23 = "
                                                 "? AND ROUND(STARTTIME * 86400) = ?"),
                                  nullptr, {}, {}, clUseClient, ltReadOnly, 1000, ctStatic,
                                  {int(dive.series), std::round(Start(dive).Val() * 86400)});
        m_data->OpenDataSet(slot);
        const int result = m_data->GetDataSetRecordCount(slot) == 1
                               ? m_data->ReadField(slot, QStringLiteral("ITEMID")).toInt()
                               : -1;
        // The value is read before the slot is released, and the release happens whether or not a
        // row was found.
        m_data->KillDataSet(slot);
        return result;
    }

    // Must have its final size before the instrument is built, since the emulator is constructed
    // from it.
    std::vector<devtest::NemboDive> m_dives;
    // Belongs to the fixture, so it outlives the wizards, which are locals of the test bodies.
    std::unique_ptr<NemboInstrument> m_instrument;
    int m_location = -1, m_site = -1, m_folder = -1;
};

// Of four dives, 1 is already in the logbook and 2 is ignored in the wizard. An ignored dive is
// still stored, with its flag set, so it counts twice on page 6: 3 of 4 downloaded (0, 2 and 3), 1
// existing, 1 ignored.
TEST_F(WizardStore, StoresTheNewDivesCountsTheOthersAndKeepsTheIgnoredFlag)
{
    StoreAlready(m_dives[1], false);
    auto wizard = ToPageTwo();
    // Dive 2 is marked ignored before the dives are read.
    Select(*wizard->treeLogs, {2});
    // Emits the menu's signal without opening it, which is enough to refresh which entries are
    // visible.
    wizard->popLogsMenu->aboutToShow();
    EXPECT_TRUE(wizard->mnuIgnore->isVisible());
    EXPECT_FALSE(wizard->mnuUnignore->isVisible());
    wizard->mnuIgnore->trigger();
    EXPECT_TRUE(LogIndex.at(2)->Ignored);
    EXPECT_FALSE(wizard->mnuIgnore->isVisible());
    ToTheEnd(*wizard, m_folder, m_site, true);

    EXPECT_EQ(wizard->lblSelectedLogsCount->text(), QStringLiteral("4 Dive logs selected"));
    EXPECT_EQ(wizard->lblSelectedShortcutTarget->text(), QStringLiteral("Egypt 2024"));
    EXPECT_EQ(wizard->lblSelectedLocationName->text(), QStringLiteral("Red Sea"));
    EXPECT_EQ(wizard->lblSelectedSiteName->text(), QStringLiteral("Elphinstone"));
    EXPECT_EQ(wizard->lblDiveLogsDownloaded->text(), QStringLiteral("3/4 Dive logs downloaded."));
    EXPECT_EQ(wizard->lblDiveLogsAlreadyExists->text(), QStringLiteral("- 1 Dive logs already exists."));
    EXPECT_EQ(wizard->lblDiveLogsIgnored->text(), QStringLiteral("- 1 Dive logs ignored."));
    EXPECT_FALSE(wizard->btnBack->isEnabled());
    // isVisibleTo asks whether the button would show if the wizard did, so the check doesn't
    // depend on the window being on screen.
    EXPECT_TRUE(wizard->btnFinish->isVisibleTo(wizard.get()));
    EXPECT_EQ(wizard->FTargetFolderId, m_folder);

    // Three new rows plus the one stored beforehand.
    EXPECT_EQ(Dives(), 4);
    // Dive 1 is left out: its row came from StoreAlready and not from this wizard, so it has none
    // of the values checked here.
    for (int i : {0, 2, 3}) {
        const devtest::NemboDive &dive = m_dives[i];
        const int id = StoredId(dive);
        ASSERT_GT(id, 0) << i;
        EXPECT_EQ(logbook::ItemValue(*m_data, id, QStringLiteral("B_CUSTOM2")).toInt(), i == 2 ? 1 : 0);
        EXPECT_EQ(logbook::ItemValue(*m_data, id, QStringLiteral("T_CUSTOM3")).toString(),
                  QStringLiteral("Red Sea"));
        EXPECT_EQ(logbook::ItemValue(*m_data, id, QStringLiteral("T_CUSTOM4")).toString(),
                  QStringLiteral("Elphinstone"));
        EXPECT_EQ(logbook::ItemValue(*m_data, id, QStringLiteral("T_CUSTOM1")).toString(),
                  QStringLiteral("Nembo9"));
        // The emulator's depth is in centimetres and the stored one in metres: 1850 becomes 18.5.
        EXPECT_DOUBLE_EQ(logbook::ItemValue(*m_data, id, QStringLiteral("D_CUSTOM9")).toDouble(),
                         dive.maxDepthCm * 0.01);
        EXPECT_EQ(logbook::ItemValue(*m_data, id, QStringLiteral("I_CUSTOM4")).toInt(), dive.interval);
        // The dive itself lives in the all-dives folder whatever folder was chosen. The chosen
        // folder gets a separate TYPE 55 row, checked below, whose I_CUSTOM24 holds the dive's
        // item id.
        EXPECT_EQ(logbook::ItemValue(*m_data, id, QStringLiteral("PARENT")).toInt(),
                  m_data->AllDivesFolderId);
        EXPECT_EQ(
            logbook::CountRows(*m_data, QStringLiteral("TRACKPOINTS"), QStringLiteral("LOGID = ?"), {id}),
            static_cast<int>(dive.samples.size()));
        EXPECT_EQ(logbook::CountRows(*m_data, QStringLiteral("ITEMS"),
                                     QStringLiteral("TYPE = 55 AND PARENT = ? AND I_CUSTOM24 = ?"),
                                     {m_folder, id}),
                  1);
        // The events with the data store's mapping: the gas change as 135, no raw alarm numbers.
        EXPECT_EQ(logbook::CountRows(*m_data, QStringLiteral("Bookmarks"),
                                     QStringLiteral("LogID = ? AND Type = 135 AND Oxygenmix = 50"), {id}),
                  1);
        EXPECT_EQ(logbook::CountRows(*m_data, QStringLiteral("Bookmarks"),
                                     QStringLiteral("LogID = ? AND Type < 100"), {id}),
                  0);
    }
    const auto stored =
        std::find_if(wizard->FDownloadedLogs.begin(), wizard->FDownloadedLogs.end(),
                     [](const auto &r) { return r->StoredMark == 0 && !r->Bookmarks.empty(); });
    ASSERT_NE(stored, wizard->FDownloadedLogs.end());
    wizard->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(wizard->grab().save(ShotPath(QStringLiteral("wizard_page6.png"))));

    // The same download again stores nothing.
    wizard.reset();
    // The instrument is reused, so the same four dives come back and each is now found in the
    // logbook.
    auto again = ToPageTwo();
    ToTheEnd(*again, 0, 0);
    EXPECT_EQ(again->lblDiveLogsDownloaded->text(), QStringLiteral("0/4 Dive logs downloaded."));
    EXPECT_EQ(again->lblDiveLogsAlreadyExists->text(), QStringLiteral("- 4 Dive logs already exists."));
    EXPECT_EQ(Dives(), 4);
}

// One choice on pages 3 and 4 with what page 6 should show and what the rows should hold. The
// codes 1 and 2 stand for ids that exist only once the fixture has run, so the test translates
// them.
struct PlaceCase {
    const char *name;
    int folder; // 0 none chosen, -1 "[Not selected]", 1 the fixture's folder
    int place;  // 0 none, -1 "[Not selected]", 1 the location, 2 the site
    const char *target, *location, *site;
    // Whether a shortcut row is expected; true only for the case that picks a real folder.
    bool shortcuts;
    // Empty where page 6 shows "[Not selected]": that text is for display and must not reach the
    // database.
    const char *storedLocation, *storedSite;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PlaceCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PlaceCase &c, std::ostream *os)
{
    *os << c.name;
}

// WizardStore already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class WizardPlaces : public WizardStore, public testing::WithParamInterface<PlaceCase>
{
};

// A site chosen alone also supplies its parent location: picking Elphinstone gives "Red Sea" as
// the location, both on page 6 and in the row.
TEST_P(WizardPlaces, WriteTheChosenNamesAndShortcutsOnly)
{
    const PlaceCase &c = GetParam();
    m_dives.resize(1);
    auto wizard = ToPageTwo();
    // Codes 1 and 2 become the fixture's ids; 0 and -1 pass through unchanged, as ToTheEnd gives
    // them the same meaning.
    ToTheEnd(*wizard, c.folder == 1 ? m_folder : c.folder,
             c.place == 1   ? m_location
             : c.place == 2 ? m_site
                            : c.place);
    EXPECT_EQ(wizard->lblSelectedShortcutTarget->text(), QString::fromUtf8(c.target));
    EXPECT_EQ(wizard->lblSelectedLocationName->text(), QString::fromUtf8(c.location));
    EXPECT_EQ(wizard->lblSelectedSiteName->text(), QString::fromUtf8(c.site));
    const int id = StoredId(m_dives[0]);
    ASSERT_GT(id, 0);
    // Counted without regard to the parent, so a shortcut put into a wrong folder by mistake would
    // fail the cases that expect none.
    EXPECT_EQ(logbook::CountRows(*m_data, QStringLiteral("ITEMS"),
                                 QStringLiteral("TYPE = 55 AND I_CUSTOM24 = ?"), {id}),
              c.shortcuts ? 1 : 0);
    EXPECT_EQ(logbook::ItemValue(*m_data, id, QStringLiteral("T_CUSTOM3")).toString(),
              QString::fromUtf8(c.storedLocation));
    EXPECT_EQ(logbook::ItemValue(*m_data, id, QStringLiteral("T_CUSTOM4")).toString(),
              QString::fromUtf8(c.storedSite));
}

INSTANTIATE_TEST_SUITE_P(Cases, WizardPlaces,
                         testing::Values(PlaceCase{"NothingChosen", 0, 0, "[Not selected]", "[Not selected]",
                                                   "[Not selected]", false, "", ""},
                                         PlaceCase{"NotSelectedNodesChosen", -1, -1, "[Not selected]",
                                                   "[Not selected]", "[Not selected]", false, "", ""},
                                         PlaceCase{"FolderAndLocationAlone", 1, 1, "Egypt 2024", "Red Sea",
                                                   "[Not selected]", true, "Red Sea", ""},
                                         PlaceCase{"SiteUnderItsLocation", 0, 2, "[Not selected]", "Red Sea",
                                                   "Elphinstone", false, "Red Sea", "Elphinstone"}),
                         [](const testing::TestParamInfo<PlaceCase> &info) {
                             // Becomes part of the test's name, so each case name must be unique
                             // and made of letters and digits.
                             return std::string(info.param.name);
                         });

// Choosing the "[Not selected]" node explicitly must come out as -1, the value the caller of the
// wizard reads.
TEST_F(WizardStore, NotSelectedAsTheFolderLeavesTheTargetAtNone)
{
    m_dives.resize(1);
    auto wizard = ToPageTwo();
    ToTheEnd(*wizard, -1, 0);
    EXPECT_EQ(wizard->FTargetFolderId, -1);
}

TEST_F(WizardStore, AddingASiteWhileALocationIsFocusedPutsItUnderTheLocation)
{
    auto wizard = NewWizard();
    Select(*wizard->treeLocations, {m_location});
    // The answer is queued before the click, because the click asks for the name and finishes
    // before it returns.
    m_dialogs.AnswerInput(QStringLiteral("Shark Reef"));
    wizard->btnAddSite->click();
    // Despite its name this holds a number of rows and not an item id; 1 means the site was added
    // exactly once under the location.
    const int site =
        logbook::CountRows(*m_data, QStringLiteral("ITEMS"),
                           QStringLiteral("TYPE = 36 AND NAME = 'Shark Reef' AND PARENT = ?"), {m_location});
    EXPECT_EQ(site, 1);
    ASSERT_FALSE(m_dialogs.Calls().empty());
    EXPECT_EQ(m_dialogs.Calls().back().caption, QStringLiteral("Add new site"));
    EXPECT_EQ(m_dialogs.Calls().back().text, QStringLiteral("Site name"));
    // The tree is checked apart from the database: the new node must hang under the location and
    // have become the current one.
    QStandardItem *node = FindNode(
        *wizard->treeLocations, [](const TTreeData &r) { return r.Title == QStringLiteral("Shark Reef"); });
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(TfraTree::RecordOfItem(node->parent())->ItemId, m_location);
    EXPECT_EQ(wizard->treeLocations->GetTreeList()->currentIndex(), node->index());

    // A location goes into the locations folder, a folder under the focused folder; Cancel adds nothing.
    m_dialogs.AnswerInput(std::nullopt);
    // The queued nullopt plays the part of Cancel. The total of 2 below is Red Sea plus Maldives,
    // so the cancelled attempt left no row.
    wizard->btnAddLocation->click();
    m_dialogs.AnswerInput(QStringLiteral("Maldives"));
    wizard->btnAddLocation->click();
    EXPECT_EQ(logbook::CountRows(*m_data, QStringLiteral("ITEMS"), QStringLiteral("TYPE = 37 AND PARENT = ?"),
                                 {m_data->LocationFolderId}),
              2);
    Select(*wizard->treeShortcuts, {m_folder});
    m_dialogs.AnswerInput(QStringLiteral("Hurghada"));
    wizard->btnAddFolder->click();
    EXPECT_EQ(logbook::CountRows(*m_data, QStringLiteral("ITEMS"),
                                 QStringLiteral("TYPE = 3 AND NAME = 'Hurghada' AND PARENT = ?"), {m_folder}),
              1);
    EXPECT_FALSE(wizard->cbNoShortCuts->isChecked());
}

// A database trigger rejects samples of one dive in the middle of its store. What was already
// written for that dive must be gone afterwards, while the other three are stored as usual.
TEST_F(WizardStore, AStoreThatFailsPartWayLeavesNoRowOfThatDiveAndStoresTheOthers)
{
    auto wizard = ToPageTwo();
    wizard->cbSelectAllLogs->click();
    wizard->OnNextClick();
    ASSERT_EQ(wizard->FDownloadedLogs.size(), 4u);
    // The deepest dive's samples are refused by the database.
    double deepest = 0, second = 0;
    // Finds the two greatest distinct depths over the converted dives. With 10, 30, 30, 20 the
    // second 30 changes nothing and 20 replaces 10, leaving 30 and 20.
    for (const auto &record : wizard->FDownloadedLogs)
        for (const Nembo9Sample &sample : record->Samples) {
            // The old maximum has to move to second before it is overwritten; the comma operator
            // keeps that order.
            if (sample.depth > deepest)
                second = deepest, deepest = sample.depth;
            else if (sample.depth > second && sample.depth < deepest)
                second = sample.depth;
        }
    ASSERT_GT(deepest, second);
    // The limit lies halfway between the two depths, 25 for 30 and 20, so the rounding in
    // QString::number can't move it past either one and just the deepest samples are refused. It
    // is set up after the conversion, which supplies the depths, and before btnStart writes
    // anything.
    ASSERT_GE(m_data->ExecQuery(
                  QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON TRACKPOINTS WHEN NEW.ALTITUDE > ") +
                  QString::number((deepest + second) / 2) +
                  QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'refused'); END")),
              0);
    wizard->OnNextClick();
    wizard->OnNextClick();
    wizard->btnStart->click();
    EXPECT_EQ(wizard->lblDiveLogsDownloaded->text(), QStringLiteral("3/4 Dive logs downloaded."));
    EXPECT_EQ(Dives(), 3);
    // A sample row at the deepest depth would be a remnant of the refused dive.
    EXPECT_EQ(logbook::CountRows(*m_data, QStringLiteral("TRACKPOINTS"), QStringLiteral("ALTITUDE >= ?"),
                                 {deepest}),
              0);
    // Dive 3 is the one holding the deepest sample.
    EXPECT_EQ(StoredId(m_dives[3]), -1);
}

// A failed duplicate lookup is neither "new" nor "exists": storing the dive could double it, and
// counting it as existing would be a claim nobody checked. Both counts therefore stay at 0.
TEST_F(WizardStore, ADiveWhoseDuplicateTestCouldNotTellIsNeitherStoredNorCounted)
{
    m_dives.resize(2);
    // Without this column the lookup fails while page 2 lists the dives.
    ASSERT_GE(
        m_data->ExecQuery(QStringLiteral("ALTER TABLE ITEMS RENAME COLUMN T_CUSTOM5 TO T_CUSTOM5_GONE")), 0);
    auto wizard = ToPageTwo();
    // Put back before the store, so that the dives stay out because of the earlier failed lookup
    // and not because the insert fails. Dives() needs the column too.
    ASSERT_GE(
        m_data->ExecQuery(QStringLiteral("ALTER TABLE ITEMS RENAME COLUMN T_CUSTOM5_GONE TO T_CUSTOM5")), 0);
    ToTheEnd(*wizard, 0, 0);
    EXPECT_EQ(wizard->lblDiveLogsDownloaded->text(), QStringLiteral("0/2 Dive logs downloaded."));
    EXPECT_EQ(wizard->lblDiveLogsAlreadyExists->text(), QStringLiteral("- 0 Dive logs already exists."));
    EXPECT_EQ(Dives(), 0);
}

// Every chosen dive counts on page 6: those the instrument gave no profile for as not read.
TEST_F(WizardStore, DivesWithoutAProfileAreCountedAsNotRead)
{
    auto wizard = ToPageTwo();
    wizard->cbSelectAllLogs->click();
    // Swapped after the dives were listed and chosen, so page 2 still has its four entries but
    // reading their profiles fails.
    wizard->FDevice = std::make_unique<Varvik::DiveComputer>(77, ""); // no instrument: no profile
    wizard->OnNextClick();
    ASSERT_EQ(wizard->CurrentPage(), 3);
    // The wizard moves on with no converted dive at all, and the total on page 6 still comes from
    // the four chosen ones.
    EXPECT_TRUE(wizard->FDownloadedLogs.empty());
    wizard->OnNextClick();
    wizard->OnNextClick();
    wizard->btnStart->click();
    EXPECT_EQ(wizard->lblDiveLogsDownloaded->text(), QStringLiteral("0/4 Dive logs downloaded."));
    EXPECT_EQ(wizard->lblDiveLogsAlreadyExists->text(), QStringLiteral("- 0 Dive logs already exists."));
    EXPECT_EQ(wizard->lblDiveLogsIgnored->text(), QStringLiteral("- 0 Dive logs ignored."));
    EXPECT_EQ(wizard->lblDiveLogsNotRead->text(), QStringLiteral("- 4 Dive logs could not be read."));
    EXPECT_TRUE(
        m_dialogs.Messages().contains(QStringLiteral("4 of 4 dives could not be read and were not stored")));
}

TEST_F(WizardStore, UnignoringAStoredIgnoredDiveClearsItAndItsShortcutsAndRenumbers)
{
    const int stored = StoreAlready(m_dives[0], true);
    const int shortcut = m_data->AddDiveLog(QStringLiteral("stored"), stored, m_folder, false);
    // The shortcut carries its own ignored flag, so it is set here to prove that unignoring clears
    // it along with the dive's.
    m_data->ExecQuery(QStringLiteral("UPDATE ITEMS SET B_CUSTOM2 = 1 WHERE ITEMID = ?"), {shortcut});
    // Zeroed so that the renumbering is visible: as the sole dive in the logbook it must become
    // number 1.
    m_data->ExecQuery(QStringLiteral("UPDATE ITEMS SET I_CUSTOM11 = 0 WHERE ITEMID = ?"), {stored});
    auto wizard = ToPageTwo();
    // The flag was taken over from the stored row when the dives were listed.
    EXPECT_TRUE(LogIndex.at(0)->Ignored);
    Select(*wizard->treeLogs, {0});
    wizard->popLogsMenu->aboutToShow();
    EXPECT_FALSE(wizard->mnuIgnore->isVisible());
    EXPECT_TRUE(wizard->mnuUnignore->isVisible());
    wizard->mnuUnignore->trigger();
    EXPECT_FALSE(LogIndex.at(0)->Ignored);
    EXPECT_EQ(logbook::ItemValue(*m_data, stored, QStringLiteral("B_CUSTOM2")).toInt(), 0);
    EXPECT_EQ(logbook::ItemValue(*m_data, shortcut, QStringLiteral("B_CUSTOM2")).toInt(), 0);
    EXPECT_EQ(logbook::ItemValue(*m_data, stored, QStringLiteral("I_CUSTOM11")).toInt(), 1); // renumbered
    // The entries have swapped after the trigger, without the menu being about to show again.
    EXPECT_TRUE(wizard->mnuIgnore->isVisible());
    EXPECT_FALSE(wizard->mnuUnignore->isVisible());
}

TEST_F(WizardStore, IgnoringAMixedSelectionIgnoresEveryDiveOfIt)
{
    // Dive 1 already has a row while 0 and 2 are new, so the selection mixes both kinds.
    const int stored = StoreAlready(m_dives[1], false);
    auto wizard = ToPageTwo();
    Select(*wizard->treeLogs, {0, 1, 2});
    wizard->popLogsMenu->aboutToShow();
    // With these three selected both entries are offered, although none of them is ignored yet.
    EXPECT_TRUE(wizard->mnuIgnore->isVisible());
    EXPECT_TRUE(wizard->mnuUnignore->isVisible());
    wizard->mnuIgnore->trigger();
    for (int i : {0, 1, 2})
        EXPECT_TRUE(LogIndex.at(i)->Ignored) << i;
    EXPECT_FALSE(LogIndex.at(3)->Ignored);
    // A dive that has a row is updated as soon as the entry is triggered; the new ones carry the
    // flag in LogIndex until they are stored.
    EXPECT_EQ(logbook::ItemValue(*m_data, stored, QStringLiteral("B_CUSTOM2")).toInt(), 1);
    // The new ones are stored ignored.
    wizard->OnNextClick();
    // The three dives are still selected from the menu step, so no further choice is made before
    // reading them.
    wizard->OnNextClick();
    wizard->OnNextClick();
    wizard->btnStart->click();
    // Includes dive 1, which was not stored again: the count covers chosen dives with the flag,
    // new or existing. The three rows below are likewise dive 1 plus the two new ones.
    EXPECT_EQ(wizard->lblDiveLogsIgnored->text(), QStringLiteral("- 3 Dive logs ignored."));
    EXPECT_EQ(Dives(QStringLiteral("B_CUSTOM2 = 1")), 3);
}

} // namespace

namespace
{

// The older family through the whole wizard: its dives read over the RTS-switched cable and stored.
TEST_F(WizardTest, AnOlderFamilyInstrumentIsDownloadedFromTheFirstPageToTheLast)
{
    // Model code 11 with three dives; the code comes back in each converted record.
    TarnInstrument tarn(11, 3, 6);
    auto wizard = WizardFor(tarn, QStringLiteral("Tessane"));
    wizard->OnNextClick();
    // The dialogs shown so far are printed on failure, as they may say why the search stopped.
    ASSERT_EQ(wizard->CurrentPage(), 2) << m_dialogs.Messages().join('|').toStdString();
    EXPECT_EQ(LogIndex.size(), 3u);
    wizard->cbSelectAllLogs->click();
    wizard->OnNextClick();
    ASSERT_EQ(wizard->FDownloadedLogs.size(), 3u);
    for (const auto &record : wizard->FDownloadedLogs) {
        EXPECT_EQ(record->Log.modelCode, 11);
        EXPECT_FALSE(record->Samples.empty());
    }
    wizard->OnNextClick();
    wizard->OnNextClick();
    wizard->btnStart->click();
    ASSERT_EQ(wizard->CurrentPage(), 6);
    EXPECT_EQ(wizard->lblDiveLogsDownloaded->text(), QStringLiteral("3/3 Dive logs downloaded."));
    EXPECT_EQ(logbook::CountRows(*m_data, QStringLiteral("ITEMS"),
                                 QStringLiteral("TYPE = 33 AND T_CUSTOM1 = 'Tessane'")),
              3);
    for (const auto &record : wizard->FDownloadedLogs) {
        int itemId = -1;
        bool ignored = false;
        // Looks each dive up the way a later download would, by number, serial and start time. The
        // call also fills itemId, which the sample count needs.
        ASSERT_EQ(m_data->LogAlReadyExists(record->Log.dcDiveNumber, record->Log.serialNumber, itemId,
                                           ignored, record->Log.startTime),
                  TNembo9Data::LogExistence::Exists);
        EXPECT_EQ(
            logbook::CountRows(*m_data, QStringLiteral("TRACKPOINTS"), QStringLiteral("LOGID = ?"), {itemId}),
            static_cast<int>(record->Samples.size()));
    }
}

} // namespace

namespace
{

// An empty selection falls back to the current item, so Next reads one dive instead of none.
TEST_F(WizardStore, WithEveryDiveDeselectedTheFocusedOneIsRead)
{
    auto wizard = ToPageTwo();
    Select(*wizard->treeLogs, {2, 3});
    // clearSelection leaves the current index alone, and Select gave the focus to the first id, 2.
    wizard->treeLogs->GetTreeList()->selectionModel()->clearSelection(); // the focus stays on dive 2
    wizard->OnNextClick();
    ASSERT_EQ(wizard->CurrentPage(), 3);
    ASSERT_EQ(wizard->FDownloadedLogs.size(), 1u);
    EXPECT_EQ(wizard->FDownloadedLogs[0]->Log.startTime.Val(), Start(m_dives[2]).Val());
}

} // namespace

namespace
{

// The wizard run modally as the main window runs it, clicked through as a diver would.
TEST_F(WizardStore, AModalRunClickedThroughEndsWithOkAndTheResultsTheCallerReads)
{
    m_dives.resize(2);
    // Built here rather than through ToPageTwo, which would already have pressed Next; this run
    // has to start on page 1.
    m_instrument = std::make_unique<NemboInstrument>(14, m_dives, 5);
    auto wizard = WizardFor(*m_instrument);
    // Queued before exec() blocks and run once its event loop starts. With the wizard as context
    // object the call is dropped if the wizard is gone, and the captured locals are still alive
    // because exec() returns before the test does.
    QTimer::singleShot(0, wizard.get(), [&] {
        wizard->btnNext->click(); // the search
        wizard->cbSelectAllLogs->click();
        wizard->btnNext->click(); // the conversion
        Select(*wizard->treeShortcuts, {m_folder});
        wizard->btnNext->click();
        wizard->btnNext->click();
        wizard->btnStart->click();
        wizard->btnFinish->click();
    });
    EXPECT_EQ(wizard->exec(), QDialog::Accepted);
    // The text for the caller has a leading zero, while the logbook row holds 1020304, the form
    // Dives() searches for.
    EXPECT_EQ(wizard->FSerialText, QStringLiteral("01020304"));
    EXPECT_EQ(wizard->FModelName, QStringLiteral("Nembo9"));
    EXPECT_EQ(wizard->FTargetFolderId, m_folder);
    EXPECT_TRUE(wizard->cbAutoStart->isChecked());
    EXPECT_EQ(Dives(), 2);
}

// Cancel comes on page 2, after the dives were listed and before any profile is read or row
// written.
TEST_F(WizardStore, AModalRunCancelledStoresNothing)
{
    m_dives.resize(1);
    m_instrument = std::make_unique<NemboInstrument>(14, m_dives, 5);
    auto wizard = WizardFor(*m_instrument);
    QTimer::singleShot(0, wizard.get(), [&] {
        wizard->btnNext->click();
        wizard->btnCancel->click();
    });
    EXPECT_EQ(wizard->exec(), QDialog::Rejected);
    EXPECT_EQ(Dives(), 0);
}

} // namespace
