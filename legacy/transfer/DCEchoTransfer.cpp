// The echo family (DCTYPE 0): a wake-up sequence, then each of the 255 memory bytes comes as a prefix, a
// sequence byte and the data byte; the PC answers with the sequence byte and, after the instrument's
// reply, a carriage return. A closing exchange ends the transfer.
#include "DCTransfer.h"

#include "RunClock.h"
#include "TransferWindow.h"
#include "kvrcom32/kvrcom32.h"

namespace kvrtrn32
{
namespace
{

constexpr std::uint8_t Blank = 0x20;
constexpr std::uint8_t CarriageReturn = 0x0D;
constexpr std::int32_t MemorySize = 255;

// A character read as a decimal numeral: '7' is 7; anything else is 0.
std::uint8_t numeralValue(std::uint8_t c)
{
    return c >= '0' && c <= '9' ? static_cast<std::uint8_t>(c - '0') : 0;
}

} // namespace

DCEchoTransfer::DCEchoTransfer()
{
    setLine(1200, kvrcom32::NoParity, 8, 2);
}

void DCEchoTransfer::OnPortOpen()
{
    kvrcom32::Rts(COMPORTNUMBER, 0);
}

void DCEchoTransfer::Start()
{
    DCMEMORYSIZE = PERCENTSIZE = MemorySize;
    const std::uint8_t wakeUp[] = {0xFF, 'M', 0x01, 0x01};
    for (std::size_t i = 0; i < sizeof wakeUp; ++i) {
        if (i > 0)
            kvrcom32::ComDelay(nullptr, 1);
        send(wakeUp[i]);
    }
    startDeadline(400);
    // The instrument is awake once it sends 01; whatever comes before is dropped.
    while (!stopped() && legacy::clockHundredths() <= DONETIME) {
        const std::int16_t c = kvrcom32::ComGetc(COMPORTNUMBER);
        if (c == 0x01) {
            TEMPQ.add(0x01);
            break;
        }
        if (c < 0) {
            legacy::RunWindow::yield();
            legacy::pauseHundredths(1);
        }
    }
    m_window->startTimer(1);
}

bool DCEchoTransfer::waitByte()
{
    while (TEMPQ.empty()) {
        if (readWaiting(TEMPQ, Deadline::Move, Count::No) > 0)
            break;
        if (stopped())
            return false;
        if (legacy::clockHundredths() > DONETIME) {
            send(Blank);
            kvrcom32::ComDelay(nullptr, 10);
            return false;
        }
        legacy::RunWindow::yield();
        legacy::pauseHundredths(1);
    }
    return true;
}

std::int32_t DCEchoTransfer::Poll()
{
    if (!waitByte())
        return TimedOut;
    TEMPQ.take();
    if (!waitByte())
        return TimedOut;
    const std::uint8_t sequence = TEMPQ.take();
    if (!waitByte())
        return TimedOut;
    PROFILEQ.add(TEMPQ.take());
    ++DCBYTESREAD; // the memory bytes, not the bytes on the line
    TEMPQ.free();
    kvrcom32::ClrBuf(COMPORTNUMBER);
    send(sequence);
    if (!waitByte())
        return TimedOut;
    TEMPQ.free();
    kvrcom32::ClrBuf(COMPORTNUMBER);
    send(CarriageReturn);
    if (DCBYTESREAD >= MemorySize)
        return closingExchange();
    return Running;
}

std::int32_t DCEchoTransfer::closingExchange()
{
    TEMPQ.free();
    kvrcom32::ClrBuf(COMPORTNUMBER);
    for (int dropped = 0; dropped < 2; ++dropped) {
        if (!waitByte())
            return TimedOut;
        TEMPQ.take();
    }
    if (!waitByte())
        return TimedOut;
    const std::uint8_t value = numeralValue(TEMPQ.take());
    kvrcom32::ClrBuf(COMPORTNUMBER);
    send(value);
    TEMPQ.free();
    if (!waitByte())
        return TimedOut;
    send(Blank);
    kvrcom32::ComDelay(nullptr, 10);
    return Complete;
}

} // namespace kvrtrn32
