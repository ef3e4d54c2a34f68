// An open POSIX file descriptor that is closed on every way out of its scope, and the flush of a file or
// folder to the disk that the atomic replacements of files rely on.
#pragma once

#include <fcntl.h>
#include <unistd.h>

namespace platform
{

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return m_fd; }
    // Hands the descriptor over; the caller closes it.
    int release()
    {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// Flushes a file's contents, or a folder's entries (after a rename into it), to the disk.
inline bool SyncPath(const char *path, bool directory)
{
    FileDescriptor fd(::open(path, (directory ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

} // namespace platform
