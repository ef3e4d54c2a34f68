// Saving a dive log and loading it back: the round trip of a whole dive, the duplicate test, the whole-or-
// nothing save, and what the loads make of older rows.
#include "DiveLogbookTest.h"
#include "LogbookFixture.h"

#include "datastore/helpers/FixString.h"

#include <cmath>
#include <cstdio>

#include <sys/wait.h>
#include <unistd.h>

// Stores fixture dives in a logbook and checks, through the load calls and direct SQL, what went
// into the tables and what comes back. A typical test takes MakeFixtureDive, changes the few
// fields it is about, saves it, and then reads with LoadLog, LoadLogHeader or a plain query.
// Saving writes back into the record it is given (title, end time, bookmark types), so expected
// values come from a copy taken beforehand or from literals. Rows that the save would not produce
// are made by an UPDATE of ITEMS between save and load. The tests share the logbook object m_data
// and the list of error texts m_reports.
class DiveLogSaveLoadTest : public LogbookTest
{
};

TEST_F(DiveLogSaveLoadTest, ASavedDiveLoadsBackWithItsSamplesBookmarksGasChangesAndCylinders)
{
    // Without this call the save puts the default log name into the title, as the header test
    // below shows, and both title comparisons would fail.
    KeepGivenLogNames();
    FixtureDive dive = MakeFixtureDive();
    // Copied before saving because the save may change the record; comparing with the changed
    // record could hide a value altered on its way in.
    const Nembo9Log saved = dive.log;
    const int id = SaveDive(dive);
    ASSERT_GT(id, 0);
    EXPECT_EQ(dive.log.title, saved.title) << "without default log names the title stays";

    Nembo9Log log;
    std::vector<Nembo9Sample> samples;
    // False asks for the samples alone. The bookmarks are then left out of the rows and have to be
    // fetched with GetLogBookmarks.
    ASSERT_EQ(m_data->LoadLog(id, log, false, samples), 0);
    EXPECT_EQ(log.title, saved.title);
    EXPECT_EQ(log.notes, saved.notes);
    EXPECT_DOUBLE_EQ(log.startTime, saved.startTime);
    EXPECT_DOUBLE_EQ(log.endTime, saved.endTime);
    EXPECT_EQ(log.serialNumber, 40123);
    EXPECT_EQ(log.serialText, QStringLiteral("40123"));
    EXPECT_EQ(log.deviceModel, QStringLiteral("Nembo9"));
    EXPECT_EQ(log.modelCode, 0) << "a model name spells no number";
    EXPECT_EQ(log.dcDiveNumber, 2);
    EXPECT_EQ(log.diveSeries, 7);
    EXPECT_EQ(log.diveNumber, 1) << "the first dive of a user gets the first number";
    EXPECT_DOUBLE_EQ(log.maxDepth, saved.maxDepth);
    EXPECT_DOUBLE_EQ(log.cylinderStartPressure, 200000);
    EXPECT_DOUBLE_EQ(log.po2Max, saved.po2Max);
    // Member pointers let one assertion cover all these texts; a further text field joins the
    // round trip by being added to the list.
    for (auto text : {&Nembo9Log::location, &Nembo9Log::site, &Nembo9Log::weather, &Nembo9Log::partner,
                      &Nembo9Log::diveMaster, &Nembo9Log::boatName, &Nembo9Log::cylinderDescription,
                      &Nembo9Log::visibilityText, &Nembo9Log::personalInfo})
        EXPECT_EQ(log.*text, saved.*text);
    EXPECT_EQ(log.customTexts, saved.customTexts);
    EXPECT_EQ(log.tissuePressures, saved.tissuePressures);
    EXPECT_EQ(log.surfaceTime, 3725);
    EXPECT_TRUE(log.hpTransmitter);
    EXPECT_EQ(log.o2Percent2, 36);
    // The three lists run in parallel: index 0 is the starting mix at time 0 and depth 0, index 1
    // is 36 percent at 600 s and depth 18.5.
    EXPECT_EQ(log.gasChangeTimes, (std::vector<int>{0, 600, 1020}));
    EXPECT_EQ(log.gasChangeMixes, (std::vector<int>{32, 36, 50}));
    EXPECT_EQ(log.gasChangeDepths, (std::vector<double>{0, 18.5, 6}));

    ASSERT_EQ(log.sampleCount, 60);
    // A wrong size must stop the test here, since the loop uses the loaded size to index the
    // fixture's samples.
    ASSERT_EQ(samples.size(), 60u);
    for (size_t i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(samples[i].sampleTime, dive.samples[i].sampleTime);
        EXPECT_DOUBLE_EQ(samples[i].depth, dive.samples[i].depth);
        EXPECT_DOUBLE_EQ(samples[i].temperature, dive.samples[i].temperature);
        EXPECT_DOUBLE_EQ(samples[i].tankPressure, dive.samples[i].tankPressure);
        EXPECT_DOUBLE_EQ(samples[i].cylinderPressure, dive.samples[i].cylinderPressure);
        EXPECT_DOUBLE_EQ(samples[i].sacRate, dive.samples[i].sacRate);
        // In a plain load -1 means that the row is no bookmark and has no mix. It differs from 0,
        // which a bookmark without a mix carries in the merged rows.
        EXPECT_EQ(samples[i].bookmarkType, -1);
        EXPECT_EQ(samples[i].oxygenPercent, -1);
        // The loaded point time is a full date and time in days, counted from the row index: row 0
        // is at the start, row 3 is 60 / 86400 of a day later. The tolerance of 1e-9 days is just
        // under 0.1 ms.
        EXPECT_NEAR(samples[i].pointTime, saved.startTime + i * 20 / 86400.0, 1e-9);
    }
    // The table holds no date, only the fraction of a day: 80 s gives about 0.000926. The loads
    // return date and time together, so the stored value can only be checked by SQL.
    EXPECT_NEAR(
        Scalar(QStringLiteral("SELECT POINTTIME FROM TRACKPOINTS WHERE LOGID = ? AND SAMPLETIME = 80"), {id})
            .toDouble(),
        80 / 86400.0, 1e-12)
        << "the sample time as a time of day";

    std::vector<Nembo9Bookmark> bookmarks;
    ASSERT_EQ(m_data->GetLogBookmarks(bookmarks, id), 0);
    ASSERT_EQ(bookmarks.size(), 4u);
    for (size_t i = 0; i < bookmarks.size(); ++i) {
        EXPECT_EQ(bookmarks[i].sampleTime, dive.bookmarks[i].sampleTime);
        // Compared with the dive as it stands after the save, because saving may replace a
        // bookmark's type by the stored one.
        EXPECT_EQ(bookmarks[i].type, dive.bookmarks[i].type);
        EXPECT_EQ(bookmarks[i].name, dive.bookmarks[i].name);
        EXPECT_EQ(bookmarks[i].oxygenMix, dive.bookmarks[i].oxygenMix);
    }

    // The user is part of the condition, so a gas change row stored without its owner would not be
    // counted and the test would fail.
    EXPECT_EQ(Count(QStringLiteral("GasChanges"), QStringLiteral("LogID = ? AND UserId = ?"), {id, m_userId}),
              3);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Notes FROM GasChanges WHERE LogID = ? AND Oxygenmix = 50"), {id}),
              QStringLiteral("deco"));
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT CylinderUnits FROM GasChanges WHERE LogID = ? AND Oxygenmix = 50"),
               {id})
            .toInt(),
        1);
    EXPECT_EQ(dive.cylinders[2].logId, id) << "the cylinders belong to the new log";
    EXPECT_EQ(Scalar(QStringLiteral("SELECT PARENT FROM ITEMS WHERE ITEMID = ?"), {id}).toInt(),
              saved.parentId);
}

// With true, LoadLog sorts the bookmarks in among the samples by time: three samples and one
// bookmark at 30 s give four rows, the bookmark second.
TEST_F(DiveLogSaveLoadTest, MergedRowsCarryTheBookmarksAmongTheSamples)
{
    FixtureDive dive = MakeFixtureDive(3, 20);
    // The values are sample time, type, depth, oxygen mix and name, in that order.
    dive.bookmarks = {{30, 124, 5.5, 0, QStringLiteral("Look")}};
    // This is the sample after the bookmark, so it is row 2 of the merged load but row 1 of the
    // plain one.
    dive.samples[1].note = QStringLiteral("a note");
    const int id = SaveDive(dive);

    Nembo9Log log;
    std::vector<Nembo9Sample> rows;
    ASSERT_EQ(m_data->LoadLog(id, log, true, rows), 0);
    ASSERT_EQ(log.sampleCount, 4);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].sampleTime, 30);
    EXPECT_EQ(rows[1].bookmarkType, 124);
    EXPECT_EQ(rows[1].text, QStringLiteral("Look"));
    EXPECT_EQ(rows[1].oxygenPercent, 0) << "a bookmark without a mix";
    EXPECT_DOUBLE_EQ(rows[1].temperature, 0);
    EXPECT_EQ(rows[2].text, QString()) << "the merged rows carry no sample notes";
    // The clock follows the row index here too, not the sample time: the bookmark taken at 30 s
    // gets the start plus 20 s, and the sample after it the start plus 40 s.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(rows[i].pointTime, log.startTime + i * 20 / 86400.0, 1e-9)
            << "every row advances the clock";

    std::vector<Nembo9Sample> plain;
    ASSERT_EQ(m_data->LoadLog(id, log, false, plain), 0);
    EXPECT_EQ(plain[1].text, QStringLiteral("a note"));
    EXPECT_EQ(plain[1].bookmarkType, -1);
    EXPECT_EQ(m_data->LoadLog(id, log, false, plain), -1) << "the samples must be empty on entry";
}

// Each open or unusable field is set up first, then checked twice: in the caller's record, which
// the save completes, and in the row loaded back.
TEST_F(DiveLogSaveLoadTest, TheHeaderSaveFillsInWhatTheRecordLeavesOpen)
{
    FixtureDive dive = MakeFixtureDive(0);
    dive.log.endTime = 0;
    // With no model name the save has to derive the text from the model code; code 14 comes back
    // as the text FixString gives for 14014.
    dive.log.deviceModel.clear();
    dive.log.modelCode = 14;
    // NaN equals nothing, not even itself, so the later comparison with 0 passes only if the save
    // has replaced it.
    dive.log.tissuePressures[3] = std::nan("");
    dive.log.diveNumber = 99;
    int first = -1, second = -1;
    ASSERT_EQ(m_data->SaveLogHeader(dive.log, first), 0);
    // The name begins with 1 although the record said 99, and it ends with a space that belongs to
    // the expected text.
    EXPECT_EQ(dive.log.title, QStringLiteral("1. 24.12.2004 14:05:30 "))
        << "the default log name of the new row";
    EXPECT_DOUBLE_EQ(dive.log.endTime, dive.log.startTime);
    EXPECT_EQ(dive.log.tissuePressures[3], 0);
    // By now the record carries the title and end time of the first save. The header save does no
    // duplicate test, so it adds another row.
    ASSERT_EQ(m_data->SaveLogHeader(dive.log, second), 0) << "saving the same record twice gives two rows";
    EXPECT_NE(first, second);

    Nembo9Log a, b;
    std::vector<Nembo9Sample> none;
    // A log without samples loads successfully and leaves the vector empty, which is why the same
    // vector can serve the second load.
    ASSERT_EQ(m_data->LoadLog(first, a, true, none), 0);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(a.sampleCount, 0);
    ASSERT_EQ(m_data->LoadLog(second, b, true, none), 0);
    EXPECT_EQ(b.diveNumber, a.diveNumber + 1) << "consecutive dive numbers, whatever the record held";
    EXPECT_EQ(a.deviceModel, FixString(14014));
    EXPECT_DOUBLE_EQ(a.endTime, a.startTime);
}

// Uses SaveLogBookmarks directly on a log that has only a header, so that the conversion of types,
// depths and mixes can be read from the table.
TEST_F(DiveLogSaveLoadTest, BookmarksAreStoredWithTheirStoredTypesAndDepths)
{
    FixtureDive dive = MakeFixtureDive(0);
    int id = -1;
    ASSERT_EQ(m_data->SaveLogHeader(dive.log, id), 0);
    // One bookmark for each path: type 19 is converted to 125, a gas change at time 0 and depth 0
    // loses its mix, a later gas change keeps it, and type 9 is stored unchanged.
    std::vector<Nembo9Bookmark> bookmarks = {
        {100, 19, 2.0, 0, QStringLiteral("up")},
        {0, 135, 0, 32, QStringLiteral("first gas")},
        {120, 135, 12, 32, QStringLiteral("second gas")},
        {130, 9, 10, 0, QStringLiteral("other")},
    };
    ASSERT_TRUE(m_data->SaveLogBookmarks(bookmarks, id));
    EXPECT_EQ(bookmarks[0].type, 125) << "the caller's bookmark now holds the stored type";
    // The Altitude column does not hold the depth as given: depth 2.0 is stored as 1.2. Queries on
    // this column must not take it for the bookmark's depth.
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("SELECT Altitude FROM Bookmarks WHERE Name = 'up'")).toDouble(),
                     1.2);
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT Oxygenmix FROM Bookmarks WHERE Name = 'first gas'")).isNull());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Oxygenmix FROM Bookmarks WHERE Name = 'second gas'")).toInt(),
              32);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Type FROM Bookmarks WHERE Name = 'other'")).toInt(), 9);
    // Having nothing to store counts as success, so a dive without bookmarks or samples does not
    // fail its save.
    std::vector<Nembo9Bookmark> empty;
    EXPECT_TRUE(m_data->SaveLogBookmarks(empty, id));
    EXPECT_TRUE(m_data->SaveLogSamples({}, id));
}

TEST_F(DiveLogSaveLoadTest, ADiveIsStoredWholeOrNotAtAll)
{
    // ABORT undoes only the refused INSERT and leaves the transaction open. The rows written
    // before it disappear only if the save itself rolls back.
    Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Bookmarks WHEN NEW.Name = 'boom' "
                        "BEGIN SELECT RAISE(ABORT, 'refused by test'); END"));
    FixtureDive dive = MakeFixtureDive();
    dive.bookmarks.push_back({900, 124, 10, 0, QStringLiteral("boom")});
    const int logsBefore = Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33"));
    // An arbitrary value that must survive, since a failed save may not touch the caller's id.
    int id = 77;
    EXPECT_EQ(m_data->SaveLog(dive.log, dive.samples, dive.bookmarks, dive.cylinders, id), -1);
    EXPECT_EQ(id, 77);
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33")), logsBefore);
    EXPECT_EQ(Count(QStringLiteral("TRACKPOINTS")), 0);
    EXPECT_EQ(Count(QStringLiteral("Bookmarks")), 0);
    EXPECT_EQ(Count(QStringLiteral("GasChanges")), 0);
    EXPECT_FALSE(m_reports.filter(QStringLiteral("refused by test")).isEmpty()) << "the failure is reported";
    EXPECT_EQ(m_data->BufferedRecordCount(), 0);

    // Only the refused bookmark is removed; the trigger stays in place. A success now also shows
    // that the failed save left no transaction open on the connection.
    dive.bookmarks.pop_back();
    EXPECT_GT(SaveDive(dive), 0) << "the same dive goes in once the refusal is gone";
}

TEST_F(DiveLogSaveLoadTest, TwoProgramsSavingToOneLogbookAtOnceStoreEverySave)
{
    // Each save reads before it writes; while the other program holds the write lock, a save must wait
    // its turn instead of being refused at once.
    constexpr int kSavesEach = 30, kSamples = 600;
    // These ids are copied out because m_data is gone after the reset, and both children need them
    // to open the same user tree.
    const int userId = m_userId;
    const int allDives = m_data->AllDivesFolderId;
    const int logsBefore = Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33"));
    m_data.reset(); // no connection of the test's own crosses the fork
    // Two pipes order the start: each child writes a byte to ready once its logbook is open, then
    // blocks on go until the test releases both together.
    int go[2], ready[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(ready), 0);
    // Runs in a child process and returns its exit status: the number of failed saves, at most 30,
    // or 100 if the database is not ready. The two cannot be confused.
    auto program = [&](int which) {
        ::close(go[1]);
        ::close(ready[0]);
        TNembo9Data db;
        QStringList reports;
        db.SetErrorReporter([&reports](const QString &text) { reports << text; });
        logbook::OpenUserTree(db, userId);
        db.AllDivesFolderId = allDives;
        (void)!::write(ready[1], "r", 1);
        // No byte is ever sent. The read returns at end of file, which needs every write end of
        // the pipe closed; that is why the children close theirs first.
        char c;
        (void)!::read(go[0], &c, 1); // both begin saving when the test closes the pipe
        int failed = 0;
        for (int i = 0; i < kSavesEach; ++i) {
            FixtureDive dive = MakeFixtureDive(kSamples, 10);
            // A whole number added to the start time is a number of days. One program uses days 0
            // to 29 and the other 1000 to 1029, so no two dives start at the same time.
            dive.log.startTime = dive.log.startTime + double(which * 1000 + i);
            int id = -1;
            if (db.SaveLog(dive.log, dive.samples, dive.bookmarks, dive.cylinders, id) != 0 || id <= 0)
                ++failed;
        }
        // The child's lists and assertions do not reach the parent, so the error texts go to
        // stderr and the outcome travels as the exit status.
        for (const QString &report : reports)
            std::fprintf(stderr, "program %d: %s\n", which, qPrintable(report));
        return db.DatabaseReady() ? failed : 100;
    };
    std::vector<pid_t> children;
    for (int which = 0; which < 2; ++which) {
        const pid_t child = ::fork();
        // The child leaves by _exit so that it neither returns into the test runner nor runs the
        // exit handlers copied from the parent.
        if (child == 0)
            ::_exit(program(which));
        children.push_back(child);
    }
    ::close(go[0]);
    ::close(ready[1]);
    char c;
    // The parent has closed its own write end, so if a child dies before reporting, the read
    // returns 0 and the loop ends instead of waiting forever.
    for (int started = 0; started < 2 && ::read(ready[0], &c, 1) == 1;)
        ++started; // both programs have opened the logbook
    ::close(ready[0]);
    ::close(go[1]);
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "saves refused in one program";
    }

    // The counts below need a connection again, and the new object has no error reporter until one
    // is set.
    m_data = std::make_unique<TNembo9Data>();
    m_data->SetErrorReporter([this](const QString &text) { m_reports << text; });
    // Every save must have arrived: 2 x 30 = 60 new logs and 2 x 30 x 600 = 36000 track points.
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33")), logsBefore + 2 * kSavesEach);
    EXPECT_EQ(Count(QStringLiteral("TRACKPOINTS")), 2 * kSavesEach * kSamples);
}

// A dive counts as known when its number on the device, the serial number and the start second all
// match within the current user's logs.
TEST_F(DiveLogSaveLoadTest, TheDuplicateTestComparesToTheSecondAndTellsWhenItCannotTell)
{
    FixtureDive dive = MakeFixtureDive(2);
    const int id = SaveDive(dive);
    // Marks the stored dive as ignored; otherwise the flag would come back false, the value it
    // starts with, and prove nothing.
    Exec(QStringLiteral("UPDATE ITEMS SET B_CUSTOM2 = 1 WHERE ITEMID = ?"), {id});
    const TDateTime start = dive.log.startTime;
    struct Case {
        int dcNumber;
        int serial;
        double start;
        TNembo9Data::LogExistence expected;
    };
    using E = TNembo9Data::LogExistence;
    // Each refusal changes a single key. A start 0.4 s later is still the same dive, one 1 s later
    // is another.
    const Case cases[] = {
        {2, 40123, start, E::Exists},
        {2, 40123, start + 0.4 / 86400, E::Exists},
        {2, 40123, start + 1.0 / 86400, E::DoesNotExist},
        {3, 40123, start, E::DoesNotExist},
        {2, 40124, start, E::DoesNotExist},
    };
    for (const Case &c : cases) {
        // Values the call would not return for this dive, so the check below shows that the item
        // id is left alone when nothing is found.
        int itemId = -5;
        bool ignored = false;
        EXPECT_EQ(m_data->LogAlReadyExists(c.dcNumber, c.serial, itemId, ignored, c.start), c.expected)
            << c.dcNumber << " " << c.serial << " " << (c.start - start) * 86400;
        if (c.expected == E::Exists) {
            EXPECT_EQ(itemId, id);
            EXPECT_TRUE(ignored);
        } else {
            EXPECT_EQ(itemId, -5);
        }
    }
    m_data->CurrentUserId = m_userId + 1000;
    int itemId = 0;
    bool ignored = false;
    EXPECT_EQ(m_data->LogAlReadyExists(2, 40123, itemId, ignored, start), E::DoesNotExist)
        << "another user's dives do not count";

    // With the table renamed the query fails. That must not be answered as "does not exist", or a
    // caller would store the dive a second time.
    Exec(QStringLiteral("ALTER TABLE ITEMS RENAME TO ITEMS_AWAY"));
    EXPECT_EQ(m_data->LogAlReadyExists(2, 40123, itemId, ignored, start), E::CouldNotTell);
    EXPECT_FALSE(m_reports.isEmpty());
}

TEST_F(DiveLogSaveLoadTest, PressuresOfTheOldScaleLoadAsZero)
{
    FixtureDive dive = MakeFixtureDive(0);
    const int id = SaveDive(dive);
    // The limit is tested from both sides: 1000000 is kept, while 1000001 and 2000000 load as 0.
    Exec(QStringLiteral("UPDATE ITEMS SET D_CUSTOM12 = 2000000, D_CUSTOM13 = 1000000, D_CUSTOM14 = 1000001 "
                        "WHERE ITEMID = ?"),
         {id});
    Nembo9Log log;
    std::vector<Nembo9Sample> none;
    ASSERT_EQ(m_data->LoadLog(id, log, false, none), 0);
    EXPECT_EQ(log.cylinderWorkPressure, 0);
    EXPECT_EQ(log.cylinderStartPressure, 1000000);
    EXPECT_EQ(log.cylinderEndPressure, 0);
    // The header load has to apply the same limit, so it is checked on the same row.
    int slot = -1;
    Nembo9Log header;
    ASSERT_EQ(m_data->LoadLogHeader(id, header, slot), 0);
    EXPECT_EQ(header.cylinderWorkPressure, 0);
}

TEST_F(DiveLogSaveLoadTest, StoredTextsLoadAsNumbersWhereTheySpellOne)
{
    FixtureDive dive = MakeFixtureDive(0);
    const int id = SaveDive(dive);
    struct Case {
        const char *model;
        const char *serial;
        int modelCode;
        int serialNumber;
    };
    // A text that is not wholly a number gives 0, even "AB12" with its digits, and "12.9" is cut
    // to 12. The text itself always loads unchanged beside the number.
    for (const Case &c :
         {Case{"14", "12345", 14, 12345}, Case{"Nembo9", "AB12", 0, 0}, Case{"", "12.9", 0, 12}}) {
        Exec(QStringLiteral("UPDATE ITEMS SET T_CUSTOM1 = ?, T_CUSTOM5 = ? WHERE ITEMID = ?"),
             {QString::fromLatin1(c.model), QString::fromLatin1(c.serial), id});
        Nembo9Log log;
        std::vector<Nembo9Sample> none;
        ASSERT_EQ(m_data->LoadLog(id, log, false, none), 0);
        EXPECT_EQ(log.modelCode, c.modelCode) << c.model;
        EXPECT_EQ(log.deviceModel, QString::fromLatin1(c.model));
        EXPECT_EQ(log.serialNumber, c.serialNumber) << c.serial;
        EXPECT_EQ(log.serialText, QString::fromLatin1(c.serial));
    }
}

TEST_F(DiveLogSaveLoadTest, GasChangesComeFromTheFirstMixAndTheGasChangeBookmarks)
{
    FixtureDive dive = MakeFixtureDive(0);
    // Only the first mix is given. The 36 and 50 expected below can therefore come only from the
    // two bookmarks of type 135.
    dive.log.o2Percent = 32;
    dive.log.o2Percent2 = 0;
    dive.log.o2Percent3 = 0;
    dive.bookmarks = {{600, 135, 18.5, 36, QStringLiteral("g1")}, {1200, 135, 6, 50, QStringLiteral("g2")}};
    const int id = SaveDive(dive);

    // A slot of -1 asks for a new one; passing the returned slot again reuses it.
    int slot = -1;
    Nembo9Log header;
    ASSERT_EQ(m_data->LoadLogHeader(id, header, slot), 0);
    EXPECT_GE(slot, 0);
    EXPECT_EQ(header.itemType, 33);
    EXPECT_EQ(header.gasChangeMixes, (std::vector<int>{32, 36, 50}));
    EXPECT_EQ(header.gasChangeTimes, (std::vector<int>{0, 600, 1200}));
    EXPECT_EQ(header.o2Percent2, 0) << "the record keeps what the row held";
    // Loading the header also writes the mixes found in the bookmarks into the row. The first
    // record still shows 0, and the second load below reads 36.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT I_CUSTOM9 FROM ITEMS WHERE ITEMID = ?"), {id}).toInt(), 36);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT I_CUSTOM10 FROM ITEMS WHERE ITEMID = ?"), {id}).toInt(), 50);
    const int firstSlot = slot;
    ASSERT_EQ(m_data->LoadLogHeader(id, header, slot), 0);
    EXPECT_EQ(slot, firstSlot) << "later calls re-point the caller's slot";
    EXPECT_EQ(header.o2Percent2, 36);
    EXPECT_EQ(m_data->LoadLogHeader(id + 100, header, slot), -1);

    Exec(QStringLiteral("UPDATE ITEMS SET I_CUSTOM8 = 0 WHERE ITEMID = ?"), {id});
    Nembo9Log log;
    std::vector<Nembo9Sample> none;
    ASSERT_EQ(m_data->LoadLog(id, log, false, none), 0);
    EXPECT_TRUE(log.gasChangeTimes.empty()) << "no first mix, no gas changes";

    // For type 34 the second gas change is taken from the row: the text 25 is in minutes, giving
    // 25 x 60 = 1500 s. The bookmarks at 600 and 1200 s no longer appear, and a third mix of 0
    // adds nothing.
    Exec(QStringLiteral("UPDATE ITEMS SET TYPE = 34, I_CUSTOM8 = 21, I_CUSTOM9 = 50, I_CUSTOM10 = 0, "
                        "T_CUSTOM13 = '25' WHERE ITEMID = ?"),
         {id});
    ASSERT_EQ(m_data->LoadLogHeader(id, header, slot), 0);
    EXPECT_EQ(header.gasChangeTimes, (std::vector<int>{0, 1500}));
    EXPECT_EQ(header.gasChangeDepths, (std::vector<double>{0, 1.0}));
}
