// Connection, slots, field access and statements of the ADO layer.
#include "datastore/TADOData.h"

#include "datastore/SqliteConnection.h"
#include "datastore/TLog.h"
#include "platform/UserDialogs.h"

#include <optional>

namespace
{
const QString kPasswordCaption = QStringLiteral("Database requires a password");
const QString kPasswordPrompt = QStringLiteral("Enter database password");
} // namespace

TADOData::TADOData() : m_connection(std::make_shared<SqliteConnection>())
{
    m_reporter = [this](const QString &text) { ShowError(text); };
}

TADOData::~TADOData()
{
    try {
        KillAllDataSets();
        ClearRecords();
        CloseDataBase();
    } catch (const std::exception &e) {
        Report(QStringLiteral("TADOData::Destructor: ") + QString::fromUtf8(e.what()));
    }
}

void TADOData::Report(const QString &text)
{
    if (m_reporter)
        m_reporter(text);
}

void TADOData::ShowError(const QString &text)
{
    platform::ShowMessage(text);
}

void TADOData::SetErrorReporter(ErrorReporter reporter)
{
    m_reporter = reporter ? std::move(reporter) : [this](const QString &text) { ShowError(text); };
}

bool TADOData::CreateDatabaseFile(const QString &path, QString *error)
{
    return SqliteConnection::CreateDatabaseFile(path, error);
}

// ------------------------------------------------------------------------------------------ connection

void TADOData::SetDatabase(const QString &path, const QString &password)
{
    m_databasePath = path;
    m_password = password;
}

bool TADOData::OpenDataBase(const QString &path, const QString &password, bool compact)
{
    SetDatabase(path, password);
    // A compaction copies the whole file, so an open does it only when deleted rows left enough room.
    if (compact && CompactionWorthwhile(path))
        CompactDatabase(path, password);
    // SQLite closes synchronously, so there is no closing state to wait for (and no events run here).
    if (m_connection->Connected())
        CloseDataBase();
    try {
        m_connection->Open(m_databasePath, m_password);
    } catch (const EPasswordError &) {
        std::optional<QString> entered =
            platform::Dialogs().InputText(kPasswordCaption, kPasswordPrompt, QString(), true);
        if (entered && !entered->isEmpty()) {
            SetDatabase(m_databasePath, *entered);
            try {
                m_connection->Open(m_databasePath, m_password);
            } catch (const Exception &e) {
                Report(QStringLiteral("TADOData::OpenDataBase: ") + e.Message());
            }
        }
    } catch (const Exception &e) {
        platform::ShowMessage(QStringLiteral("TADOData::OpenDataBase: ") + e.Message());
    }
    // The password is needed only to connect.
    m_password.clear();
    return m_connection->Connected();
}

void TADOData::CloseDataBase()
{
    try {
        m_connection->Close();
    } catch (const Exception &e) {
        Report(QStringLiteral("TADOData::CloseDataBase: ") + e.Message());
    }
}

bool TADOData::Connected() const
{
    return m_connection->Connected();
}

bool TADOData::SetDatabasePassword(const QString &password)
{
    try {
        m_connection->SetPassword(password);
        return true;
    } catch (const Exception &e) {
        Report(QStringLiteral("TADOData::SetDatabasePassword: ") + e.Message());
        return false;
    }
}

bool TADOData::BeginTransaction()
{
    try {
        m_connection->BeginTrans();
        return true;
    } catch (const Exception &e) {
        Report(QStringLiteral("TADOData::BeginTransaction: ") + e.Message());
        return false;
    }
}

bool TADOData::CommitTransaction()
{
    try {
        m_connection->CommitTrans();
        return true;
    } catch (const Exception &e) {
        Report(QStringLiteral("TADOData::CommitTransaction: ") + e.Message());
        return false;
    }
}

bool TADOData::RollbackTransaction()
{
    try {
        m_connection->RollbackTrans();
        return true;
    } catch (const Exception &e) {
        Report(QStringLiteral("TADOData::RollbackTransaction: ") + e.Message());
        return false;
    }
}

// ----------------------------------------------------------------------------------------------- slots

TADODataSet &TADOData::SlotDataSet(int slot)
{
    if (slot < 0 || slot >= MaxDataSets)
        throw EDatabaseError(QStringLiteral("There is no data set slot %1").arg(slot));
    if (!m_dataSets[slot])
        throw EDatabaseError(QStringLiteral("Data set slot %1 is not in use").arg(slot));
    return *m_dataSets[slot];
}

int TADOData::CreateDataSet(const QString &sql, TDataSource *masterSource, const QString &indexFieldNames,
                            const QString &masterFields, TCursorLocation, TLockType, int, TCursorType,
                            const QVariantList &params)
{
    try {
        for (int slot = 0; slot < MaxDataSets; ++slot) {
            if (m_dataSets[slot])
                continue;
            auto ds = std::make_unique<TADODataSet>(m_connection.get());
            ds->SetCommandText(sql);
            ds->SetParameters(params);
            if (masterSource != nullptr) {
                ds->SetIndexFieldNames(indexFieldNames);
                ds->SetMasterFields(masterFields);
                ds->SetMasterSource(masterSource);
            }
            m_dataSets[slot] = std::move(ds);
            return slot;
        }
        throw EDatabaseError(QStringLiteral("All %1 data set slots are in use").arg(MaxDataSets));
    } catch (const Exception &e) {
        Report(QStringLiteral("TADOData::CreateDataSet: ") + e.Message());
        return -1;
    }
}

void TADOData::OpenDataSet(int slot)
{
    try {
        SlotDataSet(slot).Open();
    } catch (const Exception &e) {
        Report(QStringLiteral("TADOData::OpenDataSet: ") + e.Message());
    }
}

int TADOData::RefreshDataSet1(int slot)
{
    try {
        TADODataSet &ds = SlotDataSet(slot);
        if (ds.Active())
            ds.Requery();
        else
            ds.Open();
        return ds.RecordCount();
    } catch (const Exception &e) {
        Report(QStringLiteral("TADOData::RefreshDataSet1:\n") + e.Message());
        if (slot >= 0 && slot < MaxDataSets && m_dataSets[slot])
            Report(QStringLiteral("TADOData::RefreshDataSet1 SQL was:\n") + m_dataSets[slot]->CommandText());
        return 0;
    }
}

int TADOData::RefreshDataSet2(int slot, const QString &sql, const QVariantList &params)
{
    try {
        TADODataSet &ds = SlotDataSet(slot);
        ds.Close();
        ds.SetCommandText(sql);
        ds.SetParameters(params);
        ds.Open();
        return ds.RecordCount();
    } catch (const Exception &e) {
        Report(QStringLiteral("TADOData::RefreshDataSet2: ") + e.Message());
        if (slot >= 0 && slot < MaxDataSets && m_dataSets[slot])
            Report(QStringLiteral("TADOData::RefreshDataSet2 SQL was:\n") + m_dataSets[slot]->CommandText());
        return 0;
    }
}

void TADOData::KillDataSet(int slot)
{
    try {
        SlotDataSet(slot);
        m_dataSets[slot].reset();
    } catch (const Exception &e) {
        Report(QStringLiteral("TADOData::KillDataSet: ") + e.Message());
    }
}

void TADOData::KillAllDataSets()
{
    try {
        for (auto &ds : m_dataSets)
            ds.reset();
    } catch (const std::exception &e) {
        Report(QStringLiteral("TADOData::KillAllDataSets: ") + QString::fromUtf8(e.what()));
    }
}

TADODataSet *TADOData::GetDataSet(int slot)
{
    try {
        return &SlotDataSet(slot);
    } catch (const Exception &e) {
        Report(QStringLiteral("TADOData::GetDataSet: ") + e.Message());
        return nullptr;
    }
}

TDataSource *TADOData::GetDataSetSource(int slot)
{
    try {
        return SlotDataSet(slot).DataSource();
    } catch (const Exception &e) {
        Report(QStringLiteral("TADOData::GetDataSetSource: ") + e.Message());
        return nullptr;
    }
}

int TADOData::GetDataSetRecordCount(int slot)
{
    try {
        TADODataSet &ds = SlotDataSet(slot);
        return ds.Active() ? ds.RecordCount() : -1;
    } catch (const Exception &e) {
        Report(QStringLiteral("TADOData::GetDataSetRecordCount:\n") + e.Message());
        return -1;
    }
}

bool TADOData::LocateDataSetRecord(int slot, const QString &keyFields, const QVariant &keyValues,
                                   bool partialKey, bool caseInsensitive)
{
    try {
        int options = (partialKey ? loPartialKey : 0) | (caseInsensitive ? loCaseInsensitive : 0);
        return SlotDataSet(slot).Locate(keyFields, keyValues, options);
    } catch (const Exception &e) {
        Report(QStringLiteral("TADOData::LocateDataSetRecord:\n") + e.Message());
        return false;
    }
}

void TADOData::NextDataSetRecord(int slot)
{
    try {
        SlotDataSet(slot).Next();
    } catch (const Exception &e) {
        Report(QStringLiteral("TADOData::NextDataSetRecord:\n") + e.Message());
    }
}

void TADOData::PrevDataSetRecord(int slot)
{
    try {
        SlotDataSet(slot).Prior();
    } catch (const Exception &e) {
        Report(QStringLiteral("TADOData::PrevDataSetRecord:\n") + e.Message());
    }
}

void TADOData::FirstDataSetRecord(int slot)
{
    try {
        SlotDataSet(slot).First();
    } catch (const Exception &e) {
        Report(QStringLiteral("TADOData::FirstDataSetRecord:\n") + e.Message());
    }
}

QVariant TADOData::ReadField(int slot, const QString &fieldName)
{
    try {
        TField *field = SlotDataSet(slot).FieldByName(fieldName);
        if (field->DataType() == ftString)
            return field->AsString();
        QVariant value = field->Value();
        return field->IsNull() ? QVariant(0) : value;
    } catch (const Exception &e) {
        Report(QStringLiteral("TADOData::ReadField:\n") + e.Message());
        return QVariant(0);
    }
}

QString TADOData::ReadFieldAsString(int slot, const QString &fieldName)
{
    try {
        return SlotDataSet(slot).FieldByName(fieldName)->AsString();
    } catch (const Exception &) {
        return QString();
    }
}

void TADOData::EditDataSetField(int slot, const QString &fieldName, const QVariant &value)
{
    try {
        TADODataSet &ds = SlotDataSet(slot);
        TField *field = ds.FieldByName(fieldName);
        ds.Edit();
        field->SetValue(value);
    } catch (const Exception &e) {
        Report(QStringLiteral("TADOData::EditDataSetField:\n") + e.Message());
    }
}

void TADOData::FilterDataSet(int slot, const QString &filter)
{
    try {
        TADODataSet &ds = SlotDataSet(slot);
        try {
            ds.SetFilter(filter);
            ds.SetFiltered(true);
        } catch (const Exception &) {
            // A condition that does not compile shows every row again rather than none.
            ds.SetFiltered(false);
            ds.SetFilter(QString());
            throw;
        }
    } catch (const Exception &e) {
        TLog log(QStringLiteral("TADOData::FilterDataSet:") + e.Message());
    }
}

// ------------------------------------------------------------------------------------------- statements

int TADOData::ExecQuery(const QString &sql, const QVariantList &params)
{
    try {
        return m_connection->Execute(sql, params);
    } catch (const Exception &e) {
        Report(QStringLiteral("TADOData::ExecQuery:\n") + e.Message());
        return -1;
    }
}

void TADOData::GetTableNames(QStringList &list)
{
    try {
        list = m_connection->TableNames();
    } catch (const Exception &e) {
        Report(QStringLiteral("TADOData::GetTableNames:\n") + e.Message());
    }
}

void TADOData::GetTableFieldNames(const QString &table, QStringList &list)
{
    try {
        QStringList names;
        for (const ColumnInfo &c : m_connection->Columns(table))
            names << c.name;
        list = names;
    } catch (const Exception &e) {
        Report(QStringLiteral("TADOData::GetTableFieldNames:\n") + e.Message());
    }
}

int TADOData::FindLargestValue(const QString &table, const QString &column)
{
    try {
        SqliteStatement st(m_connection->Handle(), QStringLiteral("select MAX(%1) from %2")
                                                       .arg(SqliteConnection::QuoteIdentifier(column),
                                                            SqliteConnection::QuoteIdentifier(table)));
        if (!st.Step())
            return 0;
        QVariant v = st.Value(0);
        return v.isValid() ? v.toInt() : 0;
    } catch (const Exception &e) {
        Report(QStringLiteral("TADOData::FindLargestValue:\n") + e.Message());
        return -1;
    }
}
