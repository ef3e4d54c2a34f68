// The insert buffer of the ADO layer, the conversion of buffered values to column types, and the SQL
// texts of numbers and times.
#include "datastore/TADOData.h"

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
    } catch (...) {
        ReportCurrentError(QStringLiteral("TADOData::ClearRecords:\n"));
        return false;
    }
}

bool TADOData::AddRecord()
{
    try {
        m_records.emplace_back();
        return true;
    } catch (...) {
        ReportCurrentError(QStringLiteral("TADOData::AddRecord: "));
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
    } catch (...) {
        ReportCurrentError(QStringLiteral("TADOData::AddField: "));
        return false;
    }
}

int TADOData::InsertRecords(const QString &table, const QString &keyField, bool clearAfter)
{
    QString key, tableName;
    SqliteConnection &conn = *m_connection;
    bool began = false;
    try {
        key = keyField.trimmed().toUpper();
        tableName = table.trimmed().toUpper();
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
                values << ConvertForField(column.type, value);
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
    } catch (...) {
        if (began) {
            try {
                conn.RollbackTrans();
            } catch (...) {
            }
        }
        ClearRecords();
        ReportCurrentError([&] {
            return QStringLiteral("TADOData::InsertRecords:\nTable:") + tableName + QStringLiteral("\n");
        });
        return -1;
    }
}

QVariant TADOData::ConvertForField(TFieldType fieldType, const QVariant &value)
{
    const bool isNull = !value.isValid() || value.isNull();
    const bool isText = value.metaType().id() == QMetaType::QString;
    switch (fieldType) {
    case ftString:
    case ftMemo:
    case ftWideString:
        return isNull ? QVariant() : QVariant(value.toString());
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: {
        if (isNull)
            return QVariant();
        if (isText) {
            QString t = value.toString().trimmed();
            bool ok = false;
            qlonglong n = t.toLongLong(&ok);
            if (ok)
                return fieldType == ftLargeint ? QVariant(n) : QVariant(static_cast<int>(n));
            double d = 0;
            if (!platform::TryStrToFloat(t, d))
                throw EConvertError(
                    QStringLiteral("'%1' is not a valid integer value").arg(value.toString()));
            return QVariant(static_cast<int>(std::nearbyint(d)));
        }
        if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float)
            return QVariant(static_cast<int>(std::nearbyint(value.toDouble())));
        if (value.metaType() == QMetaType::fromType<TDateTime>())
            return QVariant(static_cast<int>(std::nearbyint(value.value<TDateTime>().Val())));
        return fieldType == ftLargeint ? QVariant(value.toLongLong()) : QVariant(value.toInt());
    }
    case ftBoolean: {
        if (isNull)
            return QVariant();
        if (isText) {
            QString t = value.toString().trimmed();
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return true;
            if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return false;
            bool ok = false;
            double d = t.toDouble(&ok);
            if (!ok)
                throw EConvertError(
                    QStringLiteral("'%1' is not a valid boolean value").arg(value.toString()));
            return d != 0;
        }
        return value.toDouble() != 0 || value.toBool();
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD: {
        if (isNull)
            return QVariant();
        if (!isText) {
            if (value.metaType() == QMetaType::fromType<TDateTime>())
                return value.value<TDateTime>().Val();
            return value.toDouble();
        }
        // A text with either separator: the first point, or failing that the first comma, is the decimal
        // separator, read with the regional one.
        QString t = value.toString();
        const QChar dec = platform::Regional().decimalSeparator;
        int at = t.indexOf(QLatin1Char('.'));
        if (at < 0)
            at = t.indexOf(QLatin1Char(','));
        if (at >= 0)
            t[at] = dec;
        return platform::StrToFloat(t);
    }
    case ftDate:
    case ftTime:
    case ftDateTime: {
        if (isNull || (isText && value.toString().isEmpty()))
            return 0.0;
        if (isText) {
            bool ok = false;
            TDateTime t = StrFiToDateTime(value.toString(), &ok);
            if (!ok)
                throw EConvertError(
                    QStringLiteral("'%1' is not a valid date and time").arg(value.toString()));
            return t.Val();
        }
        if (value.metaType() == QMetaType::fromType<TDateTime>())
            return value.value<TDateTime>().Val();
        if (value.metaType().id() == QMetaType::QDateTime)
            return TDateTime::FromQDateTime(value.toDateTime()).Val();
        if (value.metaType().id() == QMetaType::QDate)
            return TDateTime::FromQDate(value.toDate()).Val();
        return value.toDouble();
    }
    case ftUnknown:
    case ftBlob:
        // Untyped columns and binary data go in as they come.
        return value;
    default:
        throw EDatabaseError(QStringLiteral("Unhandled field type in keyfields: %1").arg(int(fieldType)));
    }
}

QVariant TADOData::FormatValue(TFieldType fieldType, const QVariant &value)
{
    try {
        return ConvertForField(fieldType, value);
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
        return platform::FloatToStr(number).replace(platform::Regional().decimalSeparator, QLatin1Char('.'));
    } catch (...) {
        ReportCurrentError(QStringLiteral("TADOData::SQLDecimalValue:\n"));
        return QString();
    }
}

QString TADOData::SQLTimeStamp(TDateTime time)
{
    try {
        return AccesDateTime(time);
    } catch (...) {
        ReportCurrentError(QStringLiteral("TADOData::SQLTimeStamp:\n"));
        return QString();
    }
}
