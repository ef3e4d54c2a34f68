// Data sets of the ADO layer: editing and posting back by key, appending and deleting, locate, filter,
// master and detail, field types of expressions and unions, field texts and notifications.
#include "DatastoreTestSupport.h"

// Exercises data sets over real tables. A test adds rows, opens a SELECT in a numbered slot, and
// then works through m_db by slot number or directly on the TADODataSet behind it. Changes are
// made in edit state, reach the table on Post or when the cursor moves, and are dropped by Cancel
// or by killing the slot. Names reads through a second, short-lived data set, so it shows what was
// written to the table and not what the first data set holds in memory.
class TADODataSetTest : public DatabaseTest
{
protected:
    // The slot stays in use after the return; a test kills it or leaves it open until the end.
    int Open(const QString &sql)
    {
        int slot = m_db->CreateDataSet(sql);
        m_db->OpenDataSet(slot);
        return slot;
    }
    // The query must return a NAME column. An empty result gives an empty list, because Eof is
    // already true after the first step.
    QStringList Names(const QString &sql)
    {
        int slot = Open(sql);
        QStringList names;
        for (m_db->FirstDataSetRecord(slot); !m_db->GetDataSet(slot)->Eof(); m_db->NextDataSetRecord(slot))
            names << m_db->ReadFieldAsString(slot, QStringLiteral("NAME"));
        // Frees the slot, so repeated calls in one test do not use slots up.
        m_db->KillDataSet(slot);
        return names;
    }
};

TEST_F(TADODataSetTest, WalkingVisitsEveryRowOnceAndStopsAtTheEnds)
{
    for (const char *n : {"a", "b", "c"})
        AddItem(33, QString::fromLatin1(n));
    EXPECT_EQ(Names(QStringLiteral("SELECT * FROM ITEMS ORDER BY ITEMID")), (QStringList{"a", "b", "c"}));

    TADODataSet *ds = m_db->GetDataSet(Open(QStringLiteral("SELECT * FROM ITEMS ORDER BY ITEMID")));
    EXPECT_TRUE(ds->Bof());
    // Moving before the first row leaves the cursor where it is; RecNo counts from 1.
    ds->Prior();
    EXPECT_EQ(ds->RecNo(), 1);
    ds->Last();
    // Last sets Eof at once, although the cursor still stands on row 3 and its fields can be read.
    // The Next below therefore changes nothing.
    EXPECT_TRUE(ds->Eof());
    // Field names are looked up without regard to case.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("c"));
    ds->Next();
    EXPECT_EQ(ds->RecNo(), 3);
    EXPECT_THROW(ds->FieldByName(QStringLiteral("NOSUCH")), EDatabaseError);

    // A query without rows still has its columns: the field is found and reads as null, where an
    // unknown name throws.
    TADODataSet *empty = m_db->GetDataSet(Open(QStringLiteral("SELECT * FROM ITEMS WHERE 0")));
    EXPECT_TRUE(empty->Eof());
    EXPECT_TRUE(empty->Bof());
    EXPECT_TRUE(empty->FieldByName(QStringLiteral("NAME"))->IsNull());
}

TEST_F(TADODataSetTest, AnEditedRowIsPostedBackByItsKey)
{
    int a = AddItem(33, QStringLiteral("a"));
    AddItem(33, QStringLiteral("a")); // same values: only the key tells the rows apart
    int slot = Open(QStringLiteral("SELECT ITEMID, NAME FROM ITEMS ORDER BY ITEMID"));
    // This starts the edit but does not post it, which is why the state is checked before the
    // cursor moves.
    m_db->EditDataSetField(slot, QStringLiteral("NAME"), QStringLiteral("Blue Hole"));
    EXPECT_EQ(m_db->GetDataSet(slot)->State(), dsEdit);
    m_db->NextDataSetRecord(slot); // moving posts
    EXPECT_EQ(m_db->GetDataSet(slot)->State(), dsBrowse);
    EXPECT_EQ(Names(QStringLiteral("SELECT NAME FROM ITEMS ORDER BY ITEMID")),
              (QStringList{"Blue Hole", "a"}));

    // Several columns, one Post; the values show at once in the data set too.
    TADODataSet *ds = m_db->GetDataSet(slot);
    // The move above left the cursor on the second row, so the first has to be found again by its
    // key. The final 0 means no locate options.
    ASSERT_TRUE(ds->Locate(QStringLiteral("ITEMID"), a, 0));
    ds->Edit();
    ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Reef"));
    ds->Post();
    // Read from the same data set without a refresh, while the next check reads the table.
    EXPECT_EQ(m_db->ReadFieldAsString(slot, QStringLiteral("NAME")), QStringLiteral("Reef"));
    EXPECT_EQ(Names(QStringLiteral("SELECT NAME FROM ITEMS ORDER BY ITEMID")), (QStringList{"Reef", "a"}));
    EXPECT_TRUE(m_reports.isEmpty()) << m_reports.join(QLatin1Char('\n')).toStdString();
}

TEST_F(TADODataSetTest, ARowWithoutItsKeyIsFoundByTheValuesItWasReadWith)
{
    AddItem(1, QStringLiteral("boat"));
    AddItem(1, QStringLiteral("boat"));
    // The key column is left out on purpose. Both rows hold the same NAME and TYPE, so the old
    // values match two rows, yet just the first may become "ship".
    int slot = Open(QStringLiteral("SELECT NAME, TYPE FROM ITEMS"));
    m_db->EditDataSetField(slot, QStringLiteral("NAME"), QStringLiteral("ship"));
    m_db->GetDataSet(slot)->Post();
    EXPECT_EQ(Names(QStringLiteral("SELECT NAME FROM ITEMS ORDER BY ITEMID")), (QStringList{"ship", "boat"}));
}

TEST_F(TADODataSetTest, AnAppendedRowGetsTheDatabasesKeyAndDefaults)
{
    int slot = Open(QStringLiteral("SELECT * FROM ITEMS"));
    TADODataSet *ds = m_db->GetDataSet(slot);
    ds->Append();
    ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("new user"));
    ds->FieldByName(QStringLiteral("TYPE"))->SetAsInteger(0);
    ds->FieldByName(QStringLiteral("STARTTIME"))->SetAsDateTime(TDateTime::EncodeDate(2004, 12, 24));
    ds->Post();
    // The key is given by the database during Post and read back into the appended row, so it is
    // known without a new query.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ITEMID"))->AsInteger(), 1);
    // B_CUSTOM1 was never set. After Post it holds the column's default, false, and not null.
    EXPECT_FALSE(ds->FieldByName(QStringLiteral("B_CUSTOM1"))->IsNull());
    EXPECT_FALSE(ds->FieldByName(QStringLiteral("B_CUSTOM1"))->AsBoolean());
    EXPECT_EQ(ds->RecordCount(), 1);
    // A fresh data set proves that the row is in the table and not just in the first data set's
    // memory.
    int check = Open(QStringLiteral("SELECT * FROM ITEMS"));
    EXPECT_EQ(m_db->ReadFieldAsString(check, QStringLiteral("NAME")), QStringLiteral("new user"));
    EXPECT_EQ(m_db->GetDataSet(check)->FieldByName(QStringLiteral("STARTTIME"))->AsDateTime(),
              TDateTime::EncodeDate(2004, 12, 24));
}

TEST_F(TADODataSetTest, DeleteRemovesTheRowFromTableAndDataSet)
{
    AddItem(33, QStringLiteral("a"));
    AddItem(33, QStringLiteral("b"));
    int slot = Open(QStringLiteral("SELECT * FROM ITEMS ORDER BY ITEMID"));
    TADODataSet *ds = m_db->GetDataSet(slot);
    // Delete acts on the current row, here the first, and needs no Edit or Post. The cursor then
    // stands on the row that followed, "b".
    ds->Delete();
    EXPECT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("b"));
    EXPECT_EQ(Names(QStringLiteral("SELECT * FROM ITEMS")), (QStringList{"b"}));
}

TEST_F(TADODataSetTest, CancelAndCloseDropAPendingEdit)
{
    AddItem(33, QStringLiteral("a"));
    int slot = Open(QStringLiteral("SELECT * FROM ITEMS"));
    TADODataSet *ds = m_db->GetDataSet(slot);
    m_db->EditDataSetField(slot, QStringLiteral("NAME"), QStringLiteral("changed"));
    // The pending value is visible in the data set before it is posted, so this alone says nothing
    // about the table.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("changed"));
    ds->Cancel();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("a"));
    m_db->EditDataSetField(slot, QStringLiteral("NAME"), QStringLiteral("changed"));
    // Killing a slot in the middle of an edit does not post it, unlike moving the cursor.
    m_db->KillDataSet(slot);
    EXPECT_EQ(Names(QStringLiteral("SELECT * FROM ITEMS")), (QStringList{"a"}));
    // Setting a field outside edit state is refused.
    TADODataSet *again = m_db->GetDataSet(Open(QStringLiteral("SELECT * FROM ITEMS")));
    EXPECT_THROW(again->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("x")),
                 EDatabaseError);
}

TEST_F(TADODataSetTest, LocateHonoursTheCaseAndPartialKeyOptions)
{
    AddItem(33, QStringLiteral("Blue Hole"));
    int id = AddItem(33, QStringLiteral("Canyon"));
    int slot = Open(QStringLiteral("SELECT * FROM ITEMS ORDER BY ITEMID"));
    struct Case {
        const char *key;
        bool partial;
        bool caseInsensitive;
        bool found;
    };
    const Case cases[] = {
        {"Canyon", false, false, true}, {"canyon", false, false, false}, {"canyon", false, true, true},
        {"Can", false, false, false},   {"Can", true, false, true},      {"can", true, true, true},
    };
    for (const Case &c : cases) {
        // Starts each case from row 1. Otherwise a failed search would stay on the row that an
        // earlier case had found, and the check of the cursor would prove nothing.
        m_db->FirstDataSetRecord(slot);
        EXPECT_EQ(m_db->LocateDataSetRecord(slot, QStringLiteral("NAME"), QString::fromLatin1(c.key),
                                            c.partial, c.caseInsensitive),
                  c.found)
            << c.key;
        // A failed search must leave the cursor alone: it stays on "Blue Hole", whose key is 1.
        EXPECT_EQ(m_db->ReadField(slot, QStringLiteral("ITEMID")).toInt(), c.found ? id : 1) << c.key;
    }
    // Several key columns are joined by semicolons, with their values in a list in the same order.
    EXPECT_TRUE(m_db->LocateDataSetRecord(slot, QStringLiteral("TYPE;NAME"),
                                          QVariantList{33, QStringLiteral("Blue Hole")}, false, false));
    // A number given as text also matches an integer column.
    EXPECT_TRUE(m_db->LocateDataSetRecord(slot, QStringLiteral("ITEMID"), QString::number(id), false, false));
}

TEST_F(TADODataSetTest, FilterShowsTheMatchingRowsAndABadFilterShowsAll)
{
    int diver = AddItem(0, QStringLiteral("diver"));
    // Two cylinders belong to the diver and the third has no owner, so the counts 2, 1 and 3 tell
    // the owner filter, the name filter and no filter apart.
    m_db->ExecQuery(QStringLiteral("INSERT INTO Cylinders (Owner, Name) VALUES (?, 'AL80'), (?, 'steel 12'), "
                                   "(NULL, 'shared')"),
                    {diver, diver});
    int slot = Open(QStringLiteral("SELECT * FROM Cylinders"));
    m_db->FilterDataSet(slot, QStringLiteral("OWNER = %1").arg(diver));
    EXPECT_EQ(m_db->GetDataSetRecordCount(slot), 2);
    // Text in a filter is compared without case: 'al80' finds "AL80".
    m_db->FilterDataSet(slot, QStringLiteral("Name = 'al80'"));
    EXPECT_EQ(m_db->GetDataSetRecordCount(slot), 1);
    // A filter that cannot be parsed is not reported to the user. The data set shows all three
    // rows and the failure goes to the log file.
    m_db->FilterDataSet(slot, QStringLiteral("OWNER = = 1"));
    EXPECT_EQ(m_db->GetDataSetRecordCount(slot), 3);
    EXPECT_TRUE(m_reports.isEmpty());
    QFile log(Path(QStringLiteral("QZ.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("TADOData::FilterDataSet:"));
}

TEST_F(TADODataSetTest, ADetailFollowsItsMastersCurrentRow)
{
    int reef = AddItem(37, QStringLiteral("Reef"));
    int wall = AddItem(37, QStringLiteral("Wall"));
    AddItem(36, QStringLiteral("North"), reef);
    AddItem(36, QStringLiteral("South"), reef);
    AddItem(36, QStringLiteral("Drop"), wall);
    int locations = Open(QStringLiteral("SELECT * FROM ITEMS WHERE TYPE = 37 ORDER BY ITEMID"));
    // After the SQL come the master's source, the linking column of the detail and the key column
    // of the master. The detail shows the rows whose PARENT equals the ITEMID of the master's
    // current row.
    int sites = m_db->CreateDataSet(QStringLiteral("SELECT * FROM ITEMS WHERE TYPE = 36 ORDER BY ITEMID"),
                                    m_db->GetDataSetSource(locations), QStringLiteral("PARENT"),
                                    QStringLiteral("ITEMID"));
    // The master is already open on "Reef", so the detail starts with its two sites.
    m_db->OpenDataSet(sites);
    EXPECT_EQ(m_db->GetDataSetRecordCount(sites), 2);
    // Only the master is moved. The detail follows by itself and now holds the single site of
    // "Wall".
    m_db->NextDataSetRecord(locations);
    EXPECT_EQ(m_db->GetDataSetRecordCount(sites), 1);
    EXPECT_EQ(m_db->ReadFieldAsString(sites, QStringLiteral("NAME")), QStringLiteral("Drop"));

    TADODataSet *detail = m_db->GetDataSet(sites);
    detail->Append();
    detail->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Chimney"));
    detail->FieldByName(QStringLiteral("TYPE"))->SetAsInteger(36);
    detail->Post();
    // PARENT was not set by the test; the new row takes it from the master's current row, so it
    // belongs to the detail shown.
    EXPECT_EQ(detail->FieldByName(QStringLiteral("PARENT"))->AsInteger(), wall);

    m_db->KillDataSet(locations); // the detail forgets its master and shows every row
    // North, South, Drop and the appended Chimney make four.
    EXPECT_EQ(m_db->GetDataSetRecordCount(sites), 4);
}

TEST_F(TADODataSetTest, ExpressionAndUnionColumnsTakeTheirTypeFromTheirValues)
{
    AddItem(33, QStringLiteral("a"));
    m_db->ExecQuery(
        QStringLiteral("INSERT INTO TRACKPOINTS (LOGID, SAMPLETIME, ALTITUDE) VALUES (1, 10, 4.5)"));
    // These columns have no declared type, so each value decides: a count is an integer, joined
    // text a string, 2.5 a float.
    int slot = Open(
        QStringLiteral("SELECT COUNT(*) AS N, MAX(DISTANCE) AS M, NAME || '!' AS T, 2.5 AS F FROM ITEMS"));
    TADODataSet *ds = m_db->GetDataSet(slot);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("N"))->DataType(), ftInteger);
    // DISTANCE is declared as a float, but its maximum over nulls has no value to go by and comes
    // out as an integer.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("M"))->DataType(), ftInteger); // all null
    EXPECT_EQ(ds->FieldByName(QStringLiteral("T"))->DataType(), ftString);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("F"))->DataType(), ftFloat);
    // A computed column has no place in the table to post to, hence read-only.
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("T"))->ReadOnly());

    // X mixes a name with an altitude and so becomes a string, with 4.5 read as "4.5". K is an
    // integer in both halves but read-only too, since a union row belongs to no single table.
    // Sorting by the first column puts the track point, with 10, after the item, with key 1.
    slot = Open(QStringLiteral("SELECT ITEMID AS K, NAME AS X FROM ITEMS UNION SELECT SAMPLETIME, ALTITUDE "
                               "FROM TRACKPOINTS ORDER BY 1"));
    ds = m_db->GetDataSet(slot);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("K"))->DataType(), ftInteger);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("X"))->DataType(), ftString);
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("K"))->ReadOnly());
    ds->Last();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("X"))->AsString(), QStringLiteral("4.5"));

    // Declared types: the class library's numbers.
    ds = m_db->GetDataSet(Open(QStringLiteral("SELECT * FROM ITEMS")));
    // Read straight from the table, ITEMID is an auto-increment field, while the same column in
    // the union above is a plain integer.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ITEMID"))->DataType(), ftAutoInc);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME"))->DataType(), ftString);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("MEMO"))->DataType(), ftMemo);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("STARTTIME"))->DataType(), ftDateTime);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("B_CUSTOM1"))->DataType(), ftBoolean);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("DISTANCE"))->DataType(), ftFloat);
}

TEST_F(TADODataSetTest, FieldTextsGoThroughTheHandlersAndSurviveARequery)
{
    AddItem(33, QStringLiteral("a"));
    int slot = Open(QStringLiteral("SELECT * FROM ITEMS"));
    TADODataSet *ds = m_db->GetDataSet(slot);
    TField *type = ds->FieldByName(QStringLiteral("TYPE"));
    // The flag is true for DisplayText, the text to show, and false for Text, the text to edit, so
    // one handler gives "kind 33" and "k33".
    type->OnGetText = [](TField *f, QString &text, bool display) {
        text = (display ? QStringLiteral("kind ") : QStringLiteral("k")) + f->AsString();
    };
    // Drops the leading letter that the edit text carries, so "k34" stores 34.
    type->OnSetText = [](TField *f, const QString &text) { f->SetAsInteger(text.mid(1).toInt()); };
    EXPECT_EQ(type->DisplayText(), QStringLiteral("kind 33"));
    EXPECT_EQ(type->Text(), QStringLiteral("k33"));
    ds->Edit();
    type->SetText(QStringLiteral("k34"));
    ds->Post();
    m_db->RefreshDataSet1(slot);
    // The field object must be the same one after the requery. Callers keep the pointer, and the
    // handlers are attached to it.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("TYPE")), type);
    EXPECT_EQ(type->DisplayText(), QStringLiteral("kind 34"));
    // Without handlers an empty entry clears a number field.
    TField *distance = ds->FieldByName(QStringLiteral("DISTANCE"));
    ds->Edit();
    distance->SetText(QStringLiteral("1.5"));
    EXPECT_DOUBLE_EQ(distance->AsFloat(), 1.5);
    distance->SetText(QString());
    EXPECT_TRUE(distance->IsNull());
    ds->Cancel();
}

TEST_F(TADODataSetTest, ControlsHearOfChangesOnceControlsAreEnabledAgain)
{
    AddItem(33, QStringLiteral("a"));
    AddItem(33, QStringLiteral("b"));
    TADODataSet *ds = m_db->GetDataSet(Open(QStringLiteral("SELECT * FROM ITEMS")));
    std::vector<TDataEvent> events;
    // Removed at the end: the data set outlives this function's list and tells it of its end.
    const int listener = ds->AddListener([&](TDataEvent e) { events.push_back(e); });
    ds->Next();
    EXPECT_EQ(events, std::vector<TDataEvent>{TDataEvent::Scrolled});
    events.clear();
    // While controls are disabled, moves send nothing. Enabling them sends one DataSetChanged for
    // both moves in place of a Scrolled for each.
    ds->DisableControls();
    ds->First();
    ds->Next();
    EXPECT_TRUE(events.empty());
    ds->EnableControls();
    EXPECT_EQ(events, std::vector<TDataEvent>{TDataEvent::DataSetChanged});
    ds->RemoveListener(listener);
}

TEST_F(TADODataSetTest, APeekReadsAnotherRowWithoutMovingTheCursorOrTellingTheControls)
{
    for (const char *n : {"a", "b", "c"})
        AddItem(33, QString::fromLatin1(n));
    TADODataSet *ds = m_db->GetDataSet(Open(QStringLiteral("SELECT * FROM ITEMS ORDER BY ITEMID")));
    TField *name = ds->FieldByName(QStringLiteral("NAME"));
    name->OnGetText = [](TField *f, QString &text, bool) { text = f->AsString().toUpper(); };
    std::vector<TDataEvent> events;
    const int listener = ds->AddListener([&](TDataEvent e) { events.push_back(e); });
    ds->Edit();
    name->SetValue(QStringLiteral("a2"));
    // Forgets what the edit itself sent, so the final check counts just the events of the peeks.
    events.clear();
    {
        // For the life of this object the fields read row 3, counted from 1, and the get-text
        // handler still applies, so "c" shows as "C". The end of the scope puts things back.
        TADODataSet::TRowPeek third(*ds, 3);
        EXPECT_EQ(name->DisplayText(), QStringLiteral("C"));
        {
            TADODataSet::TRowPeek edited(*ds, 1); // the edited row shows its edit buffer
            EXPECT_EQ(name->AsString(), QStringLiteral("a2"));
        }
        // Ending the inner peek returns to row 3 of the outer one, not to the real cursor.
        EXPECT_EQ(name->AsString(), QStringLiteral("c"));
        // A row number past the end is allowed and makes every field read as null.
        TADODataSet::TRowPeek outside(*ds, 9);
        EXPECT_TRUE(name->IsNull());
    }
    // After all peeks have ended, the pending edit, the cursor and the edit buffer are as they
    // were before.
    EXPECT_EQ(ds->State(), dsEdit);
    EXPECT_EQ(ds->RecNo(), 1);
    EXPECT_EQ(name->AsString(), QStringLiteral("a2"));
    EXPECT_TRUE(events.empty());
    ds->RemoveListener(listener);
    ds->Cancel();
}
