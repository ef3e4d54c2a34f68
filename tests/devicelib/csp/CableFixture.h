// An emulated instrument behind a pseudo-terminal at a COM number, with the CSP protocol (and its cache)
// on the channel that a newer-family device would build for that cable.
#pragma once

#include "Common/SDK/DiveComputer/NemboSeries/NemboSeriesChannel.h"
#include "Common/SDK/DiveComputer/NemboSeries/TCachingCspProtocol.h"

#include "NemboPtyInstrument.h"
#include "NemboRingBuilder.h"

#include <memory>

namespace CableFixture
{

using Protocol = Varvik::Communication::TCachingCspProtocol<unsigned char>;

inline Protocol *g_protocol = nullptr;

// A read hook for the log modules that goes through g_protocol.
inline bool protocolRead(std::uint16_t address, std::uint8_t *destination, std::uint8_t count)
{
    return g_protocol->readFrom(destination, address, count);
}

inline NemboTest::NemboRingBuilder divesFor(std::uint8_t model, std::uint8_t dives)
{
    NemboTest::NemboRingBuilder builder(model);
    builder.serialNumber(0x01020304);
    for (std::uint8_t n = 1; n <= dives; ++n) {
        builder.beginEntry();
        builder.headerBlock({n});
        builder.sampleBlock(0, std::vector<NemboTest::Sample>(10, NemboTest::Sample{n, 2, 3}));
        builder.endEntry();
    }
    return builder;
}

struct CableLink {
    CableLink(std::uint8_t model, const NemboTest::NemboRingBuilder &builder, int port, bool plain)
        : emulator(model, builder.image()), instrument(emulator, port),
          channel(Varvik::makeChannel(port, plain)), protocol(channel.get())
    {
        protocol.setErrorCounter(&errors);
        protocol.setTimeout(3000);
    }

    NemboTest::NemboEmulator emulator;
    NemboTest::NemboPtyInstrument instrument;
    std::unique_ptr<Varvik::Communication::IChannel> channel;
    Protocol protocol;
    std::uint32_t errors = 0;
};

} // namespace CableFixture
