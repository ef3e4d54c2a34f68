// The data module's answers to the event requests: a log's cylinders, bookmarks and samples, a new
// bookmark, and one column of every sample written back.
#include "datastore/TNembo9Data.h"

#include "datastore/Nembo9LogColumns.h"

using namespace LogRequests;

namespace
{

// The order is part of the contract: OnUpdateSamples pairs its values with rows by position, so
// they must come in the order in which OnGetSamples handed the samples out.
const QString SamplesSql = QStringLiteral("SELECT * FROM TRACKPOINTS WHERE LOGID = ? ORDER BY SAMPLETIME");

// The events carry std::string while the data sets give QString; toStdString encodes as UTF-8.
std::string Utf8(const QString &text)
{
    return text.toStdString();
}

} // namespace

// Appends to the caller's vector without clearing it, in the order of GasChangeID. It reads
// through the shared QuerySlot, so whatever that slot held before is replaced.
void TNembo9Data::OnGetCylinderList(const GetCylinderListEvent &event)
{
    CylinderList &request = event.value;
    if (request.cylinders == nullptr)
        return;
    RefreshDataSet2(
        QuerySlot,
        QStringLiteral("SELECT * FROM GasChanges WHERE USERID = ? AND LogID = ? ORDER BY GasChangeID"),
        {CurrentUserId, request.logId});
    int position = 0;
    ForEachRow(*this, QuerySlot, [&] {
        // Every figure is read as a double, and the casts below drop any fraction: 199.9 becomes
        // 199.
        auto number = [&](const char *column) {
            return ReadField(QuerySlot, QLatin1String(column)).toDouble();
        };
        cylinder c;
        c.gasChangeId = static_cast<int>(number("GasChangeID"));
        // The name is made from the row's position and is not stored: the first row is "Cylinder
        // 1", and removing it makes the next one "Cylinder 1" on the following request.
        c.name = "Cylinder " + std::to_string(++position);
        c.oxygenMix = static_cast<int>(number("Oxygenmix"));
        // A percentage outside 0 to 100 is replaced by 21, the oxygen share of air: 140 gives 21,
        // while 0 and 100 pass through.
        if (c.oxygenMix > 100 || c.oxygenMix < 0)
            c.oxygenMix = 21;
        c.avgDepth = number("AvgDepth");
        c.diveTime = static_cast<int>(number("Divetime"));
        c.startPressure = static_cast<int>(number("StartPressure"));
        c.endPressure = static_cast<int>(number("EndPressure"));
        c.workPressure = static_cast<int>(number("WorkPressure"));
        c.cylinderSize = number("CylinderSize");
        c.cylinderUnits = number("CylinderUnits") != 0;
        c.notes = Utf8(ReadFieldAsString(QuerySlot, QStringLiteral("Notes")));
        request.cylinders->push_back(std::move(c));
    });
}

// Hands the request to AddBookmarkToChart, which limits the time and the mix.
void TNembo9Data::OnAddBookmark(const AddBookmarkEvent &event)
{
    AddBookmark &request = event.value;
    const int id = AddBookmarkToChart(request.logId, QString::fromStdString(request.name), request.sampleTime,
                                      request.altitude, request.type, request.refresh, request.oxygenMix);
    // The id is optional for the sender; when asked for, it is -1 if the bookmark was not stored.
    if (request.newId != nullptr)
        *request.newId = id;
}

// Appends the current user's bookmarks of one log in time order, without clearing the vector
// first.
void TNembo9Data::OnGetBookmarkList(const GetBookmarkListEvent &event)
{
    GetBookmarkList &request = event.value;
    if (request.bookmarks == nullptr)
        return;
    QString sql = QStringLiteral("SELECT * FROM Bookmarks WHERE USERID = ? AND LogID = ?");
    QVariantList params{CurrentUserId, request.logId};
    // Type -1 asks for bookmarks of every type. Otherwise the condition and its parameter are
    // added together, which keeps the placeholders and the values in step.
    if (request.type != -1) {
        sql += QStringLiteral(" AND Type = ?");
        params << request.type;
    }
    sql += QStringLiteral(" ORDER BY Sampletime");
    // A slot of its own for the one call, so the answer does not disturb the shared data sets.
    const int slot =
        CreateDataSet(sql, nullptr, QString(), QString(), clUseClient, ltPessimistic, 1000, ctKeyset, params);
    // No data set was created, so there is nothing to release and the vector stays as it came.
    if (slot == -1)
        return;
    OpenDataSet(slot);
    ForEachRow(*this, slot, [&] {
        bookmark b;
        b.itemId = ReadField(slot, QStringLiteral("ItemID")).toInt();
        b.name = Utf8(ReadFieldAsString(slot, QStringLiteral("Name")));
        b.oxygenMix = ReadField(slot, QStringLiteral("Oxygenmix")).toInt();
        b.type = ReadField(slot, QStringLiteral("Type")).toInt();
        b.altitude = ReadField(slot, QStringLiteral("Altitude")).toDouble();
        b.sampleTime = ReadField(slot, QStringLiteral("Sampletime")).toInt();
        request.bookmarks->push_back(std::move(b));
    });
    // Released once the rows have been copied out; otherwise each request would leave one more
    // data set behind.
    KillDataSet(slot);
}

// Each vector is optional. Those supplied are filled row by row, so index i is the same sample in
// all of them.
void TNembo9Data::OnGetSamples(const GetSamplesEvent &event)
{
    GetSamples &request = event.value;
    // Emptied before the query, so a log without samples gives empty vectors and not those of an
    // earlier request.
    for (std::vector<double> *v :
         {request.depths, request.temperatures, request.sacRates, request.tankPressures})
        if (v != nullptr)
            v->clear();
    if (request.sampleTimes != nullptr)
        request.sampleTimes->clear();
    SetDataSetSQL(2, SamplesSql, {request.logId});
    auto append = [&](std::vector<double> *v, const char *column) {
        if (v != nullptr)
            v->push_back(ReadField(SampleQuerySlot, QLatin1String(column)).toDouble());
    };
    ForEachRow(*this, SampleQuerySlot, [&] {
        append(request.depths, "ALTITUDE");
        append(request.temperatures, "TEMPERATURE");
        append(request.sacRates, "D_CUSTOM2");
        append(request.tankPressures, "D_CUSTOM3");
        if (request.sampleTimes != nullptr)
            request.sampleTimes->push_back(ReadField(SampleQuerySlot, QStringLiteral("SAMPLETIME")).toInt());
    });
}

// Overwrites one column for the whole log, value i going to the i-th sample by time. A request
// that does not fit is dropped without a message.
void TNembo9Data::OnUpdateSamples(const UpdateSamplesEvent &event)
{
    const UpdateSamples &request = event.value;
    // The request's index selects from this list, in the order of depths, temperatures, sacRates
    // and tankPressures in OnGetSamples: 1 is TEMPERATURE. The column name thus comes from here
    // and not from the request.
    static const char *const columns[] = {"ALTITUDE", "TEMPERATURE", "D_CUSTOM2", "D_CUSTOM3"};
    if (request.column < 0 || request.column > 3)
        return;
    const QString column = QLatin1String(columns[request.column]);
    SetDataSetSQL(2, SamplesSql, {request.logId});
    // With 300 samples stored and 299 values sent nothing is written, as values and rows could no
    // longer be paired. The test also keeps the index in the loop below within the vector.
    if (SampleQuerySlot < 0 ||
        GetDataSetRecordCount(SampleQuerySlot) != static_cast<int>(request.values.size()))
        return;
    TADODataSet *ds = GetDataSet(SampleQuerySlot);
    // One transaction: a column is rewritten for every sample or, when a row cannot be written, for none.
    // The error passes on to the code that raised the event.
    BeginTransaction();
    try {
        size_t i = 0;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            ds->Edit();
            ds->FieldByName(column)->SetValue(request.values[i++]);
        }
        // The loop never posts, so it relies on Next to store the row it leaves. A row still being
        // edited afterwards is posted here, before the commit.
        if (ds->State() == dsEdit)
            ds->Post();
    } catch (...) {
        // The half-made edit is dropped before the rollback, so the shared data set is not left in
        // edit mode.
        ds->Cancel();
        RollbackTransaction();
        throw;
    }
    CommitTransaction();
}
