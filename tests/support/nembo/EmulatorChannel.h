// In-memory byte channel to an emulated newer-family instrument.
#pragma once

#include "InMemoryChannel.h"
#include "NemboEmulator.h"

namespace NemboTest
{

using EmulatorChannel = EmulatorTest::InMemoryChannel<NemboEmulator>;

} // namespace NemboTest
