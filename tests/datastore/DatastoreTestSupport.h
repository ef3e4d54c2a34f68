// Fixtures of the data store tests: a temporary folder that the program's folders point at, regional
// settings with a point or a comma, and a logbook-like database made in code.
#pragma once

#include "datastore/TADOData.h"
#include "platform/ProgramFolders.h"
#include "platform/RegionalSettings.h"
#include "platform/ScriptedDialogs.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

platform::RegionalSettings PointSettings(); // '.' decimal, ',' thousands, d.M.yyyy, H:mm:ss
platform::RegionalSettings CommaSettings(); // ',' decimal, '.' thousands, d.M.yyyy, H:mm:ss

// A temporary folder as the program's folders, a scripted dialog double and point settings.
class DatastoreTest : public ::testing::Test
{
protected:
    DatastoreTest();
    QString Path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }

    QTemporaryDir m_dir;
    platform::ScopedFolders m_folders;
    platform::ScriptedDialogs m_dialogs;
    platform::ScopedDialogs m_installDialogs;
    platform::ScopedRegional m_regional;
};

// A TADOData on a fresh database with a small logbook schema; its reports are collected.
class DatabaseTest : public DatastoreTest
{
protected:
    DatabaseTest();
    // ITEMS (auto-increment ITEMID, USERID, PARENT, TYPE, NAME COLLATE NOCASE, MEMO, STARTTIME, DISTANCE,
    // B_CUSTOM1), TRACKPOINTS (auto-increment TRACKPOINTID), Cylinders (OWNER -> ITEMS, cascading),
    // Counters (plain integer key ID), Plain (no key).
    static void CreateSchema(TADOData &db);
    int AddItem(int type, const QString &name, int parent = -1, int userId = 0);

    QString m_dbPath;
    std::unique_ptr<TADOData> m_db;
    QStringList m_reports;
};
