// The plain cable's channel: 9600 baud 8N1, half duplex, since the single wire gives back every byte the
// port sends and the port takes that echo off before the protocol reads.
#include "NemboSeriesChannel.h"

#include "Common/Include/Communication/ChannelTools/ChannelTiming.h"
#include "Common/Include/Communication/ChannelTools/Tarn2Port.h"
#include "Common/Include/Communication/Serial/CommPort.h"
#include "Common/SDK/DiveComputer/ErrorLog.h"

namespace Varvik
{

namespace
{

using Communication::CommPort;

class NemboSeriesChannel : public Communication::IChannel
{
public:
    explicit NemboSeriesChannel(int portNum)
    {
        m_port.configure(9600, 8, CommPort::ParNone, CommPort::Stop1);
        m_port.setHandshake(CommPort::HandShakeOff, true, 0x11, 0x13);
        VERIFY(m_port.open(portNum));
    }

    bool write(const unsigned char *data, std::size_t count) override { return m_port.write(data, count); }

    std::size_t read(unsigned char *destination, std::size_t count, unsigned timeoutMs) override
    {
        return m_port.read(destination, count, Communication::scaledMs(timeoutMs));
    }

    bool isReady(const unsigned char *, std::size_t) override { return true; }

private:
    CommPort m_port; // closed by its destructor
};

} // namespace

std::unique_ptr<Communication::IChannel> makeChannel(int portNumber, bool plainCable)
{
    if (plainCable)
        return std::make_unique<NemboSeriesChannel>(portNumber);
    return std::make_unique<Communication::Tarn2Port>(portNumber);
}

} // namespace Varvik
