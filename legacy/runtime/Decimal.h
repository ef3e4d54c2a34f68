// Packed decimals of the run time: exact fixed-point values with up to 31 digits, as TopSpeed's DECIMAL
// fields hold them, with the rounding the legacy libraries use when a value is narrowed.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace legacy
{

class Decimal
{
public:
    static constexpr int MaxDigits = 31;

    Decimal() = default;
    Decimal(__int128 unscaled, int places);
    static Decimal fromInteger(int64_t value) { return Decimal(value, 0); }
    // Rounds half away from zero to the given places.
    static Decimal fromDouble(double value, int places);
    // "12.5", "-0.125", "7": digits with an optional sign and point; nullopt for anything else.
    static std::optional<Decimal> parse(std::string_view text);

    // Packed BCD: bytes hold 2 * size - 1 digit nibbles after the sign nibble (the high nibble of byte 0,
    // 0 for positive; any other value is read as negative, which covers writers that use 0xF and those
    // that use another non-zero nibble). nullopt when a digit nibble is not 0..9.
    static std::optional<Decimal> fromPacked(std::span<const uint8_t> bytes, int places);
    // Writes this value, rescaled to places, as packed BCD with 0xF as the negative sign; false when the
    // digits do not fit.
    bool toPacked(std::span<uint8_t> bytes, int places) const;

    __int128 unscaled() const { return unscaled_; }
    int places() const { return places_; }
    bool isZero() const { return unscaled_ == 0; }
    bool isNegative() const { return unscaled_ < 0; }

    // Narrows or widens to the given places; narrowing rounds half away from zero.
    Decimal rescaled(int places) const;
    int64_t truncated() const;
    int64_t rounded() const;
    double toDouble() const;
    // Plain decimal text with exactly places() digits after the point, no exponent, "-" for negatives.
    std::string toString() const;
    std::string toString(int places) const { return rescaled(places).toString(); }

    friend std::strong_ordering operator<=>(const Decimal &a, const Decimal &b);
    friend bool operator==(const Decimal &a, const Decimal &b) { return (a <=> b) == 0; }

private:
    __int128 unscaled_ = 0;
    int places_ = 0;
};

} // namespace legacy
