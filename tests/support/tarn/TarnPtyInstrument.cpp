// Runs the older family's frame engine on the pseudo-terminal's peer thread, behind the RTS-switched cable.
#include "TarnPtyInstrument.h"

#include <termios.h>
#include <thread>

namespace TarnTest
{

using ptylink::Clock;
using ptylink::LineRecorder;

TarnPtyInstrument::TarnPtyInstrument(TarnEmulator &emulator, int portNumber)
    : m_emulator(emulator), m_link(portNumber), m_lastSent(Clock::now())
{
    m_link.setHandler([this](ptylink::PtyLink &link, const ptylink::Bytes &chunk) { onBytes(link, chunk); });
}

// The port raises RTS before its first byte; the peer may read the bytes only after RTS fell again, so
// what counts is a raise since the instrument last spoke.
bool TarnPtyInstrument::heardWithRts(ptylink::PtyLink &link) const
{
    for (const LineRecorder::Change &change : link.lines().changes(LineRecorder::Line::Rts)) {
        if (change.level && change.at >= m_lastSent)
            return true;
    }
    return false;
}

bool TarnPtyInstrument::waitForRtsLow(ptylink::PtyLink &link) const
{
    const auto limit = Clock::now() + std::chrono::seconds(3);
    for (;;) {
        const std::vector<LineRecorder::Change> rts = link.lines().changes(LineRecorder::Line::Rts);
        if (!rts.empty() && !rts.back().level)
            return true;
        if (Clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

namespace
{

// A pseudo-terminal does not keep PARENB, but it keeps PARODD (and CMSPAR, which mark and space parity
// add): odd parity is PARODD without CMSPAR.
bool oddParity(const termios &line)
{
    return (line.c_cflag & PARODD) && !(line.c_cflag & CMSPAR);
}

} // namespace

void TarnPtyInstrument::onBytes(ptylink::PtyLink &link, const ptylink::Bytes &chunk)
{
    const termios line = link.lineSettings();
    if (cfgetospeed(&line) != B2400 || !oddParity(line) || !heardWithRts(link)) {
        ++m_ignored;
        return;
    }
    m_emulator.receive(chunk.data(), chunk.size());
    const Bytes out = m_emulator.takeOutput();
    if (m_emulator.hungUp()) {
        link.hangUp();
        return;
    }
    if (out.empty())
        return;
    const std::chrono::milliseconds delay = m_replyDelay.load();
    if (delay.count() > 0) {
        m_lastSent = Clock::now();
        link.sendAfter(delay, out);
        return;
    }
    if (!waitForRtsLow(link))
        return;
    m_lastSent = Clock::now();
    link.send(out);
}

} // namespace TarnTest
