// The two exports of a translation: the comma-separated dump that the logbook program imports, and a
// DAN DL7 dive log. Both read the four result queues and return 0 or 1000 plus a file error code; the
// progress, dive i of N as i / N x 100, goes to the translation window's bar.
#pragma once

#include "ProfileTranslator.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kvr
{

// Export modes of the translation block.
constexpr int32_t ExportDl7 = 1;
constexpr int32_t ExportAsciiDump = 2;

// Writes the dump: record 10 (device), then per dive record 20, its samples as records 30 and each
// sample's events as records 40; CR LF line ends. Nothing is written when there is no device record.
int32_t writeAsciiDump(const TranslateQueues &queues, const std::string &path,
                       const std::function<void(int)> &progress = {});

// When a DL7 file is written: the message time and the system's zone bias (minutes west of Greenwich).
struct Dl7Moment {
    int64_t dateSerial = 0;
    int64_t timeSerial = 0;
    int zoneBiasMinutes = 0;

    static Dl7Moment now();
};

// Writes the DL7 segments FSH, ZRH, ZAR, then per dive ZDH, ZDP and ZDT; every line ends with CR.
int32_t writeDl7(const TranslateQueues &queues, const std::string &path, const Dl7Moment &moment,
                 const std::function<void(int)> &progress = {});

// The DL7 zone text of a bias in minutes: the sign of the offset from Greenwich and four digits of
// bias / 60 x 100 (a bias of 330 minutes gives "-0550", one of -60 gives "+0100").
std::string dl7Zone(int biasMinutes);

} // namespace kvr
