// The insert buffer of the ADO layer, the conversion of buffered values to column types (FieldValue.h),
// and the SQL texts of numbers and times.
#include "datastore/TADOData.h"

#include "datastore/FieldValue.h"
#include "datastore/SqliteConnection.h"
#include "datastore/TLog.h"
#include "datastore/ZyloDateTime.h"
#include "platform/RegionalSettings.h"

#include <QHash>
#include <cmath>
#include <map>

// Starts a new batch. The buffer is one list of records, each a list of name and value pairs;
// AddRecord appends to it, AddField fills its last record and InsertRecords reads it. Records left
// from an earlier batch would be inserted again.
bool TADOData::ClearRecords()
{
    try {
        m_records.clear();
        return true;
    } catch (...) {
        ReportCurrentError(QStringLiteral("TADOData::ClearRecords:\n"));
        return false;
    }
}

bool TADOData::AddRecord()
{
    try {
        m_records.emplace_back();
        // A batch's records have the same fields: room for them at once.
        if (m_records.size() > 1)
            m_records.back().reserve(m_records[m_records.size() - 2].size());
        return true;
    } catch (...) {
        ReportCurrentError(QStringLiteral("TADOData::AddRecord: "));
        return false;
    }
}

bool TADOData::AddField(const QString &fieldName, const QVariant &value)
{
    try {
        // back() on an empty vector is undefined, so a field without a record is refused; this
        // goes to the log, not to the reporter.
        if (m_records.empty()) {
            TLog log(QStringLiteral("TADOData::AddField Records->Count <= 0"));
            return false;
        }
        m_records.back().push_back(DBField{fieldName, value});
        return true;
    } catch (...) {
        ReportCurrentError(QStringLiteral("TADOData::AddField: "));
        return false;
    }
}

// Returns the key of the last inserted row, 0 when no key is named or the buffer is empty, and -1
// on failure. Statements are prepared per column list and reused over the batch, while values are
// converted row by row.
int TADOData::InsertRecords(const QString &table, const QString &keyField, bool clearAfter)
{
    // Declared outside the try so that the failure report below can name the table.
    QString key, tableName;
    SqliteConnection &conn = *m_connection;
    bool began = false;
    try {
        key = keyField.trimmed().toUpper();
        tableName = table.trimmed().toUpper();
        conn.BeginTrans();
        // Set only after BeginTrans succeeded. Otherwise a failed begin would lead to a rollback
        // of a level that this call did not open, perhaps the caller's own.
        began = true;
        m_insertTable = tableName;
        QHash<QString, ColumnInfo> columns;
        for (const ColumnInfo &c : conn.Columns(tableName))
            columns.insert(c.name.toUpper(), c);
        // Buffered names resolved once per batch: the column and its quoted name.
        struct Resolved {
            ColumnInfo column;
            QString quoted;
        };
        // A map, so that the plans below may keep pointers to its entries while it grows.
        std::map<QString, Resolved> resolved;
        // Looks names up without regard to case and surrounding blanks, but caches them by the
        // exact buffered spelling. An unknown name throws, which abandons the whole batch.
        auto resolve = [&](const QString &name) -> const Resolved & {
            auto known = resolved.find(name);
            if (known != resolved.end())
                return known->second;
            auto it = columns.find(name.trimmed().toUpper());
            if (it == columns.end())
                throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
            return resolved.emplace(name, Resolved{*it, SqliteConnection::QuoteIdentifier(it->name)})
                .first->second;
        };
        const QString quotedTable = SqliteConnection::QuoteIdentifier(tableName);

        // One prepared statement per distinct column list; a batch of samples uses one. Records with the
        // same field names as the one before (the usual batch) reuse its plan without looking names up.
        struct Plan {
            std::vector<const Resolved *> columns; // per buffered field
            int keyAt = -1;                        // the buffered field that is the key, -1 for none
            std::shared_ptr<SqliteStatement> statement;
        };
        // Keyed by the joined column list, so records alternating between two layouts prepare two
        // statements, not one per record.
        QHash<QString, std::shared_ptr<SqliteStatement>> statements;
        Plan plan;
        const std::vector<DBField> *planned = nullptr;
        // Order and case count here; a difference only costs a new plan, since resolve and the
        // statement cache still find what is known.
        auto sameNames = [](const std::vector<DBField> &a, const std::vector<DBField> &b) {
            if (a.size() != b.size())
                return false;
            for (size_t i = 0; i < a.size(); ++i)
                if (a[i].name != b[i].name)
                    return false;
            return true;
        };
        qint64 lastRowId = -1;
        for (const std::vector<DBField> &record : m_records) {
            if (planned == nullptr || !sameNames(*planned, record)) {
                plan = Plan();
                QStringList names;
                for (size_t i = 0; i < record.size(); ++i) {
                    const Resolved &r = resolve(record[i].name);
                    // Pushed for the key as well, even when it is then left out of the SQL, so
                    // that plan.columns stays parallel to the record's fields.
                    plan.columns.push_back(&r);
                    // The key is matched exactly against the upper-cased key name: "ITEMID", not "ItemId".
                    if (!key.isEmpty() && record[i].name == key) {
                        plan.keyAt = static_cast<int>(i);
                        if (r.column.type == ftAutoInc)
                            continue; // numbered by the database
                    }
                    names << r.quoted;
                }
                const QString signature = names.join(QLatin1Char(','));
                std::shared_ptr<SqliteStatement> &statement = statements[signature];
                if (!statement) {
                    // With fields ITEMID and NAME and an auto-increment key ITEMID, only NAME is
                    // listed, with one placeholder. If the key is the only field the list is
                    // empty, which SQL does not accept in parentheses, hence DEFAULT VALUES.
                    QString sql =
                        names.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedTable)
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(quotedTable, signature,
                                       QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')));
                    statement = std::make_shared<SqliteStatement>(conn.Handle(), sql);
                }
                plan.statement = statement;
                // The pointer leads into m_records, which must not change while this loop runs.
                planned = &record;
            }
            SqliteStatement &statement = *plan.statement;
            // Counts placeholders from 1, apart from the field index: when field 0 is a skipped
            // auto-increment key, field 1 binds to position 1.
            int position = 0;
            for (size_t i = 0; i < record.size(); ++i) {
                const Resolved &r = *plan.columns[i];
                if (static_cast<int>(i) == plan.keyAt) {
                    if (r.column.type == ftAutoInc)
                        continue;
                    // The buffered key value is ignored. The maximum is read anew for each row and
                    // includes the rows this batch has already inserted: from 41 the next rows get
                    // 42 and 43, and an empty table starts at 1.
                    SqliteStatement max(conn.Handle(),
                                        QStringLiteral("SELECT MAX(%1) FROM %2").arg(r.quoted, quotedTable));
                    max.Step();
                    statement.BindValue(++position,
                                        FieldValue::ForField(r.column.type, max.Value(0).toLongLong() + 1,
                                                             FieldValue::Origin::Insert));
                    continue;
                }
                statement.BindValue(++position, FieldValue::ForField(r.column.type, record[i].value,
                                                                     FieldValue::Origin::Insert));
            }
            statement.Step();
            // Makes the statement ready for the next record that shares it.
            statement.Reset();
        }
        // Must come before ClearRecords, since the test looks at the buffer.
        if (!m_records.empty())
            lastRowId = conn.LastInsertRowId();
        // Both the plan and the cache own the prepared statements; dropping the two releases them
        // before the commit.
        plan = Plan();
        if (clearAfter)
            ClearRecords();
        statements.clear();
        conn.CommitTrans();
        // From here a failure while reading the key back must not roll back, because this
        // transaction level has ended.
        began = false;
        if (key.isEmpty() || lastRowId < 0)
            return 0;
        // The row id is turned into the value of the named key column, which need not be the row
        // id itself.
        SqliteStatement back(conn.Handle(), QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                                .arg(SqliteConnection::QuoteIdentifier(key), quotedTable));
        back.Bind({lastRowId});
        return back.Step() ? back.Value(0).toInt() : 0;
    } catch (...) {
        if (began) {
            // An exception from the rollback is swallowed so that the report below still describes
            // the original failure.
            try {
                conn.RollbackTrans();
            } catch (...) {
            }
        }
        // Emptied whatever clearAfter says, so the rejected rows do not slip into the next batch.
        ClearRecords();
        ReportCurrentError([&] {
            return QStringLiteral("TADOData::InsertRecords:\nTable:") + tableName + QStringLiteral("\n");
        });
        return -1;
    }
}

// Converts as InsertRecords does, without storing anything. The two failures differ in result: a
// database error gives an invalid QVariant, anything else one holding an empty string, with the
// field type's number in the report.
QVariant TADOData::FormatValue(TFieldType fieldType, const QVariant &value)
{
    try {
        return FieldValue::ForField(fieldType, value, FieldValue::Origin::Insert);
    } catch (const EDatabaseError &) {
        ReportCurrentError(QStringLiteral("TADOData::FormatValue:"));
        return QVariant();
    } catch (...) {
        ReportCurrentError(
            [&] { return QStringLiteral("TADOData::FormatValue: FieldType=%1\n").arg(int(fieldType)); });
        return QString();
    }
}

QString TADOData::SQLDecimalValue(double number)
{
    try {
        // In SQL a comma separates values, so the regional separator has to go: "2,5" becomes
        // "2.5".
        return platform::FloatToStr(number).replace(platform::Regional().decimalSeparator, QLatin1Char('.'));
    } catch (...) {
        ReportCurrentError(QStringLiteral("TADOData::SQLDecimalValue:\n"));
        return QString();
    }
}

// The text is meant to be placed in a statement; on failure it is empty, which leaves a gap in
// that statement.
QString TADOData::SQLTimeStamp(TDateTime time)
{
    try {
        return AccesDateTime(time);
    } catch (...) {
        ReportCurrentError(QStringLiteral("TADOData::SQLTimeStamp:\n"));
        return QString();
    }
}
