// Users of the logbook: creating them with their default tree, the login password check, the log-in that
// builds the user's data sets, the unit keys, the community account and the DL7 user header.
#include "datastore/TNembo9Data.h"

#include "datastore/CountryLists.h"
#include "datastore/UnitSettings.h"
#include "datastore/helpers/FixString.h"
#include "platform/IniFile.h"
#include "platform/PasswordHash.h"
#include "platform/ProgramFolders.h"
#include "platform/RegionalSettings.h"
#include "platform/SecretBox.h"
#include "platform/UserDialogs.h"

#include <QDateTime>

namespace
{

// The user's own rows: the user row and every row of the user, without gear links, old bookmark items
// and logs and shortcuts marked ignored. The unary + keeps SQLite from looking the two keys up by their
// indexes, which would leave it sorting every wide row; it walks the tree order's index instead
// (Items_TreeOrder_IXD, made by the schema upgrade) and the rows come out sorted.
const QString kUserItemsQuery =
    QStringLiteral("SELECT * FROM ITEMS WHERE (+USERID = ? OR +ITEMID = ?) AND TYPE NOT IN (%1, %2) AND "
                   "NOT (TYPE IN (%3, %4) AND COALESCE(B_CUSTOM2, 0) <> 0) ORDER BY ICONID, STARTTIME, NAME")
        .arg(int(ikOldBookmark))
        .arg(int(ikGearLink))
        .arg(int(ikDiveLog))
        .arg(int(ikShortcut));
const QString kAllItemsQuery = QStringLiteral("SELECT * FROM ITEMS ORDER BY ICONID, NAME");

// The default tree of a new user, in the order of creation.
struct DefaultFolder {
    int kind;
    int nameText;
};
const DefaultFolder kDefaultFolders[] = {
    {ikAllDivesFolder, 12112}, {ikFolder, 12113}, {ikFolder, 12115}, {ikFolder, 12117}, {ikFolder, 12118},
};

// The user item's icon in the tree's item-kind icons (ICONID). The other numeric columns of a new row stay
// empty: every reader takes an empty number as 0, as rows of older logbooks need anyway.
constexpr int kUserIcon = 0;

// The answer of the community look-ups when there is no value.
const QString kNoValue = QStringLiteral("0");

// The converter's display and entry handlers on the fields of the user's item and cylinder data sets.
void AttachUserFieldHandlers(TNembo9Data &data)
{
    struct Handlers {
        const char *field;
        MQZDataConverter::GetTextHandler get;
        MQZDataConverter::SetTextHandler set;
    };
    using C = MQZDataConverter;
    const Handlers items[] = {
        {"NAME", &C::LogNameGetText, nullptr},
        {"AVGSPEED", &C::SpeedGetText, nullptr},
        {"MAXSPEED", &C::SpeedGetText, nullptr},
        {"D_CUSTOM9", &C::DepthGetText, nullptr},
        {"D_CUSTOM10", &C::DepthGetText, nullptr},
        {"I_CUSTOM13", &C::TemperatureGetText, nullptr},
        {"I_CUSTOM14", &C::TemperatureGetText, nullptr},
        {"I_CUSTOM15", &C::TemperatureGetText, nullptr},
        {"DISTANCE", &C::DurationGetText, &C::DurationSetText},
        {"D_CUSTOM1", &C::DurationGetText, &C::DurationSetText},
        {"D_CUSTOM12", &C::PressureGetText, &C::PressureSetText},
        {"D_CUSTOM13", &C::PressureGetText, &C::PressureSetText},
        {"D_CUSTOM14", &C::PressureGetText, &C::PressureSetText},
        {"D_CUSTOM4", &C::SacRateGetText, &C::SacRateSetText},
        {"I_CUSTOM1", &C::LogFieldGetText, &C::LogFieldSetText},
        {"I_CUSTOM4", &C::LogFieldGetText, &C::LogFieldSetText},
        {"I_CUSTOM6", &C::LogFieldGetText, &C::LogFieldSetText},
        {"I_CUSTOM2", &C::LogFieldGetText, nullptr},
        {"I_CUSTOM3", &C::LogFieldGetText, nullptr},
        {"I_CUSTOM7", &C::LogFieldGetText, nullptr},
        {"I_CUSTOM8", &C::LogFieldGetText, nullptr},
        {"I_CUSTOM9", &C::LogFieldGetText, nullptr},
        {"I_CUSTOM10", &C::LogFieldGetText, nullptr},
        {"B_CUSTOM1", &C::LogFieldGetText, nullptr},
    };
    const Handlers cylinders[] = {{"Liters", &C::LitersGetText, &C::LitersSetText}};

    auto attach = [&data](int slot, const auto &table) {
        TADODataSet *ds = data.GetDataSet(slot);
        if (ds == nullptr)
            return;
        for (const Handlers &h : table) {
            if (TField *field = ds->FindField(QLatin1String(h.field))) {
                field->OnGetText = data.GetHandler(h.get);
                if (h.set != nullptr)
                    field->OnSetText = data.SetHandler(h.set);
            }
        }
    };
    attach(data.TreeSlot, items);
    attach(data.CylinderSlot, cylinders);
}

// One text column of the current user's row, read through the lookup data set; empty when not exactly one
// row is found.
QString ReadUserText(TNembo9Data &data, const QString &column)
{
    if (data.QuerySlot < 0 ||
        data.RefreshDataSet2(data.QuerySlot,
                             QStringLiteral("SELECT ITEMID, %1 FROM ITEMS WHERE ITEMID = ?").arg(column),
                             {data.CurrentUserId}) != 1)
        return QString();
    return data.ReadFieldAsString(data.QuerySlot, column);
}

} // namespace

// ------------------------------------------------------------------------------------------------ log-in

int TNembo9Data::CreateItems(int userId)
{
    try {
        CurrentUserId = userId;
        if (QuerySlot < 0)
            return -1;
        if (userId == -1)
            RefreshDataSet2(QuerySlot,
                            QStringLiteral("SELECT ITEMID FROM ITEMS WHERE TYPE = 0 ORDER BY ITEMID"));
        else
            RefreshDataSet2(QuerySlot,
                            QStringLiteral("SELECT ITEMID FROM ITEMS WHERE ITEMID = ? AND TYPE = 0"),
                            {userId});
        if (GetDataSetRecordCount(QuerySlot) > 0) {
            FirstDataSetRecord(QuerySlot);
            CurrentUserId = ReadField(QuerySlot, QStringLiteral("ITEMID")).toInt();
        }

        const bool resolved = CurrentUserId != -1;
        const QString query = resolved ? kUserItemsQuery : kAllItemsQuery;
        const QVariantList params = resolved ? QVariantList{CurrentUserId, CurrentUserId} : QVariantList{};
        if (TreeSlot < 0) {
            TreeSlot = CreateDataSet(query, nullptr, QString(), QString(), clUseClient, ltPessimistic, 1000,
                                     ctKeyset, params);
            if (TreeSlot < 0) {
                platform::ShowMessage(FixString(13230));
                return -1;
            }
            CylinderSlot = CreateDataSet(QStringLiteral("SELECT * FROM Cylinders ORDER BY name"), nullptr,
                                         QString(), QString(), clUseClient, ltPessimistic, 1000, ctKeyset);
            OpenDataSet(CylinderSlot);
            OpenDataSet(TreeSlot);
        } else {
            RefreshDataSet2(TreeSlot, query, params);
        }

        // Without a user row to log in (an empty database, a user that was deleted, or rows without any
        // user) the log-in makes "New User" with its tree, so that the rest always has a user that owns one.
        if (!LocateDataSetRecord(TreeSlot, QStringLiteral("TYPE"), ikUser, false, false)) {
            if (AddItemUser(QStringLiteral("New User")) < 0 || PopulateItemsTable(CurrentUserId) < 0)
                return -1;
            RefreshDataSet2(TreeSlot, kUserItemsQuery, {CurrentUserId, CurrentUserId});
            if (!LocateDataSetRecord(TreeSlot, QStringLiteral("TYPE"), ikUser, false, false))
                throw EDatabaseError(QStringLiteral("The new user's row cannot be read back."));
        }

        CurrentUserId = ReadField(TreeSlot, QStringLiteral("ITEMID")).toInt();
        FDefaultCylinderSize = static_cast<int>(ReadField(TreeSlot, QStringLiteral("D_CUSTOM7")).toDouble());
        FDefaultCylinderUnits = ReadField(TreeSlot, QStringLiteral("I_CUSTOM24")).toInt();
        FDefaultWorkPressure = static_cast<int>(ReadField(TreeSlot, QStringLiteral("D_CUSTOM8")).toDouble());
        PreviousDiveTime = ReadField(TreeSlot, QStringLiteral("I_CUSTOM11")).toInt() * 3600 +
                           ReadField(TreeSlot, QStringLiteral("I_CUSTOM12")).toInt() * 60;

        // The "All dives" folder takes the name of the language in force; the edit is saved with the data
        // set's next post.
        const QString allDives = FixString(12112);
        if (LocateDataSetRecord(TreeSlot, QStringLiteral("TYPE"), ikAllDivesFolder, false, false) &&
            ReadFieldAsString(TreeSlot, QStringLiteral("NAME")) != allDives)
            EditDataSetField(TreeSlot, QStringLiteral("NAME"), allDives);

        FilterDataSet(CylinderSlot, QStringLiteral("OWNER = ") + QString::number(CurrentUserId));

        AttachUserFieldHandlers(*this);

        GearFolderId = GetDiveGearFolderID();
        AllDivesFolderId = GetAllDivesFolderID();
        SitesFolderId = GetSitesFolderID();
        LocationFolderId = GetLocationFolderID();

        ReadUnitSettings(TIniFile(platform::IniFilePath()), CurrentUserId, *this);
        return 0;
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::CreateItems:"), e);
        return -1;
    }
}

// ----------------------------------------------------------------------------------------- making users

int TNembo9Data::PopulateItemsTable(int userId)
{
    try {
        int result = 0;
        for (const DefaultFolder &folder : kDefaultFolders) {
            int id = AddItemFolder(folder.kind, FixString(folder.nameText), userId, false, false);
            if (id < 0)
                result = -1;
            else if (folder.kind == ikAllDivesFolder)
                NewUserAllDivesFolderId = id;
        }
        return result;
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::PopulateItemsTable:"), e);
        return -1;
    }
}

int TNembo9Data::AddItemUser(const QString &name)
{
    try {
        TADODataSet *ds = GetDataSet(TreeSlot);
        if (ds == nullptr)
            throw EDatabaseError(QStringLiteral("The user's item data set does not exist."));
        ds->Append();
        ds->FieldByName(QStringLiteral("NAME"))->SetAsString(name);
        ds->FieldByName(QStringLiteral("TYPE"))->SetAsInteger(ikUser);
        ds->FieldByName(QStringLiteral("ICONID"))->SetAsInteger(kUserIcon);
        ds->FieldByName(QStringLiteral("PARENT"))->SetAsInteger(-1);
        ds->FieldByName(QStringLiteral("ALLOWMOVE"))->SetAsBoolean(false);
        ds->FieldByName(QStringLiteral("ALLOWDELETE"))->SetAsBoolean(false);
        ds->Post();
        CurrentUserId = ds->FieldByName(QStringLiteral("ITEMID"))->AsInteger();
        return CurrentUserId;
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::AddItemUser -> "), e);
        return -1;
    }
}

bool TNembo9Data::UserNameExists(const QString &name)
{
    try {
        if (QuerySlot < 0)
            return false;
        return RefreshDataSet2(QuerySlot,
                               QStringLiteral("SELECT ITEMID FROM ITEMS WHERE TYPE = 0 AND NAME = ?"),
                               {name}) > 0;
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::UserNameExists:"), e);
        return false;
    }
}

int TNembo9Data::CreateNewUser(const QString &name, const QString &password)
{
    try {
        if (UserNameExists(name)) {
            platform::ShowMessage(FixString(891));
            return -1;
        }
        const int country = TCountry().CodeToIndex(platform::Regional().countryCode);
        const QString hash = platform::HashPassword(password);
        const TDateTime born = TDateTime::FromQDateTime(QDateTime::currentDateTime().addMonths(-360));

        const int id = InsertItem({
            {QStringLiteral("NAME"), name},
            {QStringLiteral("T_CUSTOM1"), hash},
            {QStringLiteral("TYPE"), static_cast<int>(ikUser)},
            {QStringLiteral("ICONID"), kUserIcon},
            {QStringLiteral("PARENT"), -1},
            {QStringLiteral("ALLOWMOVE"), false},
            {QStringLiteral("ALLOWDELETE"), false},
            {QStringLiteral("ENDTIME"), born.Val()},
            {QStringLiteral("B_CUSTOM2"), true},
            {QStringLiteral("I_CUSTOM1"), 175},
            {QStringLiteral("I_CUSTOM2"), 70},
            {QStringLiteral("I_CUSTOM9"), country},
        });
        if (id < 0)
            return -1;
        CurrentUserId = id;
        PopulateItemsTable(id);
        return id;
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::CreateNewUser"), e);
        return -1;
    }
}

// ------------------------------------------------------------------------------------- login password

bool TNembo9Data::IsValidPassword(int userId, const QString &password)
{
    try {
        // Only a user row has a login password; the same column holds other texts on other kinds.
        if (QuerySlot < 0 ||
            RefreshDataSet2(
                QuerySlot,
                QStringLiteral("SELECT ITEMID, T_CUSTOM1 FROM ITEMS WHERE ITEMID = ? AND TYPE = 0"),
                {userId}) != 1)
            return false;
        const QString stored = ReadFieldAsString(QuerySlot, QStringLiteral("T_CUSTOM1"));
        if (platform::IsPasswordHash(stored))
            return platform::VerifyPassword(stored, password);
        if (password != stored)
            return false;
        // An older plain password: accepted this once, and from now on only its hash is kept (a logbook
        // that can only be read keeps it as it is).
        if (!ReadOnly())
            ExecQuery(QStringLiteral("UPDATE ITEMS SET T_CUSTOM1 = ? WHERE ITEMID = ? AND TYPE = 0"),
                      {platform::HashPassword(password), userId});
        return true;
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::IsValidPassword :"), e);
        return false;
    }
}

bool TNembo9Data::SetLoginPassword(const QString &password)
{
    try {
        // Written straight to the row, like the community password: the item data set posts only the
        // columns that a page changed, so its older copy of the column is never written back, and the
        // check at log-in reads the row itself.
        return ExecQuery(QStringLiteral("UPDATE ITEMS SET T_CUSTOM1 = ? WHERE ITEMID = ? AND TYPE = 0"),
                         {platform::HashPassword(password), CurrentUserId}) == 1;
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::SetLoginPassword :"), e);
        return false;
    }
}

// ------------------------------------------------------------------------------------ units and posting

void TNembo9Data::UpdateIniFile()
{
    try {
        TIniFile ini(platform::IniFilePath());
        const QString failedKey = WriteUnitSettings(ini, CurrentUserId, *this);
        if (!failedKey.isEmpty())
            throw Exception(
                QStringLiteral("The key %1 cannot be written to %2.").arg(failedKey, ini.FileName()));
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::UpdateIniFile:"), e);
    }
}

void TNembo9Data::PostUserItems()
{
    PostItems();
}

// -------------------------------------------------------------------------------------- community account

QString TNembo9Data::GetUserPassword()
{
    try {
        const QString stored = ReadUserText(*this, QStringLiteral("T_CUSTOM3"));
        if (stored.isEmpty())
            return kNoValue;
        if (!platform::SecretBox::IsProtected(stored)) {
            // Written before the password was kept sealed: seal it now, so it stays in clear no longer.
            if (!SetUserPassword(stored))
                return kNoValue;
            return stored;
        }
        const QString plain = platform::SecretBox().Unprotect(stored);
        return plain.isEmpty() ? kNoValue : plain;
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::GetUserPassword :"), e);
        return kNoValue;
    }
}

QString TNembo9Data::GetUserName()
{
    try {
        const QString name = ReadUserText(*this, QStringLiteral("T_CUSTOM2"));
        return name.isEmpty() ? kNoValue : name;
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::GetUserName :"), e);
        return kNoValue;
    }
}

bool TNembo9Data::HasWebLogin()
{
    return GetUserName() != kNoValue && GetUserPassword() != kNoValue;
}

bool TNembo9Data::SetUserPassword(const QString &password)
{
    try {
        // Written straight to the row: the item data set posts only the columns that a page changed, so
        // its older copy of the column is never written back.
        const QString sealed = platform::SecretBox().Protect(password);
        return ExecQuery(QStringLiteral("UPDATE ITEMS SET T_CUSTOM3 = ? WHERE ITEMID = ? AND TYPE = 0"),
                         {sealed.isEmpty() ? QVariant() : QVariant(sealed), CurrentUserId}) == 1;
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::SetUserPassword :"), e);
        return false;
    }
}

// ------------------------------------------------------------------------------------ DL7 user header

void TNembo9Data::GetUserHeaderInformation(UserHeaderInfos &info)
{
    try {
        TCountry countries;
        TState states;
        if (QuerySlot < 0 ||
            RefreshDataSet2(QuerySlot, QStringLiteral("SELECT * FROM ITEMS WHERE ITEMID = ?"),
                            {CurrentUserId}) != 1)
            return;
        auto text = [this](const char *column) {
            return ReadFieldAsString(QuerySlot, QLatin1String(column));
        };
        auto value = [this](const char *column) { return ReadField(QuerySlot, QLatin1String(column)); };
        info.firstName = text("T_CUSTOM4");
        info.lastName = text("T_CUSTOM5");
        info.email = text("T_CUSTOM7");
        info.phone = text("T_CUSTOM6");
        info.street = text("T_CUSTOM10");
        info.postalCode = text("T_CUSTOM12");
        info.city = text("T_CUSTOM11");
        info.country = countries.GetCountryName(value("I_CUSTOM9").toInt());
        info.state = states.GetStateName(value("I_CUSTOM8").toInt());
        info.dateOfBirth = TDateTime(value("ENDTIME").toDouble());
        info.sex = value("B_CUSTOM2").toInt() != 0 ? 2 : 1;
        info.divingLicence = text("T_CUSTOM8");
        info.danMemberNumber = text("T_CUSTOM9");
        info.weight = value("I_CUSTOM2").toInt();
        info.height = value("I_CUSTOM1").toInt();
        info.danId = text("T_CUSTOM14");
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::GetUserHeaderInformation :"), e);
    }
}
