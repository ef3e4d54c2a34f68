// Fixture of the data module tests.
#include "ModuleTestSupport.h"

#include <QFile>
#include <sqlite3.h>

// Prepares a module with a logged-in user and gives tests two views of the same data. FirstColumn
// reads through the module's data set slots, while RawExec and RawQuery open the database file on
// a connection of their own that lasts for one call.
ModuleTest::ModuleTest()
{
    m_db = OpenModule();
    m_user = logbook::AddUserWithTree(*m_db, QStringLiteral("Anna"));
    logbook::OpenUserTree(*m_db, m_user.user);
    // Messages raised during set-up are dropped, so a test that expects exactly one message counts
    // its own.
    m_dialogs.Clear();
}

ModuleTest::~ModuleTest()
{
    m_db.reset();
}

std::unique_ptr<TNembo9Data> ModuleTest::OpenModule(const TNembo9DataSettings &settings)
{
    return std::make_unique<TNembo9Data>(settings);
}

void ModuleTest::SetUserSetting(const QString &key, int value)
{
    Ini().WriteInteger(QStringLiteral("Settings"), key + QString::number(m_user.user), value);
}

int ModuleTest::TreeCurrentId()
{
    TADODataSet *tree = m_db->GetDataSet(m_db->TreeSlot);
    return tree != nullptr && !tree->IsEmpty() ? tree->FieldByName(QStringLiteral("ITEMID"))->AsInteger()
                                               : -1;
}

QStringList FirstColumn(TADOData &db, const QString &sql, const QVariantList &params)
{
    const int slot =
        db.CreateDataSet(sql, nullptr, {}, {}, clUseClient, ltPessimistic, 1000, ctKeyset, params);
    QStringList texts;
    TADODataSet *ds = db.GetDataSet(slot);
    if (ds == nullptr)
        return texts;
    db.OpenDataSet(slot);
    // When the data set did not open, the Active check skips the loop, and the slot is still
    // released below.
    for (db.FirstDataSetRecord(slot); ds->Active() && !ds->Eof(); db.NextDataSetRecord(slot))
        texts << ds->Fields(0)->AsString();
    db.KillDataSet(slot);
    return texts;
}

namespace
{

struct RawDb {
    explicit RawDb(const QString &path)
    {
        // Without the create flag, a wrong path is a failure and does not leave a new, empty
        // database behind.
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK) {
            // SQLite can hand out a handle even when opening fails, and it must be closed. The
            // null set afterwards tells the callers about the failure, and closing null in the
            // destructor does nothing.
            sqlite3_close(db);
            db = nullptr;
        }
    }
    ~RawDb() { sqlite3_close(db); }
    sqlite3 *db = nullptr;
};

} // namespace

bool RawExec(const QString &path, const QString &sql)
{
    RawDb raw(path);
    return raw.db != nullptr &&
           sqlite3_exec(raw.db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

QStringList RawQuery(const QString &path, const QString &sql, int column)
{
    RawDb raw(path);
    QStringList texts;
    sqlite3_stmt *statement = nullptr;
    if (raw.db == nullptr ||
        sqlite3_prepare_v2(raw.db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        return texts;
    // A NULL column arrives as a null pointer, which fromUtf8 turns into an empty text, so the row
    // still has its entry.
    while (sqlite3_step(statement) == SQLITE_ROW)
        texts << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)));
    // The statement has to go before raw closes the connection, because sqlite3_close refuses
    // while a statement is open.
    sqlite3_finalize(statement);
    return texts;
}
