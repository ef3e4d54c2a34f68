// TfrmProgress: the bar moves by shares of 1000 for the values of a step, a completed step hides it, values
// outside the bar leave it where it is; Cancel calls the caller; the window stays in front while shown.
#include "Progress.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{

// Checks the progress window through its public widgets. The first test runs tables of calls
// against one window, setting a step maximum where given, then a value, and comparing the bar's
// position and whether it is shown. The other two follow the Cancel button and the timer that
// keeps the window in front, both starting from SetMessage, which shows the window.
struct Call {
    std::optional<int> stepMax; // SetStepMax before the value when given
    int value;
    int position;
    bool barShown;
};

struct Scenario {
    const char *what;
    std::vector<Call> calls;
};

TEST(TfrmProgress, StepsTheBarForEachProgressValue)
{
    const Scenario scenarios[] = {
        {"values of a step of ten fill the bar; the last one hides it",
         {{10, 0, 0, true}, {{}, 5, 500, true}, {{}, 9, 900, true}, {{}, 10, 1000, false}}},
        {"the default step runs to 100", {{{}, 25, 250, true}, {{}, 100, 1000, false}}},
        {"after the step, values lie beyond the bar: it shows again and stays; 100 completes the next step",
         {{4, 4, 1000, false}, {{}, 50, 1000, true}, {{}, 100, 1000, false}}},
        {"a negative value or one above the maximum keeps the position but shows the bar",
         {{10, 3, 300, true}, {{}, -1, 300, true}, {{}, 11, 300, true}}},
        {"a zero step maximum leaves the bar where it is", {{10, 2, 200, true}, {0, 1, 200, true}}},
    };
    TfrmProgress progress;
    for (const Scenario &scenario : scenarios) {
        SCOPED_TRACE(scenario.what);
        // The scenarios share one window, so Reset must also bring back the default maximum: the
        // second scenario counts to 100 right after one that counted to 10.
        progress.Reset();
        EXPECT_EQ(progress.GetPosition(), 0);
        for (const Call &call : scenario.calls) {
            SCOPED_TRACE(call.value);
            if (call.stepMax)
                progress.SetStepMax(*call.stepMax);
            progress.SetProgress(call.value);
            EXPECT_EQ(progress.GetPosition(), call.position);
            // isHidden tells the bar's own state; isVisible would also be false whenever the
            // window around it is not on screen.
            EXPECT_EQ(!progress.pbar->isHidden(), call.barShown);
        }
    }
}

TEST(TfrmProgress, CancelCallsTheCallerWithTheButtonAndLeavesTheWindowOpen)
{
    TfrmProgress progress;
    EXPECT_TRUE(progress.btnCancel->isHidden());
    progress.ShowCancelButton(true);
    progress.SetMessage("Downloading dives...");

    progress.btnCancel->click(); // nobody listens yet: nothing happens
    std::vector<QObject *> senders;
    progress.OnCancel = [&](QObject *sender) { senders.push_back(sender); };
    progress.btnCancel->click();

    // One entry: the click made before OnCancel was set is not delivered later.
    EXPECT_EQ(senders, std::vector<QObject *>{progress.btnCancel});
    EXPECT_TRUE(progress.isVisible());
    EXPECT_TRUE(progress.btnCancel->isVisible());
    progress.ShowCancelButton(false);
    EXPECT_TRUE(progress.btnCancel->isHidden());
}

TEST(TfrmProgress, SetMessageShowsTheWindowAndKeepsItInFrontUntilItIsHidden)
{
    TfrmProgress progress;
    EXPECT_EQ(progress.size(), QSize(484, 73));
    EXPECT_EQ(progress.lblMessage->text(), "wait while doing something...");
    EXPECT_FALSE(progress.timToFrontPerkele->isActive());

    progress.SetMessage("Searching for the dive computer...");
    EXPECT_TRUE(progress.isVisible());
    EXPECT_EQ(progress.lblMessage->text(), "Searching for the dive computer...");
    EXPECT_TRUE(progress.timToFrontPerkele->isActive());
    EXPECT_EQ(progress.timToFrontPerkele->interval(), 500);

    progress.hide();
    EXPECT_FALSE(progress.timToFrontPerkele->isActive());

    // Shown again so that the timer is running before close(); the same is done below before
    // Reset().
    progress.SetMessage("Reading dive 1");
    progress.close();
    EXPECT_FALSE(progress.isVisible());
    EXPECT_FALSE(progress.timToFrontPerkele->isActive());

    progress.SetMessage("Reading dive 2");
    progress.Reset();
    EXPECT_FALSE(progress.timToFrontPerkele->isActive());
}

} // namespace
