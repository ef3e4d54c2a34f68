// Two data-aware editors that the item pages need beside the shell's set (DataAwareEditors.h), built on
// the same binding and with the same rules: a memo for the notes fields and a date editor for a date
// that keeps no time of day (the gear's purchase date).
#pragma once

#include "DataAwareEditors.h"

#include <QDateEdit>
#include <QPlainTextEdit>

class TDBMemo : public QPlainTextEdit, public TDBEditorBinding
{
    Q_OBJECT
public:
    explicit TDBMemo(QWidget *parent = nullptr);
    QString Text() const { return toPlainText(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

// Shows the date of the field's date-time and stores the chosen date at midnight; a null field shows
// the editor's minimum date, which reads as blank.
class TDBDateEdit : public QDateEdit, public TDBEditorBinding
{
    Q_OBJECT
public:
    explicit TDBDateEdit(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};
