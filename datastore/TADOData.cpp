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

// The connection object exists from construction, still closed, so methods can use m_connection
// without a null test. Data sets are given it as a raw pointer.
TADOData::TADOData() : m_connection(std::make_shared<SqliteConnection>())
{
    // The default reporter captures this, which ties it to this one object; the class cannot be
    // copied, so the pointer stays right for as long as the reporter is stored here.
    m_reporter = [this](const QString &text) { ShowError(text); };
}

TADOData::~TADOData()
{
    // The data sets go first because each holds a raw pointer to the connection. KillAllDataSets
    // and ClearRecords catch their own failures, so a problem in one step does not keep
    // CloseDataBase from running.
    GuardData(
        [&] {
            KillAllDataSets();
            ClearRecords();
            CloseDataBase();
        },
        ReportWith("TADOData::Destructor: "));
}

void TADOData::Report(const QString &text)
{
    // Calling an empty std::function would throw std::bad_function_call, and Report is what the
    // failure handlers themselves call.
    if (m_reporter)
        m_reporter(text);
}

void TADOData::ShowError(const QString &text)
{
    platform::ShowMessage(text);
}

// An empty reporter restores the message box, so passing nullptr undoes an earlier replacement
// instead of silencing the layer.
void TADOData::SetErrorReporter(ErrorReporter reporter)
{
    m_reporter = reporter ? std::move(reporter) : [this](const QString &text) { ShowError(text); };
}

// Being static, it has no object whose reporter could be used: a caught failure goes to the
// caller's error text, or is dropped when error is null. The result is false in both cases.
bool TADOData::CreateDatabaseFile(const QString &path, QString *error)
{
    return GuardData(
        false, [&] { return SqliteConnection::CreateDatabaseFile(path, error); },
        [&](const QString &message) {
            if (error != nullptr)
                *error = message;
        });
}

// ------------------------------------------------------------------------------------------ connection

void TADOData::SetDatabase(const QString &path, const QString &password)
{
    // Only stores the two values for a later Open; a connection that is already open is not
    // touched.
    GuardData(
        [&] {
            m_databasePath = path;
            m_password = password;
        },
        ReportWith("TADOData::SetDatabase: "));
}

// Remembers path and password, optionally compacts, closes a connection still open, then opens the
// new one. A refused password leads to a single prompt and a second attempt. The result is read
// from the connection at the end rather than from the path taken, so a failure or a dismissed
// prompt comes back as false.
bool TADOData::OpenDataBase(const QString &path, const QString &password, bool compact)
{
    // A failure to connect, other than a refused password, is shown directly rather than reported.
    m_openFoundDamage = false;
    GuardData(
        [&] {
            SetDatabase(path, password);
            // A compaction copies the whole file, so an open does it only when deleted rows left enough room.
            if (compact && CompactionWorthwhile(path))
                CompactDatabase(path, password);
            // SQLite closes synchronously, so there is no closing state to wait for (and no events run here).
            if (m_connection->Connected())
                CloseDataBase();
            try {
                m_connection->Open(m_databasePath, m_password);
            } catch (const EDatabaseDamaged &) {
                // The flag tells callers about damage through OpenFoundDamage; the rethrow still
                // lets the outer handler show the message.
                m_openFoundDamage = true;
                throw;
            } catch (const EPasswordError &) {
                // This inner guard sends a failed second attempt to the installed reporter,
                // whereas the outer handler shows its message box directly. The user is asked
                // once, not in a loop.
                GuardData(
                    [&] {
                        std::optional<QString> entered =
                            platform::Dialogs().InputText(kPasswordCaption, kPasswordPrompt, QString(), true);
                        // A cancelled prompt gives no value and an empty entry counts the same: no
                        // second attempt and no message, just a closed connection.
                        if (entered && !entered->isEmpty()) {
                            SetDatabase(m_databasePath, *entered);
                            m_connection->Open(m_databasePath, m_password);
                        }
                    },
                    ReportWith("TADOData::OpenDataBase: "));
            }
        },
        [](const QString &message) {
            platform::ShowMessage(QStringLiteral("TADOData::OpenDataBase: ") + message);
        });
    // The password is needed only to connect.
    m_password.clear();
    return m_connection->Connected();
}

void TADOData::CloseDataBase()
{
    // Only the connection is closed; the slots keep their data sets and DatabasePath keeps its
    // value.
    GuardData([&] { m_connection->Close(); }, ReportWith("TADOData::CloseDataBase: "));
}

bool TADOData::Connected() const
{
    return m_connection->Connected();
}

bool TADOData::ReadOnly() const
{
    // False while nothing is open, so it must not be read as "can be written" without asking
    // Connected as well.
    return m_connection->Connected() && m_connection->ReadOnly();
}

bool TADOData::SetDatabasePassword(const QString &password)
{
    return GuardData(
        false,
        [&] {
            m_connection->SetPassword(password);
            return true;
        },
        ReportWith("TADOData::SetDatabasePassword: "));
}

// True when the connection's transaction step went through.
bool TADOData::TransactionStep(void (SqliteConnection::*step)(), const char *prefix)
{
    // The three public transaction methods share this guard by passing a pointer to the
    // connection's member function. The step returns nothing, so getting past it without an
    // exception is what counts as success.
    return GuardData(
        false,
        [&] {
            (*m_connection.*step)();
            return true;
        },
        ReportWith(prefix));
}

bool TADOData::BeginTransaction()
{
    return TransactionStep(&SqliteConnection::BeginTrans, "TADOData::BeginTransaction: ");
}

bool TADOData::CommitTransaction()
{
    return TransactionStep(&SqliteConnection::CommitTrans, "TADOData::CommitTransaction: ");
}

bool TADOData::RollbackTransaction()
{
    return TransactionStep(&SqliteConnection::RollbackTrans, "TADOData::RollbackTransaction: ");
}

// ----------------------------------------------------------------------------------------------- slots

TADODataSet &TADOData::SlotDataSet(int slot)
{
    // Valid slots run from 0 to 499. The -1 of a failed CreateDataSet ends here too, so using it
    // gives a reported error instead of an access outside the array.
    if (slot < 0 || slot >= MaxDataSets)
        throw EDatabaseError(QStringLiteral("There is no data set slot %1").arg(slot));
    if (!m_dataSets[slot])
        throw EDatabaseError(QStringLiteral("Data set slot %1 is not in use").arg(slot));
    return *m_dataSets[slot];
}

// Takes the lowest free slot, so the number of a killed data set is handed out again: with 0 and 2
// in use, the next one gets 1. The data set is not opened here. The unnamed cursor, lock and cache
// parameters have no effect.
int TADOData::CreateDataSet(const QString &sql, TDataSource *masterSource, const QString &indexFieldNames,
                            const QString &masterFields, TCursorLocation, TLockType, int, TCursorType,
                            const QVariantList &params)
{
    return GuardData(
        -1,
        [&] {
            for (int slot = 0; slot < MaxDataSets; ++slot) {
                if (m_dataSets[slot])
                    continue;
                auto ds = std::make_unique<TADODataSet>(m_connection.get());
                ds->SetCommandText(sql);
                ds->SetParameters(params);
                // Without a master source the index and master field names are ignored.
                if (masterSource != nullptr) {
                    ds->SetIndexFieldNames(indexFieldNames);
                    ds->SetMasterFields(masterFields);
                    ds->SetMasterSource(masterSource);
                }
                // The slot is filled only once the data set is fully set up; an exception before
                // this line leaves it free.
                m_dataSets[slot] = std::move(ds);
                return slot;
            }
            throw EDatabaseError(QStringLiteral("All %1 data set slots are in use").arg(MaxDataSets));
        },
        ReportWith("TADOData::CreateDataSet: "));
}

void TADOData::OpenDataSet(int slot)
{
    GuardData([&] { SlotDataSet(slot).Open(); }, ReportWith("TADOData::OpenDataSet: "));
}

// Runs the slot's present statement again, or for the first time if the data set is closed. The 0
// returned on failure looks the same as an empty result; only the report tells them apart.
int TADOData::RefreshDataSet1(int slot)
{
    return GuardData(
        0,
        [&] {
            TADODataSet &ds = SlotDataSet(slot);
            if (ds.Active())
                ds.Requery();
            else
                ds.Open();
            return ds.RecordCount();
        },
        ReportWithCommandText("TADOData::RefreshDataSet1:\n", "TADOData::RefreshDataSet1 SQL was:\n", slot));
}

int TADOData::RefreshDataSet2(int slot, const QString &sql, const QVariantList &params)
{
    return GuardData(
        0,
        [&] {
            TADODataSet &ds = SlotDataSet(slot);
            // The old rows are closed before the statement and its parameters are replaced. If
            // Open then fails, the second report shows the new SQL, because the handler reads the
            // command text from the slot at that moment.
            ds.Close();
            ds.SetCommandText(sql);
            ds.SetParameters(params);
            ds.Open();
            return ds.RecordCount();
        },
        ReportWithCommandText("TADOData::RefreshDataSet2: ", "TADOData::RefreshDataSet2 SQL was:\n", slot));
}

void TADOData::KillDataSet(int slot)
{
    GuardData(
        [&] {
            // Called only for its check: a free or invalid slot is reported instead of being
            // ignored or indexing outside the array.
            SlotDataSet(slot);
            m_dataSets[slot].reset();
        },
        ReportWith("TADOData::KillDataSet: "));
}

void TADOData::KillAllDataSets()
{
    GuardData(
        [&] {
            for (auto &ds : m_dataSets)
                ds.reset();
        },
        ReportWith("TADOData::KillAllDataSets: "));
}

// The slot keeps ownership. The pointer dangles once KillDataSet or KillAllDataSets has run for
// it, so callers should fetch it anew rather than store it.
TADODataSet *TADOData::GetDataSet(int slot)
{
    return GuardData(
        static_cast<TADODataSet *>(nullptr), [&] { return &SlotDataSet(slot); },
        ReportWith("TADOData::GetDataSet: "));
}

TDataSource *TADOData::GetDataSetSource(int slot)
{
    return GuardData(
        static_cast<TDataSource *>(nullptr), [&] { return SlotDataSet(slot).DataSource(); },
        ReportWith("TADOData::GetDataSetSource: "));
}

int TADOData::GetDataSetRecordCount(int slot)
{
    return GuardData(
        -1,
        [&] {
            TADODataSet &ds = SlotDataSet(slot);
            // A closed data set gives -1, like a failure but without a report; 0 means open and
            // empty.
            return ds.Active() ? ds.RecordCount() : -1;
        },
        ReportWith("TADOData::GetDataSetRecordCount:\n"));
}

bool TADOData::LocateDataSetRecord(int slot, const QString &keyFields, const QVariant &keyValues,
                                   bool partialKey, bool caseInsensitive)
{
    return GuardData(
        false,
        [&] {
            // The two switches become one option mask: partialKey alone gives loPartialKey, both
            // give the two flags combined, neither gives 0.
            int options = (partialKey ? loPartialKey : 0) | (caseInsensitive ? loCaseInsensitive : 0);
            return SlotDataSet(slot).Locate(keyFields, keyValues, options);
        },
        ReportWith("TADOData::LocateDataSetRecord:\n"));
}

void TADOData::NextDataSetRecord(int slot)
{
    GuardData([&] { SlotDataSet(slot).Next(); }, ReportWith("TADOData::NextDataSetRecord:\n"));
}

void TADOData::PrevDataSetRecord(int slot)
{
    GuardData([&] { SlotDataSet(slot).Prior(); }, ReportWith("TADOData::PrevDataSetRecord:\n"));
}

void TADOData::FirstDataSetRecord(int slot)
{
    GuardData([&] { SlotDataSet(slot).First(); }, ReportWith("TADOData::FirstDataSetRecord:\n"));
}

QVariant TADOData::ReadField(int slot, const QString &fieldName)
{
    return GuardData(
        QVariant(0),
        [&] {
            TField *field = SlotDataSet(slot).FieldByName(fieldName);
            // Text columns leave before the null test, so a NULL there comes back as AsString
            // gives it, while a NULL of any other type becomes the number 0. A failure also yields
            // 0, after a report.
            if (field->DataType() == ftString)
                return QVariant(field->AsString());
            QVariant value = field->Value();
            return field->IsNull() ? QVariant(0) : value;
        },
        ReportWith("TADOData::ReadField:\n"));
}

QString TADOData::ReadFieldAsString(int slot, const QString &fieldName)
{
    // Callers read optional columns through it: a failure is the empty text, without a report.
    return GuardData(
        QString(), [&] { return SlotDataSet(slot).FieldByName(fieldName)->AsString(); },
        [](const QString &) {});
}

void TADOData::EditDataSetField(int slot, const QString &fieldName, const QVariant &value)
{
    GuardData(
        [&] {
            TADODataSet &ds = SlotDataSet(slot);
            // The field is looked up before Edit, so a failed lookup does not leave the row in
            // edit state. Nothing is posted here: the caller calls Post on the data set once its
            // fields are set.
            TField *field = ds.FieldByName(fieldName);
            ds.Edit();
            field->SetValue(value);
        },
        ReportWith("TADOData::EditDataSetField:\n"));
}

void TADOData::FilterDataSet(int slot, const QString &filter)
{
    GuardData(
        [&] {
            TADODataSet &ds = SlotDataSet(slot);
            try {
                ds.SetFilter(filter);
                ds.SetFiltered(true);
            } catch (...) {
                // A condition that does not compile shows every row again rather than none.
                ds.SetFiltered(false);
                ds.SetFilter(QString());
                // Rethrown only to reach the handler below, which writes to the log instead of the
                // reporter; a bad filter therefore opens no message box.
                throw;
            }
        },
        [](const QString &message) { TLog log(QStringLiteral("TADOData::FilterDataSet:") + message); });
}

// ------------------------------------------------------------------------------------------- statements

int TADOData::ExecQuery(const QString &sql, const QVariantList &params)
{
    return GuardData(
        -1, [&] { return m_connection->Execute(sql, params); }, ReportWith("TADOData::ExecQuery:\n"));
}

void TADOData::GetTableNames(QStringList &list)
{
    // The caller's list is assigned only after the names were read, so a failure leaves its old
    // content.
    GuardData([&] { list = m_connection->TableNames(); }, ReportWith("TADOData::GetTableNames:\n"));
}

void TADOData::GetTableFieldNames(const QString &table, QStringList &list)
{
    GuardData(
        [&] {
            // Collected in a local list first, so that a failure halfway does not hand back a
            // partial one.
            QStringList names;
            for (const ColumnInfo &c : m_connection->Columns(table))
                names << c.name;
            list = names;
        },
        ReportWith("TADOData::GetTableFieldNames:\n"));
}

// Suited to numbering by hand: values 3, 7 and 5 give 7, a table without rows gives 0, and a
// failure gives -1, which callers must test before adding 1.
int TADOData::FindLargestValue(const QString &table, const QString &column)
{
    return GuardData(
        -1,
        [&] {
            // Table and column names cannot be bound as parameters, so they are quoted as
            // identifiers before going into the text.
            SqliteStatement st(m_connection->Handle(), QStringLiteral("select MAX(%1) from %2")
                                                           .arg(SqliteConnection::QuoteIdentifier(column),
                                                                SqliteConnection::QuoteIdentifier(table)));
            if (!st.Step())
                return 0;
            // MAX without GROUP BY returns a row even for an empty table, holding NULL; that is
            // the case turned into 0 here.
            QVariant v = st.Value(0);
            return v.isValid() ? v.toInt() : 0;
        },
        ReportWith("TADOData::FindLargestValue:\n"));
}
