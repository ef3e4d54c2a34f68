// Code-page conversion of stored 8-bit texts.
#include "CodePage.h"

#include <gtest/gtest.h>

using legacy::CodePage;

namespace
{

TEST(CodePage, ConvertsWindows1252ByDefault)
{
    CodePage cp;
    ASSERT_TRUE(cp.valid());
    EXPECT_EQ(cp.toUtf8("Caf\xE9 \x80 5\xB0"), "Café € 5°");
    EXPECT_EQ(cp.toUtf8("plain"), "plain");
    // Each of the 5,000 bytes becomes two bytes in UTF-8.
    EXPECT_EQ(cp.toUtf8(std::string(5000, '\xE9')).size(), 10000u) << "longer than one conversion buffer";
}

TEST(CodePage, MarksBytesTheCodePageDoesNotDefine)
{
    CodePage cp;
    // The literal is split because "\x81b" would be read as one longer hex escape.
    EXPECT_EQ(cp.toUtf8("a\x81"
                        "b"),
              "a?b");
}

TEST(CodePage, TakesAnotherCodePageByName)
{
    CodePage oem("CP850");
    ASSERT_TRUE(oem.valid());
    EXPECT_EQ(oem.toUtf8("\x82t\x82"), "été");
}

// A converter that is not valid can still be called: ASCII passes through and other bytes become
// question marks.
TEST(CodePage, AnUnknownNameKeepsAsciiOnly)
{
    CodePage none("NO-SUCH-CODEPAGE");
    EXPECT_FALSE(none.valid());
    EXPECT_EQ(none.toUtf8("ab\xE9"), "ab?");
}

} // namespace
