// The memo and the date editor of the item pages.
#include "PageEditors.h"

#include "datastore/TADODataSet.h"
#include "platform/RegionalSettings.h"

#include <QFocusEvent>
#include <QKeyEvent>

// Two editors tie a Qt widget to a data field through TDBEditorBinding: one callback shows the
// field, the other writes the widget's value back. Widget changes are reported to m_core, keys are
// offered to m_core first and reach Qt only if it declines them, and losing the focus ends in
// m_core.Exit().
TDBMemo::TDBMemo(QWidget *parent)
    : QPlainTextEdit(parent), TDBEditorBinding(
                                  this,
                                  [this](TField *field) {
                                      const QString text = field == nullptr ? QString() : field->AsString();
                                      // Setting equal text again would still reset the cursor and
                                      // the undo history.
                                      if (toPlainText() != text)
                                          setPlainText(text);
                                  },
                                  [this](TField &field) { field.SetText(toPlainText()); })
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] { m_core.UserChanged(); });
}

void TDBMemo::keyPressEvent(QKeyEvent *event)
{
    if (!m_core.KeyDown(event))
        QPlainTextEdit::keyPressEvent(event);
}

void TDBMemo::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    // A popup such as the context menu takes the focus only for a while, so the edit is not ended
    // then.
    if (event->reason() != Qt::PopupFocusReason)
        m_core.Exit();
}

TDBDateEdit::TDBDateEdit(QWidget *parent)
    : QDateEdit(parent), TDBEditorBinding(
                             this,
                             [this](TField *field) {
                                 if (field == nullptr || field->IsNull())
                                     setDate(minimumDate());
                                 else
                                     setDate(field->AsDateTime().Date());
                             },
                             // The day only: the time of day is dropped.
                             [this](TField &field) { field.SetAsDateTime(TDateTime::FromQDate(date())); })
{
    setCalendarPopup(true);
    setMinimumDate(QDate(1899, 12, 30));
    // Qt shows this text in place of the minimum date, which is how the null case above turns
    // blank.
    setSpecialValueText(QStringLiteral(" "));
    setDisplayFormat(platform::Regional().shortDateFormat);
    connect(this, &QDateEdit::dateChanged, this, [this] { m_core.UserChanged(); });
}

void TDBDateEdit::keyPressEvent(QKeyEvent *event)
{
    if (!m_core.KeyDown(event))
        QDateEdit::keyPressEvent(event);
}

void TDBDateEdit::focusOutEvent(QFocusEvent *event)
{
    QDateEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        m_core.Exit();
}
