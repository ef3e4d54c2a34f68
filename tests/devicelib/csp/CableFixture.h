// An emulated instrument behind a pseudo-terminal at a COM number, with the CSP protocol (and its cache)
// on the channel that a newer-family device would build for that cable.
#pragma once

#include "Common/SDK/DiveComputer/NemboSeries/NemboSeriesChannel.h"
#include "Common/SDK/DiveComputer/NemboSeries/TCachingCspProtocol.h"
#include "Common/SDK/DiveComputer/NemboSeries/persMemory.h"

#include "NemboPtyInstrument.h"
#include "NemboRingBuilder.h"

#include <memory>

namespace CableFixture
{

using Protocol = Varvik::Communication::TCachingCspProtocol<unsigned char>;

// The log modules reach memory through one process-wide hook: while a ProtocolReads lives, their reads
// go through its protocol. It puts the default hook back and forgets the protocol when it goes, also when
// a failed assertion leaves the test early, so no later read can reach a protocol that is gone.
class ProtocolReads
{
public:
    explicit ProtocolReads(Protocol &protocol)
    {
        s_protocol = &protocol;
        Varvik::NemboSeries::persSetReadHook(read);
    }
    ~ProtocolReads()
    {
        Varvik::NemboSeries::persSetReadHook(nullptr);
        s_protocol = nullptr;
    }
    ProtocolReads(const ProtocolReads &) = delete;
    ProtocolReads &operator=(const ProtocolReads &) = delete;

private:
    static bool read(std::uint16_t address, std::uint8_t *destination, std::uint8_t count)
    {
        return s_protocol != nullptr && s_protocol->readFrom(destination, address, count);
    }
    static inline Protocol *s_protocol = nullptr;
};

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
