// The line between the PC and an emulated older instrument: a pseudo-terminal at a COM number, the
// interface cable's echo (the packet families' single-wire cable), the RTS level the PC drives, and the
// instrument's fault knobs applied to every byte it sends.
#pragma once

#include "PtyLink.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace oldfamilies
{

using ptylink::Bytes;

struct Faults {
    bool silent = false;                  // the instrument sends nothing at all
    std::optional<std::size_t> flipBitAt; // the byte with this index (0 = the first sent) has bit 0 flipped
    std::optional<std::size_t> stopAfter; // the instrument falls silent after sending this many bytes
    bool hangUp = false;                  // ... and then the line goes (the adapter is pulled)
    // A slow line: the instrument's bytes go out one by one, this far apart.
    std::chrono::milliseconds byteGap{0};

    static Faults silence() { return withKnob(&Faults::silent, true); }
    static Faults flipBit(std::size_t at) { return withKnob(&Faults::flipBitAt, std::optional(at)); }
    static Faults stopAfterBytes(std::size_t count)
    {
        return withKnob(&Faults::stopAfter, std::optional(count));
    }
    static Faults hangUpAfterBytes(std::size_t count)
    {
        Faults faults = stopAfterBytes(count);
        faults.hangUp = true;
        return faults;
    }
    static Faults slowLine(std::chrono::milliseconds gap) { return withKnob(&Faults::byteGap, gap); }

private:
    template <typename T> static Faults withKnob(T Faults::*knob, T value)
    {
        Faults faults;
        faults.*knob = value;
        return faults;
    }
};

class InstrumentLine
{
public:
    using BytesHandler = std::function<void(const Bytes &)>;
    using RtsHandler = std::function<void(bool level)>;

    // `cableEcho`: every byte the PC sends comes straight back, before the instrument's answer.
    InstrumentLine(int comNumber, bool cableEcho);
    ~InstrumentLine();

    // Both run without the line's lock: bytes on the link's peer thread, RTS on the PC's thread.
    void setHandlers(BytesHandler onBytes, RtsHandler onRts);

    // Sends as the instrument, through the fault knobs, from the link's peer thread after `delay`.
    void send(const Bytes &bytes, std::chrono::milliseconds delay = std::chrono::milliseconds(0));

    void setFaults(const Faults &faults);
    bool rts() const;
    ptylink::PtyLink &link() { return *m_link; }
    ptylink::LineRecorder &lines() { return m_link->lines(); }

private:
    class CableLines;

    mutable std::mutex m_mutex;
    Faults m_faults;
    std::size_t m_sent = 0;
    std::chrono::steady_clock::time_point m_lastDue; // when the last byte of a slow line goes out
    std::thread m_hangUp;                            // hangs the line up once the bytes before it are out
    bool m_rts = false;
    RtsHandler m_onRts;
    std::unique_ptr<CableLines> m_cableLines;
    std::unique_ptr<ptylink::PtyLink> m_link; // last: its peer thread stops before the rest goes
};

} // namespace oldfamilies
