// TfrmAsk: questions and messages reached through frmAsk, answered here by buttons and keys while the
// modal dialog runs; its size follows the text, its buttons stand right-aligned in the order given.
#include "Ask.h"

#include "platform/ScriptedDialogs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace
{

// Runs the ask dialog for real and answers it from inside. A test first queues its answer with
// whenShown and then calls YesNo, Message or ShowMessage through frmAsk; the call blocks in the
// dialog's own event loop, where the queued answer clicks a button or sends a key, and returns the
// modal result. Without a queued answer that closes the dialog the call would never return. Each
// test gets a fresh dialog, and the scripted dialogs collect messages shown by other means than
// this one.
class AskTest : public testing::Test
{
protected:
    AskTest() : dialog(new TfrmAsk) { frmAsk = dialog; }
    ~AskTest() override { delete dialog; }

    // Runs the answer inside the dialog's modal loop, once the dialog is shown.
    void whenShown(std::function<void()> answer)
    {
        // The answer is captured by value because whenShown returns before the timer fires. With
        // dialog as the context object, the timer is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, dialog, [this, answer] {
            shownVisible = dialog->isVisible();
            answer();
        });
    }

    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs answering{dialogs};
    TfrmAsk *dialog;
    bool shownVisible = false;
};

TEST_F(AskTest, ButtonsAnswerWithTheirModalResults)
{
    struct Case {
        const char *what;
        bool question;
        // A pointer to member lets the table name a button without an instance; it is applied to
        // the current dialog when the answer runs.
        QPushButton *TfrmAsk::*button;
        int expected;
    };
    const Case cases[] = {
        {"Yes of a question", true, &TfrmAsk::btnYes, TfrmAsk::mrYes},
        {"No of a question", true, &TfrmAsk::btnNo, TfrmAsk::mrNo},
        {"OK of a message", false, &TfrmAsk::btnOk, TfrmAsk::mrOk},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        whenShown([&] { (dialog->*c.button)->click(); });
        const int result = c.question ? frmAsk->YesNo("Confirm", "Delete selected log?")
                                      : frmAsk->Message("Info", "Password changed");
        EXPECT_TRUE(shownVisible);
        EXPECT_EQ(result, c.expected);
        EXPECT_FALSE(dialog->isVisible());
    }
}

TEST_F(AskTest, EnterAndEscapeAnswerAQuestionWhereverTheFocusIs)
{
    struct Case {
        Qt::Key key;
        QPushButton *TfrmAsk::*focused;
        int expected;
    };
    // Return with the focus on No still means Yes, and Escape with the focus on Yes means No: the
    // key decides, not the focused button.
    const Case cases[] = {
        {Qt::Key_Return, &TfrmAsk::btnNo, TfrmAsk::mrYes},
        {Qt::Key_Enter, &TfrmAsk::btnYes, TfrmAsk::mrYes},
        {Qt::Key_Escape, &TfrmAsk::btnYes, TfrmAsk::mrNo},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        whenShown([&] { QTest::keyClick(dialog->*c.focused, c.key); });
        EXPECT_EQ(frmAsk->YesNo("Confirm", "Delete selected item?"), c.expected);
    }
}

TEST_F(AskTest, EscapeLeavesAMessageOpenAndEnterClosesItWithOk)
{
    bool openAfterEscape = false;
    whenShown([&] {
        // Escape must leave the message open, and the visibility is noted at once, because the
        // Return that follows closes the dialog and lets Message return.
        QTest::keyClick(dialog->btnOk, Qt::Key_Escape);
        openAfterEscape = dialog->isVisible();
        QTest::keyClick(dialog->btnOk, Qt::Key_Return);
    });
    EXPECT_EQ(frmAsk->Message("Info", "Password changed"), TfrmAsk::mrOk);
    EXPECT_TRUE(openAfterEscape);
}

TEST_F(AskTest, AQuestionShowsYesThenNoAtTheRightWithYesFocused)
{
    whenShown([&] {
        EXPECT_TRUE(dialog->btnYes->isVisible());
        EXPECT_TRUE(dialog->btnNo->isVisible());
        EXPECT_FALSE(dialog->btnOk->isVisible());
        EXPECT_FALSE(dialog->btnCancel->isVisible());
        EXPECT_EQ(dialog->btnNo->text(), "No");
        EXPECT_EQ(dialog->btnYes->text(), "Yes");
        // QRect::right() is x + width - 1, so 1 is added to get the edge: a button 73 wide at x 10
        // has right() 82 and ends at 83.
        EXPECT_EQ(dialog->btnNo->geometry().right() + 1, dialog->pnlRightMargin->x());
        // Yes ends 8 pixels before No begins.
        EXPECT_EQ(dialog->btnYes->geometry().right() + 1 + 8, dialog->btnNo->x());
        EXPECT_EQ(dialog->btnYes->size(), QSize(73, 25));
        EXPECT_EQ(dialog->focusWidget(), dialog->btnYes);
        dialog->btnNo->click();
    });
    frmAsk->YesNo("Confirm", "Delete selected folder and all items in it?");
    EXPECT_EQ(dialog->windowTitle(), "Confirm");
    EXPECT_EQ(dialog->lblMessage->text(), "Delete selected folder and all items in it?");
    // The list starts with the button furthest right, so No comes before Yes although Yes is read
    // first.
    const std::vector<QPushButton *> rightToLeft{dialog->btnNo, dialog->btnYes};
    EXPECT_EQ(dialog->ShownButtons(), rightToLeft);
}

TEST_F(AskTest, AMessageShowsOnlyOkAtTheRight)
{
    whenShown([&] {
        EXPECT_TRUE(dialog->btnOk->isVisible());
        EXPECT_FALSE(dialog->btnYes->isVisible());
        EXPECT_FALSE(dialog->btnNo->isVisible());
        EXPECT_EQ(dialog->btnOk->text(), "OK");
        EXPECT_EQ(dialog->btnOk->geometry().right() + 1, dialog->pnlRightMargin->x());
        EXPECT_EQ(dialog->focusWidget(), dialog->btnOk);
        dialog->btnOk->click();
    });
    frmAsk->Message("Info", "Password changed");
}

TEST_F(AskTest, TheFormFitsTheTextAndCentresIt)
{
    whenShown([&] { dialog->btnOk->click(); });
    frmAsk->Message("Info", "Done");
    // A short text does not shrink the form below 300 by 150.
    EXPECT_EQ(dialog->size(), QSize(300, 150));

    const QString longLine(80, QLatin1Char('W'));
    const QString threeLines = longLine + "\n" + longLine + "\n" + longLine;
    whenShown([&] { dialog->btnOk->click(); });
    frmAsk->Message("Info", threeLines);
    const QLabel *label = dialog->lblMessage;
    // Makes sure the text is wide enough to pass the minimum width; otherwise the next check would
    // not test the growth.
    ASSERT_GT(label->width() + 40, 300);
    EXPECT_EQ(dialog->width(), label->width() + 40);
    // The height is the label's plus 40 around it and 80 more, but at least 150: a label 20 high
    // needs 140 and still gets 150.
    EXPECT_EQ(dialog->height(), std::max(label->height() + 40 + 80, 150));
    // Both halves are rounded down separately, and the order matters: a page 300 wide and a label
    // 201 wide give 150 - 100 = 50, while halving the difference of 99 would give 49.
    EXPECT_EQ(label->x(), dialog->PagesAsk->width() / 2 - label->width() / 2);
    EXPECT_EQ(label->y(), dialog->PagesAsk->height() / 2 - label->height() / 2);
}

TEST_F(AskTest, ShowMessageIsCaptionedWithTheProgramName)
{
    whenShown([&] { dialog->btnOk->click(); });
    EXPECT_EQ(frmAsk->ShowMessage("Please check your network connection."), TfrmAsk::mrOk);
    EXPECT_EQ(dialog->windowTitle(), QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
}

TEST_F(AskTest, EachQuestionStartsWithAnEmptyResult)
{
    // Type 2 shows the page with the text field. The text left there must not turn up in the
    // result of the next question.
    dialog->FSetAskType(2);
    EXPECT_EQ(dialog->PagesAsk->currentWidget(), dialog->tabText);
    dialog->edtText->setText("Reef");
    EXPECT_EQ(dialog->Result().Text, "Reef");

    whenShown([&] { dialog->btnYes->click(); });
    frmAsk->YesNo("Confirm", "Delete?");
    EXPECT_TRUE(dialog->Result().Text.isEmpty());
    EXPECT_EQ(dialog->PagesAsk->currentWidget(), dialog->tabMessage);
}

// Without a dialog (before start-up created it, after it was freed) a call shows what it could not ask
// and answers No or Cancel.
TEST_F(AskTest, WithoutADialogCallsShowAnErrorAndAnswerNoOrCancel)
{
    delete dialog;
    // Cleared so that the fixture's destructor deletes a null pointer, which does nothing, and not
    // the same dialog twice. frmAsk has become null by itself, as the next check requires.
    dialog = nullptr;
    ASSERT_EQ(frmAsk.get(), nullptr);

    struct Case {
        std::function<int()> call;
        int expected;
        QString shown;
    };
    // An empty question drops the colon and the second line from the error text. YesNo falls back
    // to No, the two message calls to Cancel.
    const Case cases[] = {
        {[] { return frmAsk->YesNo("Confirm", "Delete selected log?"); }, TfrmAsk::mrNo,
         "Error creating message:\nDelete selected log?"},
        {[] { return frmAsk->YesNo("Confirm", ""); }, TfrmAsk::mrNo, "Error creating message"},
        {[] { return frmAsk->Message("Info", "Saved"); }, TfrmAsk::mrCancel,
         "Error creating message:\nSaved"},
        {[] { return frmAsk->ShowMessage("Saved"); }, TfrmAsk::mrCancel, "Error creating message:\nSaved"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        // Messages collects what was shown so far, so without this the second case would also find
        // the first one's text.
        dialogs.Clear();
        EXPECT_EQ(c.call(), c.expected);
        EXPECT_EQ(dialogs.Messages(), QStringList{c.shown});
    }
}

} // namespace
