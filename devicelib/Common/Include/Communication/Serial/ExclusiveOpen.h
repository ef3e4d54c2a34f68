// Opening a serial device for one user at a time, shared by the port, its probe and the free-port list.
#pragma once

namespace Varvik
{
namespace Communication
{

// Opens the device node for reading and writing, non-blocking and without becoming its controlling
// terminal, for this process alone: TIOCEXCL keeps out later opens, and an advisory flock keeps out
// root too, whom TIOCEXCL lets through. Returns the descriptor, or -1 with errno set; a device held by
// another user gives EBUSY.
int openExclusive(const char *path);

// Lifts the exclusive mode (the tty keeps it while another descriptor, such as a test's peer, holds
// it open) and closes the descriptor. Returns close's result.
int closeExclusive(int fd);

} // namespace Communication
} // namespace Varvik
