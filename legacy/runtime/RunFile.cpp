// Plain files of the run time on C stdio; failures carry the file layer's error numbers.
#include "RunFile.h"

#include <cerrno>
#include <unistd.h>

namespace legacy
{

// Wraps one C stdio stream and turns system errors into the file layer's numbers. The three ways
// of opening differ only in mode and fallback error and all go through open, which stores the
// stream in m_file; a null m_file means closed. Whole-file reads use a local RunFile that closes
// itself on return, and the text lines are built on write and readAll.
FileError fileErrorOf(int systemError, FileError otherwise)
{
    switch (systemError) {
    case ENOENT:
    case ENOTDIR:
        return FileError::NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ELOOP: // a link where a file is created without following links
    case EBUSY:
    case ETXTBSY:
        return FileError::AccessDenied;
    default:
        // The caller's operation picks the number for everything else: a full disk during write
        // becomes WriteFailed.
        return otherwise;
    }
}

RunFile::~RunFile()
{
    // The result is lost here, so a caller that must know whether the last buffered bytes were
    // written calls close() itself first.
    close();
}

FileError RunFile::open(const std::string &path, const char *mode, FileError otherwise)
{
    // Releases a stream that is still open, so one object can be used for several files in turn.
    close();
    m_file = std::fopen(path.c_str(), mode);
    if (!m_file)
        return fileErrorOf(errno, otherwise);
    return FileError::None;
}

FileError RunFile::create(const std::string &path)
{
    return open(path, "wb", FileError::WriteFailed);
}

FileError RunFile::openAppend(const std::string &path)
{
    // Mode "r+b" needs an existing file, so a missing one is reported as NotFound; "ab" would
    // create it.
    if (FileError e = open(path, "r+b", FileError::WriteFailed); e != FileError::None)
        return e;
    return std::fseek(m_file, 0, SEEK_END) == 0 ? FileError::None : FileError::WriteFailed;
}

FileError RunFile::openRead(const std::string &path)
{
    return open(path, "rb", FileError::ReadFailed);
}

FileError RunFile::write(const void *data, std::size_t length)
{
    if (!m_file)
        return FileError::WriteFailed;
    // Success may only mean that the bytes are in the stdio buffer; a write error can still
    // surface in close().
    if (std::fwrite(data, 1, length, m_file) != length)
        return fileErrorOf(errno, FileError::WriteFailed);
    return FileError::None;
}

FileError RunFile::truncate()
{
    if (!m_file)
        return FileError::WriteFailed;
    // Buffered bytes must go out before the cut, or they would be written into the emptied file
    // later. The seek to 0 matters as well: a write at the old offset would leave a gap of zero
    // bytes in front.
    std::fflush(m_file);
    if (::ftruncate(::fileno(m_file), 0) != 0 || std::fseek(m_file, 0, SEEK_SET) != 0)
        return fileErrorOf(errno, FileError::WriteFailed);
    return FileError::None;
}

FileError RunFile::close()
{
    if (!m_file)
        return FileError::None;
    const int result = std::fclose(m_file);
    // The stream is gone even when fclose fails, so the pointer is cleared either way and a second
    // close() returns None.
    m_file = nullptr;
    return result == 0 ? FileError::None : fileErrorOf(errno, FileError::WriteFailed);
}

FileError RunFile::readAll(const std::string &path, std::vector<std::uint8_t> &bytes)
{
    bytes.clear();
    RunFile file;
    if (FileError e = file.openRead(path); e != FileError::None)
        return e;
    std::uint8_t buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.m_file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    // fread returns 0 both at the end and on an error; only ferror tells them apart. After a
    // failure, bytes keeps what was read so far.
    return std::ferror(file.m_file) ? FileError::ReadFailed : FileError::None;
}

FileError TextFile::writeLine(const std::string &line)
{
    if (FileError e = write(line.data(), line.size()); e != FileError::None)
        return e;
    return write("\r\n", 2);
}

FileError TextFile::readLines(const std::string &path, std::vector<std::string> &lines)
{
    lines.clear();
    std::vector<std::uint8_t> bytes;
    if (FileError e = readAll(path, bytes); e != FileError::None)
        return e;
    std::string line;
    for (std::uint8_t byte : bytes) {
        if (byte == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(byte));
        }
    }
    // Keeps a last line that has no line end. A file that ends in LF gives no extra empty line.
    if (!line.empty())
        lines.push_back(line);
    return FileError::None;
}

} // namespace legacy
