// Test hooks that let the log modules read a memory image built in the test, with addresses that fail
// to read, and a record of every write and failed check.
#pragma once

#include "Common/SDK/DiveComputer/NemboSeries/persMemory.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace RingImage
{

inline std::vector<std::uint8_t> image;
inline std::set<std::uint16_t> unreadable;
inline std::vector<std::uint16_t> writes;
inline std::vector<std::string> failedChecks;

inline bool read(std::uint16_t address, std::uint8_t *destination, std::uint8_t count)
{
    for (std::uint16_t i = 0; i < count; ++i) {
        const auto a = static_cast<std::uint16_t>(address + i);
        if (a >= image.size() || unreadable.count(a))
            return false;
        destination[i] = image[a];
    }
    return true;
}

inline bool write(std::uint16_t address, const std::uint8_t *, std::uint8_t)
{
    writes.push_back(address);
    return true;
}

inline int check(const char *expression, const char *, int)
{
    failedChecks.emplace_back(expression);
    return 0;
}

// Installs the hooks over an image for the life of the object.
struct Installed {
    explicit Installed(std::vector<std::uint8_t> memory)
    {
        image = std::move(memory);
        unreadable.clear();
        writes.clear();
        failedChecks.clear();
        Varvik::NemboSeries::persSetReadHook(read);
        Varvik::NemboSeries::persSetWriteHook(write);
        Varvik::NemboSeries::persSetAssertHook(check);
    }
    ~Installed()
    {
        Varvik::NemboSeries::persSetReadHook(nullptr);
        Varvik::NemboSeries::persSetWriteHook(nullptr);
        Varvik::NemboSeries::persSetAssertHook(nullptr);
    }
};

} // namespace RingImage
