// Saving a dive log: the duplicate test, the header row, its samples, bookmarks and cylinders, and the
// whole dive in one transaction.
#include "datastore/TNembo9Data.h"

#include "datastore/helpers/FixString.h"
#include "datastore/Nembo9LogColumns.h"
#include "datastore/ZyloDateTime.h"

#include <cmath>

namespace
{

// A whole second of a day-number date-time, as the duplicate test compares start times.
qint64 WholeSecond(TDateTime value)
{
    // Day numbers are binary fractions, so the product can miss a whole second by a hair; rounding
    // makes 45000.5 exactly 3888043200. The query rounds the stored STARTTIME in the same way, and
    // the two must stay alike.
    return std::llround(value.Val() * 86400.0);
}

} // namespace

// Tells whether the current user already has this dive, by dive number, serial number and starting
// second. itemId is set only for Exists, ignored for Exists and DoesNotExist; after CouldNotTell
// neither has been written.
TNembo9Data::LogExistence TNembo9Data::LogAlReadyExists(int dcDiveNumber, int serialNumber, int &itemId,
                                                        bool &ignored, TDateTime startTime)
{
    try {
        const QString sql =
            QStringLiteral("SELECT ITEMID, B_CUSTOM2 FROM ITEMS WHERE I_CUSTOM23 = ? AND T_CUSTOM5 = ? AND "
                           "ROUND(STARTTIME * 86400) = ? AND TYPE = ? AND USERID = ?");
        // In the order of the placeholders. The serial number is bound as text to match how
        // T_CUSTOM5 is compared.
        const QVariantList params{dcDiveNumber, QString::number(serialNumber), WholeSecond(startTime),
                                  int(ikDiveLog), CurrentUserId};
        // The data set is created on first use and kept, so testing many dives in a row only
        // refreshes it.
        if (DuplicateTestSlot == -1) {
            DuplicateTestSlot = CreateDataSet(sql, nullptr, QString(), QString(), clUseClient, ltPessimistic,
                                              1000, ctKeyset, params);
            if (DuplicateTestSlot >= 0)
                OpenDataSet(DuplicateTestSlot);
        } else {
            RefreshDataSet2(DuplicateTestSlot, sql, params);
        }
        // A query that failed leaves no open data set; the layer has reported why.
        const int rows = DuplicateTestSlot >= 0 ? GetDataSetRecordCount(DuplicateTestSlot) : -1;
        // Kept apart from zero rows, so that a failed query is not taken for a dive that is new.
        if (rows < 0)
            return LogExistence::CouldNotTell;
        if (rows == 0) {
            ignored = false;
            return LogExistence::DoesNotExist;
        }
        // Several rows can match; the first one returned answers for all of them.
        FirstDataSetRecord(DuplicateTestSlot);
        ignored = ReadField(DuplicateTestSlot, QStringLiteral("B_CUSTOM2")).toDouble() != 0;
        itemId = ReadField(DuplicateTestSlot, QStringLiteral("ITEMID")).toInt();
        return LogExistence::Exists;
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::LogAlReadyExists :"), e);
        return LogExistence::CouldNotTell;
    }
}

// Inserts the ITEMS row that the samples, bookmarks and cylinders then refer to. It also changes
// the log: a missing end time, tissue values that are not finite, and the title. On failure
// newItemId is -1.
int TNembo9Data::SaveLogHeader(Nembo9Log &log, int &newItemId)
{
    ClearRecords();
    AddRecord();
    // One above the highest number in use, so 41 gives 42. It is read before the insert, or the
    // new row could count itself.
    const int diveNumber = GetMaxDiveNumber(false) + 1;
    // An end time of 0 means none was given, and the dive then ends when it starts.
    if (log.endTime == 0)
        log.endTime = log.startTime;
    // NaN and infinities become 0. The comparison with 0 also catches negative zero, which is
    // stored as plain 0.
    for (double &tissue : log.tissuePressures)
        if (!std::isfinite(tissue) || tissue == 0)
            tissue = 0;

    AddField(QStringLiteral("ALLOWMOVE"), true);
    AddField(QStringLiteral("ALLOWDELETE"), true);
    AddField(QStringLiteral("PARENT"), log.parentId);
    AddField(QStringLiteral("TYPE"), static_cast<int>(ikDiveLog));
    AddField(QStringLiteral("ICONID"), 3);
    AddField(QStringLiteral("USERID"), CurrentUserId);
    AddField(QStringLiteral("I_CUSTOM11"), diveNumber);
    // A log without a model name gets the text numbered 14000 plus its code: code 5 asks for
    // 14005.
    AddField(QStringLiteral("T_CUSTOM1"),
             log.deviceModel.isEmpty() ? FixString(14000 + log.modelCode) : log.deviceModel);
    // Adds to the record begun above, so it has to come before the insert.
    AddLogColumns(*this, log);

    newItemId = InsertRecords(QStringLiteral("ITEMS"), QStringLiteral("ITEMID"), true);
    if (newItemId == -1)
        return -1;

    // The default name is written to the stored row, not to the log, so it is read back for the
    // title. If no name was applied, the title stays and the save still succeeds.
    if (ApplyDefaultLogNames(newItemId, false) == 1 &&
        RefreshDataSet2(QuerySlot, QStringLiteral("SELECT NAME FROM ITEMS WHERE ITEMID = ? AND TYPE = ?"),
                        {newItemId, int(ikDiveLog)}) == 1) {
        FirstDataSetRecord(QuerySlot);
        log.title = ReadFieldAsString(QuerySlot, QStringLiteral("NAME"));
    }
    return 0;
}

// No samples counts as success, as a dive may have a header alone. logId must be the id that
// SaveLogHeader gave.
bool TNembo9Data::SaveLogSamples(const std::vector<Nembo9Sample> &samples, int logId)
{
    if (samples.empty())
        return true;
    ClearRecords();
    for (const Nembo9Sample &s : samples) {
        AddRecord();
        AddField(QStringLiteral("ALTITUDE"), s.depth);
        AddField(QStringLiteral("LOGID"), logId);
        AddField(QStringLiteral("SAMPLETIME"), s.sampleTime);
        AddField(QStringLiteral("POINTTIME"), SecToTime(s.sampleTime).Val());
        AddField(QStringLiteral("NOTE"), s.note);
        // These columns are the ones LoadLog reads back: D_CUSTOM2 as the SAC rate, D_CUSTOM1 as
        // the cylinder pressure, D_CUSTOM3 as the tank pressure. Changing one side alone would mix
        // up the figures.
        AddField(QStringLiteral("D_CUSTOM2"), s.sacRate);
        AddField(QStringLiteral("D_CUSTOM1"), s.cylinderPressure);
        AddField(QStringLiteral("D_CUSTOM3"), s.tankPressure);
        AddField(QStringLiteral("TEMPERATURE"), s.temperature);
    }
    return InsertRecords(QStringLiteral("TRACKPOINTS"), QString(), true) != -1;
}

// The list is not const because each type is replaced by its stored form, which the caller then
// sees.
bool TNembo9Data::SaveLogBookmarks(std::vector<Nembo9Bookmark> &bookmarks, int logId)
{
    if (bookmarks.empty())
        return true;
    ClearRecords();
    for (Nembo9Bookmark &b : bookmarks) {
        // Comes before the depth, which is worked out from the stored type.
        b.type = StoredBookmarkType(b.type);
        AddRecord();
        AddField(QStringLiteral("logid"), logId);
        AddField(QStringLiteral("userid"), CurrentUserId);
        AddField(QStringLiteral("sampletime"), b.sampleTime);
        AddField(QStringLiteral("type"), b.type);
        AddField(QStringLiteral("ALTITUDE"), StoredBookmarkDepth(b.type, b.depth));
        AddField(QStringLiteral("NAME"), b.name);
        // A bookmark at time 0 is stored without its mix, as is one with no mix; a mix of 50 at
        // 1200 s is stored.
        if (b.oxygenMix > 0 && b.sampleTime > 0)
            AddField(QStringLiteral("oxygenmix"), b.oxygenMix);
    }
    return InsertRecords(QStringLiteral("BOOKMARKS"), QStringLiteral("ITEMID"), true) != -1;
}

// Each cylinder must already carry its logId, which SaveLog fills in. With no cylinders
// insertResult is left as the caller set it.
bool TNembo9Data::SaveGasChanges(const std::vector<QZCylinderInfo> &cylinders, int &insertResult)
{
    if (cylinders.empty())
        return true;
    ClearRecords();
    for (const QZCylinderInfo &c : cylinders) {
        AddRecord();
        AddField(QStringLiteral("userid"), CurrentUserId);
        AddField(QStringLiteral("logid"), c.logId);
        AddField(QStringLiteral("Oxygenmix"), c.oxygenMix);
        AddField(QStringLiteral("AvgDepth"), c.avgDepth);
        AddField(QStringLiteral("Divetime"), c.diveTime);
        AddField(QStringLiteral("StartPressure"), c.startPressure);
        AddField(QStringLiteral("EndPressure"), c.endPressure);
        AddField(QStringLiteral("WorkPressure"), c.workPressure);
        AddField(QStringLiteral("CylinderSize"), c.cylinderSize);
        AddField(QStringLiteral("CylinderUnits"), c.cylinderUnits);
        AddField(QStringLiteral("Notes"), c.notes);
    }
    // Reduces the insert's answer to 0 or -1, the same outcome that the return value gives as a
    // bool.
    insertResult = InsertRecords(QStringLiteral("GasChanges"), QString(), true) == -1 ? -1 : 0;
    return insertResult == 0;
}

// The header goes first because everything else needs its id, and the chain stops at the first
// part that fails. Returns 0 once committed, otherwise -1 with nothing stored.
int TNembo9Data::SaveLog(Nembo9Log &log, const std::vector<Nembo9Sample> &samples,
                         std::vector<Nembo9Bookmark> &bookmarks, std::vector<QZCylinderInfo> &cylinders,
                         int &newItemId)
{
    if (!BeginTransaction())
        return -1;
    // Taken before SaveLogHeader, which may overwrite the title.
    const Nembo9Log before = log;
    int id = -1;
    bool stored = SaveLogHeader(log, id) == 0;
    stored = stored && SaveLogSamples(samples, id) && SaveLogBookmarks(bookmarks, id);
    if (stored) {
        // The id exists only now that the header is inserted, so the cylinders are tied to the
        // dive here.
        for (QZCylinderInfo &c : cylinders)
            c.logId = id;
        int insertResult = 0;
        stored = SaveGasChanges(cylinders, insertResult);
    }
    // The caller receives the id only after the commit, so it never holds one of a row that was
    // rolled back.
    if (stored && CommitTransaction()) {
        newItemId = id;
        return 0;
    }
    // Reached both when a part was refused and when the commit failed. Clearing the buffer keeps
    // records of this dive out of the next insert.
    RollbackTransaction();
    ClearRecords();
    // Nothing of the dive is stored, so the record keeps no name of a row that is gone.
    log.title = before.title;
    return -1;
}
