// The stopwatch with which the data-access layer bounds its waits (for a compaction by another program to
// release the database, for a connection or a data set to reach a state).
#pragma once

#include "platform/TDateTime.h"

class TElapsedTimer
{
public:
    void Start();
    int AnnaEro() const;                                    // milliseconds since Start
    static int AnnaEro(TDateTime later, TDateTime earlier); // milliseconds between two times
    bool Running() const { return m_running; }

private:
    TDateTime m_start;
    bool m_running = false;
};
