// Test double of the modem lines: records every RTS and DTR switch with its time and passes it on to the
// device, so a test can check the order and timing of the lines around the bytes that the peer saw.
#pragma once

#include "Common/Include/Communication/Serial/LineControl.h"

#include <chrono>
#include <mutex>
#include <vector>

namespace ptylink
{

using Clock = std::chrono::steady_clock;

class LineRecorder : public Varvik::Communication::ILineControl
{
public:
    enum class Line { Rts, Dtr };
    struct Change {
        Line line;
        bool level;
        Clock::time_point at;
    };

    Varvik::Communication::LineResult setRts(int fd, bool on) override;
    Varvik::Communication::LineResult setDtr(int fd, bool on) override;
    Varvik::Communication::LineResult modemStatus(int fd, int &bits) override;

    // Every switch the port asked for, oldest first.
    std::vector<Change> changes() const;
    std::vector<Change> changes(Line line) const;
    void clear();

private:
    Varvik::Communication::LineResult record(Line line, bool on, int fd);

    mutable std::mutex m_mutex;
    std::vector<Change> m_changes;
};

} // namespace ptylink
