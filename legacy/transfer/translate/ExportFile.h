// What the two writers of a translation share: the result of a failed export file, and the date, time
// and zone texts they print from the run time's serials.
#pragma once

#include "DateTimeSerial.h"
#include "FileError.h"
#include "RunFile.h"

#include <cstdint>
#include <string>

namespace kvr
{

// Result of a writer whose export file failed: 1000 plus the file error code.
constexpr int32_t ExportFileFailed = 1000;

inline int32_t exportFailure(legacy::FileError error)
{
    return ExportFileFailed + legacy::code(error);
}

// The export file: text written as it stands (each writer has its own line ends). The first failed write
// is kept; a file that failed is deleted on close, so a half-written export never passes for a whole one.
class ExportFile
{
public:
    legacy::FileError create(const std::string &path);
    void write(const std::string &text);
    // 0, or 1000 plus the first file error of the writes or the close.
    int32_t close();

private:
    legacy::RunFile m_file;
    std::string m_path;
    legacy::FileError m_error = legacy::FileError::None;
};

// A text field of a result record: up to its NUL, without trailing blanks.
std::string recordText(const char *text, size_t size);

// A date serial as yyyymmdd. The serials before 1 January 1801 (the days of December 1800 that count
// from 28 December) stay dates, so an instrument without a calendar still gives eight digits.
std::string dateDigits(int64_t serial);
// A time serial as a clock time; "no time" (0) is midnight.
legacy::ClockTime clockOf(int64_t timeSerial);

// The zone bias of the system's time zone now, in minutes west of Greenwich (daylight time included).
int systemZoneBiasMinutes();

} // namespace kvr
