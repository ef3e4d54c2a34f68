// The byte channel a newer-family device talks through: the plain single-wire cable of the Nembo models,
// or the older family's RTS-switched cable for the Corvane and Brontel models.
#pragma once

#include "Common/Include/Communication/IChannel.h"

#include <memory>

namespace Varvik
{

// A NemboSeriesChannel on COM portNumber when plainCable is set, else a Tarn2Port. A port that does not
// open still gives a channel; every transaction over it fails.
std::unique_ptr<Communication::IChannel> makeChannel(int portNumber, bool plainCable);

} // namespace Varvik
