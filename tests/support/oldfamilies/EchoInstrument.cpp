// The echo family's instrument: wake-up, one framed byte per handshake, the closing exchange.
#include "OldInstruments.h"

namespace oldfamilies
{
namespace
{

const Bytes WakeUp{0xFF, 'M', 0x01, 0x01};
constexpr std::uint8_t Acknowledge = 0x06;
// The PC empties its receive buffer right after its last carriage return, so the closing triple comes
// a moment later, as the instrument's own turnaround makes it do (long enough for a loaded test machine).
constexpr std::chrono::milliseconds ClosingTurnaround(100);

} // namespace

EchoInstrument::EchoInstrument(int comNumber) : m_memory(MemorySize), m_line(comNumber, false)
{
    m_line.setHandlers([this](const Bytes &chunk) { onBytes(chunk); }, nullptr);
}

void EchoInstrument::setMemory(const Bytes &memory)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_memory = memory;
    m_memory.resize(MemorySize);
}

Bytes EchoInstrument::memory() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_memory;
}

std::vector<std::uint8_t> EchoInstrument::closingAnswers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closing;
}

std::vector<std::uint8_t> EchoInstrument::sequenceAnswers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sequences;
}

bool EchoInstrument::finished() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state == State::Done;
}

// Called with the lock held.
void EchoInstrument::sendFrame()
{
    const std::uint8_t sequence = static_cast<std::uint8_t>(m_next + 1);
    m_line.send({0x01, sequence, m_memory[m_next]});
}

void EchoInstrument::onBytes(const Bytes &chunk)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (std::uint8_t byte : chunk) {
        switch (m_state) {
        case State::Asleep:
            m_wakeUp.push_back(byte);
            if (m_wakeUp.size() > WakeUp.size())
                m_wakeUp.erase(m_wakeUp.begin());
            if (m_wakeUp == WakeUp) {
                m_state = State::AwaitSequence;
                m_next = 0;
                sendFrame();
            }
            break;
        case State::AwaitSequence:
            m_sequences.push_back(byte);
            m_state = State::AwaitReturn;
            m_line.send({Acknowledge});
            break;
        case State::AwaitReturn:
            if (byte != 0x0D)
                break;
            if (++m_next < MemorySize) {
                m_state = State::AwaitSequence;
                sendFrame();
            } else {
                m_state = State::AwaitClosingValue;
                m_line.send({0x01, 'E', ClosingDigit}, ClosingTurnaround);
            }
            break;
        case State::AwaitClosingValue:
            m_closing.push_back(byte);
            m_state = State::AwaitBlank;
            m_line.send({Acknowledge});
            break;
        case State::AwaitBlank:
            if (byte == ' ')
                m_state = State::Done;
            break;
        case State::Done:
            break;
        }
    }
}

} // namespace oldfamilies
