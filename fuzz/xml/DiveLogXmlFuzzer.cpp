// Fuzz target: the XML dive-log message read into a log record, its samples and bookmarks, without the
// database; a message that reads is written back, as the archive export would write the stored log.
#include "datastore/DiveLogXml.h"

#include <QCoreApplication>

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
    if (message)
        DiveLogXml::Build(message->log, message->samples);
    return 0;
}
