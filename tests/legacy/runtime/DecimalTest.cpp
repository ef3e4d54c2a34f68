// Packed decimals: BCD layout, sign, rounding when narrowed, text form and ordering.
#include "Decimal.h"

#include <gtest/gtest.h>

#include <vector>

using legacy::Decimal;

namespace
{

// A packed value, how many of its digits are the fraction, and the text it must give.
struct PackedCase {
    std::vector<uint8_t> bytes;
    int places;
    const char *text;
};

// GoogleTest finds this by argument type and prints the text for a case instead of its raw bytes.
void PrintTo(const PackedCase &c, std::ostream *os)
{
    *os << c.text;
}

class PackedDecimal : public testing::TestWithParam<PackedCase>
{
};

TEST_P(PackedDecimal, ReadsDigitsMostSignificantFirstWithTheLastPlacesAsFraction)
{
    const auto &c = GetParam();
    auto value = Decimal::fromPacked(c.bytes, c.places);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->toString(), c.text);
}

// The first nibble is the sign and the rest are digits. In 00 06 60 20 the digits are 0066020, and
// two places make that 660.20.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PackedDecimal,
    testing::Values(
        PackedCase{{0, 0, 0, 0, 0, 0, 0x12}, 2, "0.12"}, PackedCase{{0x00, 0x06, 0x60, 0x20}, 2, "660.20"},
        // Sign nibble 0xF, as the driver writes negatives.
        PackedCase{{0xF0, 0x06, 0x60, 0x20}, 2, "-660.20"},
        // Any other non-zero sign nibble is read as negative too.
        PackedCase{{0x80, 0x00, 0x15}, 1, "-1.5"},
        // Nineteen digits with sixteen places, the widest layout of the old logbook.
        PackedCase{{0x01, 0x23, 0x45, 0x67, 0x89, 0x01, 0x23, 0x45, 0x67, 0x89}, 16, "123.4567890123456789"},
        PackedCase{{0x00, 0x00}, 1, "0.0"}));

// The low nibble of 0x1A is no digit, and an empty field has not even a sign nibble; both give no
// value instead of a wrong one.
TEST(PackedDecimal, RefusesDigitNibblesAboveNine)
{
    EXPECT_FALSE(Decimal::fromPacked(std::vector<uint8_t>{0x00, 0x1A}, 0));
    EXPECT_FALSE(Decimal::fromPacked(std::vector<uint8_t>{}, 0));
}

// Five bytes hold a sign and nine digits. With five places, four digits remain for the whole part,
// so 9999.99999 is the largest value that fits.
TEST(PackedDecimal, PacksWhatItReadsAndRefusesValuesThatDoNotFit)
{
    for (const char *text : {"0.12345", "-987.65432", "0.00001", "9999.99999"}) {
        std::vector<uint8_t> bytes(5);
        ASSERT_TRUE(Decimal::parse(text)->toPacked(bytes, 5)) << text;
        EXPECT_EQ(Decimal::fromPacked(bytes, 5)->toString(), Decimal::parse(text)->toString(5)) << text;
    }
    // Two bytes leave room for three digits, one too few for 1000.
    std::vector<uint8_t> small(2);
    EXPECT_FALSE(Decimal::parse("1000")->toPacked(small, 0));
    ASSERT_TRUE(Decimal::parse("-0.04")->toPacked(small, 1));
    EXPECT_EQ(small[0] >> 4, 0) << "a value that rounds to zero is stored without a sign";
}

// Halves move away from zero on both sides. A carry may add a digit, as in 99.95 to 100.0, more
// places than the value has are filled with zeros, and a negative value rounded to zero loses its
// minus sign.
TEST(Decimal, NarrowingRoundsHalfAwayFromZero)
{
    struct Case {
        const char *value;
        int places;
        const char *expected;
    };
    for (const Case &c :
         {Case{"2.25", 1, "2.3"}, Case{"-2.25", 1, "-2.3"}, Case{"2.24999", 1, "2.2"}, Case{"0.05", 1, "0.1"},
          Case{"99.95", 1, "100.0"}, Case{"12.5", 0, "13"}, Case{"7", 3, "7.000"}, Case{"-0.04", 1, "0.0"}})
        EXPECT_EQ(Decimal::parse(c.value)->toString(c.places), c.expected) << c.value;
}

// truncated cuts toward zero for both signs, whereas rounded looks at the fraction.
TEST(Decimal, TruncatesAndRoundsToWholeNumbers)
{
    EXPECT_EQ(Decimal::parse("3000.9")->truncated(), 3000);
    EXPECT_EQ(Decimal::parse("-3000.9")->truncated(), -3000);
    EXPECT_EQ(Decimal::parse("12.5")->rounded(), 13);
    EXPECT_EQ(Decimal::parse("12.4999")->rounded(), 12);
}

// Values with different numbers of places must be brought to the same scale before comparing. The
// last pair needs 31 digits, more than a 64-bit integer or a double can hold, so a shortcut
// through either would fail here.
TEST(Decimal, ComparesByValueWhateverThePlaces)
{
    EXPECT_EQ(*Decimal::parse("1.50"), *Decimal::parse("1.5"));
    EXPECT_LT(*Decimal::parse("-1.5"), *Decimal::parse("-1.49"));
    EXPECT_LT(*Decimal::parse("0.9999999999999999"), Decimal::fromInteger(1));
    EXPECT_GT(*Decimal::parse("123456789012345.5"), *Decimal::parse("123456789012345.4999999999999999"));
}

// The whole text must be a number: blanks, exponents and trailing letters are refused. A leading
// plus and a missing digit before the point are accepted.
TEST(Decimal, ParsesPlainNumbersOnly)
{
    for (const char *bad : {"", "-", "1.2.3", "1e5", " 1", "12a"})
        EXPECT_FALSE(Decimal::parse(bad)) << bad;
    EXPECT_EQ(Decimal::parse("+.5")->toString(), "0.5");
}

// 0.1 has no exact binary form, so the places given decide the result. Halves again go away from
// zero.
TEST(Decimal, ConvertsDoublesAtTheGivenPlaces)
{
    EXPECT_EQ(Decimal::fromDouble(0.1, 3).toString(), "0.100");
    EXPECT_EQ(Decimal::fromDouble(-2.5, 0).toString(), "-3");
    EXPECT_DOUBLE_EQ(Decimal::parse("123.456")->toDouble(), 123.456);
}

} // namespace
