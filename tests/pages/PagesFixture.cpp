// Fixtures of the pages' tests.
#include "PagesFixture.h"

#include <ostream>

// Builds the database that a PagesTest works on, and fails a test whose work made that database
// report an error. The constructor creates the file, opens it and adds the ITEMS table; AddDive
// then fills rows, OpenItems opens a query over them, and MakeList binds a column list to the slot
// that OpenItems returned. PrintTo gives GoogleTest a quoted, readable form of a QString for its
// failure messages.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// The temporary folder is declared before the folder override in the class, so its path exists
// when this list uses it.
PagesTest::PagesTest()
    : m_folders(platform::ProgramFolders::InFolder(m_dir.path(), QStringLiteral("QZ"))),
      m_regional(platform::RegionalSettings{})
{
    const QString path = Path(QStringLiteral("nembo9.mdb"));
    EXPECT_TRUE(TADOData::CreateDatabaseFile(path));
    m_db = std::make_unique<TADOData>();
    // Set before opening, so that errors from the opening and from CREATE TABLE are collected too.
    m_db->SetErrorReporter([this](const QString &text) { m_reports << text; });
    EXPECT_TRUE(m_db->OpenDataBase(path, QString(), false));
    m_db->ExecQuery(QStringLiteral(
        "CREATE TABLE ITEMS (ITEMID INTEGER PRIMARY KEY AUTOINCREMENT, TYPE INTEGER, ICONID INTEGER, "
        "NAME TEXT(100), T_CUSTOM3 TEXT(100), T_CUSTOM4 TEXT(100), F_CUSTOM1 INTEGER, I_CUSTOM11 INTEGER, "
        "T_CUSTOM8 TEXT(100), MEMO TEXT)"));
}

PagesTest::~PagesTest()
{
    EXPECT_TRUE(m_reports.isEmpty()) << m_reports.join(QLatin1Char('\n')).toStdString();
}

int PagesTest::AddDive(int n, const QString &memo)
{
    // AddDive(3) stores Dive3, Loc3, Site3, 13 in F_CUSTOM1, 3 in I_CUSTOM11 and Buddy3; type and
    // icon are the same for each row.
    m_db->ExecQuery(QStringLiteral("INSERT INTO ITEMS (TYPE, ICONID, NAME, T_CUSTOM3, T_CUSTOM4, F_CUSTOM1, "
                                   "I_CUSTOM11, T_CUSTOM8, MEMO) VALUES (33, 3, ?, ?, ?, ?, ?, ?, ?)"),
                    {QStringLiteral("Dive%1").arg(n), QStringLiteral("Loc%1").arg(n),
                     QStringLiteral("Site%1").arg(n), 10 + n, n, QStringLiteral("Buddy%1").arg(n), memo});
    // AUTOINCREMENT ids only grow, so the largest one belongs to the row just inserted.
    return m_db->FindLargestValue(QStringLiteral("ITEMS"), QStringLiteral("ITEMID"));
}

int PagesTest::OpenItems()
{
    const int slot = m_db->CreateDataSet(QStringLiteral("SELECT * FROM ITEMS ORDER BY ITEMID"));
    m_db->OpenDataSet(slot);
    return slot;
}

QList<TDBListColumn> PagesTest::DiveColumns()
{
    // ICONID appears twice, so a field name alone does not identify a column.
    return {
        {QStringLiteral("ITEMID"), QStringLiteral("Id"), 40, Qt::AlignLeft, false, 0},
        {QStringLiteral("TYPE"), QStringLiteral("Item type"), 40, Qt::AlignLeft, false, 0},
        {QStringLiteral("ICONID"), QStringLiteral("Icon"), 20, Qt::AlignLeft, false, 0},
        {QStringLiteral("ICONID"), QStringLiteral("State"), 24, Qt::AlignLeft, true, 0},
        {QStringLiteral("NAME"), QStringLiteral("Name"), 120, Qt::AlignLeft, true, 0},
        {QStringLiteral("T_CUSTOM3"), QStringLiteral("Location"), 110, Qt::AlignLeft, true, 0},
        {QStringLiteral("T_CUSTOM4"), QStringLiteral("Site"), 100, Qt::AlignLeft, true, 0},
        {QStringLiteral("F_CUSTOM1"), QStringLiteral("Max. depth"), 70, Qt::AlignRight, true, 0},
        {QStringLiteral("I_CUSTOM11"), QStringLiteral("Dive no."), 60, Qt::AlignRight, true, 0},
        {QStringLiteral("T_CUSTOM8"), QStringLiteral("Buddy"), 100, Qt::AlignLeft, false, 0},
        {QStringLiteral("MEMO"), QStringLiteral("Notes"), 150, Qt::AlignLeft, true, 0},
    };
}

std::unique_ptr<TDBColumnList> PagesTest::MakeList(int slot)
{
    auto list = std::make_unique<TDBColumnList>();
    list->SetColumns(DiveColumns());
    list->SetKeyField(QStringLiteral("ITEMID"));
    list->SetDataSource(m_db->GetDataSetSource(slot));
    list->SetLayoutSection(QStringLiteral("DiveList"));
    return list;
}
