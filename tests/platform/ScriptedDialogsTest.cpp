// The dialog interface: the scripted double answers in order and counts what it was not told.
#include "platform/ScriptedDialogs.h"

#include <gtest/gtest.h>

// Queues answers in a scripted double, opens dialogs through the platform interface, and checks
// the results and the record of calls. Each kind of dialog takes an answer queued for it; once
// none is left, the cancelling answer is returned and counted as unanswered.
TEST(ScriptedDialogs, AnswersInOrderAndCountsUnexpectedDialogs)
{
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs installed(dialogs);
    dialogs.AnswerQuestion(platform::DialogAnswer::Yes);
    dialogs.AnswerInput(QStringLiteral("secret"));
    dialogs.AnswerOpenFile(QStringLiteral("/data/nembo9.mdb"));

    platform::ShowMessage(QStringLiteral("hello"));
    auto &d = platform::Dialogs();
    EXPECT_EQ(d.AskQuestion(QStringLiteral("Delete?"), platform::DialogButtons::YesNo,
                            platform::MessageIcon::Warning, QString()),
              platform::DialogAnswer::Yes);
    EXPECT_EQ(d.InputText(QStringLiteral("c"), QStringLiteral("p"), QString(), true),
              QStringLiteral("secret"));
    EXPECT_EQ(d.OpenFileName({QString(), QStringLiteral("/data"),
                              QStringLiteral("Varvik database (*.mdb)|*.mdb"), QStringLiteral(".mdb")}),
              QStringLiteral("/data/nembo9.mdb"));
    // The message box needs no answer, so the three queued ones cover everything so far.
    EXPECT_EQ(dialogs.Unanswered(), 0);

    EXPECT_EQ(d.AskQuestion(QStringLiteral("Again?"), platform::DialogButtons::YesNo,
                            platform::MessageIcon::Question, QString()),
              platform::DialogAnswer::No);
    EXPECT_EQ(d.InputText(QStringLiteral("c"), QStringLiteral("p"), QString(), false), std::nullopt);
    EXPECT_EQ(dialogs.Unanswered(), 2);
    EXPECT_EQ(dialogs.Messages(), QStringList{QStringLiteral("hello")});
    // The record holds the message, question, input and file dialog, then the two unanswered
    // calls: 1 + 3 + 2 = 6. Index 3 is therefore the file dialog.
    EXPECT_EQ(dialogs.Calls().size(), 6u);
    EXPECT_EQ(dialogs.Calls()[3].file.filter, QStringLiteral("Varvik database (*.mdb)|*.mdb"));
}

// Relies on the test above having removed its double through its scope. With three buttons the
// default is Cancel, where a yes/no question gets No.
TEST(ScriptedDialogs, WithoutAnInstalledDoubleNothingBlocks)
{
    auto &d = platform::Dialogs();
    EXPECT_EQ(d.AskQuestion(QStringLiteral("?"), platform::DialogButtons::YesNoCancel,
                            platform::MessageIcon::Question, QString()),
              platform::DialogAnswer::Cancel);
    EXPECT_EQ(d.OpenFileName({}), std::nullopt);
}
