// Line recorder: time stamps each switch before the device sees it.
#include "LineRecorder.h"

namespace ptylink
{

using Varvik::Communication::LineResult;
using Varvik::Communication::termiosLineControl;

LineResult LineRecorder::setRts(int fd, bool on)
{
    return record(Line::Rts, on, fd);
}
LineResult LineRecorder::setDtr(int fd, bool on)
{
    return record(Line::Dtr, on, fd);
}

// Reading the status is passed straight on and leaves no entry among the changes.
LineResult LineRecorder::modemStatus(int fd, int &bits)
{
    return termiosLineControl().modemStatus(fd, bits);
}

LineResult LineRecorder::record(Line line, bool on, int fd)
{
    {
        // The time is taken under the lock, so entries stand in time order. The lock ends before
        // the device call, and a switch that the device refuses is recorded too.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_changes.push_back(Change{line, on, Clock::now()});
    }
    return line == Line::Rts ? termiosLineControl().setRts(fd, on) : termiosLineControl().setDtr(fd, on);
}

std::vector<LineRecorder::Change> LineRecorder::changes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_changes;
}

std::vector<LineRecorder::Change> LineRecorder::changes(Line line) const
{
    std::vector<Change> result;
    // Works on the copy from changes(), which takes the mutex itself; locking here as well would
    // deadlock.
    for (const Change &change : changes()) {
        if (change.line == line)
            result.push_back(change);
    }
    return result;
}

void LineRecorder::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_changes.clear();
}

} // namespace ptylink
