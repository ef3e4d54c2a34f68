// In-memory byte channel to an emulated older-family instrument.
#pragma once

#include "InMemoryChannel.h"
#include "TarnEmulator.h"

namespace TarnTest
{

using TarnEmulatorChannel = EmulatorTest::InMemoryChannel<TarnEmulator>;

} // namespace TarnTest
