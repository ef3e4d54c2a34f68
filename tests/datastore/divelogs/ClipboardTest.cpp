// The clipboard interface: the Qt application's clipboard and the test double.
#include "platform/Clipboard.h"

#include "platform/ClassLibraryErrors.h"

#include <gtest/gtest.h>

// Covers a round trip of tabs and line ends through the system clipboard, and its replacement by
// an in-memory double within a scope.
TEST(Clipboard, TheSystemClipboardHoldsTheTextSet)
{
    platform::SystemClipboard().SetText(QStringLiteral("a\tb\r\n"));
    EXPECT_EQ(platform::SystemClipboard().Text(), QStringLiteral("a\tb\r\n"));
}

TEST(Clipboard, AnInstalledDoubleTakesThePlaceOfTheSystemClipboardAndCanBeBusy)
{
    platform::MemoryClipboard memory;
    {
        platform::ScopedClipboard scoped(memory);
        platform::SystemClipboard().SetText(QStringLiteral("first"));
        memory.SetBusy(true);
        EXPECT_THROW(platform::SystemClipboard().SetText(QStringLiteral("second")), Exception);
    }
    // The busy attempt threw before changing anything, so the first text and a count of one
    // remain.
    EXPECT_EQ(memory.Text(), QStringLiteral("first"));
    EXPECT_EQ(memory.SetCount(), 1);
    EXPECT_NE(&platform::SystemClipboard(), &memory);
}
