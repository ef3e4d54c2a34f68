// Fixture of the data module tests: a module on a new logbook in a temporary folder, one user with the
// default folders, logged in with the user's tree data set open.
#pragma once

#include "DatastoreTestSupport.h"
#include "LogbookFixture.h"

#include "datastore/TNembo9Data.h"
#include "platform/IniFile.h"

#include <memory>

class ModuleTest : public DatastoreTest
{
protected:
    ModuleTest();
    ~ModuleTest() override;

    // The module on the logbook in the temporary folder (created at the first start).
    std::unique_ptr<TNembo9Data> OpenModule(const TNembo9DataSettings &settings = {});
    void SetUserSetting(const QString &key, int value); // Settings/<key><user id>
    int TreeCurrentId();                                // ITEMID of the tree data set's current row

    TIniFile Ini() const { return TIniFile(platform::IniFilePath()); }
    QString DatabaseFile() const { return Path(QStringLiteral("nembo9.mdb")); }

    std::unique_ptr<TNembo9Data> m_db;
    logbook::UserTree m_user;
};

// The first column of every row of a query through the layer, as texts.
QStringList FirstColumn(TADOData &db, const QString &sql, const QVariantList &params = {});

// The file seen without the layer, as another program sees it: the statements run straight on SQLite
// (several separated by ';'), and the texts of one column of a query's rows. False or empty on failure.
bool RawExec(const QString &path, const QString &sql);
QStringList RawQuery(const QString &path, const QString &sql, int column = 0);
