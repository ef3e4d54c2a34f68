// Single bookmark and sample rows written from the chart and the log pages: adding, renaming and removing
// a bookmark or annotation, removing a sample, and appending a depth profile to a log.
#include "datastore/TNembo9Data.h"

#include "datastore/Nembo9LogColumns.h"
#include "datastore/ZyloDateTime.h"

namespace
{

// The depth as decimal text with a point and at most 15 significant digits, compared by the database: a
// stored depth that its own text does not give back is not found, as the pages have always seen it.
QString DepthText(double depth)
{
    // QString::number rounds here: a depth held as 0.30000000000000004 leaves as 0.3, which the
    // CAST in AnnotationSql reads back as a slightly different double, so the equality does not
    // match it. A depth entered as 18.3 makes the round trip unchanged.
    return QString::number(depth, 'g', 15);
}

// Binds in this order: user, log, sample time, then the text from DepthText. The rename and the
// removal share it so that both pick their row by the same rule; bookmarks of types other than 150
// and 124 are out of reach of both.
const QString AnnotationSql = QStringLiteral("SELECT * FROM Bookmarks WHERE UserId = ? AND LogID = ? AND "
                                             "Sampletime = ? AND (Type = 150 OR Type = 124) "
                                             "AND Altitude = CAST(? AS REAL)");

} // namespace

// Buffers one record, inserts it and returns its new ITEMID. A refused insert and an exception
// both give -1, and only the exception is shown from here.
int TNembo9Data::AddBookmarkToChart(int logId, const QString &name, int sampleTime, double depth, int type,
                                    bool refresh, int oxygen)
{
    try {
        // The type is converted first because the stored depth below depends on the stored type,
        // not on the one passed in.
        const int stored = StoredBookmarkType(type);
        ClearRecords();
        AddRecord();
        AddField(QStringLiteral("Name"), name);
        AddField(QStringLiteral("LogID"), logId);
        AddField(QStringLiteral("Type"), stored);
        AddField(QStringLiteral("Altitude"), StoredBookmarkDepth(stored, depth));
        // A time before the start of the log is moved to its start: -5 is stored as 0.
        AddField(QStringLiteral("Sampletime"), sampleTime < 0 ? 0 : sampleTime);
        // A mix outside 1 to 999 leaves the column out of the insert altogether, so a caller can
        // pass 0 for a bookmark without a gas.
        if (oxygen >= 1 && oxygen <= 999)
            AddField(QStringLiteral("Oxygenmix"), oxygen);
        AddField(QStringLiteral("UserId"), CurrentUserId);
        const int id = InsertRecords(QStringLiteral("Bookmarks"), QStringLiteral("ITEMID"), true);
        if (id == -1)
            return -1;
        if (refresh)
            RefreshTree(TreeSlot, logId);
        return id;
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::AddBookmarkToChart -> "), e);
        return -1;
    }
}

// Looks the row up by user, log, time and depth, since the chart passes no row id, and renames it
// in place. Returns 0 on success and -1 when there is no single match.
int TNembo9Data::UpdateBookmarkToChart(int logId, const QString &name, int sampleTime, double depth)
{
    try {
        SetDataSetSQL(1, AnnotationSql, {CurrentUserId, logId, sampleTime, DepthText(depth)});
        // Two annotations at the same time and depth count 2 and are left alone, because nothing
        // here could tell which one was meant.
        if (BookmarkQuerySlot < 0 || GetDataSetRecordCount(BookmarkQuerySlot) != 1)
            return -1;
        // The name "0" keeps the stored name and still reports success. As the test comes after
        // the count, a caller learns this way whether exactly one such annotation exists.
        if (name == QLatin1String("0"))
            return 0;
        FirstDataSetRecord(BookmarkQuerySlot);
        EditDataSetField(BookmarkQuerySlot, QStringLiteral("Name"), name);
        GetDataSet(BookmarkQuerySlot)->Post();
        return 0;
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::UpdateBookmarkToChart -> "), e);
        return -1;
    }
}

// Uses the same lookup as UpdateBookmarkToChart and deletes only on a single match. The tree is
// refreshed after the delete, so it is rebuilt from what remains.
int TNembo9Data::RemoveBookMarkFromChart(int logId, int sampleTime, double depth, bool refresh)
{
    try {
        SetDataSetSQL(1, AnnotationSql, {CurrentUserId, logId, sampleTime, DepthText(depth)});
        if (BookmarkQuerySlot < 0 || GetDataSetRecordCount(BookmarkQuerySlot) != 1)
            return -1;
        FirstDataSetRecord(BookmarkQuerySlot);
        GetDataSet(BookmarkQuerySlot)->Delete();
        if (refresh)
            RefreshTree(TreeSlot, logId);
        return 0;
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::RemoveBookMarkFromChart :"), e);
        return -1;
    }
}

// Returns -1 for an id without a row. There is no try block, so a database exception reaches the
// caller, unlike in the other methods here.
int TNembo9Data::GetBookmarkType(int bookmarkId)
{
    if (RefreshDataSet2(QuerySlot, QStringLiteral("SELECT Type FROM Bookmarks WHERE ItemID = ?"),
                        {bookmarkId}) != 1)
        return -1;
    FirstDataSetRecord(QuerySlot);
    return ReadField(QuerySlot, QStringLiteral("Type")).toInt();
}

// Deletes through the data set and only when the log has exactly one sample at that time;
// otherwise it returns -1 and changes nothing. The times of the other samples stay as they are.
int TNembo9Data::RemoveSample(int logId, int sampleTime)
{
    try {
        if (RefreshDataSet2(QuerySlot,
                            QStringLiteral("SELECT * FROM TRACKPOINTS WHERE LOGID = ? AND SAMPLETIME = ?"),
                            {logId, sampleTime}) != 1)
            return -1;
        FirstDataSetRecord(QuerySlot);
        GetDataSet(QuerySlot)->Delete();
        return 0;
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::RemoveSample :"), e);
        return -1;
    }
}

void TNembo9Data::AddDiveSamples(int logId, int interval, const std::vector<Nembo9Sample> &samples)
{
    try {
        ClearRecords();
        for (size_t i = 0; i < samples.size(); ++i) {
            // The first sample lies one interval after the start, not at 0: an interval of 10
            // gives 10, 20, 30.
            const int sampleTime = static_cast<int>(i + 1) * interval;
            AddRecord();
            AddField(QStringLiteral("ALTITUDE"), samples[i].depth);
            AddField(QStringLiteral("LOGID"), logId);
            AddField(QStringLiteral("SAMPLETIME"), sampleTime);
            // Derived from the same number as SAMPLETIME so that the two columns agree.
            AddField(QStringLiteral("POINTTIME"), SecToTime(sampleTime).Val());
            AddField(QStringLiteral("NOTE"), samples[i].text);
        }
        InsertRecords(QStringLiteral("TRACKPOINTS"), QString(), true);
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::AddDiveSamples :"), e);
    }
}
