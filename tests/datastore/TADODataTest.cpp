// The ADO layer: slots, statements, the insert buffer, field reading, SQL texts, opening with a password,
// compaction, and the Jet behaviour the logbook's SQL relies on.
#include "DatastoreTestSupport.h"

#include "datastore/TElapsedTimer.h"
#include "datastore/ZyloDateTime.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace
{

// Returns the inode number of a file, or -1 if it cannot be read. The compaction tests compare it
// before and after: a file replaced by a new copy has another inode even under the same name,
// while one left alone keeps its own. Two failures would compare as equal, so the path must exist
// for the comparison to mean anything.
qint64 InodeOf(const QString &path)
{
    struct stat st {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? static_cast<qint64>(st.st_ino) : -1;
}

} // namespace

class TADODataTest : public DatabaseTest
{
};

TEST_F(TADODataTest, FiveHundredSlotsThenNoMoreAndAFreedSlotIsTakenAgain)
{
    // Slots are handed out in order from 0. Creating a data set takes its slot at once, even
    // though none of them is opened here.
    for (int i = 0; i < TADOData::MaxDataSets; ++i)
        ASSERT_EQ(m_db->CreateDataSet(QStringLiteral("SELECT * FROM ITEMS")), i);
    // With every slot taken the result is -1 and one report, so callers must check for it before
    // using the number.
    EXPECT_EQ(m_db->CreateDataSet(QStringLiteral("SELECT * FROM ITEMS")), -1);
    ASSERT_EQ(m_reports.size(), 1);
    EXPECT_TRUE(m_reports[0].startsWith(QStringLiteral("TADOData::CreateDataSet: ")));

    // This is the only free slot, so the next data set has to take number 7. Its command text
    // proves that nothing of the old data set is left in it.
    m_db->KillDataSet(7);
    EXPECT_EQ(m_db->GetDataSet(7), nullptr);
    EXPECT_EQ(m_db->CreateDataSet(QStringLiteral("SELECT NAME FROM ITEMS")), 7);
    EXPECT_EQ(m_db->GetDataSet(7)->CommandText(), QStringLiteral("SELECT NAME FROM ITEMS"));
}

TEST_F(TADODataTest, ExecQueryTellsAFailedStatementFromOneThatChangedNoRow)
{
    AddItem(33, QStringLiteral("a"));
    AddItem(33, QStringLiteral("b"));
    // 0 is a success that matched no row, and 2 is the number of rows changed; neither is
    // reported. Just the statement that cannot run gives -1, with a report.
    EXPECT_EQ(
        m_db->ExecQuery(QStringLiteral("UPDATE ITEMS SET NAME = ? WHERE TYPE = 99"), {QStringLiteral("x")}),
        0);
    EXPECT_EQ(
        m_db->ExecQuery(QStringLiteral("UPDATE ITEMS SET NAME = ? WHERE TYPE = 33"), {QStringLiteral("x")}),
        2);
    EXPECT_TRUE(m_reports.isEmpty());

    EXPECT_EQ(m_db->ExecQuery(QStringLiteral("UPDATE NOSUCHTABLE SET A = 1")), -1);
    // The size is asserted before the first entry is read, because indexing an empty list would
    // end the test run.
    ASSERT_EQ(m_reports.size(), 1);
    EXPECT_TRUE(m_reports[0].startsWith(QStringLiteral("TADOData::ExecQuery:\n")));
}

TEST_F(TADODataTest, ParameterValuesNeverChangeTheStatement)
{
    AddItem(33, QStringLiteral("keep"));
    // The quote and the semicolon would end the text and start a second statement if the value
    // were pasted into the SQL. Passed as a parameter it is plain text that equals no name, so 0
    // rows change and "keep" is still there below.
    const QString hostile = QStringLiteral("x'; DELETE FROM ITEMS; --");
    EXPECT_EQ(m_db->ExecQuery(QStringLiteral("UPDATE ITEMS SET NAME = ? WHERE NAME = ?"), {hostile, hostile}),
              0);
    // The query parameters come last, so the master link and the cursor settings have to be passed
    // before them; nullptr and the empty braces mean no master.
    int slot = m_db->CreateDataSet(QStringLiteral("SELECT * FROM ITEMS WHERE NAME = ?"), nullptr, {}, {},
                                   clUseClient, ltPessimistic, 1000, ctKeyset, {QStringLiteral("keep")});
    m_db->OpenDataSet(slot);
    EXPECT_EQ(m_db->GetDataSetRecordCount(slot), 1);
}

TEST_F(TADODataTest, InsertBufferNumbersKeysAndReturnsTheLastOne)
{
    // An auto-increment key is numbered by the database; a deleted last key is not given again.
    int first = AddItem(0, QStringLiteral("diver"));
    int second = AddItem(3, QStringLiteral("folder"));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // Removes the row with the highest key. Taking max + 1 would give 2 again, but the next row
    // gets 3.
    m_db->ExecQuery(QStringLiteral("DELETE FROM ITEMS WHERE ITEMID = ?"), {second});
    EXPECT_EQ(AddItem(3, QStringLiteral("again")), 3);

    // A plain integer key named as key column gets max + 1, starting at 1 on an empty table; the key is
    // matched exactly against the upper-cased key name.
    struct Case {
        const char *bufferedName;
        int expectedId;
    };
    // The key column is passed as " id " and becomes "ID" after trimming and upper-casing. A
    // buffered "ID" is recognised as the key, so its 500 gives way to max + 1: 1, then 2. A
    // buffered "Id" is not recognised, so its 500 is written and returned.
    for (const Case &c : {Case{"ID", 1}, Case{"ID", 2}, Case{"Id", 500}}) {
        m_db->ClearRecords();
        m_db->AddRecord();
        // AddField fills the record added last, so AddRecord has to come first.
        m_db->AddField(QString::fromLatin1(c.bufferedName), 500);
        m_db->AddField(QStringLiteral("LABEL"), QStringLiteral("x"));
        EXPECT_EQ(m_db->InsertRecords(QStringLiteral("counters"), QStringLiteral(" id "), true), c.expectedId)
            << c.bufferedName;
    }

    // Without a key column the result is 0 after a successful write.
    m_db->ClearRecords();
    m_db->AddRecord();
    m_db->AddField(QStringLiteral("A"), 1);
    EXPECT_EQ(m_db->InsertRecords(QStringLiteral("Plain"), QString(), true), 0);
    // InsertRecords empties the buffer after writing, so the next batch does not send these
    // records again.
    EXPECT_EQ(m_db->BufferedRecordCount(), 0);
    EXPECT_TRUE(m_reports.isEmpty()) << m_reports.join(QLatin1Char('\n')).toStdString();
}

TEST_F(TADODataTest, AFailingRecordRollsTheWholeBatchBack)
{
    struct Case {
        const char *what;
        const char *field;
        QVariant value;
    };
    // Three ways for a record to fail: a column that does not exist, a text that is not a number,
    // and a date that is not in the calendar, 31 February.
    const Case cases[] = {
        {"unknown column", "NOSUCH", 1},
        {"text in a number column", "ALTITUDE", QStringLiteral("deep")},
        {"text in a date column", "POINTTIME", QStringLiteral("31.2.2004")},
    };
    for (const Case &c : cases) {
        // Each case expects exactly one report, so those of the case before are dropped.
        m_reports.clear();
        m_db->ClearRecords();
        for (int i = 0; i < 3; ++i) {
            m_db->AddRecord();
            m_db->AddField(QStringLiteral("LOGID"), 1);
            m_db->AddField(QStringLiteral("SAMPLETIME"), i * 10);
        }
        m_db->AddField(QString::fromLatin1(c.field), c.value); // spoils the last record only
        // Failure is -1, which a caller can tell from the 0 of a successful write without a key
        // column.
        EXPECT_EQ(m_db->InsertRecords(QStringLiteral("TRACKPOINTS"), QString(), false), -1) << c.what;
        // The buffer is emptied after a failure too; the records would have to be added again for
        // a second try.
        EXPECT_EQ(m_db->BufferedRecordCount(), 0) << c.what;
        ASSERT_EQ(m_reports.size(), 1) << c.what;
        EXPECT_TRUE(m_reports[0].startsWith(QStringLiteral("TADOData::InsertRecords:\nTable:TRACKPOINTS\n")));
        int slot = m_db->CreateDataSet(QStringLiteral("SELECT * FROM TRACKPOINTS"));
        m_db->OpenDataSet(slot);
        // The first two records were valid, so an empty table shows that they were undone along
        // with the third.
        EXPECT_EQ(m_db->GetDataSetRecordCount(slot), 0) << c.what;
        m_db->KillDataSet(slot);
    }
}

TEST_F(TADODataTest, InsertRecordsNestsInsideACallersTransaction)
{
    ASSERT_TRUE(m_db->BeginTransaction());
    // The insert succeeds within the open transaction, but it must not commit for good on its own:
    // the caller's rollback still removes the row.
    AddItem(33, QStringLiteral("inside"));
    ASSERT_TRUE(m_db->RollbackTransaction());
    int slot = m_db->CreateDataSet(QStringLiteral("SELECT * FROM ITEMS"));
    m_db->OpenDataSet(slot);
    EXPECT_EQ(m_db->GetDataSetRecordCount(slot), 0);
}

TEST_F(TADODataTest, AddFieldWithoutARecordIsLoggedAndRefused)
{
    m_db->ClearRecords();
    // There is no record to hold the field. The call returns false and writes a line to the log.
    EXPECT_FALSE(m_db->AddField(QStringLiteral("NAME"), QStringLiteral("x")));
    QFile log(Path(QStringLiteral("QZ.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("TADOData::AddField Records->Count <= 0"));
}

TEST_F(TADODataTest, ReadFieldGivesZeroForNullsButAnEmptyTextForStrings)
{
    // Just TYPE is given, so the columns read below are null.
    m_db->ExecQuery(QStringLiteral("INSERT INTO ITEMS (TYPE) VALUES (33)"));
    int slot = m_db->CreateDataSet(QStringLiteral("SELECT * FROM ITEMS"));
    m_db->OpenDataSet(slot);
    // A null in a text column reads as an empty string, so it can be shown as it is.
    EXPECT_EQ(m_db->ReadField(slot, QStringLiteral("NAME")), QVariant(QString()));
    // Every other type, even a memo or a date, gives the integer 0 for null. The type is checked
    // as well, because an empty variant would also convert to 0. A caller cannot tell null from a
    // stored zero this way.
    for (const char *column : {"USERID", "MEMO", "DISTANCE", "STARTTIME"}) {
        QVariant v = m_db->ReadField(slot, QString::fromLatin1(column));
        EXPECT_EQ(v.metaType().id(), QMetaType::Int) << column;
        EXPECT_EQ(v.toInt(), 0) << column;
        EXPECT_EQ(m_db->ReadFieldAsString(slot, QString::fromLatin1(column)), QString()) << column;
    }
    EXPECT_EQ(m_db->ReadField(slot, QStringLiteral("TYPE")).toInt(), 33);
    // An unknown column gives an empty text without a report here, while ReadField below gives 0
    // and reports it. The check for no reports has to stand between the two.
    EXPECT_EQ(m_db->ReadFieldAsString(slot, QStringLiteral("NOSUCH")), QString());
    EXPECT_TRUE(m_reports.isEmpty());
    EXPECT_EQ(m_db->ReadField(slot, QStringLiteral("NOSUCH")).toInt(), 0);
    EXPECT_EQ(m_reports.size(), 1);
}

TEST_F(TADODataTest, RecordCountOfADataSetThatWasNeverOpenedIsMinusOne)
{
    int slot = m_db->CreateDataSet(QStringLiteral("SELECT * FROM ITEMS"));
    // A data set that exists but is not open is a normal state and gives -1 quietly. Slot 499
    // holds no data set, so the same -1 comes with a report, and the single report shows which of
    // the two caused it.
    EXPECT_EQ(m_db->GetDataSetRecordCount(slot), -1);
    EXPECT_EQ(m_db->GetDataSetRecordCount(499), -1); // a free slot: reported
    EXPECT_EQ(m_reports.size(), 1);
}

TEST_F(TADODataTest, RefreshPointsALongLivedSlotAtANewQuery)
{
    AddItem(33, QStringLiteral("a"));
    AddItem(1, QStringLiteral("boat"));
    // Opens the slot on a query that can have no rows, so that it exists before there is anything
    // to show.
    int slot = m_db->CreateDataSet(QStringLiteral("Select userid from Items where 0"));
    m_db->OpenDataSet(slot);
    EXPECT_EQ(m_db->GetDataSetRecordCount(slot), 0);
    // Puts new SQL and parameters into the same slot, runs it and returns the row count.
    EXPECT_EQ(m_db->RefreshDataSet2(slot, QStringLiteral("SELECT NAME FROM ITEMS WHERE TYPE = ?"), {1}), 1);
    EXPECT_EQ(m_db->ReadFieldAsString(slot, QStringLiteral("NAME")), QStringLiteral("boat"));
    AddItem(1, QStringLiteral("boat 2"));
    // Runs the current query again with the parameter it was given, and so finds the second boat.
    EXPECT_EQ(m_db->RefreshDataSet1(slot), 2);
    // A query that fails returns 0, not -1, so the count alone does not tell it from an empty
    // result. It leaves two reports, and the second repeats the SQL.
    EXPECT_EQ(m_db->RefreshDataSet2(slot, QStringLiteral("SELECT FROM")), 0);
    ASSERT_EQ(m_reports.size(), 2);
    EXPECT_EQ(m_reports[1], QStringLiteral("TADOData::RefreshDataSet2 SQL was:\nSELECT FROM"));
}

TEST_F(TADODataTest, TableAndColumnListsAndLargestValue)
{
    QStringList tables;
    m_db->GetTableNames(tables);
    // The whole list is compared, so a table that the engine keeps for itself would fail the test
    // if it were listed.
    EXPECT_EQ(tables, (QStringList{"Counters", "Cylinders", "ITEMS", "Plain", "TRACKPOINTS"}));
    QStringList fields;
    m_db->GetTableFieldNames(QStringLiteral("Plain"), fields);
    EXPECT_EQ(fields, (QStringList{"A", "B"}));
    // An empty table gives 0, which makes max + 1 start at 1.
    EXPECT_EQ(m_db->FindLargestValue(QStringLiteral("ITEMS"), QStringLiteral("ITEMID")), 0);
    AddItem(0, QStringLiteral("x"));
    EXPECT_EQ(m_db->FindLargestValue(QStringLiteral("ITEMS"), QStringLiteral("ITEMID")), 1);
    // A name that is not a plain table name gives -1, apart from the 0 of an empty table.
    EXPECT_EQ(m_db->FindLargestValue(QStringLiteral("ITEMS; DROP TABLE ITEMS"), QStringLiteral("ITEMID")),
              -1);
}

TEST_F(TADODataTest, DecimalAndTimeStampTextsForSqlIgnoreTheRegionalSeparator)
{
    // Runs the same checks with a point and with a comma as regional separator; the texts must not
    // differ, since they go into SQL.
    for (const platform::RegionalSettings &settings : {PointSettings(), CommaSettings()}) {
        platform::ScopedRegional regional(settings);
        EXPECT_EQ(m_db->SQLDecimalValue(2.5), QStringLiteral("2.5"));
        EXPECT_EQ(m_db->SQLDecimalValue(-0.125), QStringLiteral("-0.125"));
        TDateTime t = TDateTime::EncodeDate(2005, 7, 4) + TDateTime::EncodeTime(14, 30, 0, 0);
        // The literal has the month before the day and dots in the time, so 4 July is 07/04.
        EXPECT_EQ(m_db->SQLTimeStamp(t), QStringLiteral("#07/04/2005 14.30.00#"));
    }
}

TEST_F(TADODataTest, JetDateLiteralsYearMonthDayAndTopWorkInStatements)
{
    TDateTime start = TDateTime::EncodeDate(2005, 7, 4) + TDateTime::EncodeTime(14, 30, 0, 0);
    m_db->ExecQuery(QStringLiteral("INSERT INTO ITEMS (TYPE, STARTTIME) VALUES (33, ?)"), {start.Val()});
    // Values are day counts, so adding 40 moves 4 July to 13 August.
    m_db->ExecQuery(QStringLiteral("INSERT INTO ITEMS (TYPE, STARTTIME) VALUES (33, ?)"), {start.Val() + 40});
    // The equality finds the row only if the literal comes out as the same number as the stored
    // start, time of day included.
    int slot = m_db->CreateDataSet(QStringLiteral("SELECT Year(STARTTIME) AS Y, Month(STARTTIME) AS M, "
                                                  "Day(STARTTIME) AS D FROM ITEMS WHERE STARTTIME = ") +
                                   m_db->SQLTimeStamp(start));
    m_db->OpenDataSet(slot);
    ASSERT_EQ(m_db->GetDataSetRecordCount(slot), 1);
    EXPECT_EQ(m_db->ReadField(slot, QStringLiteral("Y")).toInt(), 2005);
    EXPECT_EQ(m_db->ReadField(slot, QStringLiteral("M")).toInt(), 7);
    EXPECT_EQ(m_db->ReadField(slot, QStringLiteral("D")).toInt(), 4);
    // Two rows exist, so a count of 1 shows that Top is obeyed.
    EXPECT_EQ(m_db->RefreshDataSet2(slot, QStringLiteral("Select Top 1 * from items")), 1);
    EXPECT_EQ(
        m_db->RefreshDataSet2(slot, QStringLiteral("SELECT * FROM ITEMS WHERE STARTTIME > #08/01/2005#")), 1);
    EXPECT_TRUE(m_reports.isEmpty()) << m_reports.join(QLatin1Char('\n')).toStdString();
}

TEST_F(TADODataTest, TextComparesSortsAndDistinctsWithoutCaseForEveryLetter)
{
    // Two pairs differ only in case, which leaves three distinct names. Folding the plain Latin
    // letters alone would keep "Äpfel" and "äpfel" apart and give four.
    for (const char *name : {"Äpfel", "zebra", "äpfel", "Zebra", "apple"})
        AddItem(33, QString::fromUtf8(name));
    int slot = m_db->CreateDataSet(QStringLiteral("SELECT DISTINCT NAME FROM ITEMS ORDER BY NAME"));
    m_db->OpenDataSet(slot);
    EXPECT_EQ(m_db->GetDataSetRecordCount(slot), 3);
    EXPECT_EQ(m_db->RefreshDataSet2(slot, QStringLiteral("SELECT * FROM ITEMS WHERE NAME = ?"),
                                    {QString::fromUtf8("ÄPFEL")}),
              2);
    // LIKE has to fold case in the same way as the equals sign; the percent sign stands for the
    // rest of the name.
    EXPECT_EQ(m_db->RefreshDataSet2(slot, QStringLiteral("SELECT * FROM ITEMS WHERE NAME LIKE ?"),
                                    {QString::fromUtf8("äp%")}),
              2);
}

TEST_F(TADODataTest, DeletingAnItemCascadesToItsRowsInOtherTables)
{
    int user = AddItem(0, QStringLiteral("diver"));
    m_db->ExecQuery(QStringLiteral("INSERT INTO Cylinders (Owner, Name) VALUES (?, 'AL80')"), {user});
    // There is no item 999, so the database refuses the owner and the statement fails.
    EXPECT_EQ(m_db->ExecQuery(QStringLiteral("INSERT INTO Cylinders (Owner, Name) VALUES (999, 'orphan')")),
              -1);
    // Only the item is deleted by the statement; the link between the tables removes the cylinder.
    m_db->ExecQuery(QStringLiteral("DELETE FROM ITEMS WHERE ITEMID = ?"), {user});
    int slot = m_db->CreateDataSet(QStringLiteral("SELECT * FROM Cylinders"));
    m_db->OpenDataSet(slot);
    EXPECT_EQ(m_db->GetDataSetRecordCount(slot), 0);
}

TEST_F(TADODataTest, FormatValueConvertsBufferedValuesToTheFieldType)
{
    platform::ScopedRegional regional(CommaSettings());
    struct Case {
        TFieldType type;
        QVariant in;
        QVariant out;
    };
    // With a comma as the regional separator, both "2.5" and "2,5" must read as 2.5. Blanks around
    // a number are dropped, an empty date becomes 0, and "5.6" is taken as day and month with the
    // year 2004 filled in.
    const Case cases[] = {
        {ftString, 12, QStringLiteral("12")},
        {ftInteger, QStringLiteral(" 42 "), 42},
        {ftSmallint, 2.5, 2}, // the class library rounds halves to even
        {ftBoolean, 2, true},
        {ftFloat, QStringLiteral("2.5"), 2.5},
        {ftFloat, QStringLiteral("2,5"), 2.5},
        {ftBCD, 7, 7.0},
        {ftDateTime, QString(), 0.0},
        {ftDateTime, QStringLiteral("5.6"), static_cast<double>(TDateTime::EncodeDate(2004, 6, 5))},
    };
    for (const Case &c : cases) {
        QVariant v = m_db->FormatValue(c.type, c.in);
        EXPECT_EQ(v, c.out) << int(c.type) << " " << c.in.toString().toStdString();
    }
    EXPECT_TRUE(m_reports.isEmpty());
    // A text that cannot be converted gives an empty string, while a type without a rule gives an
    // empty variant. Both are reported, and the texts carry the type's number, 6 for ftFloat and
    // 13 for ftVarBytes, so changing the order of that enumeration would change them.
    EXPECT_EQ(m_db->FormatValue(ftFloat, QStringLiteral("deep")), QVariant(QString()));
    EXPECT_EQ(m_db->FormatValue(ftVarBytes, 1), QVariant());
    ASSERT_EQ(m_reports.size(), 2);
    EXPECT_TRUE(m_reports[0].startsWith(QStringLiteral("TADOData::FormatValue: FieldType=6\n")));
    EXPECT_EQ(m_reports[1], QStringLiteral("TADOData::FormatValue:Unhandled field type in keyfields: 13"));
}

TEST_F(TADODataTest, ElapsedTimerCountsDaysHoursAndMilliseconds)
{
    TDateTime earlier = TDateTime::EncodeDate(2005, 7, 4);
    TDateTime later = earlier + 1 + TDateTime::EncodeTime(2, 3, 4, 5);
    // The later time is passed first. One day plus 2 h, 3 min, 4 s and 5 ms makes 93,784,005 ms,
    // so the day part is counted and not just the time of day.
    EXPECT_EQ(TElapsedTimer::AnnaEro(later, earlier), 86400000 + 2 * 3600000 + 3 * 60000 + 4 * 1000 + 5);
}

// ------------------------------------------------------------------------------------- opening

class OpeningTest : public DatastoreTest
{
protected:
    // Makes a database file with one table T and, if a password is given, protects it. The
    // connection is local, so it is gone on return and the test starts with a file that nobody has
    // open.
    QString MakeDatabase(const QString &name, const QString &password)
    {
        QString path = Path(name);
        // The file has to be created first, because opening never creates one.
        EXPECT_TRUE(TADOData::CreateDatabaseFile(path));
        TADOData db;
        EXPECT_TRUE(db.OpenDataBase(path, QString(), false));
        db.ExecQuery(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, V TEXT)"));
        if (!password.isEmpty()) {
            EXPECT_TRUE(db.SetDatabasePassword(password));
        }
        return path;
    }
};

TEST_F(OpeningTest, AMissingFileIsNotCreatedAndShowsTheFailure)
{
    TADOData db;
    // Both the password and the wish to compact are given, and still the missing file must not
    // come into being. Otherwise a mistyped path would leave an empty database behind.
    EXPECT_FALSE(db.OpenDataBase(Path(QStringLiteral("missing.mdb")), QStringLiteral("tesmo"), true));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("missing.mdb"))));
    // No error reporter was set on this object, so the failure arrives as a message dialog.
    ASSERT_EQ(m_dialogs.Messages().size(), 1);
    EXPECT_TRUE(m_dialogs.Messages()[0].startsWith(QStringLiteral("TADOData::OpenDataBase: ")));
}

TEST_F(OpeningTest, AProtectedFileAsksOnceForThePassword)
{
    const QString path = MakeDatabase(QStringLiteral("locked.mdb"), QStringLiteral("secret"));
    {
        TADOData db;
        // With the right password passed in, no dialog may appear.
        EXPECT_TRUE(db.OpenDataBase(path, QStringLiteral("secret"), false));
        EXPECT_TRUE(m_dialogs.Calls().empty());
    }
    struct Case {
        std::optional<QString> answer;
        bool connected;
    };
    // The four answers are a cancelled dialog, an empty entry, the right password and a wrong one;
    // only the right one connects.
    for (const Case &c : {Case{std::nullopt, false}, Case{QString(), false},
                          Case{QStringLiteral("secret"), true}, Case{QStringLiteral("wrong"), false}}) {
        m_dialogs.Clear();
        // The answer must be ready before the opening, since the dialog is asked for during that
        // call.
        m_dialogs.AnswerInput(c.answer);
        TADOData db;
        QStringList reports;
        db.SetErrorReporter([&](const QString &t) { reports << t; });
        // The password passed here does not fit, which is what brings up the dialog.
        EXPECT_EQ(db.OpenDataBase(path, QStringLiteral("tesmo"), false), c.connected);
        // One call also for the wrong answer: the user is not asked again.
        ASSERT_EQ(m_dialogs.Calls().size(), 1u);
        const auto &call = m_dialogs.Calls()[0];
        EXPECT_EQ(call.kind, platform::ScriptedDialogs::Kind::Input);
        EXPECT_EQ(call.caption, QStringLiteral("Database requires a password"));
        EXPECT_EQ(call.text, QStringLiteral("Enter database password"));
        EXPECT_TRUE(call.hidden);
        // Cancelling or entering nothing is the user's choice and is not reported; a wrong
        // password is.
        EXPECT_EQ(reports.size(), c.answer == QStringLiteral("wrong") ? 1 : 0);
    }
}

TEST_F(OpeningTest, CompactionReplacesTheFileWithAnIntactSmallerCopy)
{
    const QString path = MakeDatabase(QStringLiteral("nembo9.mdb"), QString());
    {
        TADOData db;
        ASSERT_TRUE(db.OpenDataBase(path, QString(), false));
        // One transaction around the 2000 inserts saves a separate commit for each.
        db.BeginTransaction();
        for (int i = 0; i < 2000; ++i)
            db.ExecQuery(QStringLiteral("INSERT INTO T (V) VALUES (?)"), {QString(200, QLatin1Char('x'))});
        db.CommitTransaction();
        // Leaves a single row in a file that has grown by some 400,000 characters, so there is
        // room to win back.
        db.ExecQuery(QStringLiteral("DELETE FROM T WHERE ID > 1"));
    }
    // Measured after the block above has closed its connection, so the size is that of the file at
    // rest.
    const qint64 before = QFileInfo(path).size();
    TADOData db;
    // The last argument asks for compaction as part of the opening.
    ASSERT_TRUE(db.OpenDataBase(path, QString(), true));
    EXPECT_LT(QFileInfo(path).size(), before);
    // The copy is built under this name next to the database and must not stay behind.
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("nembo9_compacted.sdb"))));
    int slot = db.CreateDataSet(QStringLiteral("SELECT * FROM T"));
    db.OpenDataSet(slot);
    EXPECT_EQ(db.GetDataSetRecordCount(slot), 1);
    // A new row after compaction does not take a number that was given before.
    db.ExecQuery(QStringLiteral("INSERT INTO T (V) VALUES ('new')"));
    // One row is left, so max + 1 would give 2. The result 2001 shows that the counter behind the
    // keys went into the copy.
    EXPECT_EQ(db.FindLargestValue(QStringLiteral("T"), QStringLiteral("ID")), 2001);
}

TEST_F(OpeningTest, CompactionLeavesAFileInUseAlone)
{
    const QString path = MakeDatabase(QStringLiteral("nembo9.mdb"), QString());
    TADOData user;
    ASSERT_TRUE(user.OpenDataBase(path, QString(), false));
    const qint64 inode = InodeOf(path);
    TADOData second;
    // Compaction is asked for while the first connection has the file open. The opening still
    // succeeds; only the compaction is left out.
    ASSERT_TRUE(second.OpenDataBase(path, QString(), true));
    EXPECT_EQ(InodeOf(path), inode);
    // If the file had been replaced, this connection would go on writing to the old one, which no
    // longer has a name, and the row would be lost.
    EXPECT_EQ(user.ExecQuery(QStringLiteral("INSERT INTO T (V) VALUES ('still here')")), 1);
}

TEST_F(OpeningTest, CompactionWithTheWrongPasswordChangesNothing)
{
    const QString path = MakeDatabase(QStringLiteral("locked.mdb"), QStringLiteral("secret"));
    const qint64 inode = InodeOf(path);
    TADOData db;
    // Called directly, without opening the database first; there is no result, so the inode is
    // what tells whether anything happened.
    db.CompactDatabase(path, QStringLiteral("wrong"));
    EXPECT_EQ(InodeOf(path), inode);
    db.CompactDatabase(path, QStringLiteral("secret"));
    // The same call with the right password does replace the file, which shows that the check
    // above can tell the difference.
    EXPECT_NE(InodeOf(path), inode);
    // The copy must still open with the old password.
    EXPECT_TRUE(db.OpenDataBase(path, QStringLiteral("secret"), false));
}
