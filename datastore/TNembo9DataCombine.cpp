// Combining several stored dive logs into one new log whose profile runs through all of them, with the
// surface intervals between them drawn at depth 0.
#include "datastore/TNembo9Data.h"

#include "datastore/Nembo9LogColumns.h"
#include "datastore/ZyloDateTime.h"

namespace
{

// A surface interval is drawn for at most about this many seconds, however long it was.
constexpr int SurfaceDrawLimit = 1000;

} // namespace

bool TNembo9Data::CombineLogs(const QList<int> &itemIds)
{
    if (itemIds.isEmpty())
        return false;
    QVariantList ids;
    for (int id : itemIds)
        ids << id;
    const QString in = Placeholders(static_cast<int>(itemIds.size()));
    const int logs =
        CreateDataSet(QStringLiteral("SELECT * FROM ITEMS WHERE ITEMID IN (%1) ORDER BY STARTTIME").arg(in),
                      nullptr, QString(), QString(), clUseClient, ltPessimistic, 1000, ctKeyset, ids);
    const int samples = CreateDataSet(
        QStringLiteral("SELECT * FROM TRACKPOINTS WHERE LOGID IN (%1) ORDER BY LOGID, SAMPLETIME").arg(in),
        nullptr, QString(), QString(), clUseClient, ltPessimistic, 1000, ctKeyset, ids);
    auto release = [&] {
        ClearRecords();
        for (int slot : {logs, samples})
            if (slot >= 0)
                KillDataSet(slot);
        return false;
    };
    if (logs < 0 || samples < 0)
        return release();
    OpenDataSet(logs);
    OpenDataSet(samples);
    if (GetDataSetRecordCount(logs) <= 0 || GetDataSetRecordCount(samples) < 0)
        return release();

    // Everything goes in as one change: the new row, its samples, its figures and only then the sources'
    // ignored marks, so a failure leaves the logbook as it was.
    auto combine = [&]() -> int {
        FirstDataSetRecord(logs);
        const int firstId = ReadField(logs, QStringLiteral("ITEMID")).toInt();
        const int newId = CopyItemTo(TreeSlot, firstId, KeepValue, KeepValue, KeepValue, false, false);
        if (newId < 0)
            return -1;

        // Each sample is timed one interval of its own log after the previous one, so the times keep
        // increasing when the logs were sampled at different intervals.
        ClearRecords();
        int time = 0;
        int interval = 0;
        int counted = 0;
        double depthSum = 0;
        double maxDepth = 0;
        QVariantList sources;
        auto addSample = [&](double depth) {
            time += interval;
            AddRecord();
            AddField(QStringLiteral("LOGID"), newId);
            AddField(QStringLiteral("ALTITUDE"), depth);
            AddField(QStringLiteral("SAMPLETIME"), time);
            AddField(QStringLiteral("POINTTIME"), SecToTime(time).Val());
        };
        int j = 0;
        ForEachRow(*this, logs, [&] {
            const int logId = ReadField(logs, QStringLiteral("ITEMID")).toInt();
            sources << logId;
            interval = ReadField(logs, QStringLiteral("I_CUSTOM4")).toInt();
            const int surface = static_cast<int>(ReadField(logs, QStringLiteral("D_CUSTOM1")).toDouble());
            if (j++ > 0 && surface > 0 && interval > 0) {
                for (int g = 0; g <= surface; g += interval) {
                    addSample(0);
                    if (g > SurfaceDrawLimit)
                        g = surface;
                }
            }
            FilterDataSet(samples, QStringLiteral("LOGID = %1").arg(logId));
            ForEachRow(*this, samples, [&] {
                const double depth = ReadField(samples, QStringLiteral("ALTITUDE")).toDouble();
                addSample(depth);
                for (const char *column : {"D_CUSTOM1", "D_CUSTOM3", "D_CUSTOM2"})
                    AddField(QLatin1String(column), ReadField(samples, QLatin1String(column)));
                if (depth >= MaxSurfaceBookmarkDepth) {
                    depthSum += depth;
                    ++counted;
                }
                if (depth > maxDepth)
                    maxDepth = depth;
            });
        });
        bool stored =
            BufferedRecordCount() == 0 || InsertRecords(QStringLiteral("TRACKPOINTS"), QString(), true) != -1;

        if (stored &&
            RefreshDataSet2(logs, QStringLiteral("SELECT * FROM ITEMS WHERE ITEMID = ?"), {newId}) == 1) {
            FirstDataSetRecord(logs);
            const int diveTime = time + interval;
            TADODataSet *row = GetDataSet(logs);
            row->Edit();
            row->FieldByName(QStringLiteral("DISTANCE"))->SetValue(diveTime);
            row->FieldByName(QStringLiteral("D_CUSTOM9"))->SetValue(maxDepth);
            row->FieldByName(QStringLiteral("ENDTIME"))
                ->SetValue(ReadField(logs, QStringLiteral("STARTTIME")).toDouble() + diveTime / 86400.0);
            row->FieldByName(QStringLiteral("D_CUSTOM10"))->SetValue(counted >= 1 ? depthSum / counted : 0.0);
            row->Post();
        } else {
            stored = false;
        }
        if (stored)
            stored = ExecQuery(IgnoredMarkSql(static_cast<int>(sources.size())),
                               IgnoredMarkParams(true, sources)) >= 0;
        return stored ? newId : -1;
    };
    if (!BeginTransaction())
        return release();
    int newId = -1;
    try {
        newId = combine();
    } catch (...) {
        RollbackTransaction();
        release();
        throw;
    }
    if (newId < 0 || !CommitTransaction()) {
        RollbackTransaction();
        newId = -1;
    }
    RefreshTree(TreeSlot, newId);
    return release();
}
