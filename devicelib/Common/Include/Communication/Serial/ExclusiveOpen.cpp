// Exclusive open and close of a serial device node.
#include "Common/Include/Communication/Serial/ExclusiveOpen.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace Varvik
{
namespace Communication
{

int openExclusive(const char *path)
{
    int fd;
    do {
        fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = (errno == EWOULDBLOCK) ? EBUSY : errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    // Not every node that a setting may name is a tty; the configuration then fails with its own error.
    ::ioctl(fd, TIOCEXCL);
    return fd;
}

int closeExclusive(int fd)
{
    ::ioctl(fd, TIOCNXCL);
    return ::close(fd);
}

} // namespace Communication
} // namespace Varvik
