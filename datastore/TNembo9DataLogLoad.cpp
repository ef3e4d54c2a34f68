// Loading a dive log: the header with its gas changes, the samples (with the bookmarks merged in as rows
// when asked), the header alone on the caller's slot, and the bookmark list.
#include "datastore/TNembo9Data.h"

#include "datastore/Nembo9LogColumns.h"

#include <cmath>

namespace
{

const QString ItemRowSql = QStringLiteral("SELECT * FROM ITEMS WHERE ITEMID = ?");

// Both branches give the same columns, so a row is a sample or a bookmark by its type (-1 for samples).
const QString MergedRowsSql = QStringLiteral(
    "SELECT SAMPLETIME AS ST, ALTITUDE AS DEPTH, TEMPERATURE AS TEMP, D_CUSTOM2 AS SAC, D_CUSTOM3 AS TANK, "
    "D_CUSTOM1 AS CYL, POINTTIME AS PT, -1 AS BTYPE, '' AS BTEXT, -1 AS OXY FROM TRACKPOINTS WHERE LOGID = ? "
    "UNION SELECT Sampletime, Altitude, 0, 0, 0, 0, 0, Type, Name, Oxygenmix FROM Bookmarks WHERE LogID = ? "
    "ORDER BY 1");
const QString SampleRowsSql = QStringLiteral(
    "SELECT SAMPLETIME AS ST, ALTITUDE AS DEPTH, TEMPERATURE AS TEMP, D_CUSTOM2 AS SAC, D_CUSTOM3 AS TANK, "
    "D_CUSTOM1 AS CYL, POINTTIME AS PT, NOTE AS BTEXT FROM TRACKPOINTS WHERE LOGID = ? ORDER BY SAMPLETIME");
const QString GasChangeBookmarksSql = QStringLiteral("SELECT altitude, sampletime, oxygenmix FROM Bookmarks "
                                                     "WHERE LogID = ? AND Type = 135 ORDER BY sampletime");

// Appends the gas change of the slot's current Bookmarks row of type 135.
void AddGasChangeOfRow(TADOData &db, int slot, Nembo9Log &log)
{
    log.AddGasChange(db.ReadField(slot, QStringLiteral("sampletime")).toInt(),
                     db.ReadField(slot, QStringLiteral("oxygenmix")).toInt(),
                     db.ReadField(slot, QStringLiteral("altitude")).toDouble());
}

} // namespace

int TNembo9Data::LoadLog(int itemId, Nembo9Log &log, bool mergeBookmarks, std::vector<Nembo9Sample> &samples)
{
    try {
        if (!samples.empty())
            return -1;
        log.ClearGasChanges();
        if (RefreshDataSet2(QuerySlot, ItemRowSql, {itemId}) != 1)
            return -1;
        FirstDataSetRecord(QuerySlot);
        ReadLogColumns(*this, QuerySlot, log);

        if (log.o2Percent > 0) {
            log.AddGasChange(0, log.o2Percent, 0);
            SetDataSetSQL(1, GasChangeBookmarksSql, {itemId});
            ForEachRow(*this, BookmarkQuerySlot, [&] { AddGasChangeOfRow(*this, BookmarkQuerySlot, log); });
        }

        const int count = mergeBookmarks ? RefreshDataSet2(QuerySlot, MergedRowsSql, {itemId, itemId})
                                         : RefreshDataSet2(QuerySlot, SampleRowsSql, {itemId});
        log.sampleCount = count;
        samples.resize(count);
        if (count <= 0)
            return 0;
        // The rows are read through their fields, looked up once; a column without a value reads as 0.
        TADODataSet &rows = *GetDataSet(QuerySlot);
        auto field = [&](const char *name) { return rows.FieldByName(QLatin1String(name)); };
        TField *const time = field("ST"), *const depth = field("DEPTH"), *const tank = field("TANK"),
                      *const temperature = field("TEMP"), *const sac = field("SAC"),
                      *const cylinder = field("CYL"), *const text = field("BTEXT");
        TField *const type = mergeBookmarks ? field("BTYPE") : nullptr;
        TField *const oxygen = mergeBookmarks ? field("OXY") : nullptr;
        auto number = [](const TField *f) {
            const QVariant v = f->Value();
            switch (v.metaType().id()) {
            case QMetaType::Double:
                return *static_cast<const double *>(v.constData());
            case QMetaType::Int:
                return static_cast<double>(*static_cast<const int *>(v.constData()));
            default:
                return v.toDouble();
            }
        };
        TDateTime t = log.startTime;
        FirstDataSetRecord(QuerySlot);
        for (Nembo9Sample &s : samples) {
            s.pointTime = t;
            s.sampleTime = static_cast<int>(number(time));
            s.depth = number(depth);
            s.tankPressure = number(tank);
            s.temperature = number(temperature);
            s.sacRate = number(sac);
            s.cylinderPressure = number(cylinder);
            s.text = text->AsString();
            s.bookmarkType = type != nullptr ? static_cast<int>(number(type)) : -1;
            s.oxygenPercent = oxygen != nullptr ? static_cast<int>(number(oxygen)) : -1;
            rows.Next();
            t = t + log.sampleInterval / 86400.0;
        }
        return 0;
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::LoadLog"), e);
        return -1;
    }
}

int TNembo9Data::LoadLogHeader(int itemId, Nembo9Log &log, int &slot)
{
    try {
        int rows = 0;
        if (slot == -1) {
            const int created = CreateDataSet(ItemRowSql, nullptr, QString(), QString(), clUseClient,
                                              ltPessimistic, 1000, ctKeyset, {itemId});
            if (created < 0)
                return -1;
            slot = created;
            OpenDataSet(slot);
            rows = GetDataSetRecordCount(slot);
        } else {
            rows = RefreshDataSet2(slot, ItemRowSql, {itemId});
        }
        if (rows != 1)
            return -1;

        FirstDataSetRecord(slot);
        log.ClearGasChanges();
        log.itemType = ReadField(slot, QStringLiteral("TYPE")).toInt();
        ReadLogColumns(*this, slot, log);
        log.modelCarryOver = ReadField(slot, QStringLiteral("I_CUSTOM17")).toDouble();

        if (log.o2Percent > 0)
            log.AddGasChange(0, log.o2Percent, 0);
        if (log.GasChangeCount() == 0)
            return 0;

        if (log.itemType == ikSimulation) {
            // A simulation keeps the minute at which mix 2 and mix 3 start as text.
            auto startOf = [&](const char *column) {
                return static_cast<int>(
                    std::trunc(ReadFieldAsString(slot, QLatin1String(column)).toDouble() * 60));
            };
            if (log.o2Percent2 > 0)
                log.AddGasChange(startOf("T_CUSTOM13"), log.o2Percent2, 1.0);
            if (log.o2Percent3 > 0)
                log.AddGasChange(startOf("T_CUSTOM14"), log.o2Percent3, 1.0);
            return 0;
        }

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
            if (i == 0 && mixes.size() > 1 && log.o2Percent2 == 0 && mixes[1] != mixes[0]) {
                EditDataSetField(slot, QStringLiteral("I_CUSTOM9"), mixes[1]);
                GetDataSet(slot)->Post();
            } else if (i == 1 && mixes.size() > 2 && log.o2Percent3 == 0 && mixes[2] != mixes[1] &&
                       mixes[2] != mixes[0]) {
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
