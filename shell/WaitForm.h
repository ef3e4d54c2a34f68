// A wait window with a message and a Cancel button that only sets Cancelled; the caller that owns the
// wait polls the flag and ends the wait itself. Escape presses Cancel.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

class TWaitForm : public QWidget
{
    Q_OBJECT
public:
    explicit TWaitForm(QWidget *owner = nullptr);

    QLabel *lblMessage;
    QPushButton *btnCancel;
    bool Cancelled = false;

    void btnCancelClick();
    // The design's message (until a caller sets one) and the button in the language in force.
    void retranslateUi();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_designMessage;
};

// The resident wait window, created at start-up.
extern TWaitForm *WaitForm;
