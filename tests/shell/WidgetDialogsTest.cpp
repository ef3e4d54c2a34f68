// TWidgetDialogs: the dialog interface shown on the screen; a box shows its text and caption and answers
// with the button pressed, the input box masks passwords, the class library's filters reach Qt's form.
#include "WidgetDialogs.h"
#include "Application.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <QFileDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using platform::DialogAnswer;
using platform::DialogButtons;
using platform::MessageIcon;

namespace
{

// Runs the answer on the modal dialog once it is shown.
template <class Dialog> void WhenShown(std::function<void(Dialog *)> answer)
{
    // Call this before the call that opens the dialog: that call blocks in the dialog's own event
    // loop, and the timers fire there. The answer has to close the dialog, or the blocked call
    // does not return. It may capture the test's locals by reference as long as the dialog is
    // opened in the same scope.
    auto poll = std::make_shared<std::function<void()>>();
    // The poll holds itself only weakly, so that it ends with its last pending timer.
    std::weak_ptr<std::function<void()>> self = poll;
    *poll = [answer, self] {
        // The cast gives null both when no modal widget is active and when it is of another class,
        // so in either case the poll tries again after 5 ms. Once the answer has run no timer is
        // started, so it runs once.
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            dialog && dialog->isVisible())
            answer(dialog);
        else if (auto next = self.lock())
            QTimer::singleShot(5, [next] { (*next)(); });
    };
    // The timer's function holds the poll strongly, which keeps it alive after this function
    // returns; each retry does the same for the next round.
    QTimer::singleShot(0, [poll] { (*poll)(); });
}

void Press(QMessageBox *box, QMessageBox::StandardButton button)
{
    // The box must have been opened with this button, since button() gives null for a standard
    // button it lacks.
    box->button(button)->click();
}

TEST(WidgetDialogs, MessageShowsItsTextUnderTheApplicationTitleWhenItHasNoCaption)
{
    // The title stays set after this test, so a test that depends on another title has to set its
    // own.
    Application.Title = QStringLiteral("Varvik Abyssor 9.8.7");
    QString shownText, shownCaption;
    // The texts are copied out while the box is open and compared after ShowMessage has returned.
    WhenShown<QMessageBox>([&](QMessageBox *box) {
        shownText = box->text();
        shownCaption = box->windowTitle();
        Press(box, QMessageBox::Ok);
    });
    TWidgetDialogs().ShowMessage(QStringLiteral("Invalid password!"), MessageIcon::None, QString());
    EXPECT_EQ(shownText, QStringLiteral("Invalid password!"));
    EXPECT_EQ(shownCaption, QStringLiteral("Varvik Abyssor 9.8.7"));
}

TEST(WidgetDialogs, EveryKindOfBoxShowsItsStandardIconAndItsWholeTitle)
{
    // A short text under a long caption: the box is laid out for the text, the caption must fit too.
    const QString caption = QStringLiteral("Varvik Abyssor 2.0.0 - the logbook database could not be opened");
    struct Case {
        const char *name;
        bool question;
        MessageIcon asked;
        QMessageBox::Icon shown;
    };
    // With no icon asked for, the kind of box decides: a message gets the information icon, a
    // question the question mark. An icon that is asked for is kept, so a question can carry the
    // warning sign.
    const Case cases[] = {
        {"plain_message", false, MessageIcon::None, QMessageBox::Information},
        {"information", false, MessageIcon::Information, QMessageBox::Information},
        {"warning", false, MessageIcon::Warning, QMessageBox::Warning},
        {"error", false, MessageIcon::Error, QMessageBox::Critical},
        {"plain_question", true, MessageIcon::None, QMessageBox::Question},
        {"question", true, MessageIcon::Question, QMessageBox::Question},
        {"warning_question", true, MessageIcon::Warning, QMessageBox::Warning},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // These starting values fail the checks below if the answer never runs: no icon, nothing
        // drawn, and a width of 0 against a required 100.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool iconDrawn = false;
        int width = 0, titleWidth = 0;
        WhenShown<QMessageBox>([&](QMessageBox *box) {
            icon = box->icon();
            iconDrawn = !box->iconPixmap().isNull();
            width = box->width();
            // The caption is measured in the bold font Qt uses for subwindow title bars, as a
            // measure of the room it needs. A caption 400 pixels wide thus asks for a box of at
            // least 500.
            QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
            titleFont.setBold(true);
            titleWidth = QFontMetrics(titleFont).horizontalAdvance(box->windowTitle());
            // The case's name becomes part of the picture's file name, as in
            // message_box_warning.png, so names must be unique and fit for a file.
            box->grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/message_box_%1.png").arg(c.name));
            box->reject();
        });
        if (c.question)
            TWidgetDialogs().AskQuestion(QStringLiteral("Delete?"), DialogButtons::YesNo, c.asked, caption);
        else
            TWidgetDialogs().ShowMessage(QStringLiteral("Saved."), c.asked, caption);
        EXPECT_EQ(icon, c.shown);
        EXPECT_TRUE(iconDrawn);
        // The title bar also holds the window's icon and the window manager's buttons.
        EXPECT_GE(width, titleWidth + 100) << "title " << titleWidth;
    }
}

TEST(WidgetDialogs, QuestionAnswersWithThePressedButtonAndEscapeWithTheCancellingOne)
{
    struct Case {
        DialogButtons buttons;
        QMessageBox::StandardButton pressed; // NoButton: Escape
        DialogAnswer expected;
    };
    // Closing without a choice gives Cancel where the box offers it and No where it has only Yes
    // and No.
    const Case cases[] = {
        {DialogButtons::YesNo, QMessageBox::Yes, DialogAnswer::Yes},
        {DialogButtons::YesNo, QMessageBox::No, DialogAnswer::No},
        {DialogButtons::YesNo, QMessageBox::NoButton, DialogAnswer::No},
        {DialogButtons::YesNoCancel, QMessageBox::NoButton, DialogAnswer::Cancel},
        {DialogButtons::OkCancel, QMessageBox::Ok, DialogAnswer::Ok},
        {DialogButtons::OkCancel, QMessageBox::NoButton, DialogAnswer::Cancel},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.pressed));
        WhenShown<QMessageBox>([&](QMessageBox *box) {
            // Rejecting closes the box without pressing a button, so the answer has to follow from
            // the set of buttons.
            if (c.pressed == QMessageBox::NoButton)
                box->reject();
            else
                Press(box, c.pressed);
        });
        EXPECT_EQ(TWidgetDialogs().AskQuestion(QStringLiteral("Delete?"), c.buttons, MessageIcon::Question,
                                               QStringLiteral("Confirm")),
                  c.expected);
    }
}

TEST(WidgetDialogs, InputMasksHiddenTextAndCancelGivesNoValue)
{
    // Starts as Normal, so that Password can only have come from the dialog.
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    WhenShown<QInputDialog>([&](QInputDialog *dialog) {
        echo = dialog->textEchoMode();
        dialog->setTextValue(QStringLiteral("secret"));
        dialog->accept();
    });
    EXPECT_EQ(TWidgetDialogs().InputText(QStringLiteral("Zip"), QStringLiteral("Password"), QString(), true),
              std::optional<QString>(QStringLiteral("secret")));
    EXPECT_EQ(echo, QLineEdit::Password);

    // The field starts with "x", yet cancelling must give no value instead of that text. The
    // optional keeps a cancelled box apart from an empty entry.
    WhenShown<QInputDialog>([](QInputDialog *dialog) { dialog->reject(); });
    EXPECT_EQ(TWidgetDialogs().InputText(QStringLiteral("Name"), QStringLiteral("Name"), QStringLiteral("x"),
                                         false),
              std::nullopt);
}

TEST(WidgetDialogs, AWaitShowsItsWholeReasonInFrontUntilItEnds)
{
    // A long path has no place to break: the window is as wide as it needs.
    const QString reason = QStringLiteral("Waiting for another program to finish compacting the logbook "
                                          "/home/diver/.local/share/Varvik/Abyssor/logbooks/nembo9.mdb.");
    TWidgetDialogs dialogs;
    // BeginWait returns while the window is still up, so the test can inspect it directly and
    // needs no WhenShown.
    dialogs.BeginWait(reason);
    QWidget *window = dialogs.WaitWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The label is looked up by its object name, which must therefore stay lblMessage.
    auto *label = window->findChild<QLabel *>(QStringLiteral("lblMessage"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), reason);
    const QFontMetrics metrics(label->font());
    // Lines break at spaces, so the widest single word, here the path, sets the least width the
    // label can have.
    for (const QString &word : reason.split(QLatin1Char(' ')))
        EXPECT_LE(metrics.horizontalAdvance(word), label->width()) << word.toStdString();
    // heightForWidth gives the height the wrapped text takes at the label's present width; a lower
    // label would cut off its last lines.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    dialogs.EndWait();
    EXPECT_EQ(dialogs.WaitWindow(), nullptr);
}

TEST(WidgetDialogs, ClassLibraryFiltersBecomeQtFilters)
{
    struct Case {
        const char *filter;
        const char *expected;
    };
    // The input alternates descriptions and patterns, split by bars. A description that already
    // ends in its pattern stays as it is; otherwise the pattern is added in brackets, with its
    // semicolons turned into spaces, and the entries are joined by two semicolons.
    const Case cases[] = {
        {"Varvik database (*.mdb)|*.mdb", "Varvik database (*.mdb)"},
        {"Pictures|*.jpg;*.bmp|All files|*.*", "Pictures (*.jpg *.bmp);;All files (*.*)"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TWidgetDialogs::QtFilter(QString::fromLatin1(c.filter)), QString::fromLatin1(c.expected))
            << c.filter;
}

TEST(WidgetDialogs, SaveDialogStartsOnTheChosenFilterAndMatchesExtensionsInAnyCase)
{
    QTemporaryDir dir;
    platform::FileSaveRequest request;
    request.initialFolder = dir.path();
    request.fileName = QStringLiteral("Divelogs");
    request.filter = QStringLiteral("Archive (.VKB)|*.VKB|Table (CSV)|*.CSV|DL7 (.ZXL)|*.ZXL");
    // Filter indexes count from 1 in both the request and the answer: 3 starts on the DL7 entry,
    // and choosing the entry at list position 1, the table, comes back as 2.
    request.filterIndex = 3;
    QString startFilter;
    QStringList filters;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    WhenShown<QFileDialog>([&](QFileDialog *dialog) {
        // The starting filter has to be read before the answer selects another one.
        startFilter = dialog->selectedNameFilter();
        filters = dialog->nameFilters();
        mode = dialog->acceptMode();
        dialog->selectNameFilter(filters.value(1));
        dialog->selectFile(dir.filePath(QStringLiteral("trip")));
        // QFileDialog makes accept() protected, while it is public in QDialog. The call is
        // virtual, so the file dialog's own accept still runs.
        static_cast<QDialog *>(dialog)->accept();
    });
    const std::optional<platform::FileSaveAnswer> answer = TWidgetDialogs().SaveFileName(request);
    EXPECT_EQ(mode, QFileDialog::AcceptSave);
    // Each letter of the extension becomes a pair of cases, so *.ZXL also lists a file ending in
    // .zxl where file names are case-sensitive.
    EXPECT_TRUE(startFilter.contains(QStringLiteral("*.[zZ][xX][lL]"))) << startFilter.toStdString();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->filterIndex, 2);
    // The name comes back as it was entered, with no extension added from the chosen filter.
    EXPECT_EQ(answer->fileName, dir.filePath(QStringLiteral("trip")));

    WhenShown<QFileDialog>([](QFileDialog *dialog) { dialog->reject(); });
    EXPECT_EQ(TWidgetDialogs().SaveFileName(request).has_value(), false);
}

} // namespace
