// Data sets of the ADO layer: the rows of one query copied into memory, walked with a cursor, filtered,
// linked as a detail to a master data source, and edited, appended and deleted with each change posted
// back at once to the table its columns come from, by that table's key.
//
// What callers rely on:
// - Fields take their type from the declared column type (TADOTypes.h); expressions, aggregates and the
//   columns of UNION queries take it from their values (integers, floats, texts; all null reads as
//   integer). Such columns are read-only, as are all columns of a UNION.
// - A row is posted back by the primary key of its table when the query selects it (normally the
//   auto-increment ITEMID or ID); otherwise by the values of all selected columns of that table as read.
//   Columns of several tables in one row post to each table; Insert and Delete need the columns of one
//   table (Delete takes the table of the first editable field).
// - Post after Append/Insert reads the stored row back, so auto-increment keys and defaults are there.
// - Moving the cursor, Requery, Locate and filtering post a pending edit first; Close and Cancel drop it.
// - Field objects (with their handlers and labels) live as long as the data set and are kept across
//   Close, Open and Requery for every column whose name stays; a caller may hold TField pointers.
// - A detail data set (MasterSource with MasterFields and IndexFieldNames, ';' between names) shows only
//   the rows whose index fields equal the master's current master fields, and a new detail row gets them.
// - Filter is an SQL condition over the data set's column names ("OWNER = 5", "NAME LIKE 'a%'"), evaluated
//   on the rows in memory; text columns compare without regard to case.
// - OnGetText / OnSetText of a field turn its value into display text and entered text back into a value;
//   DisplayText() and SetText() go through them, so grids and editors show the user's units.
#pragma once

#include "datastore/TADOTypes.h"
#include "platform/TDateTime.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class SqliteConnection;
class TADODataSet;

class TField
{
public:
    using GetTextEvent = std::function<void(TField *sender, QString &text, bool displayText)>;
    using SetTextEvent = std::function<void(TField *sender, const QString &text)>;

    QString FieldName() const { return m_name; }
    TFieldType DataType() const { return m_type; }
    int Index() const { return m_index; }
    TADODataSet *DataSet() const { return m_dataSet; }
    bool ReadOnly() const;

    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_name : m_displayLabel; }
    void SetDisplayLabel(const QString &label) { m_displayLabel = label; }

    // The current row's value: QString, int, qlonglong, bool, double (also day numbers of date-times),
    // QByteArray, or an invalid QVariant for null. An edited value shows while the row is edited.
    QVariant Value() const;
    bool IsNull() const;
    QString AsString() const; // null gives the empty text; date-times as DateTimeToStr, floats as FloatToStr
    int AsInteger() const;    // null gives 0
    qint64 AsLargeInt() const;
    double AsFloat() const;
    bool AsBoolean() const; // any non-zero number is true
    TDateTime AsDateTime() const;

    // Setting needs the data set in edit or insert state (EDatabaseError otherwise); the value is converted
    // to the field's type as FieldValue.h says (EConvertError for a text that is no value of that type and
    // for a value out of its range).
    void SetValue(const QVariant &value);
    void SetAsString(const QString &value) { SetValue(value); }
    void SetAsInteger(int value) { SetValue(value); }
    void SetAsFloat(double value) { SetValue(value); }
    void SetAsBoolean(bool value) { SetValue(value); }
    void SetAsDateTime(TDateTime value) { SetValue(value.Val()); }
    void Clear() { SetValue(QVariant()); }

    QString DisplayText() const;       // OnGetText with displayText true, else AsString
    QString Text() const;              // OnGetText with displayText false, else AsString
    void SetText(const QString &text); // OnSetText, else SetAsString

    GetTextEvent OnGetText;
    SetTextEvent OnSetText;

private:
    friend class TADODataSet;
    TField(TADODataSet *dataSet, int index, const QString &name, TFieldType type);

    TADODataSet *m_dataSet;
    int m_index;
    QString m_name;
    TFieldType m_type;
    QString m_displayLabel;
    // Where the column comes from; empty for expressions and UNION columns.
    QString m_table;
    QString m_column;
    bool m_readOnly = true;
};

// What a data set tells the controls bound to it and its detail data sets.
enum class TDataEvent {
    DataSetChanged, // opened, closed, re-queried, filtered, rows added or removed
    RecordChanged,  // values of the current row changed (edit, post, cancel)
    Scrolled,       // the current row moved
    StateChanged,   // browse, edit, insert or inactive
    Destroying      // the data set is going away; forget it
};

class TDataSource
{
public:
    explicit TDataSource(TADODataSet *dataSet) : m_dataSet(dataSet) {}
    TADODataSet *DataSet() const { return m_dataSet; }

private:
    friend class TADODataSet;
    TADODataSet *m_dataSet;
};

class TADODataSet
{
public:
    using Listener = std::function<void(TDataEvent)>;

    explicit TADODataSet(SqliteConnection *connection);
    ~TADODataSet();
    TADODataSet(const TADODataSet &) = delete;
    TADODataSet &operator=(const TADODataSet &) = delete;

    // Query and parameters (bound in order to the statement's placeholders).
    QString CommandText() const { return m_commandText; }
    void SetCommandText(const QString &sql); // closes the data set
    QVariantList Parameters() const { return m_params; }
    void SetParameters(const QVariantList &params) { m_params = params; }

    // Master and detail; the master source must outlive the link or announce its end (it does).
    void SetMasterSource(TDataSource *source);
    TDataSource *MasterSource() const;
    void SetMasterFields(const QString &names);
    void SetIndexFieldNames(const QString &names);

    void Open();
    void Close();
    void Requery(); // runs the query again and stands on the first row; field objects and handlers stay
    bool Active() const { return m_state != dsInactive; }
    TDataSetState State() const { return m_state; }

    int RecordCount() const; // visible rows; -1 when closed
    int RecNo() const;       // 1-based; 0 without a current row
    void SetRecNo(int recNo);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const { return RecordCount() <= 0; }
    void First();
    void Last();
    void Next();
    void Prior();
    void MoveBy(int distance);

    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    TField *Fields(int index) const;
    TField *FindField(const QString &name) const;   // case-insensitive; null when missing
    TField *FieldByName(const QString &name) const; // EDatabaseError "Field 'x' not found"
    QStringList FieldNames() const;

    void Edit();
    void Insert(); // before the current row
    void Append(); // after the last row
    void Post();
    void Cancel();
    void Delete();

    // ';' between several key fields, whose values then come as a QVariantList.
    bool Locate(const QString &keyFields, const QVariant &keyValues, int options);

    QString Filter() const { return m_filter; }
    void SetFilter(const QString &filter);
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool filtered);

    // Notifications are held back between DisableControls and EnableControls (nesting); EnableControls
    // then sends one DataSetChanged.
    void DisableControls() { ++m_disableCount; }
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }
    int AddListener(Listener listener);
    void RemoveListener(int id);

    TDataSource *DataSource() { return &m_source; }

    // Reading another row without moving the cursor: while a TRowPeek lives, the fields read the visible
    // row recNo (1-based), display handlers included; nothing is posted and no control is told. The row
    // being edited reads its edit buffer; a recNo outside the rows reads nulls. Views that paint many rows
    // (the shell's data-aware model) read through it. Peeks nest; the innermost one counts.
    class TRowPeek
    {
    public:
        TRowPeek(const TADODataSet &dataSet, int recNo);
        ~TRowPeek();
        TRowPeek(const TRowPeek &) = delete;
        TRowPeek &operator=(const TRowPeek &) = delete;

    private:
        const TADODataSet &m_dataSet;
        int m_previous;
    };

private:
    friend class TField;
    struct Row {
        QVariantList values;
        QVariantList original; // the values as last read from or written to the database
    };
    struct TableLink {
        QString table;
        std::vector<int> keyFields; // fields that hold the table's primary key, in key order
        std::vector<int> fields;    // every field that comes from the table
        QString rowidColumn;        // the key column that is the row id, when selected
    };

    void Materialise();
    void LinkTables();
    void RebuildView(bool keepPosition);
    // The master's current values and the detail's index fields, found once for a pass over the rows.
    struct MasterKey {
        bool linked = false; // a detail of a master
        bool valid = false;  // the master has a current row and every field exists
        QVariantList values;
        std::vector<double> numbers; // the values as numbers, where they are numbers
        std::vector<bool> isNumber;
        std::vector<int> indexes;
    };
    MasterKey CurrentMasterKey() const;
    bool RowVisible(const Row &row, const MasterKey &key) const;
    bool MasterMatches(const Row &row, const MasterKey &key) const;
    QVariantList MasterValues() const;
    void SetPosition(int viewIndex);
    void CheckBrowseMode(); // posts a pending edit
    void CheckActive() const;
    Row *CurrentRow() const;
    const QVariantList *CurrentValues() const;
    void Notify(TDataEvent event);
    void OnMasterEvent(TDataEvent event);
    void StartInsert(bool append);
    void PostUpdate(Row &row);
    void PostInsert();
    QString KeyCondition(const TableLink &link, const Row &row, QVariantList &params) const;
    QVariant ConvertToField(const TField &field, const QVariant &value) const;

    SqliteConnection *m_connection;
    TDataSource m_source;
    QString m_commandText;
    QVariantList m_params;
    TDataSetState m_state = dsInactive;
    std::vector<std::unique_ptr<TField>> m_fields;
    QHash<QString, int> m_fieldIndex; // upper-cased name to index
    std::vector<std::unique_ptr<Row>> m_rows;
    std::vector<Row *> m_view;      // visible rows in order
    int m_pos = -1;                 // index into m_view
    mutable int m_peekPos = NoPeek; // view index a TRowPeek reads, NoPeek without one
    static constexpr int NoPeek = -2;
    bool m_eof = true;
    bool m_bof = true;
    std::vector<TableLink> m_tables;

    // Edit and insert buffer.
    QVariantList m_buffer;
    int m_insertAt = -1; // view index the new row goes before; -1 appends

    QString m_filter;
    bool m_filtered = false;
    struct FilterProgram;
    std::unique_ptr<FilterProgram> m_filterProgram;

    TADODataSet *m_master = nullptr;
    int m_masterListener = -1;
    QStringList m_masterFields;
    QStringList m_indexFields;

    std::map<int, Listener> m_listeners;
    int m_nextListener = 1;
    int m_disableCount = 0;
    bool m_heldBack = false;
};
