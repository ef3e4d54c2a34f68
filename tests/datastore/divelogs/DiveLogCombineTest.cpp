// Combining stored logs into one dive with a continuous profile.
#include "DiveLogbookTest.h"

// Stores small logs with chosen depths, start hours and surface times, combines them and reads the
// result back through the data module and plain SQL. The combined log is a new item, found as the
// log with the highest id, so CombinedId has to run after CombineLogs and before another log is
// stored. The sources are not deleted but flagged as ignored, which the tests check together with
// their place in the tree.
class DiveLogCombineTest : public LogbookTest
{
protected:
    // A log starting at the hour, with samples of the given depths at its interval.
    int AddLog(int hour, int interval, int surfaceTime, const std::vector<double> &depths)
    {
        FixtureDive dive = MakeFixtureDive(static_cast<int>(depths.size()), interval);
        // TDateTime counts days, so an hour is a 24th.
        dive.log.startTime = TDateTime::EncodeDate(2005, 6, 1) + hour / 24.0;
        dive.log.surfaceTime = surfaceTime;
        dive.log.dcDiveNumber = hour;
        for (size_t i = 0; i < depths.size(); ++i)
            dive.samples[i].depth = depths[i];
        // The fixture's bookmarks and cylinders would otherwise be stored with every source log.
        dive.bookmarks.clear();
        dive.cylinders.clear();
        return SaveDive(dive);
    }
    int CombinedId()
    {
        return Scalar(QStringLiteral("SELECT MAX(ITEMID) FROM ITEMS WHERE TYPE = 33")).toInt();
    }
    std::vector<int> Times(int logId)
    {
        std::vector<int> times;
        Nembo9Log log;
        std::vector<Nembo9Sample> rows;
        // Loads without bookmarks, so the times are those of the samples alone.
        EXPECT_EQ(m_data->LoadLog(logId, log, false, rows), 0);
        for (const Nembo9Sample &s : rows)
            times.push_back(s.sampleTime);
        return times;
    }
    bool Ignored(int logId)
    {
        // B_CUSTOM2 carries the ignored flag of logs and of their shortcuts.
        return Scalar(QStringLiteral("SELECT B_CUSTOM2 FROM ITEMS WHERE ITEMID = ?"), {logId}).toInt() != 0;
    }
};

TEST_F(DiveLogCombineTest, LogsFollowEachOtherWithTheSurfaceIntervalAtDepthZero)
{
    const int first = AddLog(10, 20, 0, std::vector<double>(100, 10.0));
    const int second = AddLog(12, 20, 600, std::vector<double>(50, 20.0));
    // Passed in reverse on purpose: the logs are joined by start time, not in the order of the ids
    // given.
    m_data->CombineLogs({second, first});
    const int combined = CombinedId();
    ASSERT_GT(combined, second);

    const std::vector<int> times = Times(combined);
    // The 600 s before the second dive are filled from 0 to 600 inclusive at 20 s, which gives 600
    // / 20 + 1 = 31 samples.
    ASSERT_EQ(times.size(), 100u + 31u + 50u);
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_EQ(times[i], static_cast<int>(i + 1) * 20);
    EXPECT_EQ(Count(QStringLiteral("TRACKPOINTS"), QStringLiteral("LOGID = ? AND ALTITUDE = 0"), {combined}),
              31);
    Nembo9Log log;
    std::vector<Nembo9Sample> none;
    ASSERT_EQ(m_data->LoadLog(combined, log, false, none), 0);
    // The last of 181 samples lies at 3620 s, and the dive time runs one interval beyond it.
    EXPECT_EQ(log.diveTime, 3640);
    EXPECT_DOUBLE_EQ(log.maxDepth, 20);
    EXPECT_NEAR(log.meanDepth, (100 * 10.0 + 50 * 20.0) / 150, 1e-9) << "surface samples do not count";
    EXPECT_NEAR(log.endTime, log.startTime + 3640 / 86400.0, 1e-9);
    EXPECT_DOUBLE_EQ(log.startTime, TDateTime::EncodeDate(2005, 6, 1) + 10 / 24.0)
        << "a copy of the first log";
    EXPECT_TRUE(Ignored(first));
    EXPECT_TRUE(Ignored(second));
    EXPECT_FALSE(Ignored(combined));
    EXPECT_EQ(Count(QStringLiteral("Bookmarks"), QStringLiteral("LogID = ?"), {combined}), 0);
    // A NULL maximum means that no combined sample has a temperature, although the sources had
    // them.
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT MAX(TEMPERATURE) FROM TRACKPOINTS WHERE LOGID = ?"), {combined})
                    .isNull());
}

TEST_F(DiveLogCombineTest, TheSourcesShortcutsLeaveTheTreeWithTheirLogsAndComeBackWithThem)
{
    const int first = AddLog(10, 20, 0, std::vector<double>(10, 10.0));
    const int second = AddLog(12, 20, 600, std::vector<double>(10, 12.0));
    const int other = AddLog(15, 20, 600, std::vector<double>(10, 8.0));
    // A shortcut is an item of its own in another folder that refers to the log, so it has to be
    // hidden along with it.
    const int firstShortcut = m_data->AddDiveLog(QStringLiteral("first"), first, m_tree.myDives, false);
    const int secondShortcut = m_data->AddDiveLog(QStringLiteral("second"), second, m_tree.myDives, false);
    const int otherShortcut = m_data->AddDiveLog(QStringLiteral("other"), other, m_tree.myDives, false);
    ASSERT_GT(firstShortcut, 0);

    m_data->CombineLogs({first, second});
    TADODataSet *tree = m_data->GetDataSet(m_data->TreeSlot);
    // Both the stored flag and the open tree data set are checked, because the tree must follow
    // without being reopened by the caller.
    for (int id : {first, second, firstShortcut, secondShortcut}) {
        EXPECT_TRUE(Ignored(id)) << id;
        EXPECT_FALSE(tree->Locate(QStringLiteral("ITEMID"), id, 0)) << id << " still in the tree";
    }
    for (int id : {other, otherShortcut, CombinedId()}) {
        EXPECT_FALSE(Ignored(id)) << id;
        EXPECT_TRUE(tree->Locate(QStringLiteral("ITEMID"), id, 0)) << id;
    }

    ASSERT_EQ(m_data->IgnoreLog(first, false), 0);
    EXPECT_FALSE(Ignored(firstShortcut)) << "un-ignoring a source brings its shortcut back";
    EXPECT_TRUE(Ignored(secondShortcut));
}

TEST_F(DiveLogCombineTest, ALongSurfaceIntervalIsDrawnForAboutAThousandSeconds)
{
    const int first = AddLog(10, 20, 0, std::vector<double>(10, 10.0));
    const int second = AddLog(12, 20, 3600, std::vector<double>(10, 10.0));
    m_data->CombineLogs({first, second});
    // 52 samples at 20 s reach from 0 to 1020 s. Drawing the full hour would take 3600 / 20 + 1 =
    // 181.
    EXPECT_EQ(
        Count(QStringLiteral("TRACKPOINTS"), QStringLiteral("LOGID = ? AND ALTITUDE = 0"), {CombinedId()}),
        52);
}

TEST_F(DiveLogCombineTest, SampleTimesKeepIncreasingWhenTheIntervalsDiffer)
{
    const int first = AddLog(10, 20, 0, std::vector<double>(10, 10.0));
    // The surface part already uses the interval of the log that follows it, here 2 s. Each sample
    // time is the previous one plus the current interval, so the sequence never steps back.
    const int second = AddLog(12, 2, 10, std::vector<double>(5, 1.0));
    m_data->CombineLogs({first, second});
    const std::vector<int> times = Times(CombinedId());
    const std::vector<int> expected = {20,  40,  60,  80,  100, 120, 140, 160, 180, 200, // first log at 20 s
                                       202, 204, 206, 208, 210, 212, // surface 0..10 at 2 s
                                       214, 216, 218, 220, 222};     // second log at 2 s
    EXPECT_EQ(times, expected);
    Nembo9Log log;
    std::vector<Nembo9Sample> none;
    ASSERT_EQ(m_data->LoadLog(CombinedId(), log, false, none), 0);
    // One interval of the last log past the final sample: 222 + 2.
    EXPECT_EQ(log.diveTime, 224);
    EXPECT_DOUBLE_EQ(log.meanDepth, 10) << "samples shallower than 1.2 m do not count";
}

TEST_F(DiveLogCombineTest, ASingleLogIsCopiedWithItsSamplesRetimed)
{
    const int only = AddLog(10, 30, 500, {0.5, 1.0});
    // With nothing before it, the log's surface time of 500 s adds no samples.
    m_data->CombineLogs({only});
    const int combined = CombinedId();
    EXPECT_EQ(Times(combined), (std::vector<int>{30, 60}));
    EXPECT_TRUE(Ignored(only));
    Nembo9Log log;
    std::vector<Nembo9Sample> none;
    ASSERT_EQ(m_data->LoadLog(combined, log, false, none), 0);
    EXPECT_EQ(log.meanDepth, 0) << "no sample at 1.2 m or deeper";
}

TEST_F(DiveLogCombineTest, WhenTheCombinedLogCannotBeStoredTheSourcesStayAsTheyWere)
{
    const int first = AddLog(10, 20, 0, {5, 99.5, 5});
    const int second = AddLog(12, 20, 60, {6, 6});
    // Makes the second sample of the first log fail in the middle of the copy. The trigger has to
    // come after AddLog, which itself stores a sample of 99.5 m.
    Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON TRACKPOINTS WHEN NEW.ALTITUDE = 99.5 "
                        "BEGIN SELECT RAISE(ABORT, 'refused by test'); END"));
    const int logs = Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33"));
    EXPECT_FALSE(m_data->CombineLogs({first, second}));
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33")), logs) << "no combined log is left";
    EXPECT_FALSE(Ignored(first));
    EXPECT_FALSE(Ignored(second));
    EXPECT_FALSE(m_reports.filter(QStringLiteral("refused by test")).isEmpty());
    m_data->CombineLogs({999998, 999999});
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33")), logs)
        << "unknown ids combine nothing";
}
