// Decryption of owner-encrypted TopSpeed files: the owner string expands into a 64-byte key that undoes
// the driver's mixing of each 64-byte unit of the file.
#include "TopSpeedFile.h"

#include <array>

namespace legacy
{

bool decryptTopSpeed(std::vector<uint8_t> &bytes, std::string_view owner)
{
    if (bytes.empty() || bytes.size() % 64 != 0)
        return false;
    std::vector<uint8_t> key(owner.begin(), owner.end());
    // The closing NUL is part of the key, and it keeps the key length above zero for the remainder
    // below.
    key.push_back(0);
    std::array<uint8_t, 64> block{};
    // 17 is odd, so t * 17 modulo 64 reaches each of the 64 positions once. With owner "AB" the
    // key has 3 bytes, and block[0] becomes 0 + 'B'.
    for (size_t t = 0; t < 64; ++t)
        block[(t * 17) % 64] = static_cast<uint8_t>(t + key[(t + 1) % key.size()]);
    std::array<uint32_t, 16> w{};
    for (size_t i = 0; i < 16; ++i)
        w[i] = uint32_t(block[4 * i]) | (uint32_t(block[4 * i + 1]) << 8) |
               (uint32_t(block[4 * i + 2]) << 16) | (uint32_t(block[4 * i + 3]) << 24);
    for (int round = 0; round < 2; ++round) {
        for (size_t t = 0; t < 16; ++t) {
            uint32_t a = w[t];
            size_t j = a & 15;
            uint32_t b = w[j];
            // Both inputs were read beforehand. When j equals t, the second store wins, so the two
            // stores must keep this order.
            w[j] = a + (a & b);
            w[t] = (a | b) + a;
        }
    }
    for (size_t unit = 0; unit < bytes.size(); unit += 64) {
        uint8_t *p = bytes.data() + unit;
        std::array<uint32_t, 16> d{};
        for (size_t i = 0; i < 16; ++i)
            d[i] = uint32_t(p[4 * i]) | (uint32_t(p[4 * i + 1]) << 8) | (uint32_t(p[4 * i + 2]) << 16) |
                   (uint32_t(p[4 * i + 3]) << 24);
        // Runs downwards because each step works on the results of the one before. When j equals
        // t, x and y are the same and both stores give x.
        for (int t = 15; t >= 0; --t) {
            uint32_t k = w[t];
            size_t j = k & 15;
            uint32_t x = d[t] - k;
            uint32_t y = d[j] - k;
            d[t] = (x & k) | (y & ~k);
            d[j] = (y & k) | (x & ~k);
        }
        for (size_t i = 0; i < 16; ++i)
            for (size_t b = 0; b < 4; ++b)
                p[4 * i + b] = static_cast<uint8_t>(d[i] >> (8 * b));
    }
    return true;
}

} // namespace legacy
