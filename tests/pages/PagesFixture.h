// Fixtures of the pages' tests: a logbook-like ITEMS table in a temporary folder that also holds the
// program's INI file, and a data-bound list with the dive list's kind of columns over it.
#pragma once

#include "DBColumnList.h"

#include "datastore/TADOData.h"
#include "platform/ProgramFolders.h"
#include "platform/RegionalSettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

void PrintTo(const QString &text, std::ostream *out);

class PagesTest : public ::testing::Test
{
protected:
    PagesTest();
    ~PagesTest() override;

    QString Path(const QString &name) const { return m_dir.filePath(name); }
    // A dive row; the other columns get values derived from n. Returns the ITEMID.
    int AddDive(int n, const QString &memo = {});
    // The rows in ITEMID order, opened in a slot.
    int OpenItems();
    // The dive list's kind of columns: Id, Item type, Icon, State and then the offered ones.
    static QList<TDBListColumn> DiveColumns();
    // A list with DiveColumns over the opened rows, in section "DiveList".
    std::unique_ptr<TDBColumnList> MakeList(int slot);

    QTemporaryDir m_dir;
    platform::ScopedFolders m_folders;
    platform::ScopedRegional m_regional;
    std::unique_ptr<TADOData> m_db;
    QStringList m_reports;
};
