// The command guard byte: the fixed byte that the packet families' three-byte commands (first profile 08,
// next profile 09, unlock 07) carry between the opcode and the XOR. An instrument answers such a command
// only when the byte has this value. One setting, shared by the library and the instrument emulators;
// the build may name another value (CMake cache variable KVR_COMMAND_GUARD_BYTE).
#pragma once

#include <cstdint>

#ifndef KVR_COMMAND_GUARD_BYTE
#define KVR_COMMAND_GUARD_BYTE 0x5A
#endif

namespace kvrtrn32
{

inline constexpr std::uint8_t CommandGuardByte = KVR_COMMAND_GUARD_BYTE;

} // namespace kvrtrn32
