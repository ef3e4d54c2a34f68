// The run time's plain files: a binary file of one-byte records (memory images) and a text file of lines
// (the export dumps), with the file layer's error numbers (FileError.h) for every failed create, open,
// read or write. A file is closed by its destructor; close() reports a failed flush.
#pragma once

#include "FileError.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace legacy
{

// The file layer's number for an operating-system error number.
FileError fileErrorOf(int systemError, FileError otherwise);

class RunFile
{
public:
    RunFile() = default;
    ~RunFile();
    RunFile(const RunFile &) = delete;
    RunFile &operator=(const RunFile &) = delete;

    // Creates the file empty (an existing file is truncated) and keeps it open for writing.
    FileError create(const std::string &path);
    // Opens an existing file for writing at its end.
    FileError openAppend(const std::string &path);
    // Opens an existing file for reading.
    FileError openRead(const std::string &path);
    bool isOpen() const { return m_file != nullptr; }

    FileError write(const void *data, std::size_t length);
    // Cuts the open file back to empty.
    FileError truncate();
    FileError close();

    // The whole content of the file at `path`.
    static FileError readAll(const std::string &path, std::vector<std::uint8_t> &bytes);

protected:
    FileError open(const std::string &path, const char *mode, FileError otherwise);

    std::FILE *m_file = nullptr;
};

// A binary file of one-byte records.
class BinaryFile : public RunFile
{
public:
    FileError append(std::uint8_t record) { return write(&record, 1); }
};

// A text file of lines ended by CR LF, as the legacy dumps are written.
class TextFile : public RunFile
{
public:
    FileError writeLine(const std::string &line);
    // The lines of the file at `path`, without their line ends (CR LF or LF).
    static FileError readLines(const std::string &path, std::vector<std::string> &lines);
};

} // namespace legacy
