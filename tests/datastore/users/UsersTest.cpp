// Users of the logbook: making them with their default tree, the login password and its older plain form,
// the log-in with the user's data sets and units, the community account kept sealed, the DL7 user header.
#include "../DatastoreTestSupport.h"

#include "datastore/helpers/FixString.h"
#include "datastore/TNembo9Data.h"
#include "platform/IniFile.h"
#include "platform/PasswordHash.h"

#include <QDir>
#include <QFile>
#include <gmock/gmock.h>

namespace
{

// The columns by which a folder row is compared. ITEMID is left out because the database assigns
// it.
struct Row {
    int type;
    int icon;
    QString name;
    int parent;
    int userId;
    bool allowMove;
    bool allowDelete;
    bool operator==(const Row &) const = default;
};

// Lets gtest print a row field by field when two trees differ. It has to stay in the namespace of
// Row to be found.
std::ostream &operator<<(std::ostream &os, const Row &r)
{
    return os << "{" << r.type << ", icon " << r.icon << ", " << r.name.toStdString() << ", parent "
              << r.parent << ", user " << r.userId << ", move " << r.allowMove << ", delete " << r.allowDelete
              << "}";
}

// Each test works on a logbook supplied by the base class, with m_dialogs collecting the messages
// the module would show. Most tests create users, log one in with CreateItems and then compare the
// module's answers with what SQL finds in the ITEMS table.
class UsersTest : public DatastoreTest
{
protected:
    // The base class is constructed first, so the test environment exists by the time the module
    // starts.
    UsersTest() { m_data = std::make_unique<TNembo9Data>(); }

    // Runs a statement on the logbook beside the module (fixtures and checks).
    QVariant Scalar(const QString &sql, const QVariantList &params = {})
    {
        // The slot belongs to this call: it is created, opened and killed here, so the value has
        // to be copied out before the kill.
        int slot =
            m_data->CreateDataSet(sql, nullptr, {}, {}, clUseClient, ltPessimistic, 1000, ctKeyset, params);
        m_data->OpenDataSet(slot);
        QVariant value;
        // Without a row the result stays an invalid QVariant, which is null and converts to 0. A
        // check for null or 0 therefore cannot tell a missing row from an empty column.
        if (m_data->GetDataSetRecordCount(slot) > 0)
            value = m_data->GetDataSet(slot)->Fields(0)->Value();
        m_data->KillDataSet(slot);
        return value;
    }
    void Exec(const QString &sql, const QVariantList &params = {})
    {
        // A negative result means that the statement failed. A failed ASSERT leaves only this
        // helper, and the calling test goes on.
        ASSERT_GE(m_data->ExecQuery(sql, params), 0) << sql.toStdString();
    }
    int Insert(const QList<std::pair<const char *, QVariant>> &fields)
    {
        // The order matters: clear what an earlier insert left, open a record, then add its
        // fields. InsertRecords returns the new ITEMID, which the tests use as user or row id.
        m_data->ClearRecords();
        m_data->AddRecord();
        for (const auto &[name, value] : fields)
            m_data->AddField(QLatin1String(name), value);
        return m_data->InsertRecords(QStringLiteral("ITEMS"), QStringLiteral("ITEMID"), true);
    }
    // A user row as an older program version left it: a plain password or none.
    int OlderUser(const QString &name, const QVariant &password)
    {
        // TYPE 0 with PARENT -1 makes it a user row. Inserting it directly avoids the hashing and
        // the default folders of CreateNewUser, so the password column holds exactly what was
        // passed.
        return Insert({{"NAME", name}, {"TYPE", 0}, {"PARENT", -1}, {"T_CUSTOM1", password}});
    }
    QString StoredPassword(int userId)
    {
        // A null column and an empty text both come back as an empty string here; tests that care
        // about null query the column themselves.
        return Scalar(QStringLiteral("SELECT T_CUSTOM1 FROM ITEMS WHERE ITEMID = ?"), {userId}).toString();
    }
    // Selects by USERID in the order of creation. The user row itself is not among the results,
    // which is why a new user yields five rows and not six.
    std::vector<Row> RowsBelow(int userId)
    {
        std::vector<Row> rows;
        int slot =
            m_data->CreateDataSet(QStringLiteral("SELECT * FROM ITEMS WHERE USERID = ? ORDER BY ITEMID"),
                                  nullptr, {}, {}, clUseClient, ltPessimistic, 1000, ctKeyset, {userId});
        m_data->OpenDataSet(slot);
        TADODataSet *ds = m_data->GetDataSet(slot);
        for (ds->First(); !ds->Eof(); ds->Next())
            rows.push_back({ds->FieldByName("TYPE")->AsInteger(), ds->FieldByName("ICONID")->AsInteger(),
                            ds->FieldByName("NAME")->AsString(), ds->FieldByName("PARENT")->AsInteger(),
                            ds->FieldByName("USERID")->AsInteger(), ds->FieldByName("ALLOWMOVE")->AsBoolean(),
                            ds->FieldByName("ALLOWDELETE")->AsBoolean()});
        m_data->KillDataSet(slot);
        return rows;
    }
    // The five folders in the order they are created, each directly below the user and locked
    // against moving and deleting. The tree data set shows them in another order.
    std::vector<Row> DefaultTree(int userId)
    {
        return {{43, 1, "All dives", userId, userId, false, false},
                {3, 2, "My dives", userId, userId, false, false},
                {3, 2, "Locations", userId, userId, false, false},
                {3, 2, "Dive gear", userId, userId, false, false},
                {3, 2, "Simulations", userId, userId, false, false}};
    }
    // Used after CreateItems has opened the tree. The data set is fetched by its slot on each
    // call, so no reference is kept across a new log-in.
    TADODataSet &Tree() { return *m_data->GetDataSet(m_data->TreeSlot); }
    // Reading the names leaves the cursor behind the last row, so a test that needs a certain row
    // has to Locate it afterwards.
    QStringList TreeNames()
    {
        QStringList names;
        for (Tree().First(); !Tree().Eof(); Tree().Next())
            names << Tree().FieldByName("NAME")->AsString();
        return names;
    }
    // Every byte the database keeps on disk, its journal files included.
    QByteArray DatabaseBytes()
    {
        // An overwritten value can survive in a journal or in unused space of the file. Searching
        // the raw bytes therefore proves more than reading the column again.
        QByteArray bytes;
        for (const QString &name :
             QDir(m_dir.path()).entryList({QStringLiteral("nembo9.mdb*")}, QDir::Files)) {
            QFile f(Path(name));
            if (f.open(QIODevice::ReadOnly))
                bytes += f.readAll();
        }
        return bytes;
    }

    // Held by pointer so that a test can close the module and open a second one on the same
    // logbook.
    std::unique_ptr<TNembo9Data> m_data;
};

TEST_F(UsersTest, FirstLogInOnANewLogbookMakesNewUserWithTheDefaultTree)
{
    ASSERT_TRUE(m_data->DatabaseReady());
    EXPECT_EQ(m_data->CurrentUserId, -1);
    // -1 asks for the first user. As the logbook has none, the log-in creates one and still
    // returns 0 for success.
    ASSERT_EQ(m_data->CreateItems(-1), 0);

    const int user = m_data->CurrentUserId;
    ASSERT_GT(user, 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT NAME FROM ITEMS WHERE ITEMID = ? AND TYPE = 0 AND PARENT = -1"),
                     {user}),
              QStringLiteral("New User"));
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT T_CUSTOM1 FROM ITEMS WHERE ITEMID = ?"), {user}).isNull());
    EXPECT_EQ(RowsBelow(user), DefaultTree(user));
    // The user has icon 0, All dives icon 1 and the four other folders icon 2, so those four fall
    // back on the name: Dive gear comes first although My dives was created before it.
    EXPECT_EQ(TreeNames(),
              (QStringList{"New User", "All dives", "Dive gear", "Locations", "My dives", "Simulations"}))
        << "ordered by icon, then start time, then name";

    // With a single user there is just one folder of type 43, so the query needs no user id.
    const int allDives = Scalar(QStringLiteral("SELECT ITEMID FROM ITEMS WHERE TYPE = 43")).toInt();
    EXPECT_EQ(m_data->AllDivesFolderId, allDives);
    EXPECT_EQ(m_data->NewUserAllDivesFolderId, allDives);
    EXPECT_EQ(m_data->GearFolderId,
              Scalar(QStringLiteral("SELECT ITEMID FROM ITEMS WHERE NAME = 'Dive gear'")).toInt());
    EXPECT_THAT(m_dialogs.Messages(), testing::IsEmpty());
}

TEST_F(UsersTest, NewUserGetsTheStartingValuesAHashedPasswordAndTheDefaultTree)
{
    // Has to be in force before CreateNewUser, which takes the new user's country from the
    // regional settings.
    platform::RegionalSettings finnish = PointSettings();
    finnish.countryCode = QStringLiteral("FI");
    platform::ScopedRegional regional(finnish);

    const int id = m_data->CreateNewUser(QStringLiteral("Anna"), QStringLiteral("Reef-2004"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(m_data->CurrentUserId, id);

    int slot = m_data->CreateDataSet(QStringLiteral("SELECT * FROM ITEMS WHERE ITEMID = ?"), nullptr, {}, {},
                                     clUseClient, ltPessimistic, 1000, ctKeyset, {id});
    m_data->OpenDataSet(slot);
    // Reads from the open slot, so it may be called only until KillDataSet below.
    auto field = [&](const char *name) { return m_data->GetDataSet(slot)->FieldByName(QLatin1String(name)); };
    EXPECT_EQ(field("NAME")->AsString(), QStringLiteral("Anna"));
    EXPECT_EQ(field("TYPE")->AsInteger(), 0);
    EXPECT_FALSE(field("ICONID")->IsNull()); // the user node shows the user icon
    EXPECT_EQ(field("ICONID")->AsInteger(), 0);
    EXPECT_EQ(field("PARENT")->AsInteger(), -1);
    EXPECT_FALSE(field("ALLOWMOVE")->AsBoolean());
    EXPECT_FALSE(field("ALLOWDELETE")->AsBoolean());
    // On a user row this flag holds the sex: GetUserHeaderInformation turns false into 1 and true
    // into 2.
    EXPECT_TRUE(field("B_CUSTOM2")->AsBoolean());
    EXPECT_EQ(field("I_CUSTOM1")->AsInteger(), 175);
    EXPECT_EQ(field("I_CUSTOM2")->AsInteger(), 70);
    // The country is stored as its position in TCountry, and FI is at 72.
    EXPECT_EQ(field("I_CUSTOM9")->AsInteger(), 72);
    // ENDTIME of a user row is the date of birth. A new user starts out 360 months, that is 30
    // years, old.
    EXPECT_EQ(field("ENDTIME")->AsDateTime().Date(), QDate::currentDate().addMonths(-360));
    // The stored text is tested for its form and with VerifyPassword, never against a fixed hash.
    EXPECT_TRUE(platform::IsPasswordHash(field("T_CUSTOM1")->AsString()));
    EXPECT_TRUE(platform::VerifyPassword(field("T_CUSTOM1")->AsString(), QStringLiteral("Reef-2004")));
    m_data->KillDataSet(slot);

    EXPECT_EQ(RowsBelow(id), DefaultTree(id));
    EXPECT_FALSE(DatabaseBytes().contains("Reef-2004"));
    EXPECT_FALSE(QFile::exists(platform::IniFilePath())) << "nothing is written to the INI file";
}

TEST_F(UsersTest, ALocaleCountryThatTheListLacksGivesNoCountry)
{
    platform::RegionalSettings nowhere = PointSettings();
    // TCountry has no XK, so its look-up gives -1 and that is stored. Storing 0 instead would make
    // the user a resident of the first country in the list.
    nowhere.countryCode = QStringLiteral("XK");
    platform::ScopedRegional regional(nowhere);
    const int id = m_data->CreateNewUser(QStringLiteral("Anna"), QString());
    // A missing row would read as 0, so -1 also proves that the user was created.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT I_CUSTOM9 FROM ITEMS WHERE ITEMID = ?"), {id}).toInt(), -1);
}

TEST_F(UsersTest, ATakenNameIsRefusedInAnyLetterCaseAndNothingIsWritten)
{
    // The Ö matters: a comparison that folds only the letters A to Z would take "ANNA ÖBERG" for a
    // new name.
    ASSERT_GT(m_data->CreateNewUser(QStringLiteral("Anna Öberg"), QStringLiteral("x")), 0);
    // Counts rows of every type, so folders left behind by a refused user would be noticed as well
    // as the user row.
    const int rows = Scalar(QStringLiteral("SELECT COUNT(*) FROM ITEMS")).toInt();
    for (const char *name : {"Anna Öberg", "ANNA ÖBERG", "anna öberg"}) {
        // Emptied in each pass, so the check below sees just the one message of this attempt.
        m_dialogs.Clear();
        EXPECT_TRUE(m_data->UserNameExists(QString::fromUtf8(name))) << name;
        EXPECT_EQ(m_data->CreateNewUser(QString::fromUtf8(name), QStringLiteral("y")), -1) << name;
        EXPECT_EQ(m_dialogs.Messages(), QStringList{FixString(891)});
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ITEMS")).toInt(), rows);
    // The whole name has to match; "Anna" is only the beginning of the taken one.
    EXPECT_FALSE(m_data->UserNameExists(QStringLiteral("Anna")));
    EXPECT_FALSE(m_data->UserNameExists(QStringLiteral("All dives"))) << "only user rows count";
}

TEST_F(UsersTest, OnlyTheUsersOwnPasswordLetsTheUserIn)
{
    const int anna = m_data->CreateNewUser(QStringLiteral("Anna"), QStringLiteral("Reef-2004"));
    const int ben = m_data->CreateNewUser(QStringLiteral("Ben"), QString());
    // A log row whose T_CUSTOM1 equals Anna's password. It must not open anything, because only
    // rows of TYPE 0 are users.
    const int log = Insert({{"NAME", "Dive 1"}, {"TYPE", 33}, {"USERID", anna}, {"T_CUSTOM1", "Reef-2004"}});
    // The password is compared exactly, including case and trailing space. Ben has no password, so
    // only the empty one fits, whereas the unknown id 9999 is refused even with an empty one: a
    // missing user is not a user without password.
    const std::tuple<int, const char *, bool> cases[] = {
        {anna, "Reef-2004", true}, {anna, "reef-2004", false}, {anna, "Reef-2004 ", false}, {anna, "", false},
        {ben, "", true},           {ben, "Reef-2004", false},  {log, "Reef-2004", false},   {9999, "", false},
    };
    for (const auto &[user, password, valid] : cases)
        EXPECT_EQ(m_data->IsValidPassword(user, QString::fromLatin1(password)), valid)
            << user << " " << password;
    EXPECT_EQ(Scalar(QStringLiteral("SELECT T_CUSTOM1 FROM ITEMS WHERE ITEMID = ?"), {log}),
              QStringLiteral("Reef-2004"))
        << "a log's column is no password and is never rewritten";
}

TEST_F(UsersTest, AnOlderPlainPasswordIsAcceptedOnceAndThenKeptOnlyAsAHash)
{
    const int user = OlderUser(QStringLiteral("Carl"), QStringLiteral("Manta"));
    // Plain passwords are case-sensitive too, and a failed attempt must not trigger the conversion
    // to a hash.
    EXPECT_FALSE(m_data->IsValidPassword(user, QStringLiteral("manta")));
    EXPECT_EQ(StoredPassword(user), QStringLiteral("Manta")) << "a wrong password changes nothing";

    // The successful check itself replaces the plain text, so IsValidPassword writes to the
    // database on this path.
    EXPECT_TRUE(m_data->IsValidPassword(user, QStringLiteral("Manta")));
    const QString stored = StoredPassword(user);
    EXPECT_TRUE(platform::IsPasswordHash(stored)) << stored.toStdString();
    // The old text must be gone from the files, not just from the column.
    EXPECT_FALSE(DatabaseBytes().contains("Manta"));

    // This second log-in runs against the hash, which has to accept and refuse the same passwords
    // as the plain text did.
    EXPECT_TRUE(m_data->IsValidPassword(user, QStringLiteral("Manta")));
    EXPECT_FALSE(m_data->IsValidPassword(user, QStringLiteral("manta")));
    EXPECT_EQ(StoredPassword(user), stored) << "a hash is not made again";
}

TEST_F(UsersTest, AnOlderUserWithoutPasswordLogsInWithAnEmptyOne)
{
    // Two forms of no password: a variant without a value and one that holds a null string.
    for (const QVariant &none : {QVariant(), QVariant(QString())}) {
        const int user = OlderUser(QStringLiteral("Dana"), none);
        EXPECT_FALSE(m_data->IsValidPassword(user, QStringLiteral("x")));
        EXPECT_TRUE(m_data->IsValidPassword(user, QString()));
        // Even an empty password is stored as a hash after the first log-in, so the row is no
        // longer in its older form.
        EXPECT_TRUE(platform::VerifyPassword(StoredPassword(user), QString()));
        // Removes the row so that the second pass does not meet another user with the same name.
        Exec(QStringLiteral("DELETE FROM ITEMS WHERE ITEMID = ?"), {user});
    }
}

TEST_F(UsersTest, AChangedLoginPasswordIsStoredHashedAndReplacesTheOldOne)
{
    const int anna = m_data->CreateNewUser(QStringLiteral("Anna"), QStringLiteral("Reef-2004"));
    const int ben = m_data->CreateNewUser(QStringLiteral("Ben"), QStringLiteral("Wreck-99"));
    // SetLoginPassword takes no user id and works on the logged-in user. Creating Ben made him
    // current, so Anna has to log in first.
    ASSERT_EQ(m_data->CreateItems(anna), 0);

    ASSERT_TRUE(m_data->SetLoginPassword(QStringLiteral("Nudibranch!3")));
    // Kept to show further down that posting the user row leaves this very hash in place.
    const QString stored = StoredPassword(anna);
    EXPECT_TRUE(platform::IsPasswordHash(stored)) << stored.toStdString();
    EXPECT_TRUE(m_data->IsValidPassword(anna, QStringLiteral("Nudibranch!3")));
    EXPECT_FALSE(m_data->IsValidPassword(anna, QStringLiteral("Reef-2004")));
    EXPECT_FALSE(DatabaseBytes().contains("Nudibranch!3"));
    EXPECT_TRUE(m_data->IsValidPassword(ben, QStringLiteral("Wreck-99"))) << "another user keeps theirs";

    // The user page goes on editing the user row in the tree data set: its post keeps the new password.
    ASSERT_TRUE(Tree().Locate(QStringLiteral("ITEMID"), anna, 0));
    // The tree data set was opened before the password changed. If its post wrote back the
    // T_CUSTOM1 it had read then, the old password would be valid again.
    m_data->EditDataSetField(m_data->TreeSlot, QStringLiteral("I_CUSTOM1"), 182);
    m_data->PostUserItems();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT I_CUSTOM1 FROM ITEMS WHERE ITEMID = ?"), {anna}).toInt(), 182);
    EXPECT_EQ(StoredPassword(anna), stored);
    EXPECT_TRUE(m_data->IsValidPassword(anna, QStringLiteral("Nudibranch!3")));
    EXPECT_THAT(m_dialogs.Messages(), testing::IsEmpty());
}

TEST_F(UsersTest, LogInShowsTheUsersOwnRowsWithoutIgnoredLogsAndHiddenKinds)
{
    const int anna = m_data->CreateNewUser(QStringLiteral("Anna"), QString());
    const int ben = m_data->CreateNewUser(QStringLiteral("Ben"), QString());
    // Both users have a folder of type 43, so the query must name the owner.
    const int allDives =
        Scalar(QStringLiteral("SELECT ITEMID FROM ITEMS WHERE TYPE = 43 AND USERID = ?"), {anna}).toInt();
    Insert({{"NAME", "Kept log"}, {"TYPE", 33}, {"USERID", anna}, {"PARENT", allDives}, {"ICONID", 3}});
    // For a log (33) and a shortcut (55) B_CUSTOM2 means ignored, and the log-in leaves such rows
    // out.
    Insert({{"NAME", "Ignored log"}, {"TYPE", 33}, {"USERID", anna}, {"B_CUSTOM2", true}, {"ICONID", 3}});
    Insert(
        {{"NAME", "Ignored shortcut"}, {"TYPE", 55}, {"USERID", anna}, {"B_CUSTOM2", true}, {"ICONID", 13}});
    // Types 21 and 77 are hidden by their type alone, without any flag.
    Insert({{"NAME", "Gear link"}, {"TYPE", 21}, {"USERID", anna}, {"ICONID", 5}});
    Insert({{"NAME", "Old bookmark"}, {"TYPE", 77}, {"USERID", anna}});
    // The same flag on gear (35) hides nothing, so the filter has to look at type and flag
    // together.
    Insert({{"NAME", "Flagged gear"}, {"TYPE", 35}, {"USERID", anna}, {"B_CUSTOM2", true}, {"ICONID", 5}});
    Insert({{"NAME", "Ben's log"}, {"TYPE", 33}, {"USERID", ben}, {"ICONID", 3}});

    ASSERT_EQ(m_data->CreateItems(anna), 0);
    EXPECT_EQ(m_data->CurrentUserId, anna);
    // Sorted by icon: Anna 0, All dives 1, the four folders 2, Kept log 3, Flagged gear 5. The
    // parent plays no part, so a log below All dives still follows the other folders.
    EXPECT_EQ(TreeNames(), (QStringList{"Anna", "All dives", "Dive gear", "Locations", "My dives",
                                        "Simulations", "Kept log", "Flagged gear"}));

    // Saved to show that a slot number remains valid for its holder when another user logs in.
    const int treeSlot = m_data->TreeSlot;
    const int cylinderSlot = m_data->CylinderSlot;
    ASSERT_EQ(m_data->CreateItems(ben), 0);
    EXPECT_EQ(m_data->CurrentUserId, ben);
    EXPECT_EQ(m_data->TreeSlot, treeSlot) << "a later log-in re-queries the same data set";
    EXPECT_EQ(m_data->CylinderSlot, cylinderSlot);
    // The same data set must now hold Ben's rows and none of Anna's.
    EXPECT_TRUE(TreeNames().contains(QStringLiteral("Ben's log")));
    EXPECT_FALSE(TreeNames().contains(QStringLiteral("Kept log")));
}

TEST_F(UsersTest, LogInWithMinusOneTakesTheFirstUser)
{
    const int anna = m_data->CreateNewUser(QStringLiteral("Anna"), QString());
    m_data->CreateNewUser(QStringLiteral("Ben"), QString());
    // Ben became current when he was created, so -1 does not mean staying with the current user;
    // it picks the first one.
    ASSERT_EQ(m_data->CreateItems(-1), 0);
    EXPECT_EQ(m_data->CurrentUserId, anna);
}

TEST_F(UsersTest, LogInAsAUserThatNoLongerExistsMakesNewUser)
{
    const int anna = m_data->CreateNewUser(QStringLiteral("Anna"), QString());
    // DeleteUserItems takes no id and removes the logged-in user, so the log-in has to come first.
    ASSERT_EQ(m_data->CreateItems(anna), 0);
    m_data->DeleteUserItems();

    m_dialogs.Clear();
    ASSERT_EQ(m_data->CreateItems(anna), 0);
    // The return value is 0 although another user was logged in, so a caller must take the id from
    // CurrentUserId and not rely on the one it passed.
    EXPECT_NE(m_data->CurrentUserId, anna) << "the caller logs in again with the new id";
    EXPECT_EQ(Scalar(QStringLiteral("SELECT NAME FROM ITEMS WHERE ITEMID = ?"), {m_data->CurrentUserId}),
              QStringLiteral("New User"));
    EXPECT_EQ(RowsBelow(m_data->CurrentUserId), DefaultTree(m_data->CurrentUserId));
    EXPECT_THAT(m_dialogs.Messages(), testing::IsEmpty());
}

TEST_F(UsersTest, LogInReadsTheUsersStartingValuesCylindersAndUnits)
{
    const int anna = m_data->CreateNewUser(QStringLiteral("Anna"), QString());
    const int ben = m_data->CreateNewUser(QStringLiteral("Ben"), QString());
    // The columns behind the defaults checked below: cylinder size, its unit, work pressure, and
    // the hours and minutes of the previous dive time.
    Exec(QStringLiteral(
             "UPDATE ITEMS SET D_CUSTOM7 = 11.1, I_CUSTOM24 = 1, D_CUSTOM8 = 232.0, I_CUSTOM11 = 2, "
             "I_CUSTOM12 = 30 WHERE ITEMID = ?"),
         {anna});
    // Two cylinders for Anna and one for Ben, so the record counts show whether the cylinder data
    // set follows the user.
    Exec(QStringLiteral("INSERT INTO Cylinders (Owner, Name, Liters) VALUES (?, '12 l steel', 12), "
                        "(?, '15 l steel', 15), (?, 'AL80', 11)"),
         {anna, anna, ben});
    TIniFile ini(platform::IniFilePath());
    // Written before the log-in, since CreateItems is what reads the units. "Altitude" is the key
    // of the depth unit.
    ini.WriteInteger(QStringLiteral("Units"), QStringLiteral("Altitude_%1").arg(anna), 1);
    ini.WriteInteger(QStringLiteral("Units"), QStringLiteral("Pressure_%1").arg(anna), 3);

    ASSERT_EQ(m_data->CreateItems(anna), 0);
    // The size is kept as a whole number, so the stored 11.1 becomes 11.
    EXPECT_EQ(m_data->FDefaultCylinderSize, 11);
    EXPECT_EQ(m_data->FDefaultCylinderUnits, 1);
    EXPECT_EQ(m_data->FDefaultWorkPressure, 232);
    // 2 hours and 30 minutes make 7200 + 1800 = 9000 seconds.
    EXPECT_EQ(m_data->PreviousDiveTime, 2 * 3600 + 30 * 60);
    EXPECT_EQ(m_data->GetDataSetRecordCount(m_data->CylinderSlot), 2);
    EXPECT_EQ(m_data->DepthUnit, 1);
    EXPECT_EQ(m_data->PressureUnit, 3);
    EXPECT_EQ(m_data->DistanceUnit, 2) << "keys that are missing give their default";

    // Ben has none of these values, so each must fall back to its default. Anything left from Anna
    // would become part of Ben's settings.
    ASSERT_EQ(m_data->CreateItems(ben), 0);
    EXPECT_EQ(m_data->GetDataSetRecordCount(m_data->CylinderSlot), 1);
    EXPECT_EQ(m_data->FDefaultCylinderSize, 0);
    EXPECT_EQ(m_data->PreviousDiveTime, 0);
    EXPECT_EQ(m_data->DepthUnit, 0);
    EXPECT_EQ(m_data->PressureUnit, 2);

    m_data->DepthUnit = 1;
    m_data->TemperatureUnit = 1;
    // Takes no arguments: it writes the module's present unit fields under the keys of the current
    // user, here Ben.
    m_data->UpdateIniFile();
    // -1 is no unit code, so a missing key cannot pass for a stored value.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Units"), QStringLiteral("Altitude_%1").arg(ben), -1), 1);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Units"), QStringLiteral("Temperature_%1").arg(ben), -1), 1);
    // Units that were not changed are written too, so Ben's default pressure code 2 is now in the
    // file.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Units"), QStringLiteral("Pressure_%1").arg(ben), -1), 2);
}

TEST_F(UsersTest, TheUsersFieldsShowInTheUsersUnits)
{
    const int anna = m_data->CreateNewUser(QStringLiteral("Anna"), QString());
    // The stored name ends in " ~", which the display text must leave out.
    Insert(
        {{"NAME", "Blue hole ~"}, {"TYPE", 33}, {"USERID", anna}, {"D_CUSTOM9", 30.48}, {"DISTANCE", 3725}});
    TIniFile(platform::IniFilePath())
        .WriteInteger(QStringLiteral("Units"), QStringLiteral("Altitude_%1").arg(anna), 1);
    ASSERT_EQ(m_data->CreateItems(anna), 0);
    // FieldByName reads the current row, so the cursor has to be on the log first.
    ASSERT_TRUE(Tree().Locate(QStringLiteral("TYPE"), 33, 0));
    EXPECT_EQ(Tree().FieldByName("NAME")->DisplayText(), QStringLiteral("Blue hole"));
    // The expected text comes from the module's own DepthToStr, so the check covers the use of the
    // user's unit and not the exact formatting.
    EXPECT_EQ(Tree().FieldByName("D_CUSTOM9")->DisplayText(), m_data->DepthToStr(30.48));
    EXPECT_NE(Tree().FieldByName("DISTANCE")->DisplayText(), QStringLiteral("3725"));
    // The cylinder data set has no rows here, so only the presence of the display handler is
    // checked.
    EXPECT_NE(m_data->GetDataSet(m_data->CylinderSlot)->FieldByName("Liters")->OnGetText, nullptr);
}

TEST_F(UsersTest, TheAllDivesFolderTakesTheNameOfTheLanguageInForce)
{
    const int anna = m_data->CreateNewUser(QStringLiteral("Anna"), QString());
    // Offers German texts for the other folders as well. That they stay English is therefore a
    // choice of the log-in and not due to a missing translation.
    auto german = std::make_shared<TStringCatalogue>(
        TStringCatalogue::Parse("12112\tAlle Tauchgänge\n12113\tMeine "
                                "Tauchgänge\n12115\tOrte\n12117\tAusrüstung\n12118\tSimulationen\n"));
    // Set after Anna was created, so her folders already have their English names in the database.
    SetLanguageCatalogue(german);
    ASSERT_EQ(m_data->CreateItems(anna), 0);
    // The names are checked with SQL, so the tree's changes have to be posted first.
    m_data->PostItems();
    // The catalogue is shared by the whole program; it is reset before the checks so that later
    // tests get the built-in texts.
    SetLanguageCatalogue(nullptr);

    EXPECT_EQ(Scalar(QStringLiteral("SELECT NAME FROM ITEMS WHERE TYPE = 43 AND USERID = ?"), {anna}),
              QStringLiteral("Alle Tauchgänge"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ITEMS WHERE USERID = ? AND NAME IN "
                                    "('My dives', 'Locations', 'Dive gear', 'Simulations')"),
                     {anna})
                  .toInt(),
              4)
        << "the other folders keep the names they were made with";
}

TEST_F(UsersTest, TheCommunityPasswordIsKeptSealedAndHandedOutInClear)
{
    const int anna = m_data->CreateNewUser(QStringLiteral("Anna"), QString());
    ASSERT_EQ(m_data->CreateItems(anna), 0);
    // "0" is the answer for no password, the same text that the country and state lists give for
    // an unknown position.
    EXPECT_EQ(m_data->GetUserPassword(), QStringLiteral("0"));

    ASSERT_TRUE(m_data->SetUserPassword(QStringLiteral("Hammerhead#7")));
    EXPECT_EQ(m_data->GetUserPassword(), QStringLiteral("Hammerhead#7"));
    const QString stored =
        Scalar(QStringLiteral("SELECT T_CUSTOM3 FROM ITEMS WHERE ITEMID = ?"), {anna}).toString();
    // The prefix marks a sealed value and sets it apart from a plain password of an older version.
    EXPECT_TRUE(stored.startsWith(QStringLiteral("sbx1:"))) << stored.toStdString();
    EXPECT_FALSE(DatabaseBytes().contains("Hammerhead#7"));

    // Another module on the same logbook (the next start) opens it with the user's key.
    m_data.reset();
    // The first module is closed before this one opens, so the password can only come from what
    // was stored.
    m_data = std::make_unique<TNembo9Data>();
    ASSERT_EQ(m_data->CreateItems(anna), 0);
    EXPECT_EQ(m_data->GetUserPassword(), QStringLiteral("Hammerhead#7"));

    ASSERT_TRUE(m_data->SetUserPassword(QString()));
    // An empty password clears the column to null; no sealed empty text is stored.
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT T_CUSTOM3 FROM ITEMS WHERE ITEMID = ?"), {anna}).isNull());
    EXPECT_EQ(m_data->GetUserPassword(), QStringLiteral("0"));
    EXPECT_THAT(m_dialogs.Messages(), testing::IsEmpty());
}

TEST_F(UsersTest, AnOlderPlainCommunityPasswordIsSealedWhenItIsFirstRead)
{
    const int anna = m_data->CreateNewUser(QStringLiteral("Anna"), QString());
    // Puts the password in plain form, without the prefix, straight into the row and so past the
    // sealing in SetUserPassword.
    Exec(QStringLiteral("UPDATE ITEMS SET T_CUSTOM3 = 'Barracuda-55' WHERE ITEMID = ?"), {anna});
    ASSERT_EQ(m_data->CreateItems(anna), 0);
    // The first read hands out the plain text and also replaces it in the database, so this getter
    // writes.
    EXPECT_EQ(m_data->GetUserPassword(), QStringLiteral("Barracuda-55"));
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT T_CUSTOM3 FROM ITEMS WHERE ITEMID = ?"), {anna})
                    .toString()
                    .startsWith(QStringLiteral("sbx1:")));
    // The second read has to open the sealed value and give the same password.
    EXPECT_EQ(m_data->GetUserPassword(), QStringLiteral("Barracuda-55"));
}

TEST_F(UsersTest, AChangedSealedCommunityPasswordIsReportedWithoutItsValue)
{
    const int anna = m_data->CreateNewUser(QStringLiteral("Anna"), QString());
    ASSERT_EQ(m_data->CreateItems(anna), 0);
    ASSERT_TRUE(m_data->SetUserPassword(QStringLiteral("Hammerhead#7")));
    // Replaces the last four characters and keeps length and prefix, so the value still looks
    // sealed but no longer opens.
    Exec(QStringLiteral("UPDATE ITEMS SET T_CUSTOM3 = substr(T_CUSTOM3, 1, length(T_CUSTOM3) - 4) || 'AAAA' "
                        "WHERE ITEMID = ?"),
         {anna});
    // A value that cannot be opened counts as no password; the caller gets "0" and the user gets
    // one message.
    EXPECT_EQ(m_data->GetUserPassword(), QStringLiteral("0"));
    ASSERT_EQ(m_dialogs.Messages().size(), 1);
    EXPECT_TRUE(m_dialogs.Messages()[0].startsWith(QStringLiteral("TNembo9Data::GetUserPassword :")));
    EXPECT_FALSE(m_dialogs.Messages()[0].contains(QStringLiteral("Hammerhead")));
    // An unreadable password is as good as none, so no web login may be attempted with it.
    EXPECT_FALSE(m_data->HasWebLogin());
}

TEST_F(UsersTest, AWebLoginNeedsBothTheCommunityNameAndPassword)
{
    const int anna = m_data->CreateNewUser(QStringLiteral("Anna"), QString());
    ASSERT_EQ(m_data->CreateItems(anna), 0);
    // Null, an empty text and "0" each count as a missing name, and an empty text or "0" as a
    // missing password. Only the last row has both.
    const std::tuple<QVariant, QString, bool> cases[] = {
        {QVariant(), QString(), false},
        {QStringLiteral("anna.reef"), QString(), false},
        {QVariant(), QStringLiteral("pw"), false},
        {QString(), QStringLiteral("pw"), false},
        {QStringLiteral("0"), QStringLiteral("pw"), false},
        {QStringLiteral("anna.reef"), QStringLiteral("0"), false},
        {QStringLiteral("anna.reef"), QStringLiteral("pw"), true},
    };
    for (const auto &[name, password, expected] : cases) {
        // The name is changed by SQL while Anna stays logged in, and HasWebLogin has to see the
        // new value without another log-in.
        Exec(QStringLiteral("UPDATE ITEMS SET T_CUSTOM2 = ? WHERE ITEMID = ?"), {name, anna});
        ASSERT_TRUE(m_data->SetUserPassword(password));
        EXPECT_EQ(m_data->HasWebLogin(), expected)
            << name.toString().toStdString() << " / " << password.toStdString();
    }
    // The name set in the last pass is still in the row.
    EXPECT_EQ(m_data->GetUserName(), QStringLiteral("anna.reef"));
}

TEST_F(UsersTest, TheUserHeaderCarriesThePersonalDataOfTheUserRow)
{
    const int anna = m_data->CreateNewUser(QStringLiteral("Anna"), QString());
    // Country and state are stored as list positions: 72 is Finland and 45 is Vermont. ENDTIME
    // holds the date of birth as a number of days.
    Exec(QStringLiteral(
             "UPDATE ITEMS SET T_CUSTOM4 = 'Anna', T_CUSTOM5 = 'Öberg', T_CUSTOM6 = '+358 40 1', "
             "T_CUSTOM7 = 'anna@example.org', T_CUSTOM8 = 'CMAS-1', T_CUSTOM9 = 'DAN-9', "
             "T_CUSTOM10 = 'Rantatie 1', T_CUSTOM11 = 'Turku', T_CUSTOM12 = '20100', "
             "T_CUSTOM14 = 'ZEV-77', I_CUSTOM8 = 45, I_CUSTOM9 = 72, I_CUSTOM1 = 168, I_CUSTOM2 = 61, "
             "B_CUSTOM2 = 0, ENDTIME = 29221.0 WHERE ITEMID = ?"),
         {anna});
    ASSERT_EQ(m_data->CreateItems(anna), 0);
    UserHeaderInfos info;
    m_data->GetUserHeaderInformation(info);
    EXPECT_EQ(info.firstName, QStringLiteral("Anna"));
    EXPECT_EQ(info.lastName, QStringLiteral("Öberg"));
    EXPECT_EQ(info.email, QStringLiteral("anna@example.org"));
    EXPECT_EQ(info.phone, QStringLiteral("+358 40 1"));
    EXPECT_EQ(info.street, QStringLiteral("Rantatie 1"));
    EXPECT_EQ(info.postalCode, QStringLiteral("20100"));
    EXPECT_EQ(info.city, QStringLiteral("Turku"));
    EXPECT_EQ(info.country, QStringLiteral("Finland"));
    EXPECT_EQ(info.state, QStringLiteral("Vermont"));
    EXPECT_EQ(info.dateOfBirth.Val(), 29221.0);
    // The flag is 0, which gives 1; a set flag gives 2.
    EXPECT_EQ(info.sex, 1);
    EXPECT_EQ(info.divingLicence, QStringLiteral("CMAS-1"));
    EXPECT_EQ(info.danMemberNumber, QStringLiteral("DAN-9"));
    EXPECT_EQ(info.weight, 61);
    EXPECT_EQ(info.height, 168);
    EXPECT_EQ(info.danId, QStringLiteral("ZEV-77"));
}

TEST_F(UsersTest, AnEmptyUserRowGivesTheFirstCountryNoStateAndTheFlagAsSex)
{
    // Leaves nearly every column null, unlike CreateNewUser, which fills in starting values.
    const int anna = OlderUser(QStringLiteral("Anna"), QVariant());
    // -1 lies outside the state list and so gives "0". The country column stays null, reads as 0
    // and therefore names the first country.
    Exec(QStringLiteral("UPDATE ITEMS SET I_CUSTOM8 = -1, B_CUSTOM2 = 1 WHERE ITEMID = ?"), {anna});
    ASSERT_EQ(m_data->CreateItems(anna), 0);
    UserHeaderInfos info;
    m_data->GetUserHeaderInformation(info);
    EXPECT_EQ(info.country, QStringLiteral("Afganistan"));
    EXPECT_EQ(info.state, QStringLiteral("0"));
    EXPECT_EQ(info.sex, 2);
    EXPECT_EQ(info.firstName, QString());
    EXPECT_EQ(info.dateOfBirth.Val(), 0.0);
    EXPECT_EQ(info.weight, 0);
}

TEST_F(UsersTest, TheUserHeaderStaysAsPassedWithoutAUserRow)
{
    // Nobody is logged in, so there is no user row to read from and the structure must come back
    // untouched.
    UserHeaderInfos info;
    info.city = QStringLiteral("as passed");
    m_data->GetUserHeaderInformation(info);
    EXPECT_EQ(info.city, QStringLiteral("as passed"));
    // A user row gives 1 or 2, so 0 shows that the field was not filled.
    EXPECT_EQ(info.sex, 0);
}

} // namespace

namespace
{

TEST_F(UsersTest, UnitsThatCannotBeStoredAreReported)
{
    // The log-in comes first because UpdateIniFile needs a current user for its key names.
    ASSERT_EQ(m_data->CreateItems(-1), 0);
    m_dialogs.Clear();
    // A folder of that name keeps the file from being created or written, so each unit would fail.
    ASSERT_TRUE(QDir().mkpath(platform::IniFilePath())) << "a folder where the INI file should be";
    m_data->UpdateIniFile();
    // There is one message, not one for each of the seven units, and it names the first key that
    // failed.
    ASSERT_EQ(m_dialogs.Messages().size(), 1);
    EXPECT_TRUE(m_dialogs.Messages()[0].startsWith(QStringLiteral("TNembo9Data::UpdateIniFile:")));
    EXPECT_TRUE(m_dialogs.Messages()[0].contains(QStringLiteral("Distance_%1").arg(m_data->CurrentUserId)));
}

} // namespace
