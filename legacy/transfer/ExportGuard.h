// The one place where an export's body meets an exception: it becomes a result code, never an exception
// across the C boundary. The transfer exports answer failures with positive codes; the cable probe answers
// a port number (0 and up) for success, so its failures must come back negative.
#pragma once

#include "kvrcom32/kvrcom32.h"

#include <cstdint>
#include <new>

namespace kvrtrn32
{

enum class FailureSign : std::int32_t { Positive = 1, Negative = -1 };

template <typename Run> std::int32_t guarded(Run run, FailureSign sign = FailureSign::Positive)
{
    const std::int32_t s = static_cast<std::int32_t>(sign);
    try {
        return run();
    } catch (const std::bad_alloc &) {
        return s * kvrcom32::NoMemory;
    } catch (...) {
        return s * kvrcom32::OtherCommError;
    }
}

} // namespace kvrtrn32
