// The replacement of a platform service: scopes put an implementation in force and give the one before
// back, nesting; installing nothing brings the default back. Shown with the dialog interface, whose
// default answers every question with its cancelling answer.
#include "platform/ScriptedDialogs.h"
#include "platform/UserDialogs.h"

#include <gtest/gtest.h>

namespace
{

platform::UserDialogs *InForce()
{
    return &platform::Dialogs();
}

} // namespace

TEST(ReplaceableService, NestedScopesEndInReverseOrderAndLeaveTheDefault)
{
    platform::UserDialogs *const standard = InForce();
    platform::ScriptedDialogs outer, inner;
    {
        platform::ScopedDialogs first(outer);
        EXPECT_EQ(InForce(), &outer);
        {
            platform::ScopedService<platform::UserDialogs> second(inner);
            EXPECT_EQ(InForce(), &inner);
        }
        EXPECT_EQ(InForce(), &outer);
    }
    EXPECT_EQ(InForce(), standard);
    EXPECT_EQ(platform::Dialogs().AskQuestion(QStringLiteral("Delete?"), platform::DialogButtons::YesNo,
                                              platform::MessageIcon::Question, QString()),
              platform::DialogAnswer::No);
}

TEST(ReplaceableService, InstallingNothingBringsTheDefaultBack)
{
    platform::UserDialogs *const standard = InForce();
    platform::ScriptedDialogs scripted;
    platform::InstallDialogs(&scripted);
    EXPECT_EQ(InForce(), &scripted);
    platform::InstallDialogs(nullptr);
    EXPECT_EQ(InForce(), standard);
}
