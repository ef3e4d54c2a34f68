// The emulated older-family instrument behind a pseudo-terminal at a COM number, with its cable: the
// instrument hears the port only at 2400 baud with odd parity and while RTS was raised for the write, and
// it answers only once the port has dropped RTS again (the cable then switches the line towards the port).
// A reply delay makes it answer late, as an instrument that is slow to wake does.
#pragma once

#include "PtyLink.h"
#include "TarnEmulator.h"

#include <atomic>
#include <chrono>

namespace TarnTest
{

class TarnPtyInstrument
{
public:
    TarnPtyInstrument(TarnEmulator &emulator, int portNumber);

    ptylink::PtyLink &link() { return m_link; }
    // Chunks the cable did not pass on: wrong line speed or parity, or sent without RTS raised.
    std::size_t ignoredChunks() const { return m_ignored.load(); }
    // Every reply goes out this long after the request came in, whatever the port does meanwhile (a
    // late reply may run into the port's next request). Zero: at once, once RTS is down.
    void setReplyDelay(std::chrono::milliseconds delay) { m_replyDelay.store(delay); }

private:
    void onBytes(ptylink::PtyLink &link, const ptylink::Bytes &chunk);
    bool heardWithRts(ptylink::PtyLink &link) const;
    bool waitForRtsLow(ptylink::PtyLink &link) const;

    TarnEmulator &m_emulator;
    ptylink::PtyLink m_link;
    ptylink::Clock::time_point m_lastSent;
    std::atomic<std::size_t> m_ignored{0};
    std::atomic<std::chrono::milliseconds> m_replyDelay{std::chrono::milliseconds(0)};
};

} // namespace TarnTest
