// Writing comma-delimited files for the legacy libraries' exports.
#include "CommaFile.h"
#include "RunFile.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <unistd.h>

namespace legacy
{
namespace
{

// Records gather in memory and are written once this many bytes are waiting, which saves a system
// call per line. A write error can therefore surface many records later, or only in close(), so
// the result of close() has to be checked even when every append() succeeded.
constexpr size_t FlushSize = 64 * 1024;

} // namespace

void CommaRecord::separate()
{
    if (!first_)
        line_.push_back(',');
    first_ = false;
}

CommaRecord &CommaRecord::text(std::string_view utf8)
{
    size_t end = utf8.find_last_not_of(' ');
    // A text of blanks only still yields a field, the empty pair of quotes, so that the fields
    // after it keep their positions.
    return untrimmedText(end == std::string_view::npos ? std::string_view{} : utf8.substr(0, end + 1));
}

CommaRecord &CommaRecord::untrimmedText(std::string_view utf8)
{
    separate();
    line_.push_back('"');
    for (char c : utf8) {
        // The text 5" is written as "5""". CR LF becomes two blanks, one for each character.
        if (c == '"')
            line_ += "\"\"";
        else if (c == '\r' || c == '\n')
            line_.push_back(' ');
        else
            line_.push_back(c);
    }
    line_.push_back('"');
    return *this;
}

CommaRecord &CommaRecord::integer(int64_t value)
{
    separate();
    line_ += std::to_string(value);
    return *this;
}

CommaRecord &CommaRecord::decimal(const Decimal &value, int places)
{
    separate();
    line_ += value.toString(places);
    return *this;
}

CommaRecord &CommaRecord::real(double value)
{
    separate();
    // Fixed notation of a double can need over 300 characters, for very large and very small
    // values alike; 400 holds the longest shortest-form result with its sign.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    line_.append(buffer, result.ptr);
    return *this;
}

CommaFile::~CommaFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

FileError CommaFile::create(const std::string &path)
{
    if (fd_ >= 0)
        close();
    path_ = path;
    buffer_.clear();
    error_ = FileError::None;
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0)
        error_ = fileErrorOf(errno, FileError::WriteFailed);
    return error_;
}

bool CommaFile::append(const CommaRecord &record)
{
    // After a first failure nothing more is accepted, so no later record can follow a gap in the
    // file.
    if (fd_ < 0 || error_ != FileError::None)
        return false;
    buffer_ += record.line();
    buffer_ += "\r\n";
    return buffer_.size() < FlushSize || flush();
}

bool CommaFile::flush()
{
    size_t done = 0;
    while (done < buffer_.size()) {
        // write() may take only part of the data, so the loop continues from done. A signal's
        // interruption is retried, while a result of 0 counts as failure and can't loop forever.
        ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error_ = FileError::WriteFailed;
            buffer_.clear();
            return false;
        }
        done += static_cast<size_t>(n);
    }
    buffer_.clear();
    return true;
}

// May be called again: with no open descriptor it only returns the kept error. The descriptor is
// closed even when the flush failed, and the earlier error then wins over one from closing.
FileError CommaFile::close()
{
    if (fd_ < 0)
        return error_;
    if (error_ == FileError::None)
        flush();
    if (::close(fd_) != 0 && error_ == FileError::None)
        error_ = FileError::WriteFailed;
    fd_ = -1;
    return error_;
}

void CommaFile::discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    buffer_.clear();
    // path_ survives close(), so a file that was already closed is deleted as well; before the
    // first create() it is empty and nothing is removed.
    if (!path_.empty())
        ::unlink(path_.c_str());
}

} // namespace legacy
