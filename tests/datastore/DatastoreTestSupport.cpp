// Fixtures of the data store tests.
#include "DatastoreTestSupport.h"

namespace
{

// The date and time parts are the same for both callers, so tests that swap the settings see a
// change in the number separators alone.
platform::RegionalSettings Settings(QChar decimal, QChar thousands)
{
    platform::RegionalSettings s;
    s.decimalSeparator = decimal;
    s.thousandSeparator = thousands;
    s.dateSeparator = QLatin1Char('.');
    s.timeSeparator = QLatin1Char(':');
    s.shortDateFormat = QStringLiteral("d.M.yyyy");
    s.longTimeFormat = QStringLiteral("H:mm:ss");
    return s;
}

} // namespace

platform::RegionalSettings PointSettings()
{
    return Settings(QLatin1Char('.'), QLatin1Char(','));
}

platform::RegionalSettings CommaSettings()
{
    return Settings(QLatin1Char(','), QLatin1Char('.'));
}

// Members are built in the order of their declaration, not of this list: m_dir has to precede
// m_folders, which takes its path, and m_dialogs has to precede m_installDialogs, which refers to
// it. Destruction runs the other way round, so the scoped objects go first. Keep that order in the
// header.
DatastoreTest::DatastoreTest()
    : m_folders(platform::ProgramFolders::InFolder(m_dir.path(), QStringLiteral("QZ"))),
      m_installDialogs(m_dialogs), m_regional(PointSettings())
{
}

DatabaseTest::DatabaseTest()
{
    m_dbPath = Path(QStringLiteral("nembo9.mdb"));
    QString error;
    // ASSERT macros cannot be used in a constructor, so a failed step is recorded here and the
    // set-up goes on.
    EXPECT_TRUE(TADOData::CreateDatabaseFile(m_dbPath, &error)) << error.toStdString();
    m_db = std::make_unique<TADOData>();
    // Set before the database is opened, so that reports from the opening and from the schema
    // statements land in m_reports too.
    m_db->SetErrorReporter([this](const QString &text) { m_reports << text; });
    EXPECT_TRUE(m_db->OpenDataBase(m_dbPath, QStringLiteral("tesmo"), false));
    CreateSchema(*m_db);
}

void DatabaseTest::CreateSchema(TADOData &db)
{
    const char *statements[] = {
        "CREATE TABLE ITEMS (ITEMID INTEGER PRIMARY KEY AUTOINCREMENT, USERID INTEGER, PARENT INTEGER, "
        "TYPE INTEGER, NAME TEXT(100) COLLATE NOCASE, MEMO MEMO, STARTTIME DATETIME, DISTANCE DOUBLE, "
        "B_CUSTOM1 YESNO DEFAULT 0)",
        "CREATE TABLE TRACKPOINTS (TRACKPOINTID INTEGER PRIMARY KEY AUTOINCREMENT, LOGID INTEGER, "
        "SAMPLETIME INTEGER, POINTTIME DATETIME, ALTITUDE DOUBLE, TEMPERATURE INTEGER, NOTE TEXT(50))",
        "CREATE TABLE Cylinders (Id INTEGER PRIMARY KEY AUTOINCREMENT, Owner INTEGER REFERENCES "
        "ITEMS(ITEMID) "
        "ON UPDATE CASCADE ON DELETE CASCADE, Name TEXT(20) COLLATE NOCASE, Capacity DOUBLE, Liters INTEGER)",
        "CREATE TABLE Counters (ID INTEGER NOT NULL, LABEL TEXT(20), PRIMARY KEY (ID))",
        "CREATE TABLE Plain (A INTEGER, B TEXT(10))",
    };
    // The statements run one at a time with 0 expected from each, and a failure prints the SQL
    // that caused it.
    for (const char *sql : statements)
        EXPECT_EQ(db.ExecQuery(QString::fromLatin1(sql)), 0) << sql;
}

int DatabaseTest::AddItem(int type, const QString &name, int parent, int userId)
{
    // The insert buffer is shared by all inserts on m_db, so it is emptied first; otherwise rows
    // buffered earlier could go in with this one. The result of InsertRecords is handed on
    // unchecked, and columns not named here are left to the database.
    m_db->ClearRecords();
    m_db->AddRecord();
    m_db->AddField(QStringLiteral("TYPE"), type);
    m_db->AddField(QStringLiteral("NAME"), name);
    m_db->AddField(QStringLiteral("PARENT"), parent);
    m_db->AddField(QStringLiteral("USERID"), userId);
    return m_db->InsertRecords(QStringLiteral("ITEMS"), QStringLiteral("ITEMID"), true);
}
