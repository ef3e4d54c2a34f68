// The instrument's line: the link, a line control that tells the instrument about RTS, and the faults.
#include "InstrumentLine.h"

#include "Common/Include/Communication/Serial/PortTable.h"

#include <algorithm>
#include <vector>

namespace oldfamilies
{

using Varvik::Communication::LineResult;

// Passes every switch on to the link's recorder (so tests still see them all) and reports RTS.
class InstrumentLine::CableLines : public Varvik::Communication::ILineControl
{
public:
    explicit CableLines(InstrumentLine &line) : m_line(line) {}
    LineResult setRts(int fd, bool on) override
    {
        const LineResult result = m_line.lines().setRts(fd, on);
        RtsHandler handler;
        {
            std::lock_guard<std::mutex> lock(m_line.m_mutex);
            m_line.m_rts = on;
            handler = m_line.m_onRts;
        }
        if (handler)
            handler(on);
        return result;
    }
    LineResult setDtr(int fd, bool on) override { return m_line.lines().setDtr(fd, on); }
    LineResult modemStatus(int fd, int &bits) override { return m_line.lines().modemStatus(fd, bits); }

private:
    InstrumentLine &m_line;
};

InstrumentLine::InstrumentLine(int comNumber, bool cableEcho)
    : m_cableLines(std::make_unique<CableLines>(*this)), m_link(std::make_unique<ptylink::PtyLink>(comNumber))
{
    m_link->setEcho(cableEcho);
    Varvik::Communication::PortTable::instance().assign(comNumber, m_link->devicePath(), m_cableLines.get());
}

InstrumentLine::~InstrumentLine()
{
    if (m_hangUp.joinable())
        m_hangUp.join();
    // The link goes with its member, which keeps the pointer while the link joins its thread: that
    // thread's handlers still reach the link through it (reset() would clear the pointer first).
}

void InstrumentLine::setHandlers(BytesHandler onBytes, RtsHandler onRts)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_onRts = std::move(onRts);
    }
    if (onBytes)
        m_link->setHandler(
            [handler = std::move(onBytes)](ptylink::PtyLink &, const Bytes &chunk) { handler(chunk); });
    else
        m_link->setHandler(nullptr);
}

void InstrumentLine::send(const Bytes &bytes, std::chrono::milliseconds delay)
{
    using namespace std::chrono;
    Bytes out;
    std::vector<steady_clock::time_point> due; // per byte on a slow line
    bool hangUpNow = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const steady_clock::time_point start = steady_clock::now() + delay;
        for (std::uint8_t byte : bytes) {
            if (m_faults.silent || (m_faults.stopAfter && m_sent >= *m_faults.stopAfter))
                break;
            if (m_faults.flipBitAt && *m_faults.flipBitAt == m_sent)
                byte ^= 0x01;
            out.push_back(byte);
            ++m_sent;
            if (m_faults.byteGap.count() > 0) {
                m_lastDue = std::max(start, m_lastDue + m_faults.byteGap);
                due.push_back(m_lastDue);
            }
        }
        hangUpNow =
            m_faults.hangUp && m_faults.stopAfter && m_sent >= *m_faults.stopAfter && !m_hangUp.joinable();
        if (hangUpNow) {
            // From another thread, after the last byte is due: the link then sends what is due first.
            const steady_clock::time_point at = due.empty() ? start : due.back();
            m_hangUp = std::thread([this, at] {
                std::this_thread::sleep_until(at + milliseconds(20));
                m_link->hangUp();
            });
        }
    }
    if (due.empty()) {
        if (!out.empty())
            m_link->sendAfter(delay, out);
        return;
    }
    const steady_clock::time_point now = steady_clock::now();
    for (std::size_t i = 0; i < out.size(); ++i)
        m_link->sendAfter(duration_cast<milliseconds>(due[i] - now), Bytes{out[i]});
}

void InstrumentLine::setFaults(const Faults &faults)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults = faults;
    m_sent = 0;
}

bool InstrumentLine::rts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_rts;
}

} // namespace oldfamilies
