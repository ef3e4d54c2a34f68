// The diver's day, step 9: the community client against the loopback test service.
#include "DayFixture.h"

#include <gtest/gtest.h>

// 9. The community client against the loopback service: one log uploaded, downloaded into the second
// user by dragging it onto his logbook tree.
TEST(DiverDay, Step09CommunityUploadAndDownload)
{
    GTEST_SKIP() << "not built yet: the service account, the connect, the upload from the panel and the drag "
                    "onto the second user's tree are still to be driven through the windows";
}
