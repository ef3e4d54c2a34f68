// The run time's comma-delimited file: one record per line ending CR LF, fields separated by commas,
// texts in double quotes. The logbook program's reader of these files splits a line as comma text with
// double-quote quoting and a doubled quote standing for one, so texts are written in exactly that form.
#pragma once

#include "Decimal.h"
#include "FileError.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace legacy
{

// One line of a comma-delimited file, built field by field.
class CommaRecord
{
public:
    // The text without its trailing blanks, in double quotes, a double quote doubled. A CR or LF inside
    // becomes a blank: a line break would split the record for the reader, which reads line by line.
    CommaRecord &text(std::string_view utf8);
    // The same with its trailing blanks kept: for a piece of a longer text that its reader joins again.
    CommaRecord &untrimmedText(std::string_view utf8);
    CommaRecord &integer(int64_t value);
    // The value rounded to places, with exactly that many digits after the point.
    CommaRecord &decimal(const Decimal &value, int places);
    // The shortest plain decimal that reads back as the same double (never an exponent).
    CommaRecord &real(double value);

    const std::string &line() const { return line_; }

private:
    void separate();
    std::string line_;
    bool first_ = true;
};

class CommaFile
{
public:
    CommaFile() = default;
    ~CommaFile();
    CommaFile(const CommaFile &) = delete;
    CommaFile &operator=(const CommaFile &) = delete;

    // Creates the file, or empties it when it exists. A symbolic link in its place is refused, so that
    // nothing is written outside the folder the caller chose.
    FileError create(const std::string &path);
    bool isOpen() const { return fd_ >= 0; }
    const std::string &path() const { return path_; }

    // Appends the record and CR LF; false (and error() set) when the file cannot be written.
    bool append(const CommaRecord &record);
    FileError close();
    // Closes the file and deletes it: for output that must not look complete after a failure.
    void discard();
    FileError error() const { return error_; }

private:
    bool flush();
    int fd_ = -1;
    std::string path_;
    std::string buffer_;
    FileError error_ = FileError::None;
};

} // namespace legacy
