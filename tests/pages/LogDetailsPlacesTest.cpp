// The log details page's places, pick lists and custom captions offscreen on a fixture logbook: Anna's
// locations Dahab and Sharm with their sites, another user's places that never show, and the Lists rows
// of the pick lists.
#include "LogDetailsFixture.h"

#include "datastore/TNembo9Data.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace
{

// The entries in list order, with the empty one included, so that comparisons also cover sorting
// and blanks.
QStringList Entries(const QComboBox *combo)
{
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemText(i);
    return entries;
}

// A dive holds its location and site as plain texts in T_CUSTOM3 and T_CUSTOM4, while the places
// are items in the tree. The tests here cover how the page brings the two together: texts that
// match an item, texts that match none, and names that occur twice.
class PlacesTest : public LogDetailsFixture
{
protected:
    PlacesTest()
    {
        // Dahab is created before Sharm, and later tests rely on it: where a name fits several
        // places, the older location is expected to win.
        m_dahab = Place(ikLocation, "Dahab", m_user.locations);
        m_sharm = Place(ikLocation, "Sharm", m_user.locations);
        m_blueHole = Place(ikSite, "Blue Hole", m_dahab);
        Place(ikSite, "Canyon", m_dahab);
        Place(ikSite, "Ras Mohammed", m_sharm);
        Place(ikSite, "Jolanda", m_sharm);
        // The other user's places must never turn up in Anna's lists. The expected lists below
        // leave them out, so a query that forgets the user fails there.
        logbook::AddItem(*m_data, ikLocation, QStringLiteral("Cozumel"), m_other.locations, m_other.user);
        logbook::AddItem(*m_data, ikSite, QStringLiteral("Palancar"), m_other.locations, m_other.user);
    }

    // Locations get icon 9 and sites icon 8, the same icons the page is expected to give the
    // places it adds. The parent is a location's id for a site, or the locations folder.
    int Place(ItemKind kind, const char *name, int parent)
    {
        return logbook::AddItem(*m_data, kind, QString::fromUtf8(name), parent, m_user.user,
                                {{QStringLiteral("ICONID"), kind == ikLocation ? 9 : 8}});
    }
    // An invalid QVariant stands for a dive without that place. The two places are inserted after
    // the extra columns and replace equal keys there. The tree is read again at the end, so the
    // returned dive can be shown at once.
    int Dive(const QVariant &location, const QVariant &site, const QVariantMap &more = {})
    {
        QVariantMap columns = more;
        columns.insert(QStringLiteral("T_CUSTOM3"), location);
        columns.insert(QStringLiteral("T_CUSTOM4"), site);
        const int log = logbook::AddDiveLog(*m_data, m_user, QStringLiteral("Reef"), 1, kStart, {}, columns);
        m_data->RefreshDataSet1(m_data->TreeSlot);
        return log;
    }
    // A failed assertion leaves only this helper, not the calling test, which goes on with its own
    // checks.
    void Show(int log)
    {
        m_page->SetValues(log, -1);
        ASSERT_TRUE(m_dialogs.Messages().isEmpty()) << Messages();
    }
    // Picks an entry by its exact text, case included. The tests then call the page's change
    // handler themselves, as a choice made by the user would.
    void Choose(QComboBox *combo, const QString &text)
    {
        const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
    }
    // True while the tree's data set has its controls disabled. A handler that returns early
    // without enabling them again would leave the tree frozen, so the tests ask this after adding
    // or cancelling.
    bool TreeHeld() { return m_data->GetDataSet(m_data->TreeSlot)->ControlsDisabled(); }

    int m_dahab = -1, m_sharm = -1, m_blueHole = -1;
};

struct PlaceListCase {
    const char *name;
    QVariant location, site; // T_CUSTOM3, T_CUSTOM4
    QStringList locations;
    QString shownLocation;
    QStringList sites;
    QString shownSite;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const PlaceListCase &c, std::ostream *out)
{
    *out << c.name;
}

class PlaceListTest : public PlacesTest, public ::testing::WithParamInterface<PlaceListCase>
{
};

TEST_P(PlaceListTest, TheListsShowTheUsersPlacesAndTheLogsOwnTexts)
{
    const PlaceListCase &c = GetParam();
    Show(Dive(c.location, c.site));
    EXPECT_EQ(Entries(m_page->dxLocation), c.locations);
    EXPECT_EQ(m_page->dxLocation->currentText(), c.shownLocation);
    EXPECT_EQ(Entries(m_page->dxSite), c.sites);
    EXPECT_EQ(m_page->dxSite->currentText(), c.shownSite);
}

// The location list begins with an empty entry, so that a dive can be without a location. The site
// list has none.
const QStringList kLocations = {"", "Dahab", "Sharm"};
// The sites of both locations sorted together, as expected when no location item narrows the list.
const QStringList kAllSites = {"Blue Hole", "Canyon", "Jolanda", "Ras Mohammed"};

// A location's item narrows the sites to its own, and the dive's site is added if it is missing:
// Dahab gives Blue Hole and Canyon, and a dive at Jolanda makes three. Atlantis has no item, so it
// is appended after Sharm out of alphabetical order, and every site is offered. The case names
// become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Places, PlaceListTest,
    ::testing::Values(
        PlaceListCase{"NoLocation", QVariant(), QVariant(), kLocations, "", kAllSites, ""},
        PlaceListCase{
            "LocationWithItsSite", "Dahab", "Canyon", kLocations, "Dahab", {"Blue Hole", "Canyon"}, "Canyon"},
        PlaceListCase{"SiteOfAnotherLocationIsListedToo",
                      "Dahab",
                      "Jolanda",
                      kLocations,
                      "Dahab",
                      {"Blue Hole", "Canyon", "Jolanda"},
                      "Jolanda"},
        PlaceListCase{"LocationTextWithoutItemShowsLastWithEverySite",
                      "Atlantis",
                      "Canyon",
                      {"", "Dahab", "Sharm", "Atlantis"},
                      "Atlantis",
                      kAllSites,
                      "Canyon"},
        PlaceListCase{"SiteTextWithoutItemShowsLast",
                      "Sharm",
                      "Thistlegorm",
                      {"", "Dahab", "Sharm"},
                      "Sharm",
                      {"Jolanda", "Ras Mohammed", "Thistlegorm"},
                      "Thistlegorm"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlacesTest, TwoLocationsOfOneNameAreBothListedAndTheFirstIsTaken)
{
    // The second Dahab has a site of its own, which shows which of the two was taken: Lighthouse
    // must not be among the sites.
    const int second = Place(ikLocation, "Dahab", m_user.locations);
    Place(ikSite, "Lighthouse", second);
    Show(Dive("Dahab", QVariant()));
    EXPECT_EQ(Entries(m_page->dxLocation), QStringList({"", "Dahab", "Dahab", "Sharm"}));
    // Index 0 is the empty entry, so 1 is the first Dahab.
    EXPECT_EQ(m_page->dxLocation->currentIndex(), 1);
    EXPECT_EQ(m_page->FLocationId, m_dahab);
    EXPECT_EQ(Entries(m_page->dxSite), QStringList({"Blue Hole", "Canyon"}));
}

struct SiteChoiceCase {
    const char *name;
    QString chosen;
    QString location; // T_CUSTOM3 afterwards
};

void PrintTo(const SiteChoiceCase &c, std::ostream *out)
{
    *out << c.name;
}

class SiteChoiceTest : public PlacesTest, public ::testing::WithParamInterface<SiteChoiceCase>
{
};

TEST_P(SiteChoiceTest, ChoosingASiteTakesOverItsLocation)
{
    const SiteChoiceCase &c = GetParam();
    // The two names differ only in the apostrophe and belong to different locations, so a lookup
    // that drops or mangles it gives the wrong location.
    Place(ikSite, "Shark's Reef", m_sharm);
    Place(ikSite, "Sharks Reef", m_dahab);
    // A site name under two locations: the older location is found first.
    Place(ikSite, "Lighthouse", m_sharm);
    Place(ikSite, "Lighthouse", m_dahab);
    // With no location on the dive every site is listed, so any of them can be chosen.
    const int log = Dive(QVariant(), QVariant());
    Show(log);
    Choose(m_page->dxSite, c.chosen);
    m_page->dxSiteChange(m_page->dxSite);
    EXPECT_EQ(Stored(log, "T_CUSTOM4").toString(), c.chosen);
    EXPECT_EQ(Stored(log, "T_CUSTOM3").toString(), c.location);
    EXPECT_EQ(m_page->dxLocation->currentText(), c.location);
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << Messages();
}

INSTANTIATE_TEST_SUITE_P(
    Sites, SiteChoiceTest,
    ::testing::Values(SiteChoiceCase{"SiteOfDahab", "Blue Hole", "Dahab"},
                      SiteChoiceCase{"SiteOfSharm", "Jolanda", "Sharm"},
                      SiteChoiceCase{"ApostropheMatchedExactly", "Shark's Reef", "Sharm"},
                      SiteChoiceCase{"WithoutApostrophe", "Sharks Reef", "Dahab"},
                      SiteChoiceCase{"UnderSeveralLocationsTakesTheFirst", "Lighthouse", "Dahab"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlacesTest, ChoosingALocationStoresItAndListsItsSitesKeepingTheSite)
{
    const int log = Dive("Dahab", "Canyon");
    Show(log);
    Choose(m_page->dxLocation, QStringLiteral("Sharm"));
    m_page->dxLocationChange(m_page->dxLocation);
    EXPECT_EQ(Stored(log, "T_CUSTOM3").toString(), "Sharm");
    EXPECT_EQ(Stored(log, "T_CUSTOM4").toString(), "Canyon");
    EXPECT_EQ(m_page->FLocationId, m_sharm);
    // Canyon belongs to Dahab, but it is the dive's site and is kept: it joins Sharm's two sites
    // in alphabetical place.
    EXPECT_EQ(Entries(m_page->dxSite), QStringList({"Canyon", "Jolanda", "Ras Mohammed"}));
    EXPECT_EQ(m_page->dxSite->currentText(), "Canyon");
}

struct NewPlaceCase {
    const char *name;
    bool site;
    int length;          // of the typed name
    bool shortenedAfter; // a second answer of 100 characters follows the refused one
};

void PrintTo(const NewPlaceCase &c, std::ostream *out)
{
    *out << c.name;
}

class NewPlaceTest : public PlacesTest, public ::testing::WithParamInterface<NewPlaceCase>
{
};

// With 101 characters the first answer is refused with a message, the box opens again, and the
// second answer of 100 is stored. With exactly 100 the first answer is taken and no message
// appears.
TEST_P(NewPlaceTest, ANameOfAtMostOneHundredCharactersIsAddedLongerOnesAreAskedAgain)
{
    const NewPlaceCase &c = GetParam();
    const int log = Dive("Dahab", "Canyon");
    Show(log);
    const QString typed(c.length, QLatin1Char('x'));
    const QString stored(100, QLatin1Char('y'));
    // The answers are used in the order given, so the refused name comes first and the shorter one
    // waits for the second box.
    m_dialogs.AnswerInput(typed);
    if (c.shortenedAfter)
        m_dialogs.AnswerInput(stored);
    if (c.site)
        m_page->btnAddSiteClick(m_page->btnAddSite);
    else
        m_page->btnAddLocationClick(m_page->btnAddLocation);
    const QString name = c.shortenedAfter ? stored : typed;
    const QString tooLong =
        c.site ? "Site name's max length is 100 characters" : "location name's max length is 100 characters";
    if (c.shortenedAfter) {
        EXPECT_EQ(m_dialogs.Messages(), QStringList{tooLong});
        // The first box starts empty and the second with the refused name, so the user can shorten
        // it instead of typing it again.
        EXPECT_EQ(m_dialogs.startTexts, QStringList({QString(), typed}));
    } else {
        EXPECT_TRUE(m_dialogs.Messages().isEmpty());
    }
    const ItemKind kind = c.site ? ikSite : ikLocation;
    // Exactly one row also shows that the refused attempt left nothing behind under the final
    // name.
    EXPECT_EQ(logbook::CountRows(*m_data, "ITEMS", "TYPE = ? AND NAME = ? AND USERID = ?",
                                 {kind, name, m_user.user}),
              1);
    EXPECT_EQ(Stored(log, c.site ? "T_CUSTOM4" : "T_CUSTOM3").toString(), name);
    if (!c.site) {
        EXPECT_EQ(Stored(log, "T_CUSTOM4").toString(), ""); // a new location clears the site
    }
    EXPECT_FALSE(TreeHeld());
}

INSTANTIATE_TEST_SUITE_P(Names, NewPlaceTest,
                         ::testing::Values(NewPlaceCase{"LocationOf100", false, 100, false},
                                           NewPlaceCase{"LocationOf101", false, 101, true},
                                           NewPlaceCase{"SiteOf100", true, 100, false},
                                           NewPlaceCase{"SiteOf101", true, 101, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlacesTest, ANewLocationGoesUnderTheLocationsFolderAndIsShown)
{
    const int log = Dive("Dahab", "Canyon");
    Show(log);
    m_dialogs.AnswerInput(QStringLiteral("Marsa Alam"));
    m_page->btnAddLocationClick(m_page->btnAddLocation);
    // The id is looked up through the page, so this also checks that the new location can be found
    // by its name.
    const int id = m_page->GetLocationID(QStringLiteral("Marsa Alam"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(Stored(id, "PARENT").toInt(), m_data->LocationFolderId);
    EXPECT_EQ(Stored(id, "ICONID").toInt(), 9);
    // The new name is sorted in between Dahab and Sharm, not appended like a text without an item.
    EXPECT_EQ(Entries(m_page->dxLocation), QStringList({"", "Dahab", "Marsa Alam", "Sharm"}));
    EXPECT_EQ(m_page->dxLocation->currentText(), "Marsa Alam");
    EXPECT_TRUE(m_page->dxSite->currentText().isEmpty());
}

// Only a location that exists as an item can be a parent. A dive without a location, or with a
// text that matches no item, sends the new site to the locations folder.
struct NewSiteCase {
    const char *name;
    QVariant location;  // the log's T_CUSTOM3
    bool underLocation; // else under the locations folder
};

void PrintTo(const NewSiteCase &c, std::ostream *out)
{
    *out << c.name;
}

class NewSiteTest : public PlacesTest, public ::testing::WithParamInterface<NewSiteCase>
{
};

TEST_P(NewSiteTest, ANewSiteGoesUnderTheLogsLocationItem)
{
    const NewSiteCase &c = GetParam();
    const int log = Dive(c.location, QVariant());
    Show(log);
    m_dialogs.AnswerInput(QStringLiteral("Eel Garden"));
    m_page->btnAddSiteClick(m_page->btnAddSite);
    // The result is the number of rows found. It must be 1 before going on, because the fields
    // below are read from that row.
    ASSERT_EQ(m_data->RefreshDataSet2(
                  m_data->QuerySlot,
                  QStringLiteral("SELECT PARENT, ICONID FROM ITEMS WHERE NAME = ? AND TYPE = ?"),
                  {QStringLiteral("Eel Garden"), static_cast<int>(ikSite)}),
              1);
    EXPECT_EQ(m_data->ReadField(m_data->QuerySlot, "PARENT").toInt(),
              c.underLocation ? m_dahab : m_data->LocationFolderId);
    EXPECT_EQ(m_data->ReadField(m_data->QuerySlot, "ICONID").toInt(), 8);
    EXPECT_EQ(Stored(log, "T_CUSTOM4").toString(), "Eel Garden");
    EXPECT_EQ(m_page->dxSite->currentText(), "Eel Garden");
    // Each location is listed once, the log's own text included.
    const QStringList locations = Entries(m_page->dxLocation);
    // Adding a site may fill the location list again, and a text without an item, such as
    // Atlantis, must not be appended a second time.
    for (const QString &location : locations)
        EXPECT_EQ(locations.count(location), 1) << location.toStdString();
    EXPECT_FALSE(TreeHeld());
}

INSTANTIATE_TEST_SUITE_P(Sites, NewSiteTest,
                         ::testing::Values(NewSiteCase{"UnderTheLocation", "Dahab", true},
                                           NewSiteCase{"NoLocation", QVariant(), false},
                                           NewSiteCase{"LocationTextWithoutItem", "Atlantis", false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlacesTest, ACancelledOrEmptyInputBoxChangesNothingAndLeavesTheTreeUpdating)
{
    const int log = Dive("Dahab", "Canyon");
    Show(log);
    const int items = logbook::CountRows(*m_data, "ITEMS");
    // No value is a cancelled box, and an empty string is one confirmed with nothing typed. Both
    // must leave the places alone.
    for (const std::optional<QString> &answer :
         {std::optional<QString>(), std::optional<QString>(QString())}) {
        m_dialogs.AnswerInput(answer);
        m_page->btnAddLocationClick(m_page->btnAddLocation);
        // Each click opens a box of its own, so the answer is scripted twice in every round.
        m_dialogs.AnswerInput(answer);
        m_page->btnAddSiteClick(m_page->btnAddSite);
        EXPECT_FALSE(TreeHeld());
    }
    EXPECT_EQ(logbook::CountRows(*m_data, "ITEMS"), items);
    EXPECT_EQ(Stored(log, "T_CUSTOM3").toString(), "Dahab");
    EXPECT_EQ(Stored(log, "T_CUSTOM4").toString(), "Canyon");
    EXPECT_TRUE(m_dialogs.Messages().isEmpty());
}

TEST_F(PlacesTest, APickListTextThatIsNotListedShowsAsTheTextAndIsNeverAdded)
{
    // Type 39 fills the weather list and type 208 the buddy list. Rain belongs to the other user
    // and must not be offered to Anna.
    for (const auto &[user, type, text] :
         {std::tuple{m_user.user, 39, "Sunny"}, std::tuple{m_user.user, 39, "Cloudy"},
          std::tuple{m_other.user, 39, "Rain"}, std::tuple{m_user.user, 208, "Ben"}})
        logbook::InsertRow(*m_data, QStringLiteral("Lists"),
                           {{QStringLiteral("UserId"), user},
                            {QStringLiteral("Type"), type},
                            {QStringLiteral("Description"), QString::fromLatin1(text)}},
                           QStringLiteral("Id"));
    const int log = Dive("Dahab", "Canyon",
                         {{QStringLiteral("T_CUSTOM11"), "Foggy"}, {QStringLiteral("T_CUSTOM8"), "Ben"}});
    Show(log);
    EXPECT_EQ(Entries(m_page->dxWeather), QStringList({"Cloudy", "Sunny"}));
    // Index -1 with a text in the edit field is how a stored value outside the list appears: it is
    // shown but not made an entry. Ben is listed, so that box gets a real index.
    EXPECT_EQ(m_page->dxWeather->currentIndex(), -1);
    EXPECT_EQ(m_page->dxWeather->currentText(), "Foggy");
    EXPECT_EQ(Entries(m_page->dxDiveBuddy), QStringList({"Ben"}));
    EXPECT_EQ(m_page->dxDiveBuddy->currentIndex(), 0);
    // Typed and stored, then shown again as the text on the next load.
    m_page->dxWeather->setEditText(QStringLiteral("Misty"));
    m_page->dxComboTextChange(m_page->dxWeather);
    EXPECT_EQ(Stored(log, "T_CUSTOM11").toString(), "Misty");
    Show(log);
    EXPECT_EQ(Entries(m_page->dxWeather), QStringList({"Cloudy", "Sunny"}));
    EXPECT_EQ(m_page->dxWeather->currentText(), "Misty");
    // Still the four rows inserted above: neither Foggy nor Misty was added to the pick lists.
    EXPECT_EQ(logbook::CountRows(*m_data, "Lists"), 4);
}

TEST_F(PlacesTest, CustomCaptionsComeFromTheIniFileAndADoubleClickChangesThem)
{
    TIniFile(platform::IniFilePath())
        .WriteString(QStringLiteral("Settings"), QStringLiteral("CUSTOM2"), QStringLiteral("Camera"));
    // The page was shown before the INI file was written, so the test leaves the details tab and
    // enters it again to have the captions read.
    m_page->PageControlDiveInfo->SetActivePage(m_page->TabNotes);
    m_page->PageControlDiveInfo->SetActivePage(m_page->TabDetails);
    QApplication::processEvents();
    EXPECT_EQ(m_page->lblCustom[0]->text(), "Custom 1");
    EXPECT_EQ(m_page->lblCustom[1]->text(), "Camera");
    EXPECT_EQ(m_page->lblCustom[1]->toolTip(), "DoubleClick to change title");

    // The file is opened anew on each call, so the value comes from what was really written. The
    // default tells a missing key from an empty one.
    auto stored = [] {
        return TIniFile(platform::IniFilePath())
            .ReadString(QStringLiteral("Settings"), QStringLiteral("CUSTOM1"), QStringLiteral("<none>"));
    };
    // A cancelled box, an empty text and the unchanged caption all count as no change, so the key
    // must not even be created.
    for (const std::optional<QString> &answer :
         {std::optional<QString>(), std::optional<QString>(QString()), std::optional<QString>("Custom 1")}) {
        m_dialogs.AnswerInput(answer);
        m_page->lblCustomDblClick(0);
        EXPECT_EQ(stored(), "<none>");
        EXPECT_EQ(m_page->lblCustom[0]->text(), "Custom 1");
    }
    m_dialogs.AnswerInput(QStringLiteral("Buddy's camera"));
    m_page->lblCustomDblClick(0);
    EXPECT_EQ(stored(), "Buddy's camera");
    EXPECT_EQ(m_page->lblCustom[0]->text(), "Buddy's camera");
    EXPECT_EQ(m_dialogs.Calls().back().caption, "Change caption");
    // The recorded text is the caption from before the change, which shows that the box was
    // offered the old one.
    EXPECT_EQ(m_dialogs.Calls().back().text, "Custom 1");
}

} // namespace
