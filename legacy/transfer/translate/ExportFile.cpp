// The export file and the date, time and zone texts of the translation's writers.
#include "ExportFile.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace kvr
{

// Carries an export file from create through write to close, with one shared error: after the
// first failure further writes are skipped, and close deletes the file and reports that failure.
// The functions after it turn record fields, serials and the system zone into printable values.
legacy::FileError ExportFile::create(const std::string &path)
{
    m_path = path;
    m_error = m_file.create(path);
    return m_error;
}

void ExportFile::write(const std::string &text)
{
    if (m_error == legacy::FileError::None)
        m_error = m_file.write(text.data(), text.size());
}

int32_t ExportFile::close()
{
    // Closes even after a failed write, and before the file is removed.
    const legacy::FileError closed = m_file.close();
    if (m_error == legacy::FileError::None)
        m_error = closed;
    if (m_error == legacy::FileError::None)
        return 0;
    std::remove(m_path.c_str());
    return exportFailure(m_error);
}

std::string recordText(const char *text, size_t size)
{
    std::string s(text, strnlen(text, size));
    // For an all-blank text npos + 1 wraps to 0, which erases everything.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::string dateDigits(int64_t serial)
{
    // Serial 3 turns day 28 into 31, giving 18001231; zero and negative serials keep this base
    // date.
    legacy::CivilDate date{1800, 12, 28};
    if (const auto civil = legacy::dateFromSerial(serial))
        date = *civil;
    else if (serial > 0 && serial < legacy::FirstDateSerial)
        date.day += static_cast<int>(serial);
    else if (serial > legacy::LastDateSerial)
        date = {9999, 12, 31};
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", date.year, date.month, date.day);
    return text;
}

legacy::ClockTime clockOf(int64_t timeSerial)
{
    return legacy::timeFromSerial(timeSerial).value_or(legacy::ClockTime{});
}

int systemZoneBiasMinutes()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff counts seconds east of Greenwich, so -18000 becomes 300.
    return static_cast<int>(-local.tm_gmtoff / 60);
}

} // namespace kvr
