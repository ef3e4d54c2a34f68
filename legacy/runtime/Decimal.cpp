// Packed decimal arithmetic of the run time: parsing, BCD packing, rounding and formatting.
#include "Decimal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace legacy
{
namespace
{

// Holds each value as a whole number in unscaled_ with a count of decimal places in places_, so
// 12.5 is 125 with 1 place. Text and packed BCD are read digit by digit into that pair. Doubles
// take the text route in both directions, through parse and toString. Any change of scale goes
// through rescaled, which toPacked, rounded and fromDouble rely on for their rounding.
__int128 powerOfTen(int n)
{
    __int128 value = 1;
    for (int i = 0; i < n; ++i)
        value *= 10;
    return value;
}

__int128 absolute(__int128 v)
{
    return v < 0 ? -v : v;
}

int clampPlaces(int places)
{
    // Every stored scale lies in 0..31, so powerOfTen gets no negative exponent from a difference
    // of scales, and 10^31 still fits in __int128.
    return std::clamp(places, 0, Decimal::MaxDigits);
}

} // namespace

Decimal::Decimal(__int128 unscaled, int places) : unscaled_(unscaled), places_(clampPlaces(places)) {}

Decimal Decimal::fromDouble(double value, int places)
{
    places = clampPlaces(places);
    if (!std::isfinite(value))
        return Decimal(0, places);
    // Digits before the point, at least 1: 250.0 has a logarithm of about 2.4, which gives 3. The
    // check for zero also keeps log10 away from it.
    const int wholeDigits = std::fabs(value) < 1 ? 1 : int(std::floor(std::log10(std::fabs(value)))) + 1;
    if (wholeDigits > MaxDigits)
        return Decimal(0, places);
    // Print a few places more than wanted and round the text: printf alone rounds halves to even.
    const int printed = std::min(places + 6, MaxDigits - wholeDigits);
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", printed, value);
    auto parsed = parse(buffer);
    // A large whole part leaves less room for places: with 30 whole digits only 1 place is
    // printed, and the result then has 1 place even if 2 were asked for.
    return parsed ? parsed->rescaled(std::min(places, printed)) : Decimal(0, places);
}

std::optional<Decimal> Decimal::parse(std::string_view text)
{
    bool negative = false;
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    __int128 value = 0;
    int digits = 0;
    int places = 0;
    bool point = false;
    bool any = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        any = true;
        // Leading zeros do not count as digits, so "0.05" has 1 digit but 2 places. That is why
        // places needs its own limit after the loop.
        if (value != 0 || c != '0')
            ++digits;
        if (digits > MaxDigits)
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (point)
            ++places;
    }
    // Refuses an empty text, a lone sign and a lone point; "5." and ".5" pass.
    if (!any || places > MaxDigits)
        return std::nullopt;
    return Decimal(negative ? -value : value, places);
}

std::optional<Decimal> Decimal::fromPacked(std::span<const uint8_t> bytes, int places)
{
    // The empty test must come first, because 0 * 2 - 1 would wrap around in size_t. The longest
    // field accepted is 16 bytes, which hold 31 digits.
    if (bytes.empty() || bytes.size() * 2 - 1 > MaxDigits)
        return std::nullopt;
    bool negative = (bytes[0] >> 4) != 0;
    __int128 value = 0;
    for (size_t n = 1; n < bytes.size() * 2; ++n) {
        // Nibble 0 is the sign, so odd n is a low nibble and even n a high one: 0x01 0x25 yields
        // 1, 2, 5, which is 12.5 with 1 place.
        int nibble = (n % 2) ? (bytes[n / 2] & 0x0F) : (bytes[n / 2] >> 4);
        if (nibble > 9)
            return std::nullopt;
        value = value * 10 + nibble;
    }
    return Decimal(negative ? -value : value, places);
}

bool Decimal::toPacked(std::span<uint8_t> bytes, int places) const
{
    if (bytes.empty())
        return false;
    __int128 value = absolute(rescaled(places).unscaled_);
    std::fill(bytes.begin(), bytes.end(), 0);
    // Fills from the last nibble backwards, lowest digit first; whatever is left in value
    // afterwards did not fit. By then the buffer already holds the low digits, even when the
    // result is false.
    for (size_t n = bytes.size() * 2 - 1; n >= 1; --n) {
        int nibble = static_cast<int>(value % 10);
        value /= 10;
        if (n % 2)
            bytes[n / 2] |= nibble;
        else
            bytes[n / 2] |= nibble << 4;
    }
    if (value != 0)
        return false;
    // The sign is decided after rounding, so -0.04 written with 1 place becomes a plain zero
    // without a negative sign.
    if (unscaled_ < 0 && rescaled(places).unscaled_ != 0)
        bytes[0] |= 0xF0;
    return true;
}

Decimal Decimal::rescaled(int places) const
{
    places = clampPlaces(places);
    if (places >= places_)
        return Decimal(unscaled_ * powerOfTen(places - places_), places);
    __int128 divisor = powerOfTen(places_ - places);
    // Rounding the magnitude and restoring the sign later sends halves away from zero on both
    // sides: -12.35 to 1 place gives 123 remainder 5, then 124, so -12.4.
    __int128 magnitude = absolute(unscaled_);
    __int128 quotient = magnitude / divisor;
    if ((magnitude % divisor) * 2 >= divisor)
        ++quotient;
    return Decimal(unscaled_ < 0 ? -quotient : quotient, places);
}

int64_t Decimal::truncated() const
{
    return static_cast<int64_t>(unscaled_ / powerOfTen(places_));
}

int64_t Decimal::rounded() const
{
    return static_cast<int64_t>(rescaled(0).unscaled_);
}

double Decimal::toDouble() const
{
    // Through text, so that the nearest double is chosen for every value.
    return std::strtod(toString().c_str(), nullptr);
}

std::string Decimal::toString() const
{
    __int128 magnitude = absolute(unscaled_);
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    // Ensures a digit before the point: 5 with 3 places is padded to "0005" and becomes "0.005".
    // The sign is added last so that it is not counted as a digit here.
    if (static_cast<int>(digits.size()) <= places_)
        digits.insert(0, places_ + 1 - digits.size(), '0');
    if (places_ > 0)
        digits.insert(digits.size() - places_, ".");
    if (unscaled_ < 0)
        digits.insert(0, "-");
    return digits;
}

std::strong_ordering operator<=>(const Decimal &a, const Decimal &b)
{
    // Whole parts first, then the fractions at the larger scale, so that no product can overflow.
    __int128 wholeA = a.unscaled_ / powerOfTen(a.places_);
    __int128 wholeB = b.unscaled_ / powerOfTen(b.places_);
    if (wholeA != wholeB)
        return wholeA < wholeB ? std::strong_ordering::less : std::strong_ordering::greater;
    int places = std::max(a.places_, b.places_);
    // The remainder keeps the sign of the value, so negatives order correctly: -1.5 and -1.25
    // share the whole part -1, and -50 is less than -25.
    __int128 fracA = (a.unscaled_ % powerOfTen(a.places_)) * powerOfTen(places - a.places_);
    __int128 fracB = (b.unscaled_ % powerOfTen(b.places_)) * powerOfTen(places - b.places_);
    if (fracA == fracB)
        return std::strong_ordering::equal;
    return fracA < fracB ? std::strong_ordering::less : std::strong_ordering::greater;
}

} // namespace legacy
