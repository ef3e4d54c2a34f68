// Loading a dive log: the header with its gas changes, the samples (with the bookmarks merged in as rows
// when asked), the header alone on the caller's slot, and the bookmark list.
#include "datastore/TNembo9Data.h"

#include "datastore/Nembo9LogColumns.h"
#include "datastore/SqliteConnection.h"

#include <cmath>
#include <sqlite3.h>

namespace
{

// Shared by LoadLog and LoadLogHeader; the id is the only parameter.
const QString ItemRowSql = QStringLiteral("SELECT * FROM ITEMS WHERE ITEMID = ?");

// Both branches give the same columns, so a row is a sample or a bookmark by its type (-1 for samples).
const QString MergedRowsSql = QStringLiteral(
    "SELECT SAMPLETIME AS ST, ALTITUDE AS DEPTH, TEMPERATURE AS TEMP, D_CUSTOM2 AS SAC, D_CUSTOM3 AS TANK, "
    "D_CUSTOM1 AS CYL, POINTTIME AS PT, -1 AS BTYPE, '' AS BTEXT, -1 AS OXY FROM TRACKPOINTS WHERE LOGID = ? "
    "UNION SELECT Sampletime, Altitude, 0, 0, 0, 0, 0, Type, Name, Oxygenmix FROM Bookmarks WHERE LogID = ? "
    "ORDER BY 1");
// The first seven columns stand in the same order as in MergedRowsSql, because LoadLog reads them
// by number for both. The text differs: column 7 here, column 8 there.
const QString SampleRowsSql = QStringLiteral(
    "SELECT SAMPLETIME AS ST, ALTITUDE AS DEPTH, TEMPERATURE AS TEMP, D_CUSTOM2 AS SAC, D_CUSTOM3 AS TANK, "
    "D_CUSTOM1 AS CYL, POINTTIME AS PT, NOTE AS BTEXT FROM TRACKPOINTS WHERE LOGID = ? ORDER BY SAMPLETIME");
// Sorted by time so that the gas changes are appended in the order in which they were made.
const QString GasChangeBookmarksSql = QStringLiteral("SELECT altitude, sampletime, oxygenmix FROM Bookmarks "
                                                     "WHERE LogID = ? AND Type = 135 ORDER BY sampletime");

// Appends the gas change of the slot's current Bookmarks row of type 135.
void AddGasChangeOfRow(TADOData &db, int slot, Nembo9Log &log)
{
    // AddGasChange takes time, mix and depth in that order, which is not the order of the columns
    // in the query.
    log.AddGasChange(db.ReadField(slot, QStringLiteral("sampletime")).toInt(),
                     db.ReadField(slot, QStringLiteral("oxygenmix")).toInt(),
                     db.ReadField(slot, QStringLiteral("altitude")).toDouble());
}

} // namespace

// Fills the header and its gas changes first, as the rows need the start time and interval read
// there. Returns 0, or -1 when the item is not found or something fails; a failure while reading
// rows can leave the log and the samples partly filled.
int TNembo9Data::LoadLog(int itemId, Nembo9Log &log, bool mergeBookmarks, std::vector<Nembo9Sample> &samples)
{
    try {
        // The rows are appended, so a vector already in use is refused before the log is touched.
        if (!samples.empty())
            return -1;
        log.ClearGasChanges();
        if (RefreshDataSet2(QuerySlot, ItemRowSql, {itemId}) != 1)
            return -1;
        FirstDataSetRecord(QuerySlot);
        ReadLogColumns(*this, QuerySlot, log);

        // The mix breathed from the start becomes the first gas change, at time 0 and depth 0, and
        // the bookmarks follow. With 32 percent and a bookmark for 50 percent at 1200 s the calls
        // are (0, 32) and (1200, 50). Without a starting mix the bookmarks are not read either.
        if (log.o2Percent > 0) {
            log.AddGasChange(0, log.o2Percent, 0);
            SetDataSetSQL(1, GasChangeBookmarksSql, {itemId});
            ForEachRow(*this, BookmarkQuerySlot, [&] { AddGasChangeOfRow(*this, BookmarkQuerySlot, log); });
        }

        // The rows are many and read once, in order: straight from the statement into the records, without
        // a data set (numbers as SQLite reads them, null as 0; texts as stored, null as the empty text). A
        // failing query fails the load instead of giving an empty profile.
        SqliteStatement rows(Connection().Handle(), mergeBookmarks ? MergedRowsSql : SampleRowsSql);
        // The merged query has one placeholder in each half of its UNION, so the same id is bound
        // twice.
        rows.Bind(mergeBookmarks ? QVariantList{itemId, itemId} : QVariantList{itemId});
        sqlite3_stmt *const row = rows.Handle();
        // SQLite keeps these bytes only until the next step or reset, so they are copied into a
        // QString at once.
        auto text = [row](int column) {
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(row, column)),
                                     sqlite3_column_bytes(row, column));
        };
        // The clock time is not read from the rows but counted from the start: with an interval of
        // 10 s the first row has startTime, the second startTime plus 10 / 86400 of a day.
        TDateTime t = log.startTime;
        while (rows.Step()) {
            Nembo9Sample s;
            s.pointTime = t;
            s.sampleTime = static_cast<int>(sqlite3_column_double(row, 0));
            s.depth = sqlite3_column_double(row, 1);
            s.temperature = sqlite3_column_double(row, 2);
            s.sacRate = sqlite3_column_double(row, 3);
            s.tankPressure = sqlite3_column_double(row, 4);
            s.cylinderPressure = sqlite3_column_double(row, 5);
            // Only the merged query has a type and a mix; without it both keep the defaults of a
            // new Nembo9Sample. Column 6, the stored point time, is skipped in both cases.
            if (mergeBookmarks) {
                s.bookmarkType = static_cast<int>(sqlite3_column_double(row, 7));
                s.text = text(8);
                s.oxygenPercent = static_cast<int>(sqlite3_column_double(row, 9));
            } else {
                s.text = text(7);
            }
            samples.push_back(std::move(s));
            t = t + log.sampleInterval / 86400.0;
        }
        // Counts rows, so merged bookmarks are included: 300 samples and 4 bookmarks give 304,
        // unless rows are equal in every column, which the UNION reduces to one.
        log.sampleCount = static_cast<int>(samples.size());
        return 0;
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::LoadLog"), e);
        return -1;
    }
}

// Reads the header without the samples and leaves the caller's data set on that row. Pass -1 in
// slot to have a data set created, and the same variable again to reuse it; it is the caller's to
// release.
int TNembo9Data::LoadLogHeader(int itemId, Nembo9Log &log, int &slot)
{
    try {
        int rows = 0;
        if (slot == -1) {
            const int created = CreateDataSet(ItemRowSql, nullptr, QString(), QString(), clUseClient,
                                              ltPessimistic, 1000, ctKeyset, {itemId});
            if (created < 0)
                return -1;
            // Handed over before the row count is tested, so a result of -1 for a missing item can
            // still come with a live slot.
            slot = created;
            OpenDataSet(slot);
            rows = GetDataSetRecordCount(slot);
        } else {
            rows = RefreshDataSet2(slot, ItemRowSql, {itemId});
        }
        if (rows != 1)
            return -1;

        FirstDataSetRecord(slot);
        // Done only after the row is found, so an unknown id leaves the log's earlier gas changes
        // in place.
        log.ClearGasChanges();
        log.itemType = ReadField(slot, QStringLiteral("TYPE")).toInt();
        ReadLogColumns(*this, slot, log);
        log.modelCarryOver = ReadField(slot, QStringLiteral("I_CUSTOM17")).toDouble();

        if (log.o2Percent > 0)
            log.AddGasChange(0, log.o2Percent, 0);
        // Without a starting mix there is nothing for later mixes to follow, and the header is
        // complete as it is.
        if (log.GasChangeCount() == 0)
            return 0;

        if (log.itemType == ikSimulation) {
            // A simulation keeps the minute at which mix 2 and mix 3 start as text.
            auto startOf = [&](const char *column) {
                // Minutes to whole seconds: "12.5" gives 750. Text that is not a number reads as 0
                // and puts the change at the start.
                return static_cast<int>(
                    std::trunc(ReadFieldAsString(slot, QLatin1String(column)).toDouble() * 60));
            };
            // A mix of 0 is one that is not used and adds no change.
            if (log.o2Percent2 > 0)
                log.AddGasChange(startOf("T_CUSTOM13"), log.o2Percent2, 1.0);
            if (log.o2Percent3 > 0)
                log.AddGasChange(startOf("T_CUSTOM14"), log.o2Percent3, 1.0);
            return 0;
        }

        // Kept by the data module and refilled on later calls. It is separate from the caller's
        // slot, which must stay on the header row while the bookmarks are walked.
        if (LogHeaderSlot == -1) {
            LogHeaderSlot = CreateDataSet(GasChangeBookmarksSql, nullptr, QString(), QString(), clUseClient,
                                          ltPessimistic, 1000, ctKeyset, {itemId});
            if (LogHeaderSlot >= 0)
                OpenDataSet(LogHeaderSlot);
        } else {
            RefreshDataSet2(LogHeaderSlot, GasChangeBookmarksSql, {itemId});
        }
        int i = 0;
        ForEachRow(*this, LogHeaderSlot, [&] {
            AddGasChangeOfRow(*this, LogHeaderSlot, log);
            // Older rows have only mix 1 in their own columns: the gas-change bookmarks fill in mix 2 and 3.
            const std::vector<int> &mixes = log.gasChangeMixes;
            // With mixes 32, 50 and 80, the first bookmark writes 50 to I_CUSTOM9 and the second
            // 80 to I_CUSTOM10. A mix that already has a value is not overwritten. Only the stored
            // row is filled in; log.o2Percent2 and log.o2Percent3 keep their 0 in this call.
            if (i == 0 && mixes.size() > 1 && log.o2Percent2 == 0 && mixes[1] != mixes[0]) {
                EditDataSetField(slot, QStringLiteral("I_CUSTOM9"), mixes[1]);
                GetDataSet(slot)->Post();
            } else if (i == 1 && mixes.size() > 2 && log.o2Percent3 == 0 && mixes[2] != mixes[1] &&
                       mixes[2] != mixes[0]) {
                // Mix 3 must differ from both earlier ones: after 32 and 50, a return to 32 is no
                // third mix. Later bookmarks add gas changes but write nothing here.
                EditDataSetField(slot, QStringLiteral("I_CUSTOM10"), mixes[2]);
                GetDataSet(slot)->Post();
            }
            ++i;
        });
        return 0;
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::LoadLogHeader"), e);
        return -1;
    }
}

// Replaces the list with the log's bookmarks of all types in time order. The result is 0 even for
// an empty list; a database exception passes to the caller.
int TNembo9Data::GetLogBookmarks(std::vector<Nembo9Bookmark> &bookmarks, int logId)
{
    bookmarks.clear();
    SetDataSetSQL(1, QStringLiteral("SELECT * FROM Bookmarks WHERE LogID = ? ORDER BY Sampletime"), {logId});
    ForEachRow(*this, BookmarkQuerySlot, [&] {
        Nembo9Bookmark b;
        b.sampleTime = ReadField(BookmarkQuerySlot, QStringLiteral("Sampletime")).toInt();
        b.type = ReadField(BookmarkQuerySlot, QStringLiteral("Type")).toInt();
        b.depth = ReadField(BookmarkQuerySlot, QStringLiteral("Altitude")).toDouble();
        b.oxygenMix = ReadField(BookmarkQuerySlot, QStringLiteral("Oxygenmix")).toInt();
        b.name = ReadFieldAsString(BookmarkQuerySlot, QStringLiteral("Name"));
        bookmarks.push_back(std::move(b));
    });
    return 0;
}
