// The logbook fixture of the dive-log tests.
#include "DiveLogbookTest.h"

#include "LogbookFixture.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"

// Keeps the data module, the error texts it reports and the user's folder ids in members that the
// helpers share. The error reporter is hooked up before the user is added, so texts reported from
// that step on are collected and can be printed by SaveDive when a save fails. Count builds on
// Scalar, which takes a data set slot for the length of one query.
LogbookTest::LogbookTest()
{
    m_data = std::make_unique<TNembo9Data>();
    EXPECT_TRUE(m_data->DatabaseReady());
    m_data->SetErrorReporter([this](const QString &text) { m_reports << text; });
    m_tree = logbook::AddUserWithTree(*m_data, QStringLiteral("Diver"));
    const logbook::UserTree &user = m_tree;
    m_userId = user.user;
    logbook::OpenUserTree(*m_data, m_userId);
    m_data->AllDivesFolderId = user.allDives;
}

void LogbookTest::KeepGivenLogNames()
{
    TIniFile ini(platform::IniFilePath());
    // For user 5 the keys run from DefaultLogName_1_5 to DefaultLogName_3_5. All three must be -1,
    // since a single part left on is enough for logs to be renamed.
    for (int part = 1; part <= 3; ++part)
        ini.WriteInteger(QStringLiteral("Settings"),
                         QStringLiteral("DefaultLogName_%1_%2").arg(part).arg(m_userId), -1);
}

int LogbookTest::SaveDive(FixtureDive &dive)
{
    int id = -1;
    EXPECT_EQ(m_data->SaveLog(dive.log, dive.samples, dive.bookmarks, dive.cylinders, id), 0)
        << m_reports.join(QLatin1Char('\n')).toStdString();
    return id;
}

QVariant LogbookTest::Scalar(const QString &sql, const QVariantList &params)
{
    const int slot = m_data->CreateDataSet(sql, nullptr, QString(), QString(), clUseClient, ltPessimistic,
                                           1000, ctKeyset, params);
    EXPECT_GE(slot, 0);
    m_data->OpenDataSet(slot);
    QVariant value;
    TADODataSet *ds = m_data->GetDataSet(slot);
    if (ds != nullptr && ds->Active() && !ds->IsEmpty())
        value = ds->Fields(0)->Value();
    // No return comes before this, so the slot is released even when no row was found and value
    // stays invalid.
    m_data->KillDataSet(slot);
    return value;
}

int LogbookTest::Count(const QString &table, const QString &condition, const QVariantList &params)
{
    return Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, condition), params).toInt();
}

void LogbookTest::Exec(const QString &sql, const QVariantList &params)
{
    EXPECT_GE(m_data->ExecQuery(sql, params), 0) << sql.toStdString();
}
