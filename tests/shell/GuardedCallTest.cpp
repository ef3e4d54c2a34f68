// GuardedCall: an exception never leaves a handler; its prefix and message reach the plain message box and
// the handler's neutral value is returned.
#include "GuardedCall.h"

#include "MessageRecorder.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(GuardedCall, ShowsPrefixAndMessageAndReturnsTheFallback)
{
    MessageRecorder messages;
    const int result = GuardedCall("TfrmMain::FormResize -> ", -1,
                                   []() -> int { throw std::runtime_error("list index out of bounds"); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(messages.shown, QStringList{"TfrmMain::FormResize -> list index out of bounds"});
}

TEST(GuardedCall, NamesAnExceptionOfAnotherKindAsUnknown)
{
    MessageRecorder messages;
    GuardedCall("TfrmAsk::SetSize :", [] { throw 42; });
    EXPECT_EQ(messages.shown, QStringList{"TfrmAsk::SetSize :Unknown exception"});
}

TEST(GuardedCall, PassesTheResultOnAndShowsNothingWhenAllGoesWell)
{
    MessageRecorder messages;
    EXPECT_EQ(GuardedCall("X::Y -> ", QString(), [] { return QStringLiteral("done"); }), "done");
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST(GuardedCall, SurvivesAMessageBoxThatFailsItself)
{
    const PlainMessageSink previous =
        SetPlainMessageSink([](const QString &) { throw std::runtime_error("no screen"); });
    EXPECT_EQ(GuardedCall("X::Y -> ", -1, []() -> int { throw std::runtime_error("first"); }), -1);
    SetPlainMessageSink(previous);
}
