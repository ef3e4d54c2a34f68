// Small queries about logs (kind, gear, alarms, shortcut targets, id lists), the dive numbering, the
// default log names and the ignored mark.
#include "datastore/TNembo9Data.h"

#include "datastore/SqliteConnection.h"
#include "datastore/helpers/UnitFactors.h"
#include "datastore/helpers/ZyloMath.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/RegionalSettings.h"

#include <QRegularExpression>
#include <cmath>

namespace
{

const QString kSettings = QStringLiteral("Settings");

// The user id is appended to the key, so each user has settings of their own: "STARTDIVE_" for
// user 12 is read as "STARTDIVE_12" in the section Settings.
int UserSetting(const QString &key, int userId, int defaultValue)
{
    return TIniFile(platform::IniFilePath())
        .ReadInteger(kSettings, key + QString::number(userId), defaultValue);
}

// Tells an SQL NULL from a stored value; a zero still counts as a value and is shown in a log
// name.
bool Empty(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// A name that the user typed ends with " ~"; the default naming leaves it alone unless forced.
const QString kTypedNameEnd = QStringLiteral(" ~");
// The SQL twin of kTypedNameEnd; the two have to change together. COALESCE matters for rows
// without a name: NULL NOT LIKE gives NULL, which WHERE takes as false, so they would never be
// named.
const QString kNotTypedName = QStringLiteral("COALESCE(NAME, '') NOT LIKE '% ~'");

} // namespace

// ---------------------------------------------------------------------------------------- small queries

int TNembo9Data::GetItemType(int itemId)
{
    try {
        return FirstIntOf(QStringLiteral("SELECT TYPE FROM ITEMS WHERE ITEMID = ?"), {itemId});
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::GetItemType"), e);
        return -1;
    }
}

// Table ITEMS, column PARENT and the values 3 and 7 give "ITEMS.PARENT IN(3,7)". An empty list
// gives "IN()", which SQLite accepts and which matches no row.
QString TNembo9Data::BuildOrClauseForSQL(const QString &table, const QString &column,
                                         const QList<int> &values)
{
    try {
        static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        // Identifiers cannot be bound as parameters and go into the text as they are, so whatever
        // is no plain name is refused; the values are integers and add only digits and signs.
        if (!plainName.match(table).hasMatch() || !plainName.match(column).hasMatch())
            throw EDatabaseError(QStringLiteral("'%1.%2' is not a plain column name.").arg(table, column));
        QStringList texts;
        for (int value : values)
            texts << QString::number(value);
        return table + QLatin1Char('.') + column + QStringLiteral(" IN(") + texts.join(QLatin1Char(',')) +
               QLatin1Char(')');
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::BuildOrClauseForSQL -> "), e);
        // Passed on after the report, unlike in the neighbouring queries: no returned text could
        // stand for a failed clause without changing the caller's query.
        throw;
    }
}

void TNembo9Data::GetLogsGearList(int logId, QStringList &list)
{
    try {
        // Cleared before the query, so after a failure the list holds at most the names read so
        // far and nothing from an earlier call.
        list.clear();
        SqliteStatement gear(
            Connection().Handle(),
            QStringLiteral("SELECT NAME FROM ITEMS WHERE TYPE = ? AND PARENT = ? ORDER BY ITEMID"));
        gear.Bind({int(ikGearLink), logId});
        while (gear.Step())
            list << (Empty(gear.Value(0)) ? QStringLiteral("No name") : gear.Value(0).toString());
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::GetLogsGearList :"), e);
    }
}

// Bookmarks without a name are left out, and so are those whose Type is NULL, since NULL <> 150 is
// not true in SQL. A failure gives 0, the same as a log without alarms.
int TNembo9Data::GetLogsAlarmPointsCount(int logId)
{
    try {
        // Annotations (150) and bookmarks (124) are no alarms.
        return FirstIntOf(
            QStringLiteral("SELECT count(*) FROM Bookmarks WHERE LogID = ? AND Name IS NOT NULL AND "
                           "Type <> 150 AND Type <> 124"),
            {logId});
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::GetLogsAlarmPointsCount :"), e);
        return 0;
    }
}

// Answers 0 when at least one target was found, else -1. The targets follow the ids of the
// shortcuts and not the order of itemIds, and ids that are no shortcuts of the current user drop
// out, so the lists cannot be matched by position. With shortcuts 4 and 9 both pointing to log
// 100, the input 9, 4, 9 gives "100" twice.
int TNembo9Data::GetIDsForShortCuts(const QList<int> &itemIds, QStringList &targetIds)
{
    try {
        targetIds.clear();
        if (itemIds.isEmpty())
            return -1;
        // Bound by position: user and kind first, then one value for each placeholder of the IN
        // list.
        QVariantList params = {CurrentUserId, int(ikShortcut)};
        for (int id : itemIds)
            params << id;
        SqliteStatement shortcuts(
            Connection().Handle(),
            QStringLiteral("SELECT I_CUSTOM24 FROM ITEMS WHERE USERID = ? AND TYPE = ? AND "
                           "ITEMID IN (%1) ORDER BY ITEMID")
                .arg(QStringList(itemIds.size(), QStringLiteral("?")).join(QLatin1Char(','))));
        shortcuts.Bind(params);
        while (shortcuts.Step())
            targetIds << QString::number(shortcuts.Value(0).toLongLong());
        return targetIds.isEmpty() ? -1 : 0;
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::GetIDsForShortCuts :"), e);
        return -1;
    }
}

// ------------------------------------------------------------------------------------------ numbering

int TNembo9Data::GetMaxDiveNumber(bool simulations)
{
    try {
        SqliteStatement max(
            Connection().Handle(),
            QStringLiteral("SELECT MAX(I_CUSTOM11) FROM ITEMS WHERE USERID = ? AND TYPE = ?"));
        max.Bind({CurrentUserId, simulations ? int(ikSimulation) : int(ikDiveLog)});
        // MAX without GROUP BY yields one row even when no log matches, so the result of Step
        // needs no test; the value is then NULL.
        max.Step();
        if (!Empty(max.Value(0)))
            return max.Value(0).toInt();
        // One below the user's first number, so that the highest number plus one is right for an
        // empty logbook too: a start of 50 gives 49, the default start of 1 gives 0.
        return simulations ? 0 : UserSetting(QStringLiteral("STARTDIVE_"), CurrentUserId, 1) - 1;
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::GetMaxDiveNumber :"), e);
        return -1;
    }
}

// Numbers the user's logs without gaps from the STARTDIVE_ setting, in order of start time.
// Ignored logs are passed over: they keep the number they have and use none up.
int TNembo9Data::ReOrderDiveNumbers()
{
    // Tells the handler whether a transaction is open; a failure while the logs are still being
    // read has nothing to roll back.
    bool began = false;
    try {
        // Nulls sort first; logs equal in both keys keep the order in which they were stored.
        SqliteStatement logs(
            Connection().Handle(),
            QStringLiteral("SELECT ITEMID, I_CUSTOM11 FROM ITEMS WHERE USERID = ? AND TYPE = ? AND "
                           "COALESCE(B_CUSTOM2, 0) = 0 ORDER BY STARTTIME, I_CUSTOM23, ITEMID"));
        logs.Bind({CurrentUserId, int(ikDiveLog)});
        // The order is read to its end before the first update, so the writes cannot disturb the
        // query that supplies it.
        std::vector<std::pair<int, QVariant>> order;
        while (logs.Step())
            order.emplace_back(logs.Value(0).toInt(), logs.Value(1));
        int number = UserSetting(QStringLiteral("STARTDIVE_"), CurrentUserId, 1);
        // One transaction: a failure leaves every log with its old number rather than half the logbook
        // renumbered.
        Connection().BeginTrans();
        began = true;
        for (const auto &[id, oldNumber] : order) {
            // Only numbers that change are written, but the count moves on for each log: with a
            // start of 10 and the old numbers 10, NULL, 12, just the second log is updated, to 11.
            if (Empty(oldNumber) || oldNumber.toLongLong() != number)
                Connection().Execute(QStringLiteral("UPDATE ITEMS SET I_CUSTOM11 = ? WHERE ITEMID = ?"),
                                     {number, id});
            ++number;
        }
        began = false;
        Connection().CommitTrans();
        return 0;
    } catch (const std::exception &e) {
        if (began)
            RollbackTransaction();
        ShowFailure(QStringLiteral("TNembo9Data::ReOrderDiveNumbers :"), e);
        return -1;
    }
}

// ---------------------------------------------------------------------------------- default log names

QString TNembo9Data::LogNamePart(int part, const LogNameValues &v) const
{
    // Rounds to the nearest whole number, halves away from zero.
    auto whole = [](const QVariant &value) { return QString::number(std::llround(value.toDouble())); };
    switch (part) {
    case 1:
        return Empty(v.diveNumber) ? QString() : whole(v.diveNumber) + QLatin1Char('.');
    case 2:
        return Empty(v.startTime) ? QString() : platform::DateTimeToStr(TDateTime(v.startTime.toDouble()));
    case 3:
        // The dive time is divided from seconds into minutes: 2730 seconds are 45.5 minutes and
        // give "46 min".
        return Empty(v.diveTime) ? QString() : whole(v.diveTime.toDouble() / 60.0) + QStringLiteral(" min");
    case 4:
        if (Empty(v.maxDepth))
            return QString();
        // Depths are held in metres. In feet the name shows a whole number, so 30 metres become
        // "98 ft"; in metres it keeps one decimal.
        if (DepthUnit == 1)
            return whole(v.maxDepth.toDouble() / UnitFactors::MetresPerFoot) + QStringLiteral(" ft");
        return platform::FloatToStr(static_cast<double>(RoundToDecimals(1, v.maxDepth.toDouble()))) +
               QStringLiteral(" m");
    case 5:
        // The text parts need no test for NULL, since toString gives an empty text for it.
        return v.location.toString();
    case 6:
        return v.site.toString();
    case 7:
        return v.model.toString();
    case 8:
        // The date alone, where part 2 has the time as well. The C locale keeps month and day
        // names in the format English whatever the system's language.
        return Empty(v.startTime) ? QString()
                                  : QLocale::c().toString(TDateTime(v.startTime.toDouble()).Date(),
                                                          platform::Regional().shortDateFormat);
    case 9:
        return Empty(v.diveInSeries) ? QString() : whole(v.diveInSeries);
    default:
        // Reached by -1, the code for a part that is not used, and by 0, which the range check in
        // ApplyDefaultLogNames lets through.
        return QString();
    }
}

// Both spaces are added even beside an empty part: the parts 1, 2 and -1 give the number, the date
// and time, and a trailing space. ApplyDefaultLogNames compares stored names with exactly this
// text, so trimming here would make it rewrite them.
QString TNembo9Data::DefaultLogName(int part1, int part2, int part3, const LogNameValues &values) const
{
    return LogNamePart(part1, values) + QLatin1Char(' ') + LogNamePart(part2, values) + QLatin1Char(' ') +
           LogNamePart(part3, values);
}

// Names one log when logId is positive, else all dive logs of the user. The result counts the logs
// considered, including those whose name was right already, but not the shortcuts. It is 0 after a
// failure and -1 when no part is chosen, in which case the shortcuts stay untouched too.
int TNembo9Data::ApplyDefaultLogNames(int logId, bool force)
{
    // Taken once, so that the settings, the log query and the shortcut update all concern the same
    // user.
    const int user = CurrentUserId;
    const int part1 = UserSetting(QStringLiteral("DefaultLogName_1_"), user, 1);
    const int part2 = UserSetting(QStringLiteral("DefaultLogName_2_"), user, 2);
    const int part3 = UserSetting(QStringLiteral("DefaultLogName_3_"), user, -1);
    if (part1 == -1 && part2 == -1 && part3 == -1)
        return -1;

    int named = 0;
    bool began = false;
    try {
        // Checked inside the try block, so an unknown code is reported like a database failure and
        // the shortcuts are still updated below.
        for (int part : {part1, part2, part3})
            if (part < -1 || part > 9)
                throw EDatabaseError(
                    QStringLiteral("The default log name has an unknown part code %1.").arg(part));
        QString sql =
            QStringLiteral("SELECT ITEMID, NAME, I_CUSTOM11, STARTTIME, DISTANCE, D_CUSTOM9, T_CUSTOM3, "
                           "T_CUSTOM4, T_CUSTOM1, I_CUSTOM23 FROM ITEMS WHERE USERID = ? AND TYPE = ?");
        QVariantList params = {user, int(ikDiveLog)};
        if (logId > 0) {
            sql += QStringLiteral(" AND ITEMID = ?");
            params << logId;
        }
        SqliteStatement logs(Connection().Handle(), sql);
        logs.Bind(params);
        std::vector<std::pair<int, QString>> names;
        while (logs.Step()) {
            const QString current = logs.Value(1).toString();
            // A typed name such as "Wreck ~" is neither changed nor counted. With force the whole
            // text is replaced, mark included.
            if (!force && current.endsWith(kTypedNameEnd))
                continue;
            // Filled by position: columns 2 to 9 of the SELECT must stay in the order in which
            // LogNameValues takes its values.
            LogNameValues values{logs.Value(2), logs.Value(3), logs.Value(4), logs.Value(5),
                                 logs.Value(6), logs.Value(7), logs.Value(8), logs.Value(9)};
            QString name = DefaultLogName(part1, part2, part3, values);
            if (Empty(logs.Value(1)) || name != current)
                names.emplace_back(logs.Value(0).toInt(), name);
            ++named;
        }
        Connection().BeginTrans();
        began = true;
        for (const auto &[id, name] : names)
            Connection().Execute(QStringLiteral("UPDATE ITEMS SET NAME = ? WHERE ITEMID = ?"), {name, id});
        began = false;
        Connection().CommitTrans();
    } catch (const std::exception &e) {
        if (began)
            RollbackTransaction();
        ShowFailure(QStringLiteral("TNembo9Data::ApplyDefaultLogNames :"), e);
        // The renaming did not go through as a whole, so the logs counted so far are not reported
        // as named.
        named = 0;
    }

    // Shortcuts take the name and start time of their log, also when the renaming above failed.
    QString sql = QStringLiteral(
        "UPDATE ITEMS SET NAME = (SELECT T.NAME FROM ITEMS T WHERE T.ITEMID = ITEMS.I_CUSTOM24), "
        "STARTTIME = (SELECT T.STARTTIME FROM ITEMS T WHERE T.ITEMID = ITEMS.I_CUSTOM24) "
        "WHERE USERID = ? AND TYPE = ? AND EXISTS (SELECT 1 FROM ITEMS T WHERE T.ITEMID = "
        "ITEMS.I_CUSTOM24)");
    // The EXISTS condition spares shortcuts whose log is gone; without it both subqueries would
    // give NULL and wipe their name and start time.
    QVariantList params = {user, int(ikShortcut)};
    if (logId > 0) {
        sql += QStringLiteral(" AND I_CUSTOM24 = ?");
        params << logId;
    }
    // This tests the shortcut's own name: one that the user typed keeps its name and also its
    // start time.
    if (!force)
        sql += QStringLiteral(" AND ") + kNotTypedName;
    ExecQuery(sql, params);
    return named;
}

// ------------------------------------------------------------------------------------------ ignoring

// The ignored mark goes on a log and on every shortcut of the user's that points to it in one statement,
// so the tree never lists a shortcut whose log it leaves out (or the other way round).
QString TNembo9Data::Placeholders(int count)
{
    return QStringList(count, QStringLiteral("?")).join(QLatin1Char(','));
}

// The placeholder list stands in the statement twice, once for the logs and once for the shortcuts
// pointing to them, so IgnoredMarkParams has to supply the ids twice.
QString TNembo9Data::IgnoredMarkSql(int logCount)
{
    const QString ids = Placeholders(logCount);
    return QStringLiteral("UPDATE ITEMS SET B_CUSTOM2 = ? WHERE USERID = ? AND TYPE IN (?, ?) AND "
                          "(ITEMID IN (%1) OR I_CUSTOM24 IN (%1))")
        .arg(ids);
}

QVariantList TNembo9Data::IgnoredMarkParams(bool ignore, const QVariantList &logIds) const
{
    // The order follows the placeholders of IgnoredMarkSql. For the logs 5 and 8 the values are
    // the mark, the user, the two kinds, then 5, 8, 5, 8: eight values for eight placeholders,
    // provided that logCount was 2.
    QVariantList params{ignore, CurrentUserId, int(ikDiveLog), int(ikShortcut)};
    return params + logIds + logIds;
}

int TNembo9Data::IgnoreLog(int logId, bool ignore)
{
    TADODataSet *tree = TreeSlot >= 0 ? GetDataSet(TreeSlot) : nullptr;
    try {
        // Keeps attached controls from following the cursor while the tree is moved and read
        // again.
        if (tree != nullptr)
            tree->DisableControls();
        Connection().Execute(IgnoredMarkSql(1), IgnoredMarkParams(ignore, {logId}));
        if (tree != nullptr && tree->Active()) {
            // The user's own row has the user id as its ITEMID. The cursor goes there first
            // because the marked log may be missing from the rows that Requery brings.
            tree->Locate(QStringLiteral("ITEMID"), CurrentUserId, 0);
            tree->Requery();
        }
        if (tree != nullptr)
            tree->EnableControls();
        return 0;
    } catch (const std::exception &e) {
        // The failure may have come before the controls were disabled or after they were enabled
        // again, hence the test before enabling them.
        if (tree != nullptr && tree->ControlsDisabled())
            tree->EnableControls();
        ShowFailure(QStringLiteral("TNembo9Data::IgnoreLog :"), e);
        return -1;
    }
}

// Deletes old bookmark items that lie under none of the user's dive logs, then shortcuts without a
// target. ExecQuery gives a negative number on failure, so deleting no rows is a success. The IS
// NULL tests are needed because NULL NOT IN a non-empty list is never true.
bool TNembo9Data::RemoveOrphanedItems()
{
    const int user = CurrentUserId;
    if (ExecQuery(QStringLiteral("DELETE FROM ITEMS WHERE USERID = ? AND TYPE = ? AND "
                                 "(PARENT IS NULL OR PARENT NOT IN "
                                 "(SELECT ITEMID FROM ITEMS WHERE USERID = ? AND TYPE = ?))"),
                  {user, int(ikOldBookmark), user, int(ikDiveLog)}) < 0)
        return false;
    // A shortcut's target may be an item of any kind and any user, so the subquery has no filter,
    // unlike the one for bookmarks.
    return ExecQuery(QStringLiteral("DELETE FROM ITEMS WHERE USERID = ? AND TYPE = ? AND "
                                    "(I_CUSTOM24 IS NULL OR I_CUSTOM24 NOT IN (SELECT ITEMID FROM ITEMS))"),
                     {user, int(ikShortcut)}) >= 0;
}
