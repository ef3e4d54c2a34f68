// A double of the legacy libraries' five exports, linked in their place: every call's block is kept byte
// for byte, and each export answers with a scripted result, runs a scripted action or throws.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace recording
{

struct Call {
    std::string entry; // the export's name
    std::vector<std::uint8_t> block;
};

struct Script {
    std::int32_t result = 0;
    bool raise = false;           // throws std::runtime_error("library fault")
    std::function<void()> onCall; // runs before the answer, e.g. to look at the files
};

inline Script Returns(std::int32_t result)
{
    return Script{result, false, {}};
}
inline Script Raises()
{
    return Script{0, true, {}};
}
inline Script Runs(std::function<void()> onCall)
{
    return Script{0, false, std::move(onCall)};
}

// The calls since the last reset, in order.
const std::vector<Call> &Calls();
// Forgets the calls and the scripts.
void Reset();
// What the export of that name does from now on.
void SetScript(const std::string &entry, Script script);

} // namespace recording
