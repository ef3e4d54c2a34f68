// GuardedCall: an exception never leaves a handler; its prefix and message reach the plain message box and
// the handler's neutral value is returned.
#include "GuardedCall.h"

#include "platform/ClassLibraryErrors.h"
#include "platform/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

TEST(GuardedCall, ShowsPrefixAndMessageAndReturnsTheFallback)
{
    struct Case {
        const char *what;
        // A std::function lets one table hold bodies that throw unrelated types; each declares int
        // as its result because it has no return statement to deduce it from.
        std::function<int()> body;
        QString shown;
    };
    const Case cases[] = {
        {"standard exception", []() -> int { throw std::runtime_error("list index out of bounds"); },
         "TfrmMain::FormResize -> list index out of bounds"},
        {"class library exception", []() -> int { throw Exception(QStringLiteral("Tiefe 12 m: ungültig")); },
         QStringLiteral("TfrmMain::FormResize -> Tiefe 12 m: ungültig")},
        {"anything else", []() -> int { throw 42; }, "TfrmMain::FormResize -> Unknown exception"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // New dialogs for each case, so the list compared below holds the message of this case
        // alone.
        platform::ScriptedDialogs dialogs;
        platform::ScopedDialogs answering{dialogs};
        // No body returns normally, so -1 can come from the fallback argument and nowhere else.
        EXPECT_EQ(GuardedCall("TfrmMain::FormResize -> ", -1, c.body), -1);
        EXPECT_EQ(dialogs.Messages(), QStringList{c.shown});
    }
}

TEST(GuardedCall, PassesTheResultOnAndShowsNothingWhenAllGoesWell)
{
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs answering{dialogs};
    EXPECT_EQ(GuardedCall("X::Y -> ", QString(), [] { return QStringLiteral("done"); }), "done");
    bool ran = false;
    // Work without a result needs no fallback; the flag shows that the body was really called.
    GuardedCall("X::Z -> ", [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(dialogs.Messages().isEmpty());
}

TEST(GuardedCall, SurvivesAMessageBoxThatFailsItself)
{
    // Replaces the recording message box with one that throws, so a second exception starts while
    // the first is being reported.
    struct FailingDialogs : platform::ScriptedDialogs {
        void ShowMessage(const QString &, platform::MessageIcon, const QString &) override
        {
            throw std::runtime_error("no screen");
        }
    } dialogs;
    platform::ScopedDialogs answering{dialogs};
    // If the failure of the message box got out of the guard, gtest would fail the test before the
    // comparison; the fallback has to arrive although nothing could be shown.
    EXPECT_EQ(GuardedCall("X::Y -> ", -1, []() -> int { throw std::runtime_error("first"); }), -1);
}
