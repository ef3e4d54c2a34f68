// The image family (DCTYPE 2): "P" brings the whole memory and its 8-bit sum in one reply, whose length the
// reply itself gives (258 plus the big-endian number at offsets 247 and 248). Its settings variant sends
// "N" with the personal text and "T" with the sample rate first.
#include "DCTransfer.h"

#include "RunClock.h"
#include "TransferWindow.h"
#include "kvrcom32/kvrcom32.h"

namespace kvrtrn32
{

DCImageTransfer::DCImageTransfer()
{
    setLine(1200, kvrcom32::NoParity, 8, 2);
}

void DCImageTransfer::OnPortOpen()
{
    kvrcom32::Rts(COMPORTNUMBER, 0);
}

void DCImageTransfer::requestImage(int deadlineHundredths)
{
    PERCENTSIZE = 2305;
    send('P');
    startDeadline(deadlineHundredths);
    m_window->startTimer(1);
}

void DCImageTransfer::Start()
{
    requestImage(100);
}

std::int32_t DCImageTransfer::Poll()
{
    readWaiting(PROFILEQ, Deadline::Move, Count::Yes);
    if (PROFILEQ.records() >= 249 && DCMEMORYSIZE == 0) {
        DCMEMORYSIZE = 258 + (PROFILEQ.get(247) << 8 | PROFILEQ.get(248));
        PERCENTSIZE = DCMEMORYSIZE;
    }
    if (DCMEMORYSIZE != 0 && DCBYTESREAD >= DCMEMORYSIZE)
        return PROFILEQ.get(PROFILEQ.records() - 1) == Checksum(PROFILEQ) ? Complete : ChecksumError;
    if (legacy::clockHundredths() > DONETIME)
        return TimedOut;
    return Running;
}

void DCSettingsTransfer::Start()
{
    m_window->setDirection(TransferWindow::Direction::ToInstrument);
    if (!DCPERSONALDATA.empty()) {
        kvrcom32::ClrTransBuf(COMPORTNUMBER);
        PERCENTSIZE = 30;
        send('N');
        kvrcom32::ComDelay(nullptr, 9);
        for (char c : personalBytes(DCPERSONALDATA, 20)) {
            send(static_cast<std::uint8_t>(c));
            kvrcom32::ComDelay(nullptr, 3);
        }
        waitUntilSent();
        kvrcom32::ComDelay(nullptr, 9);
    }
    if (DCSAMPLERATE == 20 || DCSAMPLERATE == 30 || DCSAMPLERATE == 60) {
        kvrcom32::ClrTransBuf(COMPORTNUMBER);
        kvrcom32::ComDelay(nullptr, 9);
        send('T');
        kvrcom32::ComDelay(nullptr, 9);
        send(DCSAMPLERATE);
        waitUntilSent();
    }
    kvrcom32::ComDelay(nullptr, 18);
    m_window->showFirstArrowOnly();
    requestImage(200);
}

} // namespace kvrtrn32
