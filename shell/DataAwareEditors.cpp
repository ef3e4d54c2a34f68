// The data-aware editors (see the header).
#include "DataAwareEditors.h"

#include "GuardedCall.h"
#include "ValueChecks.h"

#include "datastore/TADODataSet.h"
#include "platform/UserDialogs.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <algorithm>

// ----- TFieldDataLink

TFieldDataLink::TFieldDataLink(std::function<void(bool)> dataChanged) : m_dataChanged(std::move(dataChanged))
{
}

TFieldDataLink::~TFieldDataLink()
{
    Unbind();
}

void TFieldDataLink::SetDataSource(TDataSource *source)
{
    Unbind();
    m_source = source;
    m_dataSet = source != nullptr ? source->DataSet() : nullptr;
    if (m_dataSet != nullptr)
        m_listener = m_dataSet->AddListener([this](TDataEvent event) { OnDataEvent(event); });
    m_dataChanged(true);
}

void TFieldDataLink::SetDataField(const QString &field)
{
    m_field = field;
    m_dataChanged(true);
}

TField *TFieldDataLink::Field() const
{
    if (m_dataSet == nullptr || !m_dataSet->Active() || m_field.isEmpty())
        return nullptr;
    if (m_dataSet->RecNo() <= 0 && m_dataSet->State() != dsInsert)
        return nullptr;
    return m_dataSet->FindField(m_field);
}

bool TFieldDataLink::Write(const std::function<void(TField &)> &write)
{
    TField *field = Field();
    if (field == nullptr || field->ReadOnly())
        return false;
    struct Writing {
        bool &flag;
        ~Writing() { flag = false; }
    } writing{m_writing};
    m_writing = true;
    if (m_dataSet->State() == dsBrowse)
        m_dataSet->Edit();
    write(*field);
    return true;
}

void TFieldDataLink::Unbind()
{
    if (m_dataSet != nullptr && m_listener >= 0)
        m_dataSet->RemoveListener(m_listener);
    m_dataSet = nullptr;
    m_source = nullptr;
    m_listener = -1;
}

void TFieldDataLink::OnDataEvent(TDataEvent event)
{
    switch (event) {
    case TDataEvent::Destroying:
        m_dataSet = nullptr;
        m_source = nullptr;
        m_listener = -1;
        m_dataChanged(true);
        break;
    case TDataEvent::DataSetChanged:
    case TDataEvent::Scrolled:
        if (!m_writing)
            m_dataChanged(true);
        break;
    case TDataEvent::RecordChanged:
    case TDataEvent::StateChanged:
        if (!m_writing)
            m_dataChanged(false);
        break;
    }
}

// ----- TDBEditorCore

TDBEditorCore::TDBEditorCore(QWidget *editor, TDBEditorEvents &events, std::function<void(TField *)> show,
                             std::function<void(TField &)> store)
    : m_editor(editor), m_events(events), m_show(std::move(show)), m_store(std::move(store)),
      m_link([this](bool rowChanged) {
          if (m_link.DataSource() != nullptr)
              m_bound = true;
          // What the user is typing stays while only the row's values change (another editor stored, a
          // handler of the owner wrote a column); a new row always shows.
          if (!rowChanged && m_modified && m_editor->hasFocus())
              return;
          // A note was about the row before; the owner's own re-reading of the row while the editor
          // is being left keeps it.
          if (rowChanged && m_note != nullptr && !m_leaving)
              m_note->hide();
          Show();
      })
{
}

void TDBEditorCore::Show()
{
    if (!m_bound)
        return;
    struct Showing {
        bool &flag;
        ~Showing() { flag = false; }
    } showing{m_showing};
    m_showing = true;
    m_modified = false;
    m_pending = false;
    try {
        m_show(m_link.Field());
    } catch (...) {
        // A display handler that fails shows nothing; the editor must not let it out of Qt's dispatch.
        m_show(nullptr);
    }
}

bool TDBEditorCore::Store(bool report)
{
    if (!m_bound)
        return true;
    try {
        if (!m_link.Write(m_store)) {
            Show(); // nothing to store into: the change is undone
            return false;
        }
        m_pending = false;
        return true;
    } catch (...) {
        if (!report) {
            m_pending = true;
            return true;
        }
        ReportCurrentException(QString());
        Show();
        return false;
    }
}

void TDBEditorCore::UserChanged()
{
    if (m_showing)
        return;
    if (!m_modified) {
        TField *field = m_link.Field();
        m_before = field != nullptr ? field->Value() : QVariant();
    }
    m_modified = true;
    if (m_kind) {
        // A value that will be refused never stands in the field, not even while the user types it: the
        // owner may post the row before the editor is left.
        if (Refusal()) {
            if (m_bound)
                Restore(); // the field only: the user goes on typing
            m_pending = true;
            return;
        }
        m_pending = false;
    } else if (!Store(false)) {
        return;
    }
    if (m_events.OnChange)
        m_events.OnChange(m_editor);
}

std::optional<QString> TDBEditorCore::Refusal()
{
    auto *line = qobject_cast<QLineEdit *>(m_editor);
    if (!m_kind || line == nullptr)
        return std::nullopt;
    const QString text = line->text();
    if (std::optional<QString> refused = RefusedText(*m_kind, text))
        return refused;
    if (*m_kind == TValueKind::Name || text.trimmed().isEmpty()) {
        if (m_bound)
            Store(false);
        return std::nullopt;
    }
    std::optional<double> stored;
    if (m_bound) {
        // The field's entry handler turns the user's unit into the stored one; the stored value is what
        // the range is about.
        if (!Store(false) || m_pending)
            return std::nullopt;
        if (TField *field = m_link.Field(); field != nullptr && !field->IsNull())
            stored = field->AsFloat();
    } else {
        stored = TypedNumber(text);
    }
    return stored ? RefusedValue(*m_kind, *stored) : std::nullopt;
}

void TDBEditorCore::Restore()
{
    if (!m_bound) {
        if (auto *line = qobject_cast<QLineEdit *>(m_editor)) {
            m_showing = true;
            line->setText(m_beforeText);
            m_showing = false;
        }
        return;
    }
    try {
        m_link.Write([this](TField &field) { field.SetValue(m_before); });
    } catch (...) {
        // The value from before was stored once and is normally taken again; when it is not, the field
        // keeps what the note refused, and that is said.
        platform::ShowMessage(tr("The earlier value of %1 could not be put back.").arg(m_link.DataField()));
    }
}

void TDBEditorCore::ShowNote(const QString &text)
{
    QWidget *owner = m_editor->parentWidget();
    if (owner == nullptr)
        return;
    if (m_note == nullptr) {
        m_note = new QLabel(owner);
        m_note->setObjectName(m_editor->objectName() + QStringLiteral("Note"));
        m_note->setStyleSheet(QStringLiteral("QLabel { color: #b00000; background: #fff4f4; "
                                             "border: 1px solid #e0a0a0; padding: 1px 3px; }"));
    }
    m_note->setText(text);
    m_note->adjustSize();
    // Just below the field, within the part of its owner the diver sees (a page in a scroll area shows
    // only part of itself).
    const QRect seen =
        owner->visibleRegion().isEmpty() ? owner->rect() : owner->visibleRegion().boundingRect();
    const QRect field = m_editor->geometry();
    const int x = std::max(seen.left(), std::min(field.left(), seen.right() + 1 - m_note->width()));
    m_note->move(x, field.bottom() + 1);
    m_note->raise();
    m_note->show();
}

QString TDBEditorCore::Note() const
{
    return m_note != nullptr && !m_note->isHidden() ? m_note->text() : QString();
}

bool TDBEditorCore::KeyDown(QKeyEvent *event)
{
    if (!m_events.OnKeyDown)
        return false;
    if (m_pending)
        Store(false);
    int key = event->key();
    m_events.OnKeyDown(m_editor, key, event->modifiers());
    return key == 0;
}

void TDBEditorCore::Entered()
{
    if (auto *line = qobject_cast<QLineEdit *>(m_editor))
        m_beforeText = line->text();
}

void TDBEditorCore::Exit()
{
    struct Leaving {
        bool &flag;
        ~Leaving() { flag = false; }
    } leaving{m_leaving};
    m_leaving = true;
    if (const std::optional<QString> refused = m_modified ? Refusal() : std::nullopt) {
        Restore();
        m_pending = false;
        m_modified = false;
        ShowNote(*refused);
    } else {
        if (m_pending)
            Store(true);
        if (m_note != nullptr)
            m_note->hide();
    }
    if (!m_bound)
        m_modified = false; // Show resets it for a bound editor
    Show();                 // the display text of the stored value
    if (m_events.OnExit)
        m_events.OnExit(m_editor);
}

// ----- TDBLabel

TDBLabel::TDBLabel(QWidget *parent) : QLabel(parent), m_link([this](bool) { Show(); })
{
    // It shows a field's value, which no change of language touches.
    setProperty("showsData", true);
}

void TDBLabel::Show()
{
    QString text;
    try {
        if (TField *field = m_link.Field())
            text = field->DisplayText();
    } catch (...) {
        text.clear();
    }
    setText(text);
}

// ----- TDBEdit and TDBMaskEdit

TDBEdit::TDBEdit(QWidget *parent)
    : QLineEdit(parent),
      TDBEditorBinding(
          this,
          [this](TField *field) {
              setText(field == nullptr ? QString() : hasFocus() ? field->Text() : field->DisplayText());
          },
          [this](TField &field) { field.SetText(Text()); })
{
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (m_inKey)
            m_editedInKey = true;
        else
            m_core.UserChanged();
    });
}

QString TDBEdit::Text() const
{
    return text();
}

void TDBEdit::SetText(const QString &text)
{
    setText(text);
}

void TDBEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_core.KeyDown(event))
        return;
    // The change of a typed key is told once the line edit is done with the key, so that OnChange sees
    // the cursor where it ends and what it selects stays selected.
    m_inKey = true;
    m_editedInKey = false;
    QLineEdit::keyPressEvent(event);
    m_inKey = false;
    if (m_editedInKey)
        m_core.UserChanged();
}

void TDBEdit::focusInEvent(QFocusEvent *event)
{
    // The edit text replaces the display text before the base class selects it.
    if (!m_core.Modified())
        m_core.Show();
    m_core.Entered();
    QLineEdit::focusInEvent(event);
}

void TDBEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        m_core.Exit();
}

TDBMaskEdit::TDBMaskEdit(QWidget *parent) : TDBEdit(parent) {}

void TDBMaskEdit::SetEditMask(const QString &mask)
{
    // The class library's mask may carry its save-literals and blank parts after ';'.
    m_mask = mask.section(QLatin1Char(';'), 0, 0);
    static const QString qtMaskCharacters = QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\");
    QString qtMask;
    for (QChar c : m_mask) {
        if (c == QLatin1Char('0'))
            qtMask += QLatin1Char('9'); // a digit that must be there
        else if (c == QLatin1Char('9'))
            qtMask += QLatin1Char('0'); // a digit that may be there
        else {
            if (qtMaskCharacters.contains(c))
                qtMask += QLatin1Char('\\');
            qtMask += c;
        }
    }
    setInputMask(m_mask.isEmpty() ? QString() : qtMask + QStringLiteral("; "));
    setMaxLength(m_mask.isEmpty() ? 32767 : static_cast<int>(m_mask.size()));
}

QString TDBMaskEdit::Text() const
{
    // The shown text keeps a blank in every position without a digit; text() would drop them.
    return m_mask.isEmpty() ? text() : displayText();
}

// ----- TDBComboBox

TDBComboBox::TDBComboBox(QWidget *parent)
    : QComboBox(parent),
      TDBEditorBinding(
          this, [this](TField *field) { Show(field); }, [this](TField &field) { Store(field); })
{
    SetStyle(DropDown);
    connect(this, &QComboBox::activated, this, [this] { m_core.UserChanged(); });
}

void TDBComboBox::SetStyle(Style style)
{
    m_style = style;
    setEditable(style == DropDown);
    if (QLineEdit *edit = lineEdit()) {
        connect(edit, &QLineEdit::textEdited, this, [this] { m_core.UserChanged(); });
        edit->installEventFilter(this);
    }
    m_core.Show();
}

void TDBComboBox::SetSorted(bool sorted)
{
    m_sorted = sorted;
    SetItems(Items());
}

void TDBComboBox::SetItems(const QStringList &items)
{
    QStringList list = items;
    if (m_sorted)
        std::stable_sort(list.begin(), list.end(), [](const QString &a, const QString &b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
    {
        const QSignalBlocker quiet(this);
        clear();
        addItems(list);
    }
    m_core.Show();
}

QStringList TDBComboBox::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    return items;
}

QString TDBComboBox::Text() const
{
    if (isEditable())
        return currentText();
    return currentIndex() >= 0 ? itemText(currentIndex()) : QString();
}

void TDBComboBox::Show(TField *field)
{
    const QString text =
        field == nullptr ? QString() : (isEditable() && hasFocus() ? field->Text() : field->DisplayText());
    setCurrentIndex(text.isEmpty() ? -1 : findText(text, Qt::MatchFixedString));
    if (isEditable())
        setEditText(text);
}

void TDBComboBox::Store(TField &field)
{
    field.SetText(Text());
}

void TDBComboBox::keyPressEvent(QKeyEvent *event)
{
    if (!m_core.KeyDown(event))
        QComboBox::keyPressEvent(event);
}

bool TDBComboBox::eventFilter(QObject *watched, QEvent *event)
{
    // A drop-down's keys may reach its line edit directly.
    if (watched == lineEdit() && event->type() == QEvent::KeyPress)
        return m_core.KeyDown(static_cast<QKeyEvent *>(event));
    return QComboBox::eventFilter(watched, event);
}

void TDBComboBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        m_core.Exit();
}

// ----- TDBSpinEdit

TDBSpinEdit::TDBSpinEdit(QWidget *parent)
    : QDoubleSpinBox(parent), TDBEditorBinding(
                                  this,
                                  [this](TField *field) {
                                      if (field == nullptr) {
                                          setValue(minimum());
                                          lineEdit()->clear();
                                      } else {
                                          setValue(field->IsNull() ? minimum() : field->AsFloat());
                                      }
                                  },
                                  [this](TField &field) {
                                      if (decimals() == 0)
                                          field.SetValue(static_cast<qlonglong>(qRound64(value())));
                                      else
                                          field.SetValue(value());
                                  })
{
    setDecimals(0);
    setRange(0, 100);
    setSingleStep(1);
    connect(this, &QDoubleSpinBox::valueChanged, this, [this] { m_core.UserChanged(); });
}

void TDBSpinEdit::SetLimits(double minimum, double maximum)
{
    {
        const QSignalBlocker quiet(this); // clamping the shown value is no change by the user
        setRange(minimum, maximum);
    }
    m_core.Show();
}

void TDBSpinEdit::SetIncrement(double step)
{
    setSingleStep(step);
}

void TDBSpinEdit::SetDecimals(int decimals)
{
    {
        const QSignalBlocker quiet(this);
        setDecimals(decimals);
    }
    m_core.Show();
}

void TDBSpinEdit::SetValue(double value)
{
    const QSignalBlocker quiet(this);
    setValue(value);
}

void TDBSpinEdit::keyPressEvent(QKeyEvent *event)
{
    if (!m_core.KeyDown(event))
        QDoubleSpinBox::keyPressEvent(event);
}

void TDBSpinEdit::focusOutEvent(QFocusEvent *event)
{
    QDoubleSpinBox::focusOutEvent(event); // takes a typed number first
    if (event->reason() != Qt::PopupFocusReason)
        m_core.Exit();
}

// ----- TDBCheckBox

TDBCheckBox::TDBCheckBox(QWidget *parent)
    : QCheckBox(parent),
      TDBEditorBinding(
          this,
          [this](TField *field) {
              bool checked = false;
              if (field != nullptr)
                  checked = field->DataType() == ftBoolean
                                ? field->AsBoolean()
                                : field->AsString().compare(ValueChecked, Qt::CaseInsensitive) == 0;
              setChecked(checked);
          },
          [this](TField &field) {
              if (field.DataType() == ftBoolean)
                  field.SetValue(isChecked());
              else
                  field.SetText(isChecked() ? ValueChecked : ValueUnchecked);
          })
{
    connect(this, &QCheckBox::clicked, this, [this] { m_core.UserChanged(); });
}

void TDBCheckBox::keyPressEvent(QKeyEvent *event)
{
    if (!m_core.KeyDown(event))
        QCheckBox::keyPressEvent(event);
}

void TDBCheckBox::focusOutEvent(QFocusEvent *event)
{
    QCheckBox::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        m_core.Exit();
}
