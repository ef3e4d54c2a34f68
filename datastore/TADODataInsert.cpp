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

bool TADOData::ClearRecords()
{
    try {
        m_records.clear();
        return true;
    } catch (const std::exception &e) {
        Report(QStringLiteral("TADOData::ClearRecords:\n") + QString::fromUtf8(e.what()));
        return false;
    }
}

bool TADOData::AddRecord()
{
    try {
        m_records.emplace_back();
        return true;
    } catch (const std::exception &e) {
        Report(QStringLiteral("TADOData::AddRecord: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

bool TADOData::AddField(const QString &fieldName, const QVariant &value)
{
    try {
        if (m_records.empty()) {
            TLog log(QStringLiteral("TADOData::AddField Records->Count <= 0"));
            return false;
        }
        m_records.back().push_back(DBField{fieldName, value});
        return true;
    } catch (const std::exception &e) {
        Report(QStringLiteral("TADOData::AddField: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

int TADOData::InsertRecords(const QString &table, const QString &keyField, bool clearAfter)
{
    const QString key = keyField.trimmed().toUpper();
    const QString tableName = table.trimmed().toUpper();
    SqliteConnection &conn = *m_connection;
    bool began = false;
    try {
        conn.BeginTrans();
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
        QHash<QString, Resolved> resolved;
        auto resolve = [&](const QString &name) -> const Resolved & {
            auto known = resolved.find(name);
            if (known != resolved.end())
                return *known;
            auto it = columns.find(name.trimmed().toUpper());
            if (it == columns.end())
                throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
            return *resolved.insert(name, Resolved{*it, SqliteConnection::QuoteIdentifier(it->name)});
        };
        const QString quotedTable = SqliteConnection::QuoteIdentifier(tableName);

        // One prepared statement per distinct column list; a batch of samples uses one.
        QHash<QString, std::shared_ptr<SqliteStatement>> statements;
        qint64 lastRowId = -1;
        for (const std::vector<DBField> &record : m_records) {
            QStringList names;
            QVariantList values;
            for (const DBField &field : record) {
                const Resolved &r = resolve(field.name);
                const ColumnInfo &column = r.column;
                QVariant value = field.value;
                // The key is matched exactly against the upper-cased key name: "ITEMID", not "ItemId".
                if (!key.isEmpty() && field.name == key) {
                    if (column.type == ftAutoInc)
                        continue; // numbered by the database
                    SqliteStatement max(conn.Handle(),
                                        QStringLiteral("SELECT MAX(%1) FROM %2").arg(r.quoted, quotedTable));
                    max.Step();
                    value = max.Value(0).toLongLong() + 1;
                }
                names << r.quoted;
                values << FieldValue::ForField(column.type, value, FieldValue::Origin::Insert);
            }
            const QString signature = names.join(QLatin1Char(','));
            std::shared_ptr<SqliteStatement> &statement = statements[signature];
            if (!statement) {
                QString sql =
                    names.isEmpty()
                        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedTable)
                        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(quotedTable, signature,
                                   QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')));
                statement = std::make_shared<SqliteStatement>(conn.Handle(), sql);
            }
            statement->Reset();
            statement->Bind(values);
            statement->Step();
            statement->Reset();
            lastRowId = conn.LastInsertRowId();
        }
        if (clearAfter)
            ClearRecords();
        statements.clear();
        conn.CommitTrans();
        began = false;
        if (key.isEmpty() || lastRowId < 0)
            return 0;
        SqliteStatement back(conn.Handle(), QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                                .arg(SqliteConnection::QuoteIdentifier(key), quotedTable));
        back.Bind({lastRowId});
        return back.Step() ? back.Value(0).toInt() : 0;
    } catch (const Exception &e) {
        if (began) {
            try {
                conn.RollbackTrans();
            } catch (const Exception &) {
            }
        }
        ClearRecords();
        Report(QStringLiteral("TADOData::InsertRecords:\nTable:") + tableName + QStringLiteral("\n") +
               e.Message());
        return -1;
    }
}

QVariant TADOData::FormatValue(TFieldType fieldType, const QVariant &value)
{
    try {
        return FieldValue::ForField(fieldType, value, FieldValue::Origin::Insert);
    } catch (const EDatabaseError &e) {
        Report(QStringLiteral("TADOData::FormatValue:") + e.Message());
        return QVariant();
    } catch (const Exception &e) {
        Report(QStringLiteral("TADOData::FormatValue: FieldType=%1\n").arg(int(fieldType)) + e.Message());
        return QString();
    }
}

QString TADOData::SQLDecimalValue(double number)
{
    try {
        return platform::FloatToStr(number).replace(platform::Regional().decimalSeparator, QLatin1Char('.'));
    } catch (const std::exception &e) {
        Report(QStringLiteral("TADOData::SQLDecimalValue:\n") + QString::fromUtf8(e.what()));
        return QString();
    }
}

QString TADOData::SQLTimeStamp(TDateTime time)
{
    try {
        return AccesDateTime(time);
    } catch (const Exception &e) {
        Report(QStringLiteral("TADOData::SQLTimeStamp:\n") + e.Message());
        return QString();
    }
}

// ------------------------------------------------------------------------------------------ stopwatch

void TElapsedTimer::Start()
{
    m_running = true;
    m_start = TDateTime::Now();
}

int TElapsedTimer::AnnaEro() const
{
    return AnnaEro(TDateTime::Now(), m_start);
}

int TElapsedTimer::AnnaEro(TDateTime later, TDateTime earlier)
{
    TDateTime d(later.Val() - earlier.Val());
    int hour = 0, minute = 0, second = 0, msec = 0;
    d.DecodeTime(hour, minute, second, msec);
    double ms =
        std::trunc(d.Val()) * 86400000.0 + hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec;
    return static_cast<int>(std::clamp(ms, -2147483648.0, 2147483647.0));
}
