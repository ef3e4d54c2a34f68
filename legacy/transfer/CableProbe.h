// The interface-cable probe: on each port from the first to the last (at most 7) the PC sends "AT\r"
// twice at most; a cable echoes it exactly, a modem answers "OK\r".
#pragma once

#include <cstdint>

namespace kvrtrn32
{

enum ProbeResult : std::int32_t { ModemAnswered = -10, NothingFound = -11 };

constexpr std::int32_t LastProbedPort = 7;

// The port number on which the cable echoed, or a negative code (see KVRTestPCIF).
std::int32_t probeCable(std::int32_t firstPort, std::int32_t lastPort);

} // namespace kvrtrn32
