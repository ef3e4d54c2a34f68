// Data-aware editors of the shell: single-field controls bound to one field of a data source's current
// row, in place of the component set's data-bound edits, combos, spin edits and check boxes. The pages of
// the logbook (simulation, log details, user, kit, boat, gear) build their forms from them.
//
// What every editor does:
// - It shows the field of the data set's current row and follows the row: moving the cursor, a re-query,
//   a post or a cancel shows the new value at once. Text editors show the field's display text
//   (OnGetText with displayText true) while they do not have the focus and its edit text (displayText
//   false) while they have it, so the fields' unit handlers show and take the user's units.
// - A change by the user puts the row into edit state (TADODataSet::Edit) and stores the value in the field
//   at once, text editors through the field's SetText (its OnSetText entry handler). The row is never
//   posted by an editor: the owner posts (a key-down or exit handler, moving the cursor, a re-query). A
//   text that the field does not take yet (a half-typed number) is kept in the editor and stored again
//   when the user leaves it; a text it never takes is reported then (plain message box) and the editor
//   shows the stored value again. An editor told the kind of value it takes (CheckValues, see ValueChecks.h)
//   also checks it when it is left: letters in a number, an emptied name or a value outside the kind's
//   range are refused with a note beside the field (no message box), the value from before the user's
//   change is put back, and the field never keeps the refused value. Editors only edit an existing row;
//   without a current row (no data set, closed, empty, unknown field) they show nothing and a change by the
//   user is undone.
// - Events as the owner wires them, each with the editor as sender: OnChange after a change by the user
//   (never when the editor only shows a value), OnKeyDown before the editor handles a key (setting the key
//   to 0 swallows it; Enter arrives as Qt::Key_Return or Qt::Key_Enter), OnExit after the editor lost the
//   focus and stored its value (not for the focus going to the editor's own pop-up list).
// - An editor and its data set may go in either order.
//
// The editors:
// - TDBLabel: the field's display text, read-only.
// - TDBEdit: a line edit; TDBMaskEdit: a line edit with an edit mask in the class library's notation
//   ('0' a digit that must be there, '9' a digit that may be there, any other character a literal kept in
//   the text). Its Text() holds every position (a blank where no digit was typed), so "99:99.99" always
//   gives 8 characters. Both also work unbound (no data source): they are then plain edits with the events.
// - TDBComboBox: fixed items, either a drop-down (items plus free text) or a drop-down list (items only);
//   with Sorted the items are kept in case-insensitive order. It shows the item matching the field's
//   display text (case-insensitive; none when no item matches) and stores the chosen item's text.
// - TDBSpinEdit: a spin edit with limits, a step and a number of decimals (0 for a whole-number edit);
//   shows the field's value (null and values outside the limits show the nearest limit) and stores the
//   number.
// - TDBCheckBox: ticked when the field holds ValueChecked ("True"), stores ValueChecked or ValueUnchecked
//   ("False"); a yes/no field stores the boolean.
//
// Using it:
//   auto *size = new TDBEdit(tab);
//   size->SetDataSource(db.GetDataSetSource(db.TreeSlot));
//   size->SetDataField("D_CUSTOM11");
//   size->OnKeyDown = [this](QObject *sender, int &key, Qt::KeyboardModifiers) { OnEnter(sender, key); };
//   auto *rate = new TDBComboBox(tab);
//   rate->SetStyle(TDBComboBox::DropDownList);
//   rate->SetItems({"2 sec", "4 sec"});
//   rate->OnChange = [this](QObject *) { RateChanged(); };
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

class TADODataSet;
class TDataSource;
class QKeyEvent;
class TField;
enum class TDataEvent;
enum class TValueKind;

using TNotifyEvent = std::function<void(QObject *sender)>;
using TKeyEvent = std::function<void(QObject *sender, int &key, Qt::KeyboardModifiers modifiers)>;

// The link of one control to one field of a data source: finds the field, hears the data set and tells
// the control when the value to show may have changed. Usable on its own by controls of other kinds.
class TFieldDataLink
{
public:
    // dataChanged runs when the control should show the field again, with true when the row itself may be
    // another one (moved, re-read, bound anew) and false when only its values or state changed; not for
    // the notifications of the link's own writes.
    explicit TFieldDataLink(std::function<void(bool rowChanged)> dataChanged);
    ~TFieldDataLink();
    TFieldDataLink(const TFieldDataLink &) = delete;
    TFieldDataLink &operator=(const TFieldDataLink &) = delete;

    void SetDataSource(TDataSource *source); // null unbinds
    TDataSource *DataSource() const { return m_source; }
    void SetDataField(const QString &field);
    QString DataField() const { return m_field; }
    TADODataSet *DataSet() const { return m_dataSet; }

    // The field when the data set is open and has a current row (or a row being inserted); else null.
    TField *Field() const;
    // Puts the data set into edit state and runs write (which sets the field); false, without running it,
    // when there is no field to write or the field is read-only. Throws what the field throws; the own
    // notifications of the write do not reach dataChanged.
    bool Write(const std::function<void(TField &)> &write);

private:
    void Unbind();
    void OnDataEvent(TDataEvent event);

    std::function<void(bool)> m_dataChanged;
    TDataSource *m_source = nullptr;
    TADODataSet *m_dataSet = nullptr;
    int m_listener = -1;
    QString m_field;
    bool m_writing = false;
};

// The events that the owner wires, with the editor as sender (see the top of this file).
struct TDBEditorEvents {
    TNotifyEvent OnChange;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
};

// The part that every editor shares: the link, the events and the store-on-change, store-on-exit rules.
class TDBEditorCore
{
    Q_DECLARE_TR_FUNCTIONS(TDBEditorCore)

public:
    // show puts the field's value (or nothing, for a null field pointer) into the widget; store writes the
    // widget's value into the field.
    TDBEditorCore(QWidget *editor, TDBEditorEvents &events, std::function<void(TField *)> show,
                  std::function<void(TField &)> store);

    TFieldDataLink &Link() { return m_link; }
    const TFieldDataLink &Link() const { return m_link; }
    void Show(); // shows the field without counting as a change by the user
    bool Showing() const { return m_showing; }
    bool Modified() const { return m_modified; }

    // Called by the widgets.
    void UserChanged();           // stores quietly, then OnChange
    bool KeyDown(QKeyEvent *key); // true when OnKeyDown swallowed the key
    void Entered();               // the focus came: the text a refused value gives way to
    void Exit();                  // stores (a refused value is reported), shows again, then OnExit

    // The kind of value the editor takes; checked when it is left.
    void SetValueKind(TValueKind kind) { m_kind = kind; }
    // The sentence beside the field after a refused value; empty while none shows.
    QString Note() const;

private:
    bool Store(bool report);
    // The check of the editor's value: its refusal, or nothing.
    std::optional<QString> Refusal();
    // Puts back the value from before the user's change, into the field or, unbound, into the widget.
    void Restore();
    void ShowNote(const QString &text);

    QWidget *m_editor;
    TDBEditorEvents &m_events;
    std::function<void(TField *)> m_show;
    std::function<void(TField &)> m_store;
    TFieldDataLink m_link;
    bool m_bound = false;    // a data source was set once: the editor shows its field from then on
    bool m_showing = false;  // the widget's change signals are the program's, not the user's
    bool m_modified = false; // the user changed the editor since it last showed the field
    bool m_pending = false;  // the field did not take the user's value yet
    bool m_leaving = false;  // Exit is running, the owner's exit handler with it
    std::optional<TValueKind> m_kind;
    QVariant m_before;    // the field's value when the user's change began
    QString m_beforeText; // the widget's text when the focus came, for an editor without a field
    QPointer<QLabel> m_note;
};

// Binding and events, the same on every editor.
class TDBEditorBinding : public TDBEditorEvents
{
public:
    void SetDataSource(TDataSource *source) { m_core.Link().SetDataSource(source); }
    TDataSource *DataSource() const { return m_core.Link().DataSource(); }
    void SetDataField(const QString &field) { m_core.Link().SetDataField(field); }
    QString DataField() const { return m_core.Link().DataField(); }
    TField *Field() const { return m_core.Link().Field(); }
    // The kind of value the editor takes (ValueChecks.h): checked when the editor is left.
    void CheckValues(TValueKind kind) { m_core.SetValueKind(kind); }
    // Runs what leaving the editor runs (store, check, OnExit), for an owner that closes while the
    // editor still has the focus.
    void LeaveEditor() { m_core.Exit(); }
    QString Note() const { return m_core.Note(); }

protected:
    TDBEditorBinding(QWidget *editor, std::function<void(TField *)> show, std::function<void(TField &)> store)
        : m_core(editor, *this, std::move(show), std::move(store))
    {
    }
    TDBEditorCore m_core;
};

class TDBLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TDBLabel(QWidget *parent = nullptr);
    void SetDataSource(TDataSource *source) { m_link.SetDataSource(source); }
    void SetDataField(const QString &field) { m_link.SetDataField(field); }
    TField *Field() const { return m_link.Field(); }

private:
    void Show();
    TFieldDataLink m_link;
};

class TDBEdit : public QLineEdit, public TDBEditorBinding
{
    Q_OBJECT
public:
    explicit TDBEdit(QWidget *parent = nullptr);
    // The editor's text: what the user sees, for a masked edit with every position.
    virtual QString Text() const;
    void SetText(const QString &text); // as shown by the program: no change event

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_inKey = false;       // a key press is being handled
    bool m_editedInKey = false; // and it changed the text
};

class TDBMaskEdit : public TDBEdit
{
    Q_OBJECT
public:
    explicit TDBMaskEdit(QWidget *parent = nullptr);
    // In the class library's notation (see the top of this file); also limits the length.
    void SetEditMask(const QString &mask);
    QString EditMask() const { return m_mask; }
    QString Text() const override;

private:
    QString m_mask;
};

class TDBComboBox : public QComboBox, public TDBEditorBinding
{
    Q_OBJECT
public:
    enum Style { DropDown, DropDownList };
    explicit TDBComboBox(QWidget *parent = nullptr);
    void SetStyle(Style style);
    Style GetStyle() const { return m_style; }
    void SetSorted(bool sorted);
    bool Sorted() const { return m_sorted; }
    void SetItems(const QStringList &items); // sorted when Sorted
    QStringList Items() const;
    QString Text() const; // the chosen item's text or the typed text

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override; // the line edit of a drop-down

private:
    void Show(TField *field);
    void Store(TField &field);
    Style m_style = DropDown;
    bool m_sorted = false;
};

class TDBSpinEdit : public QDoubleSpinBox, public TDBEditorBinding
{
    Q_OBJECT
public:
    explicit TDBSpinEdit(QWidget *parent = nullptr); // whole numbers 0 to 100, step 1
    // These show the field again; they never store into it.
    void SetLimits(double minimum, double maximum);
    void SetIncrement(double step);
    void SetDecimals(int decimals);
    double Value() const { return value(); }
    void SetValue(double value); // as shown by the program: no change event

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

class TDBCheckBox : public QCheckBox, public TDBEditorBinding
{
    Q_OBJECT
public:
    explicit TDBCheckBox(QWidget *parent = nullptr);
    QString ValueChecked = QStringLiteral("True");
    QString ValueUnchecked = QStringLiteral("False");

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};
