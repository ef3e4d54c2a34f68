// The cable probe in a hidden window of its own, whose handle binds the ports it tries.
#include "CableProbe.h"

#include "RunWindow.h"
#include "kvrcom32/kvrcom32.h"

#include <algorithm>
#include <string>
#include <utility>

namespace kvrtrn32
{
namespace
{

const std::string ProbeText = "AT\r";
constexpr std::size_t MaxReceived = 80;
constexpr int Attempts = 2;
constexpr int Polls = 5;
constexpr std::int16_t PauseTicks = 4;

class ProbeWindow : public legacy::RunWindow
{
public:
    ProbeWindow(std::int32_t first, std::int32_t last) : m_first(first), m_last(last) {}
    std::int32_t result() const { return m_result; }

protected:
    void onOpened() override
    {
        for (std::int32_t port = m_first; port <= m_last; ++port) {
            if (probePort(static_cast<std::int16_t>(port))) {
                m_result = port;
                break;
            }
        }
        closeWindow();
    }

private:
    enum class Answer { None, Cable, Modem };

    // True when the cable echoed on this port; other outcomes change the result and the search goes on.
    bool probePort(std::int16_t port)
    {
        if (std::int16_t code = kvrcom32::SetPortEx(port, this, 64, 64, 0, 0, 0)) {
            m_result = -code;
            kvrcom32::ResetPort(port, this);
            return false;
        }
        if (std::int16_t code = kvrcom32::InitPort(port, 2400, kvrcom32::NoParity, 8, 1)) {
            m_result = -(code + 7);
            kvrcom32::ResetPort(port, this);
            return false;
        }
        Answer answer = Answer::None;
        for (int attempt = 0; attempt < Attempts && answer == Answer::None; ++attempt) {
            // RTS stays high while the probe sends and listens.
            kvrcom32::Rts(port, 1);
            answer = attemptOn(port);
            if (answer == Answer::None)
                kvrcom32::Rts(port, 0);
        }
        kvrcom32::ResetPort(port, this);
        if (answer == Answer::Modem)
            m_result = ModemAnswered;
        return answer == Answer::Cable;
    }

    // The received text starts empty on every attempt, so noise or a modem's answer on an earlier port
    // or attempt cannot hide a clean echo later on.
    Answer attemptOn(std::int16_t port)
    {
        std::string received;
        kvrcom32::ClrBuf(port);
        for (char c : ProbeText)
            kvrcom32::ComPutc(port, static_cast<std::uint8_t>(c));
        kvrcom32::ComDelay(nullptr, PauseTicks);
        for (int poll = 0; poll < Polls; ++poll) {
            if (kvrcom32::Rxempty(port) == 0) {
                for (std::int16_t n = kvrcom32::RecvCount(port); n > 0; --n) {
                    const std::int16_t c = kvrcom32::ComGetc(port);
                    if (c > 0 && received.size() < MaxReceived)
                        received.push_back(static_cast<char>(c));
                }
            }
            if (received.find("OK\r") != std::string::npos)
                return Answer::Modem;
            if (poll + 1 < Polls)
                kvrcom32::ComDelay(nullptr, PauseTicks);
        }
        return received == ProbeText ? Answer::Cable : Answer::None;
    }

    std::int32_t m_first;
    std::int32_t m_last;
    std::int32_t m_result = NothingFound;
};

} // namespace

std::int32_t probeCable(std::int32_t firstPort, std::int32_t lastPort)
{
    firstPort = std::min(firstPort, LastProbedPort);
    lastPort = std::min(lastPort, LastProbedPort);
    if (lastPort < firstPort)
        std::swap(firstPort, lastPort);
    ProbeWindow window(firstPort, lastPort);
    window.run(true);
    return window.result();
}

} // namespace kvrtrn32
