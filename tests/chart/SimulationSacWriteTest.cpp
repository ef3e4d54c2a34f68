// The recalculated SAC and tank pressures of a stored simulation, written into its samples.
#include "SimulationSac.h"

#include "LogbookFixture.h"
#include "datastore/TNembo9Data.h"
#include "platform/ProgramFolders.h"
#include "platform/RegionalSettings.h"
#include "platform/ScriptedDialogs.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Runs WriteSimulationSac against a logbook database set up in a temporary folder and reads the
// samples back from it. The fixture opens the database with one user; each test then adds log
// items, fills some with samples, calls the function and queries TRACKPOINTS. AddSamples puts the
// marker values 1.5 and 150000 into D_CUSTOM2 and D_CUSTOM3, so a row that still has them was not
// rewritten. Dialogs are scripted, which lets a test assert that none was opened.
class SimulationSacWriteTest : public ::testing::Test
{
protected:
    SimulationSacWriteTest()
        : m_folders(platform::ProgramFolders::InFolder(m_dir.path(), QStringLiteral("QZ"))),
          m_installDialogs(m_dialogs), m_regional(platform::RegionalSettings{})
    {
        // Created in the body, not in the initialiser list, so that the folders, dialogs and
        // regional settings are already in place when the database is constructed.
        m_db = std::make_unique<TNembo9Data>();
        m_user = logbook::AddUserWithTree(*m_db, QStringLiteral("Anna"));
    }

    // Samples every interval seconds at the surface first, then at depth, at 20 °C; written in falling
    // sample time, so only the order of the query puts them in dive order.
    void AddSamples(int logId, int count, int interval, double depth)
    {
        // The ASSERT macros return from the enclosing function, so this helper has to return void.
        // One transaction holds all the rows.
        ASSERT_TRUE(m_db->BeginTransaction());
        for (int i = count - 1; i >= 0; --i)
            ASSERT_GT(logbook::InsertRow(*m_db, QStringLiteral("TRACKPOINTS"),
                                         {{QStringLiteral("LOGID"), logId},
                                          {QStringLiteral("SAMPLETIME"), i * interval},
                                          {QStringLiteral("ALTITUDE"), i == 0 ? 0.0 : depth},
                                          {QStringLiteral("TEMPERATURE"), 20},
                                          {QStringLiteral("D_CUSTOM2"), 1.5},
                                          {QStringLiteral("D_CUSTOM3"), 150000}},
                                         QStringLiteral("TRACKPOINTID")),
                      0);
        ASSERT_TRUE(m_db->CommitTransaction());
    }
    QVariant Sample(int logId, int sampleTime, const char *column)
    {
        // The column is read by row id, so the id is looked up first from log and time. Unless the
        // query yields exactly 1, the id is -1 and no sample is mistaken for the wanted one.
        const int id =
            m_db->RefreshDataSet2(
                m_db->QuerySlot,
                QStringLiteral("SELECT TRACKPOINTID FROM TRACKPOINTS WHERE LOGID = ? AND SAMPLETIME = ?"),
                {logId, sampleTime}) == 1
                ? m_db->ReadField(m_db->QuerySlot, QStringLiteral("TRACKPOINTID")).toInt()
                : -1;
        return logbook::ValueOf(*m_db, QStringLiteral("TRACKPOINTS"), QLatin1String(column),
                                QStringLiteral("TRACKPOINTID"), id);
    }

    // The order of these members matters: m_folders needs the path of m_dir, and m_installDialogs
    // needs m_dialogs. Destruction runs in reverse, so the database goes before the settings it
    // was opened under and before the folder is deleted.
    QTemporaryDir m_dir;
    platform::ScopedFolders m_folders;
    platform::ScriptedDialogs m_dialogs;
    platform::ScopedDialogs m_installDialogs;
    platform::ScopedRegional m_regional;
    std::unique_ptr<TNembo9Data> m_db;
    logbook::UserTree m_user;
};

// 12 l from 200 to 50 bar, mean depth 10 m, water 20 °C, 359 samples 10 s apart (an hour): the first
// samples get SAC 0, 14.40 and 10.98 l/min at 2897, 2891 and 2885 psi (the derivation beside the
// arithmetic's own tests).
TEST_F(SimulationSacWriteTest, EachSampleOfTheSimulationGetsItsSacAndPressureAndOtherLogsStayAsTheyWere)
{
    const int simulation =
        logbook::AddItem(*m_db, ikSimulation, QStringLiteral("Plan"), m_user.simulations, m_user.user);
    const int dive = logbook::AddDiveLog(*m_db, m_user, QStringLiteral("Reef"), 1, 45000.0);
    AddSamples(simulation, 359, 10, 10);
    // The dive has samples at 0, 10 and 20 s, times that also occur in the simulation. An update
    // that matched on the time alone would overwrite them.
    AddSamples(dive, 3, 10, 10);

    SimulationSacInput settings;
    // Pressures are in mbar: 200000 is 200 bar.
    settings.startPressure = 200000;
    settings.workPressure = 232000;
    settings.endPressure = 50000;
    settings.cylinderSize = 12;
    settings.cylinderUnits = 0;
    settings.sampleInterval = 10;
    settings.waterTemperature = 20;
    settings.averageDepth = 10;
    settings.samples = {{30, 5}}; // not the stored samples: replaced by them

    // The result counts the stored samples; working from the single sample in the settings could
    // not give 359.
    EXPECT_EQ(WriteSimulationSac(*m_db, m_db->QuerySlot, simulation, settings), 359);

    // Sample time in seconds, SAC, and pressure in whole psi. For the second row, 2891 x 68.95 =
    // 199334.45 mbar is expected in D_CUSTOM3.
    const std::tuple<int, double, int> expected[] = {{0, 0, 2897}, {10, 14.40, 2891}, {20, 10.98, 2885}};
    for (const auto &[time, sac, psi] : expected) {
        EXPECT_DOUBLE_EQ(Sample(simulation, time, "D_CUSTOM2").toDouble(), sac) << time;
        EXPECT_NEAR(Sample(simulation, time, "D_CUSTOM3").toDouble(), psi * 68.95, 1e-6) << time;
    }
    // A recalculated pressure cannot equal the marker by chance: 150000 / 68.95 is about 2175.5,
    // not a whole psi.
    EXPECT_EQ(logbook::CountRows(*m_db, QStringLiteral("TRACKPOINTS"),
                                 QStringLiteral("LOGID = ? AND D_CUSTOM3 = 150000"), {simulation}),
              0)
        << "the last sample is stored too";
    EXPECT_EQ(logbook::CountRows(*m_db, QStringLiteral("TRACKPOINTS"),
                                 QStringLiteral("LOGID = ? AND D_CUSTOM2 = 1.5 AND D_CUSTOM3 = 150000"),
                                 {dive}),
              3);
    EXPECT_TRUE(m_dialogs.Calls().empty()) << m_dialogs.Messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(SimulationSacWriteTest, ASimulationWithoutSamplesWritesNothing)
{
    const int simulation =
        logbook::AddItem(*m_db, ikSimulation, QStringLiteral("Empty"), m_user.simulations, m_user.user);
    const int dive = logbook::AddDiveLog(*m_db, m_user, QStringLiteral("Reef"), 1, 45000.0);
    AddSamples(dive, 3, 10, 10);
    SimulationSacInput settings;
    settings.sampleInterval = 10;
    EXPECT_EQ(WriteSimulationSac(*m_db, m_db->QuerySlot, simulation, settings), 0);
    // Counted over all logs: the dive's three rows are the only ones, and each must keep both
    // markers.
    EXPECT_EQ(logbook::CountRows(*m_db, QStringLiteral("TRACKPOINTS"),
                                 QStringLiteral("D_CUSTOM2 = 1.5 AND D_CUSTOM3 = 150000")),
              3);
    EXPECT_TRUE(m_dialogs.Calls().empty());
}

} // namespace
