// Materialised data sets with a cursor, filter, master link, field texts and posting back by key.
#include "datastore/TADODataSet.h"

#include "datastore/FieldValue.h"
#include "datastore/SqliteConnection.h"
#include "platform/RegionalSettings.h"

#include <QHash>
#include <algorithm>
#include <climits>
#include <cmath>
#include <sqlite3.h>

namespace
{

bool IsNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// What counts as a number is decided by FieldValue::NumberOf, so comparisons in this file that ask
// here agree with the conversion in the next function.
bool IsNumberVariant(const QVariant &v)
{
    return FieldValue::NumberOf(v).has_value();
}

double NumberOf(const QVariant &v)
{
    return FieldValue::NumberOf(v).value_or(v.toDouble());
}

// The statement's value in column i as a field of the type presents it (FieldValue::FromStored), read
// without the stored form in between for the usual pairs of stored value and field type.
QVariant StoredInFieldForm(const SqliteStatement &st, int i, TFieldType type)
{
    sqlite3_value *value = sqlite3_column_value(st.Handle(), i);
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER: {
        const qint64 n = sqlite3_value_int64(value);
        // The variant is an int where the value fits and a qlonglong otherwise: 3000000000 in an
        // ftInteger column keeps its full value instead of being cut to 32 bits. An ftLargeint
        // field gets a qlonglong even for 5.
        if (IsIntegerType(type))
            return type != ftLargeint && n >= INT_MIN && n <= INT_MAX ? QVariant(static_cast<int>(n))
                                                                      : QVariant(static_cast<qlonglong>(n));
        // SQLite may hand over a whole number from a float or date column as an integer; widening
        // it keeps the field's values doubles throughout.
        if (IsFloatType(type) || IsDateTimeType(type))
            return QVariant(static_cast<double>(n));
        break;
    }
    case SQLITE_FLOAT:
        if (IsFloatType(type) || IsDateTimeType(type))
            return QVariant(sqlite3_value_double(value));
        break;
    case SQLITE_TEXT:
        // The byte count is passed along, so text with a zero character inside is not cut short
        // there.
        if (IsStringType(type))
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)),
                                     sqlite3_value_bytes(value));
        break;
    default:
        break;
    }
    // Reached by the pairs not handled above, such as an integer stored in a text column or a
    // blob; these take the general conversion.
    return FieldValue::FromStored(type, st.Value(i));
}

// Derives a type from the kinds of value found over all rows, with text winning over blob, blob
// over float and float over integer. A column holding 1 and 2.5 becomes ftFloat; one holding 1 and
// 'x' becomes ftString. Rows must still be in stored form, since integers are recognised as
// LongLong.
TFieldType TypeFromValues(const std::vector<QVariantList> &rows, int column)
{
    bool anyInt = false, anyFloat = false, anyText = false, anyBlob = false, wide = false;
    for (const QVariantList &row : rows) {
        const QVariant &v = row[column];
        switch (v.metaType().id()) {
        case QMetaType::LongLong: {
            anyInt = true;
            qint64 n = v.toLongLong();
            // One value outside the int range is enough: the flag stays set for the rest of the
            // scan and turns the column into ftLargeint.
            wide = wide || n < INT_MIN || n > INT_MAX;
            break;
        }
        case QMetaType::Double:
            anyFloat = true;
            break;
        case QMetaType::QString:
            anyText = true;
            break;
        case QMetaType::QByteArray:
            anyBlob = true;
            break;
        default:
            break;
        }
    }
    if (anyText)
        return ftString;
    if (anyBlob)
        return ftBlob;
    if (anyFloat)
        return ftFloat;
    if (anyInt && wide)
        return ftLargeint;
    // Also the answer for a column with no rows or nothing but nulls.
    return ftInteger;
}

// Equality used to find edited fields. Two nulls are equal, a null differs from any value, and
// numbers are compared as doubles, so an int 5 and a double 5.0 do not count as a change.
bool SameValue(const QVariant &a, const QVariant &b)
{
    bool na = IsNullValue(a), nb = IsNullValue(b);
    if (na || nb)
        return na == nb;
    if (IsNumberVariant(a) && IsNumberVariant(b))
        return NumberOf(a) == NumberOf(b);
    return a == b;
}

// Makes an SQL identifier. Quotes inside the name are doubled, so a"b becomes "a""b" and cannot
// end the identifier early.
QString QuoteName(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Splits a semicolon list and drops blank parts: " ID ; ;Name" gives ID and Name. Order is kept,
// because master, index and key lists are paired by position.
QStringList SplitNames(const QString &names)
{
    QStringList result;
    for (const QString &n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty())
            result << n.trimmed();
    return result;
}

} // namespace

// ----------------------------------------------------------------------------------------------- field

TField::TField(TADODataSet *dataSet, int index, const QString &name, TFieldType type)
    : m_dataSet(dataSet), m_index(index), m_name(name), m_type(type)
{
}

bool TField::ReadOnly() const
{
    return m_readOnly;
}

// Picks the source of the value in a fixed order: the row chosen by a live TRowPeek, then the edit
// buffer, then the current row. The other accessors read through here, so peeking and editing
// affect them alike.
QVariant TField::Value() const
{
    const int peek = m_dataSet->m_peekPos;
    // A peek at the row being edited falls through to the buffer, so the pending values are seen.
    // During an insert this exception does not apply: the new row is not yet in m_view, and the
    // peeked position still means a stored row.
    if (peek != TADODataSet::NoPeek && !(peek == m_dataSet->m_pos && m_dataSet->m_state == dsEdit)) {
        if (peek < 0 || peek >= static_cast<int>(m_dataSet->m_view.size()))
            return QVariant();
        return m_dataSet->m_view[peek]->values.value(m_index);
    }
    if (m_dataSet->m_state == dsEdit || m_dataSet->m_state == dsInsert)
        return m_dataSet->m_buffer.value(m_index);
    const QVariantList *values = m_dataSet->CurrentValues();
    return values != nullptr ? values->value(m_index) : QVariant();
}

bool TField::IsNull() const
{
    return IsNullValue(Value());
}

// Null gives an empty string, so a caller that must tell null from empty text has to ask IsNull as
// well.
QString TField::AsString() const
{
    QVariant v = Value();
    if (IsNullValue(v))
        return QString();
    if (m_type == ftBoolean)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (IsFloatType(m_type))
        return platform::FloatToStr(v.toDouble());
    if (IsDateTimeType(m_type))
        return platform::DateTimeToStr(TDateTime(v.toDouble()));
    if (v.metaType().id() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

// Null reads as 0. Text must be a whole number once trimmed: " 42 " gives 42, while "4.2" throws
// EConvertError.
qint64 TField::AsLargeInt() const
{
    QVariant v = Value();
    if (IsNullValue(v))
        return 0;
    if (v.metaType().id() == QMetaType::QString) {
        bool ok = false;
        qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
        return n;
    }
    // In the default rounding mode nearbyint takes halves to the even neighbour: 2.5 gives 2 and
    // 3.5 gives 4.
    if (v.metaType().id() == QMetaType::Double)
        return static_cast<qint64>(std::nearbyint(v.toDouble()));
    return v.toLongLong();
}

// Values beyond the int range stick at its ends instead of wrapping: 3000000000 gives 2147483647.
int TField::AsInteger() const
{
    return static_cast<int>(std::clamp<qint64>(AsLargeInt(), INT_MIN, INT_MAX));
}

double TField::AsFloat() const
{
    QVariant v = Value();
    if (IsNullValue(v))
        return 0;
    if (v.metaType().id() == QMetaType::QString)
        return platform::StrToFloat(v.toString());
    return v.toDouble();
}

// Null and text that BooleanOfText does not recognise both read as false; for other values
// anything but zero is true.
bool TField::AsBoolean() const
{
    QVariant v = Value();
    if (IsNullValue(v))
        return false;
    if (v.metaType().id() == QMetaType::QString)
        return FieldValue::BooleanOfText(v.toString()).value_or(false);
    return v.toDouble() != 0;
}

TDateTime TField::AsDateTime() const
{
    QVariant v = Value();
    if (IsNullValue(v))
        return TDateTime();
    if (v.metaType().id() == QMetaType::QString)
        return platform::StrToDateTime(v.toString());
    return TDateTime(NumberOf(v));
}

// Writes to the edit buffer and leaves the row itself alone until Post, so Edit, Insert or Append
// has to come first. The value is converted to the field's type before it is stored, so the buffer
// can be compared with the row's values later.
void TField::SetValue(const QVariant &value)
{
    TADODataSet *ds = m_dataSet;
    if (ds->m_state != dsEdit && ds->m_state != dsInsert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    if (m_readOnly)
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(m_name));
    // The conversion runs before the assignment, so if it throws, the buffer keeps its old value
    // and no event is sent.
    ds->m_buffer[m_index] = ds->ConvertToField(*this, value);
    ds->Notify(TDataEvent::RecordChanged);
}

// A handler replaces the normal text altogether: it starts from an empty string, and whatever it
// leaves there is returned. The last argument tells it that the text is for display; Text passes
// false for the form meant for editing.
QString TField::DisplayText() const
{
    if (OnGetText) {
        QString text;
        OnGetText(const_cast<TField *>(this), text, true);
        return text;
    }
    return AsString();
}

QString TField::Text() const
{
    if (OnGetText) {
        QString text;
        OnGetText(const_cast<TField *>(this), text, false);
        return text;
    }
    return AsString();
}

// The counterpart of Text: a handler takes over the whole job, including the decision on what to
// store.
void TField::SetText(const QString &text)
{
    if (OnSetText) {
        OnSetText(this, text);
        return;
    }
    // Empty text holds no number or date to convert, so for non-text fields it clears the field; a
    // text field takes the empty string as it is.
    if (text.isEmpty() && !IsStringType(m_type))
        Clear();
    else
        SetAsString(text);
}

// ------------------------------------------------------------------------------------------- filter

// The filter condition prepared once over the data set's columns: SELECT (condition) FROM (SELECT ?1 AS
// "col1", ...), bound with each row's values.
struct TADODataSet::FilterProgram {
    std::unique_ptr<SqliteStatement> statement;
};

// -------------------------------------------------------------------------------------------- data set

TADODataSet::TADODataSet(SqliteConnection *connection) : m_connection(connection), m_source(this) {}

// The listener registered with the master captures this, so it is removed before the object goes.
// Destroying then tells the data sets linked to this one to drop their pointer to it.
TADODataSet::~TADODataSet()
{
    SetMasterSource(nullptr);
    m_disableCount = 0;
    Notify(TDataEvent::Destroying);
}

// Closes first, because the loaded rows and fields belong to the old command. The caller has to
// open the set again.
void TADODataSet::SetCommandText(const QString &sql)
{
    Close();
    m_commandText = sql;
}

// Keeps the data set the source points to at this moment, not the source. The old listener is
// removed before m_master changes, since its id means something only to the old master. -1 stands
// for no listener.
void TADODataSet::SetMasterSource(TDataSource *source)
{
    if (m_master != nullptr && m_masterListener >= 0)
        m_master->RemoveListener(m_masterListener);
    m_master = source != nullptr ? source->DataSet() : nullptr;
    m_masterListener = -1;
    if (m_master != nullptr)
        m_masterListener = m_master->AddListener([this](TDataEvent e) { OnMasterEvent(e); });
    if (Active())
        RebuildView(false);
}

TDataSource *TADODataSet::MasterSource() const
{
    return m_master != nullptr ? &m_master->m_source : nullptr;
}

// Only stores the names. They are paired by position with the index field names when the view is
// next rebuilt.
void TADODataSet::SetMasterFields(const QString &names)
{
    m_masterFields = SplitNames(names);
}

void TADODataSet::SetIndexFieldNames(const QString &names)
{
    m_indexFields = SplitNames(names);
}

// Follows the master: whenever its current row may have changed, the detail rows are chosen anew
// and this set's own listeners are told, so chains of linked sets update in turn.
void TADODataSet::OnMasterEvent(TDataEvent event)
{
    // The listener is not removed here, as the master is going away with its list. With m_master
    // null the set counts as unlinked, so the rebuild lets all rows through the link test again.
    if (event == TDataEvent::Destroying) {
        m_master = nullptr;
        m_masterListener = -1;
        if (Active())
            RebuildView(false);
        Notify(TDataEvent::DataSetChanged);
        return;
    }
    // A change of the master's state alone leaves its current row in place, so the detail rows
    // still fit.
    if (!Active() || event == TDataEvent::StateChanged)
        return;
    // While the master is being edited, each field assignment sends RecordChanged. The detail rows
    // wait until it is back in browse state: Cancel sends RecordChanged after that switch, and
    // Post sends DataSetChanged.
    if (event == TDataEvent::RecordChanged && m_master->m_state != dsBrowse)
        return;
    // A pending detail edit is posted first, because the rebuild moves the cursor away from the
    // row its buffer belongs to. If that Post throws, the view stays as it was.
    CheckBrowseMode();
    RebuildView(false);
    Notify(TDataEvent::DataSetChanged);
}

void TADODataSet::Open()
{
    if (Active())
        return;
    // Runs before the state changes, so a command that fails with an exception leaves the set
    // closed.
    Materialise();
    m_state = dsBrowse;
    RebuildView(false);
    Notify(TDataEvent::DataSetChanged);
}

// Drops a pending edit without posting it. The field objects stay, so that reopening can reuse
// them together with their handlers.
void TADODataSet::Close()
{
    if (!Active())
        return;
    m_state = dsInactive;
    m_rows.clear();
    m_view.clear();
    m_buffer.clear();
    m_tables.clear();
    m_pos = -1;
    m_eof = m_bof = true;
    Notify(TDataEvent::DataSetChanged);
}

// Posts a pending edit, runs the command again and puts the cursor on the first visible row; on a
// closed set it is the same as Open.
void TADODataSet::Requery()
{
    if (!Active()) {
        Open();
        return;
    }
    CheckBrowseMode();
    Materialise();
    RebuildView(false);
    Notify(TDataEvent::DataSetChanged);
}

// Runs the command and loads the whole result, settling names, then types, then rows. The rows are
// read into a local list before m_fields and m_rows change, so an exception while reading keeps
// the old ones. On a requery m_view afterwards points at freed rows, so the caller must call
// RebuildView before anything reads it.
void TADODataSet::Materialise()
{
    if (m_commandText.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("CommandText does not return a result set"));
    SqliteStatement st(m_connection->Handle(), m_commandText);
    st.Bind(m_params);
    bool compound = SqliteConnection::IsCompoundSelect(m_commandText);
    const int n = st.ColumnCount();
    if (n == 0)
        throw EDatabaseError(QStringLiteral("CommandText does not return a result set"));

    struct Column {
        QString name, table, column, decl;
    };
    std::vector<Column> columns(n);
    QHash<QString, int> seen;
    for (int i = 0; i < n; ++i) {
        Column &c = columns[i];
        c.name = st.ColumnName(i);
        // Two columns of one name (a join) become NAME and NAME_1, as the class library names them.
        QString key = c.name.toUpper();
        // The count ignores case, so Name and NAME clash too; a third column of that name gets _2.
        int count = seen.value(key, 0);
        seen[key] = count + 1;
        if (count > 0)
            c.name += QStringLiteral("_%1").arg(count);
        // The columns of a compound select are credited to no table. They are therefore typed by
        // their values and end up read-only.
        if (!compound) {
            c.table = st.OriginTable(i);
            c.column = st.OriginColumn(i);
            c.decl = st.DeclaredType(i);
        }
    }
    // The field types that the columns tell (their table's column types, their declarations); ftUnknown
    // where only the values can tell (expressions, UNION columns).
    QHash<QString, QHash<QString, TFieldType>> tableColumns;
    std::vector<TFieldType> types(n, ftUnknown);
    for (int i = 0; i < n; ++i) {
        const Column &c = columns[i];
        TFieldType type = ftUnknown;
        if (!c.table.isEmpty()) {
            // Column information is fetched once per table, however many of its columns the result
            // has.
            auto known = tableColumns.find(c.table);
            if (known == tableColumns.end()) {
                QHash<QString, TFieldType> byName;
                for (const ColumnInfo &info : m_connection->Columns(c.table))
                    byName.insert(info.name.toUpper(), info.type);
                known = tableColumns.insert(c.table, byName);
            }
            type = known->value(c.column.toUpper(), ftUnknown);
        }
        if (type == ftUnknown && !compound)
            type = FieldTypeFromDeclaration(c.decl, false);
        types[i] = type;
    }

    // Values of typed columns are read in their field's form at once; the others as stored, until their
    // values have told the type.
    std::vector<QVariantList> raw;
    while (st.Step()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << (types[i] != ftUnknown ? StoredInFieldForm(st, i, types[i]) : st.Value(i));
        raw.push_back(std::move(row));
    }
    // Remembers which columns were read as stored, because their values still have to be converted
    // once the type is known.
    std::vector<int> typedByValues;
    for (int i = 0; i < n; ++i)
        if (types[i] == ftUnknown) {
            types[i] = TypeFromValues(raw, i);
            typedByValues.push_back(i);
        }

    std::vector<std::unique_ptr<TField>> fields;
    for (int i = 0; i < n; ++i) {
        const Column &c = columns[i];
        const TFieldType type = types[i];
        // Keep the field object (and the handlers on it) of a column that keeps its name and place.
        std::unique_ptr<TField> field;
        // A field pointer held by a caller stays valid over a requery only under this condition.
        // Fields that do not match in place and name are destroyed when m_fields is replaced
        // below.
        if (i < static_cast<int>(m_fields.size()) && m_fields[i] &&
            m_fields[i]->m_name.compare(c.name, Qt::CaseInsensitive) == 0)
            field = std::move(m_fields[i]);
        else
            field.reset(new TField(this, i, c.name, type));
        field->m_name = c.name;
        field->m_type = type;
        field->m_index = i;
        field->m_table = c.table;
        field->m_column = c.column;
        // A column that comes from no table, such as an expression, has nowhere to be written back
        // to.
        field->m_readOnly = c.table.isEmpty();
        fields.push_back(std::move(field));
    }
    m_fields = std::move(fields);
    m_fieldIndex.clear();
    // The first field of a name wins. Columns A, A and A_1 become A, A_1 and A_1, and looking up
    // A_1 then finds the second column.
    for (int i = 0; i < n; ++i)
        if (const QString key = m_fields[i]->m_name.toUpper(); !m_fieldIndex.contains(key))
            m_fieldIndex.insert(key, i);

    m_rows.clear();
    m_rows.reserve(raw.size());
    for (QVariantList &values : raw) {
        auto row = std::make_unique<Row>();
        for (int i : typedByValues)
            FieldValue::MakeFieldForm(m_fields[i]->m_type, values[i]);
        row->values = std::move(values);
        // KeyCondition searches by these values, so they have to match what the database holds for
        // the row.
        row->original = row->values;
        m_rows.push_back(std::move(row));
    }
    LinkTables();
    // The filter statement was prepared over the previous column names and types, so it has to be
    // built again.
    m_filterProgram.reset();
}

// Groups the fields by the table they come from and works out, for each table, whether a row can
// be found by its primary key. Posting and deleting work from these links.
void TADODataSet::LinkTables()
{
    m_tables.clear();
    for (int i = 0; i < FieldCount(); ++i) {
        const TField &f = *m_fields[i];
        if (f.m_table.isEmpty())
            continue;
        auto it = std::find_if(m_tables.begin(), m_tables.end(),
                               [&](const TableLink &l) { return l.table == f.m_table; });
        if (it == m_tables.end()) {
            m_tables.push_back(TableLink{f.m_table, {}, {}, {}});
            // Appending may move the vector's storage, so the iterator is taken afresh.
            it = m_tables.end() - 1;
        }
        it->fields.push_back(i);
    }
    for (TableLink &link : m_tables) {
        QList<ColumnInfo> columns = m_connection->Columns(link.table);
        std::vector<int> keys;
        bool complete = true;
        for (const ColumnInfo &c : columns) {
            if (!c.primaryKey)
                continue;
            auto f = std::find_if(link.fields.begin(), link.fields.end(), [&](int i) {
                return m_fields[i]->m_column.compare(c.name, Qt::CaseInsensitive) == 0;
            });
            // One missing key column is enough to give up the key: with a key of A and B and only
            // A selected, A alone could match several rows. KeyCondition then falls back to
            // comparing all the table's fields.
            if (f == link.fields.end()) {
                complete = false;
                break;
            }
            keys.push_back(*f);
            if (c.rowidAlias)
                link.rowidColumn = c.name;
        }
        if (complete && !keys.empty())
            link.keyFields = keys;
        else
            link.rowidColumn.clear();
    }
}

// Gathers the master's values once per rebuild, so they are not looked up again for each row.
// There are three outcomes: not linked, where all rows match; linked but not valid, where none
// does; and valid, where the values are compared.
TADODataSet::MasterKey TADODataSet::CurrentMasterKey() const
{
    MasterKey key;
    key.linked = m_master != nullptr && !m_masterFields.isEmpty() && !m_indexFields.isEmpty();
    if (!key.linked)
        return key;
    key.values = MasterValues();
    // The master is closed, has no current row or lacks a named field. The key stays linked but
    // not valid, so the detail set shows no rows.
    if (key.values.isEmpty())
        return key;
    // Surplus names on either side are ignored: two master fields against one index field make one
    // pair.
    const int pairs = static_cast<int>(std::min(m_masterFields.size(), m_indexFields.size()));
    for (int k = 0; k < pairs; ++k) {
        TField *detail = FindField(m_indexFields[k]);
        if (detail == nullptr)
            return key;
        key.indexes.push_back(detail->m_index);
        const QVariant &value = key.values[k];
        key.isNumber.push_back(!IsNullValue(value) && IsNumberVariant(value));
        key.numbers.push_back(key.isNumber.back() ? NumberOf(value) : 0.0);
    }
    key.valid = true;
    return key;
}

bool TADODataSet::MasterMatches(const Row &row, const MasterKey &key) const
{
    if (!key.linked)
        return true;
    if (!key.valid)
        return false;
    for (size_t k = 0; k < key.indexes.size(); ++k) {
        const QVariant &mine = row.values[key.indexes[k]];
        const QVariant &theirs = key.values[static_cast<int>(k)];
        // As in an SQL join, null matches nothing, not even another null.
        if (IsNullValue(mine) || IsNullValue(theirs))
            return false;
        // Compared as numbers when both sides are numbers, so an int 5 matches a double 5.0;
        // otherwise as text without regard to case.
        const std::optional<double> number = key.isNumber[k] ? FieldValue::NumberOf(mine) : std::nullopt;
        if (number) {
            if (*number != key.numbers[k])
                return false;
        } else if (mine.toString().compare(theirs.toString(), Qt::CaseInsensitive) != 0) {
            return false;
        }
    }
    return true;
}

// An empty list means there is no usable master row. One missing field discards the values
// gathered so far, so a caller does not get a list that is out of step with the field names.
QVariantList TADODataSet::MasterValues() const
{
    QVariantList values;
    if (m_master == nullptr || !m_master->Active() || m_master->CurrentValues() == nullptr)
        return values;
    for (const QString &name : m_masterFields) {
        TField *f = m_master->FindField(name);
        if (f == nullptr)
            return {};
        values << f->Value();
    }
    return values;
}

// A row is shown if it passes both the master link and the filter. The link is tested first, being
// the cheaper check.
bool TADODataSet::RowVisible(const Row &row, const MasterKey &key) const
{
    if (!MasterMatches(row, key))
        return false;
    if (!m_filtered || m_filter.trimmed().isEmpty())
        return true;
    // Prepared when the first row is tested and kept for the following ones, until the filter text
    // or the columns change.
    if (!m_filterProgram) {
        QStringList columns;
        // Parameter numbers follow field order, which is the order in which row.values is bound.
        // NOCASE makes text comparisons ignore case for ASCII letters. With fields ID and NAME and
        // the filter ID > 3 the statement is SELECT (ID > 3) FROM (SELECT ?1 AS "ID", ?2 COLLATE
        // NOCASE AS "NAME").
        for (int i = 0; i < FieldCount(); ++i)
            columns << QStringLiteral("?%1%2 AS %3")
                           .arg(i + 1)
                           .arg(IsStringType(m_fields[i]->m_type) ? QStringLiteral(" COLLATE NOCASE")
                                                                  : QString())
                           .arg(QuoteName(m_fields[i]->m_name));
        auto program = std::make_unique<FilterProgram>();
        // Both texts are filled in by a single arg call, so a %2 within the filter itself, as in
        // LIKE '%2', is not taken for a placeholder.
        program->statement = std::make_unique<SqliteStatement>(
            m_connection->Handle(),
            QStringLiteral("SELECT (%1) FROM (SELECT %2)").arg(m_filter, columns.join(QStringLiteral(", "))));
        const_cast<TADODataSet *>(this)->m_filterProgram = std::move(program);
    }
    SqliteStatement &st = *m_filterProgram->statement;
    // SQLite refuses new bindings on a statement that has been stepped and not reset.
    st.Reset();
    st.Bind(row.values);
    // A condition that comes out as NULL converts to 0 and hides the row, just as WHERE would.
    bool visible = st.Step() && st.Value(0).toDouble() != 0;
    st.Reset();
    return visible;
}

// Selects the visible rows again. The view holds plain pointers to rows owned by m_rows, in the
// same order. No event is sent, which leaves the notification to the caller.
void TADODataSet::RebuildView(bool keepPosition)
{
    // Must be read before the view is cleared, as CurrentRow looks it up there.
    Row *current = keepPosition ? CurrentRow() : nullptr;
    m_view.clear();
    const MasterKey key = CurrentMasterKey();
    for (auto &row : m_rows)
        if (RowVisible(*row, key))
            m_view.push_back(row.get());
    int pos = 0;
    if (current != nullptr) {
        auto it = std::find(m_view.begin(), m_view.end(), current);
        // If the former row is no longer visible, the cursor goes to the first one.
        pos = it != m_view.end() ? static_cast<int>(it - m_view.begin()) : 0;
    }
    m_pos = m_view.empty() ? -1 : pos;
    m_bof = true;
    m_eof = m_view.empty();
}

void TADODataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// Called before moves, searches, filter changes and requeries. It posts a pending edit, so any of
// these can write to the database and can fail with the errors of Post.
void TADODataSet::CheckBrowseMode()
{
    CheckActive();
    if (m_state == dsEdit || m_state == dsInsert)
        Post();
}

// Null when the view is empty or the position lies outside it, so callers that allow an empty set
// must check.
TADODataSet::Row *TADODataSet::CurrentRow() const
{
    if (m_pos < 0 || m_pos >= static_cast<int>(m_view.size()))
        return nullptr;
    return m_view[m_pos];
}

const QVariantList *TADODataSet::CurrentValues() const
{
    Row *row = CurrentRow();
    return row != nullptr ? &row->values : nullptr;
}

// Counts the visible rows, not all the loaded ones; a closed set gives -1.
int TADODataSet::RecordCount() const
{
    return Active() ? static_cast<int>(m_view.size()) : -1;
}

// Counts from 1; 0 means closed or without a current row.
int TADODataSet::RecNo() const
{
    return Active() && m_pos >= 0 ? m_pos + 1 : 0;
}

// Out-of-range positions are clamped: index 9 in a view of 4 rows goes to 3. Scrolled is sent only
// if the position really changed. The begin and end flags get default values here, which the
// moving methods adjust afterwards.
void TADODataSet::SetPosition(int viewIndex)
{
    int old = m_pos;
    m_pos = m_view.empty() ? -1 : std::clamp(viewIndex, 0, static_cast<int>(m_view.size()) - 1);
    m_bof = m_pos <= 0;
    m_eof = m_view.empty();
    if (old != m_pos)
        Notify(TDataEvent::Scrolled);
}

void TADODataSet::SetRecNo(int recNo)
{
    CheckBrowseMode();
    SetPosition(recNo - 1);
    m_bof = m_eof = m_view.empty();
}

void TADODataSet::First()
{
    CheckBrowseMode();
    SetPosition(0);
    m_bof = true;
}

// Sets the end flag while the cursor stands on the last row, so a backward loop can start from
// here at once.
void TADODataSet::Last()
{
    CheckBrowseMode();
    SetPosition(static_cast<int>(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.empty();
}

// On the last row the cursor stays where it is and only the end flag is set. With 3 rows, two
// calls reach row 3 and the third sets the flag, so a loop running until the end flag handles the
// last row too.
void TADODataSet::Next()
{
    CheckBrowseMode();
    if (m_pos + 1 < static_cast<int>(m_view.size())) {
        SetPosition(m_pos + 1);
        m_bof = false;
    } else {
        m_eof = true;
    }
}

// Mirrors Next: arriving on the first row does not yet set the begin flag; a further call does.
void TADODataSet::Prior()
{
    CheckBrowseMode();
    if (m_pos > 0) {
        SetPosition(m_pos - 1);
        m_bof = false;
        m_eof = false;
    } else {
        m_bof = true;
    }
}

// Goes row by row, so listeners hear of each step. From row 1 of 3, MoveBy(5) moves twice, sets
// the end flag with the third call and stops.
void TADODataSet::MoveBy(int distance)
{
    for (; distance > 0 && !m_eof; --distance)
        Next();
    for (; distance < 0 && !m_bof; ++distance)
        Prior();
}

TField *TADODataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_fields[index].get();
}

// Returns null for an unknown name, where FieldByName throws. The pointer still belongs to the
// data set.
TField *TADODataSet::FindField(const QString &name) const
{
    // Most callers name a field as it is keyed (upper case, no blanks): found without a new text.
    auto exact = m_fieldIndex.constFind(name);
    if (exact != m_fieldIndex.cend())
        return m_fields[*exact].get();
    auto it = m_fieldIndex.constFind(name.trimmed().toUpper());
    return it != m_fieldIndex.cend() ? m_fields[*it].get() : nullptr;
}

TField *TADODataSet::FieldByName(const QString &name) const
{
    TField *f = FindField(name);
    if (f == nullptr)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return f;
}

QStringList TADODataSet::FieldNames() const
{
    QStringList names;
    for (const auto &f : m_fields)
        names << f->m_name;
    return names;
}

// Does nothing if an edit or insert is already under way, so pending values are not overwritten.
// With no visible row it starts an insert instead.
void TADODataSet::Edit()
{
    CheckActive();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    if (m_view.empty()) {
        Insert();
        return;
    }
    // Editing works on a copy, so Cancel merely has to drop it.
    m_buffer = CurrentRow()->values;
    m_state = dsEdit;
    Notify(TDataEvent::StateChanged);
}

// Starts a new record that exists only in the buffer; m_view and m_rows gain a row when PostInsert
// has succeeded.
void TADODataSet::StartInsert(bool append)
{
    CheckBrowseMode();
    m_buffer.clear();
    for (int i = 0; i < FieldCount(); ++i)
        m_buffer << QVariant();
    QVariantList master = MasterValues();
    // The linked fields are filled from the master's current row, so that the new record belongs
    // to it. Without a usable master row the list is empty and they stay null.
    for (int k = 0; k < master.size() && k < m_indexFields.size(); ++k)
        if (TField *f = FindField(m_indexFields[k]))
            m_buffer[f->m_index] = ConvertToField(*f, master[k]);
    // -1 puts the new row at the end; otherwise it goes in front of the current row.
    m_insertAt = append || m_pos < 0 ? -1 : m_pos;
    m_state = dsInsert;
    Notify(TDataEvent::StateChanged);
}

void TADODataSet::Insert()
{
    StartInsert(false);
}

void TADODataSet::Append()
{
    StartInsert(true);
}

void TADODataSet::Cancel()
{
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    m_buffer.clear();
    m_state = dsBrowse;
    // The state is back to browse before either event goes out. Linked detail sets ignore the
    // first and rebuild on the second, which may undo key values they had seen change.
    Notify(TDataEvent::StateChanged);
    Notify(TDataEvent::RecordChanged);
}

// Builds the WHERE condition that finds a row in its table, from the values it was last read or
// posted with, so an edited key still finds the old row. The values are appended to params, whose
// order must follow the question marks in the finished statement.
QString TADODataSet::KeyCondition(const TableLink &link, const Row &row, QVariantList &params) const
{
    QStringList parts;
    const std::vector<int> &fields = link.keyFields.empty() ? link.fields : link.keyFields;
    for (int i : fields) {
        const QVariant &v = row.original[i];
        // In SQL a comparison with = NULL is not true for any row, so null needs its own form and
        // binds no parameter.
        if (IsNullValue(v)) {
            parts << QuoteName(m_fields[i]->m_column) + QStringLiteral(" IS NULL");
        } else {
            parts << QuoteName(m_fields[i]->m_column) + QStringLiteral(" = ?");
            params << v;
        }
    }
    QString condition = parts.join(QStringLiteral(" AND "));
    if (!link.keyFields.empty())
        return condition;
    // Without its key the row is found by the values it was read with; the first such row is meant.
    return QStringLiteral("rowid = (SELECT rowid FROM %1 WHERE %2 LIMIT 1)")
        .arg(QuoteName(link.table), condition);
}

// Writes the differences between buffer and row, with one UPDATE per table concerned. In a join
// with changes to columns of two tables, both statements run in one transaction, so either both
// take effect or neither does.
void TADODataSet::PostUpdate(Row &row)
{
    std::vector<std::pair<const TableLink *, std::vector<int>>> changes;
    for (const TableLink &link : m_tables) {
        std::vector<int> changed;
        for (int i : link.fields)
            if (!SameValue(m_buffer[i], row.values[i]))
                changed.push_back(i);
        if (!changed.empty())
            changes.emplace_back(&link, changed);
    }
    // Posting an unchanged record does not touch the database.
    if (changes.empty())
        return;
    m_connection->BeginTrans();
    try {
        for (const auto &[link, changed] : changes) {
            QStringList sets;
            QVariantList params;
            for (int i : changed) {
                sets << QuoteName(m_fields[i]->m_column) + QStringLiteral(" = ?");
                params << m_buffer[i];
            }
            // Must come after the loop above: the SET values stand first in the statement, and the
            // key values are appended behind them.
            QString where = KeyCondition(*link, row, params);
            QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                              .arg(QuoteName(link->table), sets.join(QStringLiteral(", ")), where);
            // No row hit means the row was deleted or its key values changed since it was read.
            // The exception also undoes the updates already made for other tables.
            if (m_connection->Execute(sql, params) == 0)
                throw EDatabaseError(
                    QStringLiteral("Row cannot be located for updating. Some values may have "
                                   "been changed since it was last read."));
        }
        m_connection->CommitTrans();
    } catch (...) {
        m_connection->RollbackTrans();
        // Passing the exception on keeps Post from clearing the buffer, so the set stays in edit
        // state with the user's values.
        throw;
    }
}

// Inserts into the single table that has values in the buffer, then takes the stored row back into
// the buffer and into the view.
void TADODataSet::PostInsert()
{
    const TableLink *target = nullptr;
    for (const TableLink &link : m_tables) {
        bool hasValue = std::any_of(link.fields.begin(), link.fields.end(),
                                    [&](int i) { return !IsNullValue(m_buffer[i]); });
        if (!hasValue)
            continue;
        if (target != nullptr)
            throw EDatabaseError(QStringLiteral("Cannot insert a row into the columns of several tables"));
        target = &link;
    }
    // A record with nothing filled in is still allowed when there is just one table to choose; it
    // becomes INSERT ... DEFAULT VALUES.
    if (target == nullptr && m_tables.size() == 1)
        target = &m_tables.front();
    if (target == nullptr)
        throw EDatabaseError(QStringLiteral("Cannot insert a row: the data set has no table to insert into"));

    QStringList names, marks;
    QVariantList params;
    for (int i : target->fields) {
        // Null columns are left out of the statement, so that the database's defaults apply to
        // them.
        if (IsNullValue(m_buffer[i]))
            continue;
        names << QuoteName(m_fields[i]->m_column);
        marks << QStringLiteral("?");
        params << m_buffer[i];
    }
    QString sql = names.isEmpty()
                      ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuoteName(target->table))
                      : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(QuoteName(target->table), names.join(QStringLiteral(", ")),
                                 marks.join(QStringLiteral(", ")));
    m_connection->Execute(sql, params);
    // Read directly after the INSERT, before another one on this connection can replace it.
    qint64 rowid = m_connection->LastInsertRowId();

    // Read the stored row back: the database's key and defaults become the row's values.
    QStringList selected;
    for (int i : target->fields)
        selected << QuoteName(m_fields[i]->m_column);
    SqliteStatement back(m_connection->Handle(),
                         QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                             .arg(selected.join(QStringLiteral(", ")), QuoteName(target->table)));
    back.Bind({rowid});
    if (back.Step()) {
        int k = 0;
        // The result columns were selected in the order of target->fields, so k runs in step with
        // i. If no row comes back, the buffer keeps the values as entered.
        for (int i : target->fields)
            m_buffer[i] = FieldValue::FromStored(m_fields[i]->m_type, back.Value(k++));
    }

    auto row = std::make_unique<Row>();
    row->values = m_buffer;
    row->original = m_buffer;
    // The plain pointer is taken before ownership moves to m_rows. It stays valid when m_rows
    // grows, because each row is allocated on its own.
    Row *raw = row.get();
    if (m_insertAt >= 0 && m_insertAt < static_cast<int>(m_view.size())) {
        // With a filter or master link, positions in m_view and m_rows differ, so the place in
        // m_rows is found through the row pointer. The new row is not tested against filter or
        // link here; that happens at the next rebuild.
        Row *before = m_view[m_insertAt];
        auto it =
            std::find_if(m_rows.begin(), m_rows.end(), [&](const auto &r) { return r.get() == before; });
        m_rows.insert(it, std::move(row));
        m_view.insert(m_view.begin() + m_insertAt, raw);
        m_pos = m_insertAt;
    } else {
        m_rows.push_back(std::move(row));
        m_view.push_back(raw);
        m_pos = static_cast<int>(m_view.size()) - 1;
    }
    m_bof = m_eof = false;
}

// Writes the pending record to the database first and changes the row in memory only afterwards.
// If the database step throws, state and buffer stay as they are, and the caller can correct the
// values or cancel. In browse state it does nothing.
void TADODataSet::Post()
{
    CheckActive();
    if (m_state == dsEdit) {
        Row *row = CurrentRow();
        PostUpdate(*row);
        row->values = m_buffer;
        row->original = m_buffer;
    } else if (m_state == dsInsert) {
        PostInsert();
    } else {
        return;
    }
    // The state is settled before the events go out, so listeners read the stored row and not the
    // buffer.
    m_buffer.clear();
    m_state = dsBrowse;
    Notify(TDataEvent::StateChanged);
    Notify(TDataEvent::DataSetChanged);
}

// During an insert only the new record is dropped and the current row stays. During an edit the
// changes are dropped and the row itself is then deleted.
void TADODataSet::Delete()
{
    CheckActive();
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (m_state == dsEdit)
        Cancel();
    Row *row = CurrentRow();
    if (row == nullptr)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    // The first writable field decides the table. For a join, only that table's row is deleted
    // from the database, while the joined row disappears from the view.
    auto editable =
        std::find_if(m_fields.begin(), m_fields.end(), [](const auto &f) { return !f->m_readOnly; });
    if (editable == m_fields.end())
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    const QString table = (*editable)->m_table;
    const TableLink &link =
        *std::find_if(m_tables.begin(), m_tables.end(), [&](const TableLink &l) { return l.table == table; });
    QVariantList params;
    QString where = KeyCondition(link, *row, params);
    // The database comes first: if no row is hit, the exception leaves the row in the view.
    if (m_connection->Execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(QuoteName(link.table), where),
                              params) == 0)
        throw EDatabaseError(QStringLiteral("Row cannot be located for deletion."));
    int pos = m_pos;
    m_view.erase(m_view.begin() + pos);
    m_rows.erase(std::find_if(m_rows.begin(), m_rows.end(), [&](const auto &r) { return r.get() == row; }));
    // The same index now holds the following row; after deleting the last one, the cursor steps
    // back. Deleting row 3 of 3 leaves index 1, the second row.
    m_pos = m_view.empty() ? -1 : std::min(pos, static_cast<int>(m_view.size()) - 1);
    m_eof = m_view.empty();
    m_bof = m_pos <= 0;
    Notify(TDataEvent::DataSetChanged);
}

// Searches the visible rows from the first one, wherever the cursor stands, and moves to the first
// match. Without a match the cursor stays, although a pending edit has been posted by then. An
// unknown field name throws.
bool TADODataSet::Locate(const QString &keyFields, const QVariant &keyValues, int options)
{
    CheckBrowseMode();
    QStringList names = SplitNames(keyFields);
    if (names.isEmpty())
        return false;
    // With one field the key is the value itself; with several it has to be a list in the order of
    // the names. If the list is too short, no row matches.
    QVariantList keys = names.size() > 1 ? keyValues.toList() : QVariantList{keyValues};
    std::vector<TField *> fields;
    for (const QString &n : names)
        fields.push_back(FieldByName(n));
    const bool partial = (options & loPartialKey) != 0;
    const Qt::CaseSensitivity cs =
        (options & loCaseInsensitive) != 0 ? Qt::CaseInsensitive : Qt::CaseSensitive;
    auto matches = [&](const QVariant &value, const QVariant &key, TFieldType type) {
        // A null key finds null values and nothing else.
        if (IsNullValue(key))
            return IsNullValue(value);
        if (IsNullValue(value))
            return false;
        // Text comparison, the only case where partial keys and case matter: with loPartialKey,
        // "Sm" finds "Smith".
        if (IsStringType(type) || (!IsNumberVariant(key) && !IsNumberVariant(value))) {
            QString a = value.toString(), b = key.toString();
            return partial ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
        }
        double k = 0;
        if (IsNumberVariant(key)) {
            k = NumberOf(key);
        } else {
            // A text key for a numeric field is read with a decimal point first and then by
            // platform::TryStrToFloat; if neither can read it, the row does not match.
            bool ok = false;
            k = key.toString().trimmed().toDouble(&ok);
            if (!ok && !platform::TryStrToFloat(key.toString(), k))
                return false;
        }
        return NumberOf(value) == k;
    };
    for (int r = 0; r < static_cast<int>(m_view.size()); ++r) {
        bool all = true;
        for (size_t k = 0; k < fields.size() && all; ++k)
            all =
                k < static_cast<size_t>(keys.size()) &&
                matches(m_view[r]->values[fields[k]->m_index], keys[static_cast<int>(k)], fields[k]->m_type);
        if (all) {
            SetPosition(r);
            m_eof = false;
            m_bof = r == 0;
            return true;
        }
    }
    return false;
}

void TADODataSet::SetFilter(const QString &filter)
{
    m_filter = filter;
    // Dropped even while filtering is off, so that switching it on later does not run the old
    // condition.
    m_filterProgram.reset();
    if (Active() && m_filtered) {
        CheckBrowseMode();
        RebuildView(false);
        Notify(TDataEvent::DataSetChanged);
    }
}

// Setting the same value again returns early, which spares a rebuild and keeps the cursor in
// place.
void TADODataSet::SetFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    m_filtered = filtered;
    if (Active()) {
        CheckBrowseMode();
        RebuildView(false);
        Notify(TDataEvent::DataSetChanged);
    }
}

QVariant TADODataSet::ConvertToField(const TField &field, const QVariant &value) const
{
    return FieldValue::ForField(field.m_type, value, FieldValue::Origin::Edit);
}

// While this object lives, the fields of the data set read the record with this number, counted
// from 1, without moving the cursor or sending events. The earlier position is kept so that peeks
// can be nested, provided they end in reverse order.
TADODataSet::TRowPeek::TRowPeek(const TADODataSet &dataSet, int recNo)
    : m_dataSet(dataSet), m_previous(dataSet.m_peekPos)
{
    m_dataSet.m_peekPos = recNo - 1;
}

TADODataSet::TRowPeek::~TRowPeek()
{
    m_dataSet.m_peekPos = m_previous;
}

// The returned id is what RemoveListener needs. Ids count upwards and are not handed out again
// after a removal.
int TADODataSet::AddListener(Listener listener)
{
    int id = m_nextListener++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void TADODataSet::RemoveListener(int id)
{
    m_listeners.erase(id);
}

// Calls pair with those that raised the count, and only the last one releases the events. However
// many were held back, listeners get a single DataSetChanged; surplus calls have no effect.
void TADODataSet::EnableControls()
{
    if (m_disableCount > 0 && --m_disableCount == 0 && m_heldBack) {
        m_heldBack = false;
        Notify(TDataEvent::DataSetChanged);
    }
}

void TADODataSet::Notify(TDataEvent event)
{
    // Destroying goes through even while events are held back, because linked sets would otherwise
    // keep a pointer to a dead object.
    if (m_disableCount > 0 && event != TDataEvent::Destroying) {
        m_heldBack = true;
        return;
    }
    // The listeners are called from a copy, since one of them may add or remove listeners and so
    // change the container during the loop. One that is removed in the meantime is still called in
    // this round.
    std::vector<Listener> listeners;
    for (const auto &[id, l] : m_listeners)
        listeners.push_back(l);
    for (const Listener &l : listeners)
        l(event);
}
