// The packet families (DCTYPE 1, 3, 4): command packets from MESSAGEQ, one per quiet period of 0.6 s, each
// reply checked by its XOR; memory reads (05), writes (06) behind an unlock (07), and the profiles (08 first,
// 09 next) that the instrument streams in packets of up to 32 data bytes.
#include "DCTransfer.h"

#include "CommandGuard.h"
#include "RunClock.h"
#include "TransferWindow.h"
#include "kvrcom32/kvrcom32.h"

#include <algorithm>
#include <cmath>

namespace kvrtrn32
{
namespace
{

constexpr std::uint8_t ReadOpcode = 0x05;
constexpr std::uint8_t WriteOpcode = 0x06;
constexpr std::uint8_t UnlockOpcode = 0x07;
constexpr std::uint8_t FirstProfileOpcode = 0x08;
constexpr std::uint8_t NextProfileOpcode = 0x09;
constexpr std::int32_t UnknownLength = 255;
constexpr std::int32_t QuietPeriod = 60; // hundredths
constexpr std::uint8_t EndOfProfile = 0x80;
constexpr std::size_t FullPacket = 35; // 32 data bytes
constexpr std::int32_t EmptyPacket = 3; // no more profile data
// A reply that does not come is asked for again up to four times (NUMTIMEOUTS 0 to 3), then the transfer
// has timed out.
constexpr std::uint8_t MaxTimeouts = 3;

struct MemoryMap {
    std::uint8_t headerStart, headerLength, customerText, sampleRate, maxDepth, endOfDiveSize;
};

const MemoryMap &mapOf(std::uint8_t family)
{
    static const MemoryMap family1{0x16, 22, 0x2C, 0x24, 0x1E, 3};
    static const MemoryMap family34{0x1E, 14, 0x2C, 0x53, 0x1E, 5};
    return family == 1 ? family1 : family34;
}

} // namespace

DCPacketTransfer::DCPacketTransfer(std::uint8_t family)
{
    setLine(2400, kvrcom32::OddParity, 8, 1);
    const MemoryMap &map = mapOf(family);
    HEADERSTARTADDRESS = map.headerStart;
    HEADERLENGTH = map.headerLength;
    CUSTOMERTEXTSTARTADDRESS = map.customerText;
    SAMPLERATEADDRESS = map.sampleRate;
    MAXDEPTHADDRESS = map.maxDepth;
    ENDOFDIVESIZE = map.endOfDiveSize;
}

void DCPacketTransfer::OnPortOpen()
{
    kvrcom32::Rts(COMPORTNUMBER, 1);
    kvrcom32::Dtr(COMPORTNUMBER, 1);
}

void DCPacketTransfer::Start()
{
    LASTRECEIVED = 0;
    BuildCommands();
    PERCENTSIZE = DCMEMORYSIZE;
    SendPacket();
}

void DCPacketTransfer::queueCommand(std::uint8_t replySize, const std::string &bytes)
{
    std::uint8_t x = 0;
    MESSAGEQ.add(static_cast<std::uint8_t>(bytes.size() + 1));
    MESSAGEQ.add(replySize);
    for (char c : bytes) {
        MESSAGEQ.add(static_cast<std::uint8_t>(c));
        x ^= static_cast<std::uint8_t>(c);
    }
    MESSAGEQ.add(x);
}

void DCPacketTransfer::queueCommand(std::uint8_t replySize, std::initializer_list<std::uint8_t> bytes)
{
    queueCommand(replySize, std::string(bytes.begin(), bytes.end()));
}

void DCPacketTransfer::queueNextProfile()
{
    queueCommand(UnknownLength, {NextProfileOpcode, CommandGuardByte});
}

// An unlock (answered by its own three bytes) and the write behind it (answered by five bytes from 06).
void DCPacketTransfer::queueWrite(std::uint8_t address, const std::string &data, std::int32_t sizeAdded)
{
    queueCommand(3, {UnlockOpcode, CommandGuardByte});
    std::string write{static_cast<char>(WriteOpcode), 0, static_cast<char>(address),
                      static_cast<char>(data.size())};
    queueCommand(5, write + data);
    DCMEMORYSIZE += sizeAdded;
}

void DCPacketTransfer::BuildCommands()
{
    queueCommand(6, {ReadOpcode, 0x00, 0x24, 0x01});
    if (TRANSFERACTION & ReadMemory) {
        queueCommand(static_cast<std::uint8_t>(HEADERLENGTH + 5),
                     {ReadOpcode, 0x00, HEADERSTARTADDRESS, HEADERLENGTH});
        queueCommand(37, {ReadOpcode, 0x00, CUSTOMERTEXTSTARTADDRESS, 0x20});
        if (DCTYPE == 3 || DCTYPE == 4)
            queueCommand(35, {ReadOpcode, 0x00, 0x53, 0x1E});
        queueCommand(UnknownLength, {FirstProfileOpcode, CommandGuardByte});
        DCMEMORYSIZE = 8170 + 8170 * 8 / 100;
    }
    if (TRANSFERACTION & WritePersonalText)
        queueWrite(CUSTOMERTEXTSTARTADDRESS, personalBytes(DCPERSONALDATA, 30), 37);
    if (TRANSFERACTION & WriteSampleRate)
        queueWrite(SAMPLERATEADDRESS, std::string(1, static_cast<char>(DCSAMPLERATE)), 7);
    if (TRANSFERACTION & ClearMaxDepth)
        queueWrite(MAXDEPTHADDRESS, std::string(2, '\0'), 8);
    if (DCTYPE == 4 && (TRANSFERACTION & Clear5C))
        queueWrite(0x5C, std::string(2, '\0'), 0);
    if (DCTYPE == 4 && (TRANSFERACTION & Clear5E))
        queueWrite(0x5E, std::string(2, '\0'), 0);
}

void DCPacketTransfer::SendPacket()
{
    const std::uint8_t count = MESSAGEQ.take();
    m_replySize = MESSAGEQ.take();
    m_command.clear();
    for (std::uint8_t i = 0; i < count; ++i)
        m_command.push_back(static_cast<char>(MESSAGEQ.take()));
    transmit();
}

void DCPacketTransfer::transmit()
{
    RXMESSAGESIZE = m_replySize;
    m_replyAwaited = true;
    m_window->advanceArrows();
    for (char c : m_command)
        send(static_cast<std::uint8_t>(c));
    waitUntilSent();
    // COMTIMEDELAY hundredths, in ticks of 5.5 hundredths.
    kvrcom32::ComDelay(nullptr, static_cast<std::int16_t>(std::lround(COMTIMEDELAY / 5.5)));
    kvrcom32::ClrRecvBuf(COMPORTNUMBER); // the cable's echo of the command
    kvrcom32::Rts(COMPORTNUMBER, 0);
    m_window->startTimer(1);
}

bool DCPacketTransfer::CheckModel()
{
    const std::uint8_t model = PROFILEQ.empty() ? 0 : PROFILEQ.get(0);
    DEVICEMODELCHECKED = 1;
    PROFILEQ.free();
    bool accepted = false;
    switch (DCTYPE) {
    case 1:
        accepted = model == 20;
        break;
    case 3:
        accepted = model >= 10 && model <= 12;
        DCDEVICEMODEL = model;
        break;
    case 4:
        accepted = model >= 3 && model <= 5;
        DCDEVICEMODEL = model;
        break;
    }
    if (!accepted)
        MESSAGEQ.free();
    return accepted;
}

// A dive that the instrument broke off is cut back to the end of the last complete one.
void DCPacketTransfer::cutBrokenDive()
{
    if (TAILOFLASTDIVE != 0 && LASTTREVENT != 99)
        PROFILEQ.cut(static_cast<std::size_t>(std::max(TAILOFLASTDIVE, 0)));
}

// Moves one reply from TEMPQ to PROFILEQ without its framing.
void DCPacketTransfer::storeReply()
{
    const std::size_t length = static_cast<std::size_t>(RXMESSAGESIZE);
    if (TEMPQ.get(0) == ReadOpcode) {
        for (std::size_t i = 4; i + 1 < length; ++i)
            PROFILEQ.add(TEMPQ.get(i));
        TEMPQ.drop(length);
        return;
    }
    for (std::size_t i = 2; i + 1 < length; ++i) {
        const std::uint8_t byte = TEMPQ.get(i);
        PROFILEQ.add(byte);
        if (byte == EndOfProfile)
            TAILOFLASTDIVE = static_cast<std::int32_t>(PROFILEQ.records()) - ENDOFDIVESIZE;
    }
    TEMPQ.drop(length);
    if (length == FullPacket) {
        RXMESSAGESIZE = UnknownLength;
    } else {
        queueNextProfile();
        TAILOFLASTDIVE = static_cast<std::int32_t>(PROFILEQ.records());
    }
}

std::int32_t DCPacketTransfer::Poll()
{
    m_window->stopTimer();
    std::int32_t result = Running;
    if (LASTRECEIVED == 0)
        LASTRECEIVED = legacy::clockHundredths();
    if (readWaiting(TEMPQ, Deadline::Keep, Count::Yes) > 0)
        LASTRECEIVED = legacy::clockHundredths();

    if (RXMESSAGESIZE == UnknownLength && !TEMPQ.empty()) {
        const std::uint8_t opcode = TEMPQ.get(0);
        if (opcode == ReadOpcode && TEMPQ.records() >= 4)
            RXMESSAGESIZE = TEMPQ.get(3) + 5;
        else if ((opcode == FirstProfileOpcode || opcode == NextProfileOpcode) && TEMPQ.records() >= 2)
            RXMESSAGESIZE = TEMPQ.get(1) + 3;
        LASTRECEIVED = legacy::clockHundredths();
    }

    if (RXMESSAGESIZE > 0 && TEMPQ.records() >= static_cast<std::size_t>(RXMESSAGESIZE)) {
        std::uint8_t x = 0;
        const std::size_t counted = std::min<std::size_t>(RXMESSAGESIZE - 1, 37);
        for (std::size_t i = 0; i < counted; ++i)
            x ^= TEMPQ.get(i);
        if (x != TEMPQ.get(RXMESSAGESIZE - 1)) {
            TEMPQ.free();
            PROFILEQ.free();
            return ChecksumError;
        }
        NUMTIMEOUTS = 0;
        switch (TEMPQ.get(0)) {
        case ReadOpcode:
            m_replyAwaited = false;
            storeReply();
            if (!DEVICEMODELCHECKED && !CheckModel()) {
                TEMPQ.free();
                PROFILEQ.free();
                MESSAGEQ.free();
                return WrongInstrument;
            }
            break;
        case WriteOpcode:
            m_replyAwaited = false;
            TEMPQ.drop(5);
            if (MESSAGEQ.empty())
                return Complete;
            break;
        case UnlockOpcode:
            m_replyAwaited = false;
            TEMPQ.drop(3);
            break;
        case FirstProfileOpcode:
        case NextProfileOpcode:
            m_replyAwaited = false;
            if (RXMESSAGESIZE == EmptyPacket) {
                // The profiles are all read; the writes queued behind them still go out.
                TEMPQ.free();
                cutBrokenDive();
                if (MESSAGEQ.empty())
                    return Complete;
                break;
            }
            storeReply();
            LASTTREVENT = 0;
            break;
        default:
            break;
        }
        LASTRECEIVED = legacy::clockHundredths();
    }

    if (legacy::clockHundredths() - LASTRECEIVED > QuietPeriod)
        result = quietPeriodPassed();
    m_window->startTimer(1);
    return result;
}

// Nothing came for a quiet period. With the last reply whole, the next command goes out. Without it, the
// command is sent again (a read or a write can be repeated; a next-profile command cannot, as the
// instrument would answer it with the dive after the one lost), and after the last of NUMTIMEOUTS quiet
// periods the transfer has timed out.
std::int32_t DCPacketTransfer::quietPeriodPassed()
{
    LASTTREVENT = 99;
    if (m_replyAwaited || !TEMPQ.empty()) {
        if (NUMTIMEOUTS > MaxTimeouts) {
            LASTRECEIVED = 0;
            NUMTIMEOUTS = 0;
            TAILOFLASTDIVE = 0;
            return TimedOut;
        }
        ++NUMTIMEOUTS;
        if (m_replyAwaited && !m_command.empty() &&
            static_cast<std::uint8_t>(m_command.front()) != NextProfileOpcode) {
            TEMPQ.free(); // a part of the reply, if any
            kvrcom32::Rts(COMPORTNUMBER, 1);
            LASTRECEIVED = 0;
            transmit();
        } else {
            LASTRECEIVED = legacy::clockHundredths(); // the rest may still come
        }
        return Running;
    }
    if (RXMESSAGESIZE == UnknownLength) {
        queueNextProfile();
        TAILOFLASTDIVE = static_cast<std::int32_t>(PROFILEQ.records());
    }
    if (MESSAGEQ.empty()) {
        LASTRECEIVED = 0;
        TAILOFLASTDIVE = 0;
        return TimedOut;
    }
    kvrcom32::Rts(COMPORTNUMBER, 1);
    LASTRECEIVED = 0;
    SendPacket();
    return Running;
}

} // namespace kvrtrn32
