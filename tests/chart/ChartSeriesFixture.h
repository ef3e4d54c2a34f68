// A logbook built in code for the chart series' tests: a user with dive logs of the named device model,
// samples with depth, temperature, SAC and tank pressure, and bookmarks.
#pragma once

#include "LogbookFixture.h"
#include "datastore/TNembo9Data.h"
#include "platform/ProgramFolders.h"
#include "platform/RegionalSettings.h"
#include "platform/ScriptedDialogs.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// One sample of a dive. An invalid QVariant means the sample has no such value, and AddDive then
// leaves that column out of the row.
struct SampleRow {
    int time;
    double depth;
    QVariant temperature;
    QVariant sac;
    QVariant pressure;
};

class ChartLogbookTest : public ::testing::Test
{
protected:
    ChartLogbookTest()
        : m_folders(platform::ProgramFolders::InFolder(m_dir.path(), QStringLiteral("QZ"))),
          m_installDialogs(m_dialogs), m_regional(platform::RegionalSettings{})
    {
        // Created in the body, when the folders, dialogs and regional settings members are already
        // installed.
        m_db = std::make_unique<TNembo9Data>();
        m_user = logbook::AddUserWithTree(*m_db, QStringLiteral("Anna"));
    }

    // Returns the new log's id. The running number also sets the log's day value, so successive
    // dives differ in both: the first gets 1 and 45001, the second 2 and 45002.
    int AddDive(const QString &model, const std::vector<SampleRow> &samples)
    {
        ++m_number;
        const int log = logbook::AddDiveLog(*m_db, m_user, QStringLiteral("Reef"), m_number,
                                            45000.0 + m_number, {}, {{QStringLiteral("T_CUSTOM1"), model}});
        for (const SampleRow &s : samples) {
            QVariantMap columns = {{QStringLiteral("LOGID"), log},
                                   {QStringLiteral("SAMPLETIME"), s.time},
                                   {QStringLiteral("ALTITUDE"), s.depth},
                                   {QStringLiteral("NOTE"), QStringLiteral("n%1").arg(s.time)}};
            if (s.temperature.isValid())
                columns.insert(QStringLiteral("TEMPERATURE"), s.temperature);
            if (s.sac.isValid())
                columns.insert(QStringLiteral("D_CUSTOM2"), s.sac);
            if (s.pressure.isValid())
                columns.insert(QStringLiteral("D_CUSTOM3"), s.pressure);
            // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
            // returning void.
            EXPECT_GT(logbook::InsertRow(*m_db, QStringLiteral("TRACKPOINTS"), columns,
                                         QStringLiteral("TRACKPOINTID")),
                      0);
        }
        return log;
    }

    // Makes the log the item that is current in the tree, as selecting it there does.
    void SelectInTree(int log)
    {
        // The tree has to be open before the record can be located in it.
        logbook::OpenUserTree(*m_db, m_user.user);
        ASSERT_TRUE(m_db->LocateDataSetRecord(m_db->TreeSlot, QStringLiteral("ITEMID"), log, false, false));
    }

    // The order of these members matters: m_folders takes its path from m_dir, and
    // m_installDialogs refers to m_dialogs. Destruction runs in reverse, so the database goes
    // before the settings and the folder it was created under.
    QTemporaryDir m_dir;
    platform::ScopedFolders m_folders;
    platform::ScriptedDialogs m_dialogs;
    platform::ScopedDialogs m_installDialogs;
    platform::ScopedRegional m_regional;
    std::unique_ptr<TNembo9Data> m_db;
    logbook::UserTree m_user;
    int m_number = 0;
};
