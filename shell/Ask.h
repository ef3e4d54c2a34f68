// The program's own modal message, question and text-input dialog. One resident instance serves the whole
// run; every caller reaches it through the global frmAsk, which answers like a failed instance check
// (an error box, No or Cancel) when the dialog does not exist, so no caller calls through a null pointer.
#pragma once

#include <QDialog>
#include <QPointer>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

class TfrmAsk : public QDialog
{
    Q_OBJECT
public:
    // Modal results of the buttons, as callers compare them.
    enum : int { mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

    // What the text page writes; cleared before every question or message.
    struct TAskResult {
        QString Text;
        QString Text2;
        double Value1 = 0;
        double Value2 = 0;
        double Value3 = 0;
    };

    explicit TfrmAsk(QWidget *owner = nullptr);
    ~TfrmAsk() override;

    // Yes/No question: mrYes or mrNo; mrNo also when the dialog cannot be used or an error occurs.
    int YesNo(const QString &caption, const QString &text);
    // Message with OK: the modal result (mrOk after OK); mrCancel when the dialog cannot be used or fails.
    int Message(const QString &caption, const QString &text);
    // Message captioned with the program's file name without folder and extension.
    int ShowMessage(const QString &text);

    // 0, 1 and 3 show the message page, 2 the text page, 4 the memo page.
    void FSetAskType(unsigned char type);
    void ResetResult();
    // Sizes the form to the label (at least 300 x 150) and centres the label on the pages.
    void SetSize(QLabel *label);
    void ButtonCaptions();
    // The buttons' captions in the language in force; the caption and text are the caller's.
    void retranslateUi();
    // Shows exactly the given buttons (null entries skipped) and lists them in the order b4, b3, b2, b1,
    // the order in which they are laid out from the right edge leftwards.
    void ShowButtons(QPushButton *b1, QPushButton *b2, QPushButton *b3, QPushButton *b4);
    // False, after an error box, when there is no dialog or it is being destroyed.
    static bool VerifyInstance(const TfrmAsk *instance, const QString &text);
    // Shows a text in the plain message box (platform::ShowMessage).
    static void Log(const QString &text);

    const TAskResult &Result() const { return *m_result; }
    unsigned char AskType() const { return m_askType; }
    const std::vector<QPushButton *> &ShownButtons() const { return m_shownButtons; }

    QWidget *Panel6;
    QWidget *pnlRightMargin;
    QWidget *Panel2;
    QWidget *pnlBottom;
    QWidget *Panel1;
    QStackedWidget *PagesAsk;
    QWidget *tabMessage;
    QWidget *tabText;
    QWidget *tabMemo;
    QLabel *lblMessage;
    QLabel *lblText;
    QLineEdit *edtText;
    QLabel *lblMemoTitle;
    QPlainTextEdit *ScrollMemo;
    QLabel *lblMemoBottom;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    QPushButton *btnYes;
    QPushButton *btnNo;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Any other way of closing (the window manager) answers Cancel.
    void reject() override;

    void FormShow();
    // Returns true when the key was the dialog's (Enter or Escape).
    bool FormKeyPress(int key);
    void edtTextChange(const QString &text);

private:
    int ask(const char *prefix, int failure, const QString &caption, const QString &text,
            unsigned char askType, QPushButton *defaultButton);
    void layoutPanels();
    QPushButton *makeButton(const char *name, int modalResult);

    unsigned char m_askType = 0;
    std::vector<QPushButton *> m_shownButtons;
    QPushButton *m_defaultButton = nullptr;
    std::unique_ptr<TAskResult> m_result;
    bool m_destroying = false;
};

// The global through which every caller reaches the resident dialog: frmAsk->YesNo(caption, text).
class TfrmAskRef
{
public:
    TfrmAskRef &operator=(TfrmAsk *dialog);
    TfrmAsk *get() const { return m_dialog.data(); }
    TfrmAskRef *operator->() { return this; }

    int YesNo(const QString &caption, const QString &text);
    int Message(const QString &caption, const QString &text);
    int ShowMessage(const QString &text);

private:
    QPointer<TfrmAsk> m_dialog;
};

extern TfrmAskRef frmAsk;
