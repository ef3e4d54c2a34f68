// The diver's day, step 10: the simulator started from the logbook, its plan linked to a stored dive.
#include "DayFixture.h"

#include <gtest/gtest.h>

// 10. Sondrel from the logbook's menu: a 30 m / 20 min plan run and saved, linked to a stored dive with
// the link-to-plan command; a logbook dive exported to the simulator opens there with its profile.
TEST(DiverDay, Step10SimulatorPlanLinkedToADive)
{
    GTEST_SKIP() << "not built yet: the simulator runs as its own program started by the menu, and its plan "
                    "editing, run and save are still to be driven through its windows";
}
