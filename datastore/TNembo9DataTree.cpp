// The logbook tree: the current user's standard folders, and adding, copying, moving and removing the
// ITEMS rows of the tree (folders, dive logs with their shortcuts, simulations, gear links, other items).
#include "datastore/TNembo9Data.h"

#include "datastore/helpers/FixString.h"
#include "datastore/SqliteConnection.h"

#include <cmath>

namespace
{

// The SQL texts below spell these two names out themselves, so a change here has to be repeated in
// each of those statements.
const QString kItems = QStringLiteral("ITEMS");
const QString kItemId = QStringLiteral("ITEMID");

} // namespace

// ------------------------------------------------------------------------------------------ helpers

int TNembo9Data::FirstIntOf(const QString &sql, const QVariantList &params)
{
    // Only the first row counts, so callers add ORDER BY ITEMID to get the lowest id. No row and a
    // NULL column both come out as 0, which callers read as "nothing found". Exceptions are not
    // caught here but in the calling method.
    SqliteStatement statement(Connection().Handle(), sql);
    statement.Bind(params);
    if (!statement.Step())
        return 0;
    return statement.Value(0).toInt();
}

// Writes one ITEMS row through the pending-record calls: start empty, open one record, add its
// fields, insert. Callers treat a positive result as the new row's id and catch whatever is thrown
// here.
int TNembo9Data::InsertItem(const std::vector<DBField> &fields)
{
    ClearRecords();
    AddRecord();
    for (const DBField &field : fields)
        if (field.value.isValid() && !field.value.isNull()) // an empty value leaves the column empty
            AddField(field.name, field.value);
    return InsertRecords(kItems, kItemId, true);
}

void TNembo9Data::RefreshTree(int slot, int selectId)
{
    // A negative slot means there is no tree to refresh, and it is tested first so that GetDataSet
    // never receives it. The insert has then still succeeded; only the display step is skipped.
    if (slot < 0 || GetDataSet(slot) == nullptr)
        return;
    // The reload comes before the search because a freshly inserted row has to be loaded before it
    // can be located. A selectId of 0 reloads without selecting anything.
    RefreshDataSet1(slot);
    if (selectId > 0)
        LocateDataSetRecord(slot, kItemId, selectId, false, false);
}

// ------------------------------------------------------------------------------------ folder look-ups

// The first of the user's rows that the condition finds, else the first PARENT of the user's rows of the
// fallback kind, else the user; -1 after an error.
int TNembo9Data::FindFolderId(const char *method, const QString &condition, const QVariant &value,
                              int fallbackKind)
{
    // The condition is pasted into the SQL, so it must be fixed text with exactly one "?", which
    // receives the value after the user id. For GetSitesFolderID the search goes: a row named
    // FixString(12115), then the PARENT of the lowest-numbered ikSite row, then CurrentUserId. A
    // PARENT that is 0 or NULL also ends at CurrentUserId.
    try {
        int id = FirstIntOf(QStringLiteral("SELECT ITEMID FROM ITEMS WHERE USERID = ? AND ") + condition +
                                QStringLiteral(" ORDER BY ITEMID"),
                            {CurrentUserId, value});
        if (id == 0 && fallbackKind >= 0)
            id = FirstIntOf(
                QStringLiteral("SELECT PARENT FROM ITEMS WHERE USERID = ? AND TYPE = ? ORDER BY ITEMID"),
                {CurrentUserId, fallbackKind});
        return id == 0 ? CurrentUserId : id;
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::") + QLatin1String(method) + QLatin1Char(':'), e);
        return -1;
    }
}

// Matches on the folder's text, so a folder stored under another name is not found. With -1 as
// fallback kind there is no second search and the user's own id is returned.
int TNembo9Data::GetDiveGearFolderID()
{
    return FindFolderId("GetDiveGearFolderID", QStringLiteral("NAME = ?"), FixString(12117), -1);
}

// Matches on the type instead of the name, so renaming this folder does not hide it.
int TNembo9Data::GetAllDivesFolderID()
{
    return FindFolderId("GetAllDivesFolderID", QStringLiteral("TYPE = ?"), int(ikAllDivesFolder), -1);
}

int TNembo9Data::GetSitesFolderID()
{
    return FindFolderId("GetSitesFolderID", QStringLiteral("NAME = ?"), FixString(12115), ikSite);
}

// Looks for the same name as GetSitesFolderID; the two differ only when that folder is missing,
// because this one then follows the parent of an ikLocation row.
int TNembo9Data::GetLocationFolderID()
{
    return FindFolderId("GetLocationFolderID", QStringLiteral("NAME = ?"), FixString(12115), ikLocation);
}

// ------------------------------------------------------------------------------------------ inserts

int TNembo9Data::AddItemFolder(int kind, const QString &name, int parent, bool allowDelete, bool allowMove)
{
    try {
        // Makes repeated calls harmless: the same type, name and parent give back the existing id.
        // The existing row keeps its own move and delete flags, whatever the arguments say.
        int existing = FirstIntOf(
            QStringLiteral(
                "SELECT ITEMID FROM ITEMS WHERE TYPE = ? AND NAME = ? AND PARENT = ? ORDER BY ITEMID"),
            {kind, name, parent});
        if (existing > 0)
            return existing;
        return InsertItem({
            {QStringLiteral("TYPE"), kind},
            {QStringLiteral("ICONID"), kind == ikAllDivesFolder ? 1 : 2},
            {QStringLiteral("ALLOWMOVE"), allowMove},
            {QStringLiteral("ALLOWDELETE"), allowDelete},
            {QStringLiteral("NAME"), name},
            {QStringLiteral("PARENT"), parent},
            {QStringLiteral("USERID"), CurrentUserId},
        });
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::AddItemFolder -> "), e);
        return -1;
    }
}

// Unlike AddItemFolder this does not look for an existing row, so calling it twice with one name
// gives two folders. A new folder is selected in the tree right away.
int TNembo9Data::AddLogFolder(const QString &name, int parent)
{
    try {
        int id = InsertItem({
            {QStringLiteral("NAME"), name},
            {QStringLiteral("TYPE"), int(ikFolder)},
            {QStringLiteral("USERID"), CurrentUserId},
            {QStringLiteral("ICONID"), 2},
            {QStringLiteral("PARENT"), parent},
            {QStringLiteral("ALLOWMOVE"), true},
            {QStringLiteral("ALLOWDELETE"), true},
        });
        if (id > 0)
            RefreshTree(TreeSlot, id);
        return id;
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::AddLogFolder:"), e);
        return -1;
    }
}

int TNembo9Data::AddDiveLog(const QString &name, int parent)
{
    try {
        // Read before the insert so that the new row cannot count towards the maximum: with 41 as
        // the highest number, the new log gets 42. AddDiveSimulation does the same but passes
        // true.
        const int number = GetMaxDiveNumber(false) + 1;
        int id = InsertItem({
            {QStringLiteral("NAME"), name},
            {QStringLiteral("TYPE"), int(ikDiveLog)},
            {QStringLiteral("USERID"), CurrentUserId},
            {QStringLiteral("ICONID"), 3},
            {QStringLiteral("PARENT"), parent},
            {QStringLiteral("ALLOWMOVE"), true},
            {QStringLiteral("ALLOWDELETE"), true},
            {QStringLiteral("I_CUSTOM27"), 1}, // made by hand
            {QStringLiteral("I_CUSTOM11"), number},
            {QStringLiteral("I_CUSTOM23"), 1},
            {QStringLiteral("I_CUSTOM4"), 60},
        });
        if (id > 0)
            RefreshTree(TreeSlot, id);
        return id;
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::AddDiveLog:"), e);
        return -1;
    }
}

// This overload adds no dive log but a shortcut to one: I_CUSTOM24 holds the id of the log it
// points to and I_CUSTOM25 that log's type.
int TNembo9Data::AddDiveLog(const QString &name, int targetLogId, int folderId, bool select)
{
    try {
        SqliteStatement target(Connection().Handle(),
                               QStringLiteral("SELECT STARTTIME FROM ITEMS WHERE ITEMID = ?"));
        target.Bind({targetLogId});
        // If the target row does not exist the value stays invalid, and InsertItem then leaves
        // STARTTIME empty. The time is copied once, at creation; a later change to the log is not
        // carried over here.
        const QVariant startTime = target.Step() ? target.Value(0) : QVariant();

        // Keeps one shortcut per log and folder, while the same log may have shortcuts in several
        // folders. A shortcut found here is returned as it is, with its old name and start time.
        int id = FirstIntOf(
            QStringLiteral("SELECT ITEMID FROM ITEMS WHERE USERID = ? AND TYPE = ? AND I_CUSTOM24 = ? "
                           "AND PARENT = ? ORDER BY ITEMID"),
            {CurrentUserId, int(ikShortcut), targetLogId, folderId});
        if (id <= 0) {
            id = InsertItem({
                {QStringLiteral("NAME"), name},
                {QStringLiteral("TYPE"), int(ikShortcut)},
                {QStringLiteral("USERID"), CurrentUserId},
                {QStringLiteral("I_CUSTOM24"), targetLogId},
                {QStringLiteral("I_CUSTOM25"), int(ikDiveLog)},
                {QStringLiteral("ICONID"), 13},
                {QStringLiteral("PARENT"), folderId},
                {QStringLiteral("ALLOWMOVE"), true},
                {QStringLiteral("ALLOWDELETE"), true},
                {QStringLiteral("STARTTIME"), startTime},
            });
        }
        // Runs for an existing shortcut too, so asking twice still brings it into view. Without
        // select the tree is not reloaded either.
        if (select && id > 0)
            RefreshTree(TreeSlot, id);
        return id;
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::AddDiveLog:"), e);
        return -1;
    }
}

int TNembo9Data::AddDiveSimulation(const QString &name, int parent)
{
    try {
        const int number = GetMaxDiveNumber(true) + 1;
        int id = InsertItem({
            {QStringLiteral("NAME"), name},
            {QStringLiteral("TYPE"), int(ikSimulation)},
            {QStringLiteral("USERID"), CurrentUserId},
            {QStringLiteral("ICONID"), 4},
            {QStringLiteral("I_CUSTOM4"), 60},
            {QStringLiteral("ALLOWMOVE"), true},
            {QStringLiteral("ALLOWDELETE"), true},
            {QStringLiteral("I_CUSTOM11"), number},
            {QStringLiteral("PARENT"), parent},
        });
        if (id > 0)
            RefreshTree(TreeSlot, id);
        return id;
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::AddDiveSimulation:"), e);
        return -1;
    }
}

// Creates a link row that carries its own copy of the gear's name, memo and icon, with the source
// id in I_CUSTOM24. There is no search for an earlier link, so a second call adds a second row,
// and the tree is not refreshed.
int TNembo9Data::CopyGearAsNewDiveItem(int gearId, int parentId)
{
    try {
        SqliteStatement gear(
            Connection().Handle(),
            QStringLiteral("SELECT NAME, MEMO, ICONID FROM ITEMS WHERE ITEMID = ? AND USERID = ? AND "
                           "TYPE IN (?, ?)"));
        gear.Bind({gearId, CurrentUserId, int(ikGear), int(ikDiveKit)});
        // Stops without a message when the id is unknown, belongs to another user or is neither
        // gear nor a dive kit.
        if (!gear.Step())
            return -1;
        return InsertItem({
            {QStringLiteral("NAME"), gear.Value(0)},
            {QStringLiteral("MEMO"), gear.Value(1)},
            {QStringLiteral("ICONID"), gear.Value(2)},
            {QStringLiteral("TYPE"), int(ikGearLink)},
            {QStringLiteral("USERID"), CurrentUserId},
            {QStringLiteral("I_CUSTOM24"), gearId},
            {QStringLiteral("PARENT"), parentId},
            {QStringLiteral("ALLOWMOVE"), true},
            {QStringLiteral("ALLOWDELETE"), true},
        });
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::CopyGearAsNewDiveItem:"), e);
        return -1;
    }
}

int TNembo9Data::AddItem(int kind, int icon, const QString &name, const QString &notes, int parent,
                         bool refresh, bool select)
{
    try {
        // One list decides both flags: a kind outside it, such as ikDiveLog, is stored with moving
        // and deleting switched off.
        static const QList<int> movable = {ikFolder, ikPicture, ikVideoOrSound, ikSimulation,
                                           ikGear,   ikSite,    ikLocation};
        const bool allow = movable.contains(kind);
        // The whole part of a TDateTime is the day and the fraction the time, so 45000.75 becomes
        // 45000. Only gear stores it; for other kinds the null value leaves STARTTIME empty.
        const QVariant today = std::floor(TDateTime::Now().Val());
        int id = InsertItem({
            {QStringLiteral("NAME"), name},
            {QStringLiteral("NOTES"), notes},
            {QStringLiteral("TYPE"), kind},
            {QStringLiteral("USERID"), CurrentUserId},
            {QStringLiteral("ICONID"), icon},
            {QStringLiteral("PARENT"), parent},
            {QStringLiteral("ALLOWMOVE"), allow},
            {QStringLiteral("ALLOWDELETE"), allow},
            {QStringLiteral("STARTTIME"), kind == ikGear ? today : QVariant()},
        });
        // The change flags are tied to refresh: with false, neither they nor the tree are touched.
        // They are set before the reload, so code running during it already sees them. Nothing
        // here resets them.
        if (refresh && id > 0) {
            switch (kind) {
            case ikPicture:
            case ikVideoOrSound:
                MediaChanged = true;
                break;
            case ikSimulation:
                ItemsChanged = true;
                break;
            case ikGear:
                GearChanged = true;
                break;
            case ikSite:
            case ikLocation:
                PlacesChanged = true;
                break;
            default:
                break;
            }
            RefreshTree(TreeSlot, select ? id : 0);
        }
        return id;
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::AddItem -> "), e);
        return -1;
    }
}

// ----------------------------------------------------------------------------- remove, copy, move

void TNembo9Data::RemoveItem(int itemId, bool refresh)
{
    try {
        // An unknown id ends here quietly, without a delete or a refresh.
        if (FirstIntOf(QStringLiteral("SELECT count(*) FROM ITEMS WHERE ITEMID = ?"), {itemId}) != 1)
            return;
        // The cascading keys take the item's samples, bookmarks, gas changes, plan link, cylinders and pick
        // lists with it; children and shortcuts stay.
        ExecQuery(QStringLiteral("DELETE FROM ITEMS WHERE ITEMID = ?"), {itemId});
        if (refresh)
            RefreshTree(TreeSlot, 0);
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::RemoveItem -> "), e);
    }
}

// Duplicates the ITEMS row alone; children and rows in other tables are not copied. KeepValue for
// parent, kind or icon takes over the source's value. Returns -1 when the source does not exist.
int TNembo9Data::CopyItemTo(int targetSlot, int itemId, int parent, int kind, int icon, bool refresh,
                            bool select)
{
    try {
        SqliteStatement source(Connection().Handle(), QStringLiteral("SELECT * FROM ITEMS WHERE ITEMID = ?"));
        source.Bind({itemId});
        if (!source.Step())
            return -1;
        // Holds the columns still to be taken from the source; a name removed from it is skipped
        // by the copy loop.
        QStringList names;
        GetTableFieldNames(kItems, names);

        std::vector<DBField> fields;
        const std::pair<const char *, int> chosen[] = {{"PARENT", parent}, {"TYPE", kind}, {"ICONID", icon}};
        // Replaced columns go in first and leave the list, otherwise they would be added twice.
        // With parent 12 and kind KeepValue, PARENT becomes 12 and TYPE comes from the source.
        // removeAll is case-sensitive, so the names must be spelled as the table spells them.
        for (const auto &[name, value] : chosen) {
            if (value == KeepValue)
                continue;
            fields.push_back({QString::fromLatin1(name), value});
            names.removeAll(QString::fromLatin1(name));
        }
        // Without its old key the copy gets an id of its own instead of clashing with the source
        // row.
        names.removeAll(kItemId);
        for (int column = 0; column < source.ColumnCount(); ++column) {
            const QString name = source.ColumnName(column);
            // Values are copied as stored, so date-times keep every digit; empty texts stay empty.
            const QVariant value = source.Value(column);
            if (names.contains(name, Qt::CaseInsensitive) &&
                !(value.typeId() == QMetaType::QString && value.toString().isEmpty()))
                fields.push_back({name, value});
        }
        int id = InsertItem(fields);
        // Refresh and select work independently here, but in this order, so that a reload does not
        // undo the selection.
        if (id > 0 && targetSlot >= 0 && GetDataSet(targetSlot) != nullptr) {
            if (refresh)
                RefreshDataSet1(targetSlot);
            if (select)
                LocateDataSetRecord(targetSlot, kItemId, id, false, false);
        }
        return id;
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::CopyItemTo -> "), e);
        return -1;
    }
}

// Changes the row through the open tree dataset, not by SQL, so the item must be among its loaded
// rows; otherwise nothing happens. Children need no change, since they refer to the item's id,
// which stays the same.
void TNembo9Data::MoveItemTo(int itemId, int parent, int kind)
{
    try {
        TADODataSet *tree = TreeSlot >= 0 ? GetDataSet(TreeSlot) : nullptr;
        // Locate also makes the item the current record, which the edit below depends on.
        if (tree == nullptr || !tree->Active() || !tree->Locate(kItemId, itemId, 0))
            return;
        // Edit has to precede the SetValue calls, and Post stores parent and kind together.
        tree->Edit();
        tree->FieldByName(QStringLiteral("PARENT"))->SetValue(parent);
        if (kind != KeepValue)
            tree->FieldByName(QStringLiteral("TYPE"))->SetValue(kind);
        tree->Post();
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::MoveItemTo -> "), e);
    }
}

void TNembo9Data::PostItems()
{
    try {
        TADODataSet *tree = TreeSlot >= 0 ? GetDataSet(TreeSlot) : nullptr;
        // Only an edit in progress is posted; in any other state, a new record being inserted
        // included, the call does nothing.
        if (tree != nullptr && tree->State() == dsEdit)
            tree->Post();
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::PostItems:"), e);
    }
}
