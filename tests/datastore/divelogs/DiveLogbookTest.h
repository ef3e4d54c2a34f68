// A data module on a fresh logbook in a temporary folder, with one logged-in user (tree data set open) and
// the user's "All dives" folder, for the tests of saving, loading and the other dive-log operations.
#pragma once

#include "../DatastoreTestSupport.h"
#include "DiveLogFixture.h"
#include "LogbookFixture.h"

#include "datastore/TNembo9Data.h"

#include <QVariant>
#include <memory>

class LogbookTest : public DatastoreTest
{
protected:
    LogbookTest();

    // No default log names for the user: a save keeps the title it is given.
    void KeepGivenLogNames();
    // Stores the dive whole; its new ITEMID.
    int SaveDive(FixtureDive &dive);
    // The first column of the first row of a query; an invalid value for no row.
    QVariant Scalar(const QString &sql, const QVariantList &params = {});
    int Count(const QString &table, const QString &condition = QStringLiteral("1"),
              const QVariantList &params = {});
    // Runs a statement that must succeed (test set-up such as triggers that refuse rows).
    void Exec(const QString &sql, const QVariantList &params = {});

    std::unique_ptr<TNembo9Data> m_data;
    QStringList m_reports;
    int m_userId = -1;
    logbook::UserTree m_tree;
};
