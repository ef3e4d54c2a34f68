// Fuzz target: the XML dive-log message read into a log record, its samples and bookmarks, without the
// database. A message that reads is written back, as the archive export writes the stored log, and must
// read back with its samples, texts and start (to the second; a message without a date gets day 0's).
#include "datastore/DiveLogXml.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QString error;
    const std::optional<DiveLogXml::Message> message = DiveLogXml::Parse(bytes, &error);
    if (!message)
        return 0;
    // What was read is what the logbook stores: written out again it must read back as a message.
    const QByteArray again = DiveLogXml::Build(message->log, message->samples);
    const std::optional<DiveLogXml::Message> back = DiveLogXml::Parse(again, &error);
    if (!back || back->samples.size() != message->samples.size() || back->log.title != message->log.title ||
        back->log.notes != message->log.notes ||
        !(std::fabs(back->log.startTime - message->log.startTime) < 1.0 / 86400))
        std::abort();
    return 0;
}
