// The travel report page offscreen on Anna's logbook, which also holds another user's places: country and
// state, a new and an existing report, the two log lists, the location and site lists, and sending
// through the community panel against the loopback service.
#include "CommunityFixture.h"

#include "community/TfraVSTravelReport.h"
#include "community/TfraVScom.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTreeWidget>

#include <gmock/gmock.h>

using testing::ElementsAre;

// Googletest finds PrintTo by argument-dependent lookup, so it has to sit in the namespace of
// QString, which these macros open when Qt is built inside one. With it a failed comparison prints
// readable text in quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace
{
// Keeps the order of the box and its duplicates, so two locations of one name show up as two
// entries.
QStringList Entries(const QComboBox *box)
{
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i);
    return entries;
}

// Reads column 1, the visible name. Column 0 is hidden in the log lists.
QStringList Names(const QTreeWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        names << list->topLevelItem(i)->text(1);
    // Sorted, so the checks depend on which logs a list holds and not on the order of its rows.
    names.sort();
    return names;
}

// Replaces the selection by every row whose name matches exactly. A name that is not in the list
// selects nothing and raises no failure here; it shows only in the checks after the button click.
void Select(QTreeWidget *list, const QStringList &names)
{
    list->clearSelection();
    for (const QString &name : names)
        for (QTreeWidgetItem *row : list->findItems(name, Qt::MatchExactly, 1))
            row->setSelected(true);
}

// A community panel on the logbook with an owner that takes its notifications and does nothing.
struct OwnedPanel {
    // The body runs after both members are built, so the panel gets the address of a finished
    // owner.
    explicit OwnedPanel(TNembo9Data *data) { panel.SetDB(data, &owner); }
    class Owner : public MNotifier
    {
    public:
        void Notify(QObject *, unsigned, int, int) override {}
    } owner;
    // Declared after the owner, so it is destroyed first and its notifier outlives it.
    TfraVScom panel;
};

// Each test starts with a filled logbook and a visible page that has no report yet. A test then
// hands one over, through ShowExisting or SetTravelReport. The page keeps the pointer and writes
// into that record, which is why the checks read the record and not just the widgets.
class TravelReportPageTest : public ConnectionTest
{
protected:
    TravelReportPageTest()
    {
        // Only has to differ from the user's own id, so that the page must filter on USERID.
        const int other = m_user + 1000;
        // Rows of type 37 end up in the location list. Rows of type 36 carry a location's id as
        // PARENT and end up in the site list. The apostrophe in the name also has to survive the
        // page's lookup by name.
        m_reefs = AddPlace(m_user, 37, QStringLiteral("Raja's Reefs"), -1);
        AddPlace(m_user, 36, QStringLiteral("Cape Kri"), m_reefs);
        AddPlace(m_user, 36, QStringLiteral("Blue Magic"), m_reefs);
        // Two locations of the same name, each with one site, give the case in which a name leads
        // to no single id.
        const int north = AddPlace(m_user, 37, QStringLiteral("Komodo"), -1);
        const int south = AddPlace(m_user, 37, QStringLiteral("Komodo"), -1);
        AddPlace(m_user, 36, QStringLiteral("Batu Bolong"), north);
        AddPlace(m_user, 36, QStringLiteral("Crystal Rock"), south);
        // Another diver's places in the same logbook.
        const int others = AddPlace(other, 37, QStringLiteral("Ben's Bay"), -1);
        AddPlace(other, 36, QStringLiteral("Ben's Wall"), others);
        // Carries the same name as one of the user's sites, so a site search by name alone would
        // return two rows.
        AddPlace(other, 36, QStringLiteral("Cape Kri"), others);

        // The three own-log lists run in parallel: index 1 is log 12, "Blue Magic", of 2024-03-02.
        // They must stay equally long and in the same order.
        m_report.OwnLogIds = {QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13"),
                              QStringLiteral("14")};
        m_report.OwnLogNames = {QStringLiteral("Cape Kri #1"), QStringLiteral("Blue Magic"),
                                QStringLiteral("Sardine Reef"), QStringLiteral("Melissa's Garden")};
        m_report.OwnLogDates = {QStringLiteral("2024-03-01"), QStringLiteral("2024-03-02"),
                                QStringLiteral("2024-03-03"), QStringLiteral("2024-03-04")};
        m_page.resize(760, 460);
        m_page.SetDB(m_data.get());
        // Only records the call, so saving sends nothing unless a test puts its own handler here.
        m_page.OnTravelReport = [this](QObject *sender, Nembo9TravelReport *record, bool send,
                                       bool newReport) {
            m_calls.push_back({sender, record, send, newReport});
        };
        // A child widget counts as visible only once its window is shown. Without this, the check
        // that an image field is hidden would pass for any field.
        m_page.show();
    }

    // Returns the new row's id by reading the highest ITEMID right after the insert, so no other
    // insert may come between the two. The row count is checked with EXPECT because ASSERT needs a
    // function that returns void.
    int AddPlace(int user, int type, const QString &name, int parent)
    {
        EXPECT_EQ(m_data->ExecQuery(
                      QStringLiteral("INSERT INTO ITEMS (USERID, PARENT, TYPE, NAME) VALUES (?, ?, ?, ?)"),
                      {user, parent, type, name}),
                  1);
        m_data->RefreshDataSet2(m_data->QuerySlot, QStringLiteral("SELECT MAX(ITEMID) AS ID FROM ITEMS"));
        return m_data->ReadField(m_data->QuerySlot, QStringLiteral("ID")).toInt();
    }

    // Picks an entry the way a user does. A text that is missing fails the test but leaves only
    // this function, so the caller runs on with the old choice.
    void Choose(QComboBox *box, const QString &text)
    {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        // Qt emits activated for user input only, not for setCurrentIndex, so the page's handler
        // would not run without this.
        emit box->activated(index);
    }

    // An existing report as the panel downloads it.
    void ShowExisting(const QString &country, const QString &state)
    {
        // Sets the fields of the report itself and leaves the own logs from the constructor. A
        // test may change the record or the page afterwards and call this again to start over.
        m_report.VSID = 7;
        m_report.Title = QStringLiteral("Raja Ampat 2024");
        m_report.StartDate = TDateTime::EncodeDate(2024, 3, 1);
        m_report.EndDate = TDateTime::EncodeDate(2024, 3, 12);
        m_report.Country = country;
        m_report.State = state;
        // Location and site are kept as names, not ids; the page has to find the rows that belong
        // to them.
        m_report.Location = QStringLiteral("Raja's Reefs");
        m_report.Site = QStringLiteral("Cape Kri");
        m_report.Report = QStringLiteral("Manta rays at Blue Magic.\nCurrents at Cape Kri.");
        m_report.Published = true;
        m_report.Images = {QStringLiteral("/pictures/manta.jpg")};
        // Log 12 is also among the own logs, so it has to appear in the report's list and be left
        // out of the other one.
        m_report.LogIds = {QStringLiteral("12")};
        m_report.LogNames = {QStringLiteral("Blue Magic")};
        m_report.LogDates = {QStringLiteral("2024-03-02")};
        m_page.SetTravelReport(&m_report, false);
    }

    struct Call {
        QObject *sender;
        Nembo9TravelReport *record;
        bool send;
        bool newReport;
    };
    // Declared before the page, so the record is still there when the page that points to it is
    // destroyed.
    Nembo9TravelReport m_report;
    TfraVSTravelReport m_page;
    std::vector<Call> m_calls;
    // ITEMID of "Raja's Reefs", to compare with the id the page finds by name.
    int m_reefs = -1;
};

TEST_F(TravelReportPageTest, TheCountryListHoldsTheCountriesAndOnlyTheUnitedStatesHasStates)
{
    ASSERT_EQ(m_page.Country->count(), TCountry::Count);
    EXPECT_EQ(m_page.Country->itemText(0), QStringLiteral("Afganistan"));
    EXPECT_EQ(m_page.Country->itemText(TCountry::Count - 1), QStringLiteral("Zimbabwe"));
    // Choosing a country writes into the record at once, so the page needs one first.
    m_page.SetTravelReport(&m_report, true);

    Choose(m_page.Country, QStringLiteral("United States"));
    EXPECT_EQ(m_page.State->count(), TState::Count);
    EXPECT_TRUE(m_page.State->isEnabled());
    // The code and not the shown name is stored, and without a call to SaveTravelReport.
    EXPECT_EQ(m_report.Country, QStringLiteral("US"));
    EXPECT_EQ(m_report.State, QString());
    // Goes from the code to its index and from there to the shown name, so the test need not spell
    // the entry.
    Choose(m_page.State, TState().GetStateName(TState().Codes().indexOf(QStringLiteral("FL"))));
    m_page.SaveTravelReport();
    EXPECT_EQ(m_report.State, QStringLiteral("FL"));

    // Leaving the United States empties the state box and also clears the "FL" that was already
    // saved.
    Choose(m_page.Country, QStringLiteral("Indonesia"));
    EXPECT_EQ(m_page.State->count(), 0);
    EXPECT_FALSE(m_page.State->isEnabled());
    EXPECT_EQ(m_report.Country, QStringLiteral("ID"));
    EXPECT_EQ(m_report.State, QString());
}

TEST_F(TravelReportPageTest, ChoosingAStateSwitchesTheCountryToTheUnitedStatesWithoutSaving)
{
    ShowExisting(QStringLiteral("US"), QStringLiteral("HI"));
    Choose(m_page.Country, QStringLiteral("Mexico")); // saves "MX", empties the states
    // Choosing Mexico has emptied the box, so the list is put back by hand to have a state to
    // choose.
    m_page.State->addItems(TState());                 // a state list still offered
    m_page.State->setEnabled(true);
    Choose(m_page.State, TState().GetStateName(0));
    // Box and record differ on purpose here: the box has moved to the United States, while the
    // record keeps "MX" from the last country chosen by hand.
    EXPECT_EQ(m_page.Country->currentText(), QStringLiteral("United States"));
    EXPECT_EQ(m_report.Country, QStringLiteral("MX"));
}

TEST_F(TravelReportPageTest, AShownReportChoosesItsCountryAndStateByCode)
{
    // The shown fields are what the boxes must display after loading; the saved ones are what
    // SaveTravelReport must write back from those boxes.
    struct Case {
        const char *country;
        const char *state;
        const char *shownCountry;
        int states;
        QString shownState;
        const char *savedCountry;
        const char *savedState;
    };
    const QString hawaii = TState().GetStateName(TState().Codes().indexOf(QStringLiteral("HI")));
    // Codes match in either case and are saved in capitals, so "us" comes back as "US". An unknown
    // code selects nothing, so "XX" shows an empty box and is saved as an empty text.
    const Case cases[] = {
        {"US", "HI", "United States", TState::Count, hawaii, "US", "HI"},
        {"us", "hi", "United States", TState::Count, hawaii, "US", "HI"},
        {"ID", "", "Indonesia", 0, QString(), "ID", ""},
        {"", "", "", 0, QString(), "", ""},
        {"XX", "", "", 0, QString(), "", ""},
    };
    // The same page and record serve all cases. "ID" right after "us" therefore also shows that
    // the states of the report before are removed.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.country);
        ShowExisting(QString::fromLatin1(c.country), QString::fromLatin1(c.state));
        EXPECT_EQ(m_page.Country->currentText(), QString::fromLatin1(c.shownCountry));
        EXPECT_EQ(m_page.State->count(), c.states);
        EXPECT_EQ(m_page.State->isEnabled(), c.states > 0);
        EXPECT_EQ(m_page.State->currentText(), c.shownState);
        m_page.SaveTravelReport();
        EXPECT_EQ(m_report.Country, QString::fromLatin1(c.savedCountry));
        EXPECT_EQ(m_report.State, QString::fromLatin1(c.savedState));
    }
}

TEST_F(TravelReportPageTest, ANewReportAndAnExistingOneShowTheirFields)
{
    ShowExisting(QStringLiteral("ID"), QString());
    EXPECT_EQ(m_page.btnSave->text(), QStringLiteral("Update"));
    EXPECT_EQ(m_page.dxReportName->text(), QStringLiteral("Raja Ampat 2024"));
    EXPECT_EQ(m_page.dtpStartDate->date(), QDate(2024, 3, 1));
    EXPECT_EQ(m_page.dtpEndDate->date(), QDate(2024, 3, 12));
    EXPECT_EQ(m_page.txtReport->toPlainText(), m_report.Report);
    EXPECT_TRUE(m_page.cbPublished->isChecked());
    EXPECT_EQ(m_page.Location->currentText(), QStringLiteral("Raja's Reefs"));
    EXPECT_EQ(m_page.Site->currentText(), QStringLiteral("Cape Kri"));
    // The record holds one picture, so the first field shows its path and the second its
    // placeholder text.
    EXPECT_EQ(m_page.dxImage1->text(), QStringLiteral("/pictures/manta.jpg"));
    EXPECT_EQ(m_page.dxImage2->text(), QStringLiteral("Not in use yet!"));
    EXPECT_FALSE(m_page.dxImage1->isVisible());
    EXPECT_FALSE(m_page.btnBrowseImage1->isEnabled());

    // The panel's new report: today's dates, an empty title and text.
    Nembo9TravelReport fresh;
    fresh.StartDate = TDateTime::Now();
    fresh.EndDate = TDateTime::Now();
    // A state without a country, to show that loading a new report clears it in the record itself,
    // before any save.
    fresh.State = QStringLiteral("HI");
    m_page.SetTravelReport(&fresh, true);
    EXPECT_EQ(m_page.btnSave->text(), QStringLiteral("Add "));
    EXPECT_EQ(m_page.dtpStartDate->date(), QDate::currentDate());
    EXPECT_EQ(m_page.dtpEndDate->date(), QDate::currentDate());
    // An empty country code leaves the box without a choice, where index 0 would be the first
    // country.
    EXPECT_EQ(m_page.Country->currentIndex(), -1);
    EXPECT_EQ(m_page.txtReport->toPlainText(), QString());
    EXPECT_FALSE(m_page.cbPublished->isChecked());
    EXPECT_EQ(fresh.State, QString());
    EXPECT_EQ(m_page.Location->currentIndex(), -1);
    // No location is chosen, so there is nothing to list sites for.
    EXPECT_EQ(m_page.Site->count(), 0);
    // Saving takes every image text that is not empty, in order.
    m_page.dxImage2->clear();
    m_page.SaveTravelReport();
    // The new report brought no pictures, so the first field still holds the path of the report
    // shown before. The second was just cleared and is skipped, and the third adds its placeholder
    // text: three fields, two entries.
    EXPECT_EQ(fresh.Images,
              (QStringList{QStringLiteral("/pictures/manta.jpg"), QStringLiteral("Not in use yet!")}));
    EXPECT_EQ(fresh.Country, QString());
}

TEST_F(TravelReportPageTest, LogsAlreadyInTheReportAreNotOfferedAndMoveBothWays)
{
    ShowExisting(QStringLiteral("ID"), QString());
    EXPECT_THAT(Names(m_page.dxDiveLogsListIN), ElementsAre("Blue Magic"));
    // These are the own logs without the linked one: 11, 13 and 14 remain once 12 is taken out.
    EXPECT_THAT(Names(m_page.dxDiveLogsListALL),
                ElementsAre("Cape Kri #1", "Melissa's Garden", "Sardine Reef"));
    EXPECT_TRUE(m_page.dxDiveLogsListIN->isColumnHidden(0));

    Select(m_page.dxDiveLogsListALL, {QStringLiteral("Sardine Reef"), QStringLiteral("Melissa's Garden")});
    m_page.btnTo->click();
    // The buttons change the record directly; no save is needed for the lists to follow.
    EXPECT_EQ(m_report.LogIds.size(), 3);
    EXPECT_THAT(Names(m_page.dxDiveLogsListALL), ElementsAre("Cape Kri #1"));

    Select(m_page.dxDiveLogsListIN, {QStringLiteral("Sardine Reef")});
    m_page.btnFrom->click();
    // The ids start as 12, grow to 12, 13 and 14 in three entries, and end as 12 and 14 when
    // "Sardine Reef" goes back.
    EXPECT_EQ(m_report.LogIds, (QStringList{QStringLiteral("12"), QStringLiteral("14")}));
    // Names and dates have to lose the same index as the ids, or a log would carry the data of
    // another.
    EXPECT_EQ(m_report.LogNames,
              (QStringList{QStringLiteral("Blue Magic"), QStringLiteral("Melissa's Garden")}));
    EXPECT_EQ(m_report.LogDates, (QStringList{QStringLiteral("2024-03-02"), QStringLiteral("2024-03-04")}));
    EXPECT_THAT(Names(m_page.dxDiveLogsListALL), ElementsAre("Cape Kri #1", "Sardine Reef"));
}

TEST_F(TravelReportPageTest, OnlyTheUsersOwnLocationsAndSitesAreOfferedAndFoundByName)
{
    ShowExisting(QStringLiteral("ID"), QString());
    // Both entries named "Komodo" are kept, and the other user's "Ben's Bay" is missing.
    EXPECT_THAT(Entries(m_page.Location), ElementsAre("Raja's Reefs", "Komodo", "Komodo"));
    EXPECT_EQ(m_page.m_locationId, m_reefs);
    EXPECT_THAT(Entries(m_page.Site), ElementsAre("Cape Kri", "Blue Magic"));
    // A location of another user gives the same -1 as a name that does not exist.
    EXPECT_EQ(m_page.GetLocationID(QStringLiteral("Ben's Bay")), -1);
    EXPECT_EQ(m_page.GetLocationID(QStringLiteral("Nowhere")), -1);

    // A name that two locations carry: no id, so only the sites named like the site name are offered.
    Choose(m_page.Location, QStringLiteral("Komodo"));
    EXPECT_EQ(m_page.m_locationId, -1);
    EXPECT_EQ(m_page.Location->currentText(), QStringLiteral("Komodo"));
    // Two rows in the logbook have this name, but just the user's own is offered. The sites below
    // the two "Komodo" locations are left out, as no id says which one is meant.
    EXPECT_THAT(Entries(m_page.Site), ElementsAre("Cape Kri"));

    // This name leads to one id again, which brings back the full site list and makes "Blue Magic"
    // available to choose.
    Choose(m_page.Location, QStringLiteral("Raja's Reefs"));
    Choose(m_page.Site, QStringLiteral("Blue Magic"));
    m_page.SaveTravelReport();
    EXPECT_EQ(m_report.Location, QStringLiteral("Raja's Reefs"));
    EXPECT_EQ(m_report.Site, QStringLiteral("Blue Magic"));
}

TEST_F(TravelReportPageTest, TheImageDialogOffersPicturesAndPutsTheChosenFileInItsField)
{
    ShowExisting(QStringLiteral("ID"), QString());
    // The answers are used up in order: the file goes to the second field's dialog, and the empty
    // answer cancels the third's.
    m_dialogs.AnswerOpenFile(QStringLiteral("/pictures/turtle.gif"));
    m_dialogs.AnswerOpenFile(std::nullopt);
    // The handlers are called directly because click() does nothing on a disabled button.
    m_page.btnBrowseImage2Click();
    m_page.btnBrowseImage3Click(); // cancelled: the field keeps its text
    EXPECT_EQ(m_page.dxImage2->text(), QStringLiteral("/pictures/turtle.gif"));
    EXPECT_EQ(m_page.dxImage3->text(), QStringLiteral("Not in use yet!"));
    ASSERT_FALSE(m_dialogs.Calls().empty());
    // The first recorded call is the dialog of the second image field. The assertion before it
    // guards front() against an empty list.
    const auto &request = m_dialogs.Calls().front().file;
    EXPECT_EQ(request.filter, QStringLiteral("Bitmaps|*.bmp|GIF|*.gif|JPG|*.jpg"));
    EXPECT_EQ(request.initialFolder, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
}

TEST_F(TravelReportPageTest, EachClickOnSaveSendsTheReportThroughThePanel)
{
    // Must come before the first send, so that the requests reach the loopback service.
    PointAt(m_service);
    OwnedPanel owned(m_data.get());
    TfraVScom &panel = owned.panel;
    panel.m_report->StartDate = TDateTime::EncodeDate(2024, 3, 1);
    panel.m_report->EndDate = TDateTime::EncodeDate(2024, 3, 5);
    // Takes the place of the fixture's handler. It sends during the click, so the request has
    // arrived when click() returns, and it captures locals of this test, so it may run only while
    // they live.
    m_page.OnTravelReport = [&](QObject *sender, Nembo9TravelReport *record, bool send, bool newReport) {
        m_calls.push_back({sender, record, send, newReport});
        if (send)
            panel.SendTravelReport();
    };
    // The page edits the panel's own record, which is how the typed title gets into what the panel
    // sends.
    m_page.SetTravelReport(panel.m_report.get(), true);
    m_page.dxReportName->setText(QStringLiteral("Komodo week"));
    m_page.btnSave->click();
    m_page.btnSave->click();
    ASSERT_EQ(m_calls.size(), 2u);
    for (const Call &call : m_calls) {
        EXPECT_EQ(call.sender, &m_page);
        EXPECT_EQ(call.record, panel.m_report.get());
        EXPECT_TRUE(call.send);
        // Holds for the second click too: sending does not turn the page's new report into an
        // existing one.
        EXPECT_TRUE(call.newReport);
    }
    // Filtered by name, so other messages the panel may exchange do not count.
    const QStringList sent = m_service.MessageNames().filter(QStringLiteral("VRV003A"));
    EXPECT_EQ(sent.size(), 2);
    EXPECT_EQ(panel.m_report->Title, QStringLiteral("Komodo week"));
}

TEST_F(TravelReportPageTest, ASavedReportKeepsItsTimesOfDayAndANewOneTakesThePresentTime)
{
    PointAt(m_service);
    OwnedPanel owned(m_data.get());
    TfraVScom &panel = owned.panel;
    m_page.OnTravelReport = [&](QObject *, Nembo9TravelReport *, bool send, bool) {
        if (send)
            panel.SendTravelReport();
    };
    // The dates of the one report the page sent last.
    const auto sent = [this] {
        // Each match overwrites the one before, so the last request wins. Without a match both
        // texts stay empty and the comparison fails.
        std::pair<QString, QString> dates;
        for (const loopback::Request &request : m_service.Requests())
            if (request.requestData == QLatin1String("VRV003A"))
                dates = {request.Text("MSG/STARTDATE"), request.Text("MSG/ENDDATE")};
        m_service.ClearRequests();
        return dates;
    };
    // Both dates carry a time of day that the date pickers hand back no part of, so it can survive
    // only if the page takes it from the record.
    m_service.SetReply(QStringLiteral("VRV012A"),
                       loopback::DocumentReply(loopback::HeaderDocument(
                           "VRV012A", "0", "OK",
                           "<MSG><VSID>22</VSID><TITLE>Egypt 2006</TITLE><STARTDATE>11.03.2006 07:15:00"
                           "</STARTDATE><ENDDATE>19.03.2006 18:30:00</ENDDATE><PUBLIC>NO</PUBLIC></MSG>")));
    struct Case {
        const char *name;
        QDate newEnd; // chosen in the end date's picker; none when invalid
        const char *start;
        const char *end;
    };
    const Case cases[] = {
        {"unchanged", QDate(), "11.03.2006 07:15:00", "19.03.2006 18:30:00"},
        {"another end day", QDate(2006, 3, 20), "11.03.2006 07:15:00", "20.03.2006 18:30:00"},
    };
    for (const Case &c : cases) {
        VSTransferHeaderInfos job;
        job.ItemId = 22;
        job.ItemType = 32;
        job.Total = job.Index = 1;
        // Downloaded again in each pass, because the save of the pass before has written its dates
        // into the same record.
        ASSERT_EQ(panel.m_connection.DownloadTravelReport(job, *panel.m_report), 0) << c.name;
        m_page.SetTravelReport(panel.m_report.get(), false);
        // Only the day changes: 19.03.2006 18:30:00 with the 20th chosen must go out as 20.03.2006
        // 18:30:00.
        if (c.newEnd.isValid())
            m_page.dtpEndDate->setDate(c.newEnd);
        m_service.ClearRequests();
        m_page.btnSave->click();
        EXPECT_EQ(sent(), std::make_pair(QString::fromLatin1(c.start), QString::fromLatin1(c.end))) << c.name;
    }

    // A new report on the 1st of March goes out with the time of day it is sent at.
    panel.m_report->VSID = -1;
    // Both dates are encoded at midnight, so any other time in the request was added while saving.
    panel.m_report->StartDate = TDateTime::EncodeDate(2024, 3, 1);
    panel.m_report->EndDate = TDateTime::EncodeDate(2024, 3, 1);
    m_page.SetTravelReport(panel.m_report.get(), true);
    const QTime before = QTime::currentTime();
    m_page.btnSave->click();
    const QTime after = QTime::currentTime();
    const auto [start, end] = sent();
    for (const QString &text : {start, end}) {
        const QDateTime at = QDateTime::fromString(text, QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        EXPECT_EQ(at.date(), QDate(2024, 3, 1)) << text.toStdString();
        // The request carries whole seconds, so the lower bound is cut to its second. With a start
        // at 10:00:05.700, a sent 10:00:05 would otherwise count as too early.
        EXPECT_GE(at.time(), before.addMSecs(-before.msec())) << text.toStdString();
        EXPECT_LE(at.time(), after) << text.toStdString();
    }
}

TEST_F(TravelReportPageTest, Screenshots)
{
    // A country with states fills both boxes in the picture.
    ShowExisting(QStringLiteral("US"), QStringLiteral("HI"));
    QApplication::processEvents();
    // The pictures are not compared with anything; the test fails only when a file cannot be
    // written.
    ASSERT_TRUE(m_page.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/travel_report_details.png")));
    // The log lists are on another tab, which has to be in front to be grabbed.
    m_page.pagesVSTravelReport->setCurrentWidget(m_page.tabDiveLogs);
    QApplication::processEvents();
    ASSERT_TRUE(m_page.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/travel_report_logs.png")));
}
} // namespace
