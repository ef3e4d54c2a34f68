// Importing an export archive entry by entry.
#include "exchange/ImportArchive.h"

#include "datastore/TNembo9Data.h"
#include "platform/ZipArchive.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace exchange
{

// Copies an archive's entries one after another into a single temporary file, passes each to the
// data module's XML import, and gathers counts and reasons in the result. A failing entry does not
// stop the run. Only an archive that cannot be opened or a missing temporary folder ends it early,
// with opened still false.
ArchiveImportResult ImportArchive(TNembo9Data &data, const QString &archivePath, bool skipExisting,
                                  const ArchiveProgress &progress, qint64 maxEntryBytes)
{
    ArchiveImportResult result;
    platform::ZipReader zip;
    if (!zip.Open(archivePath, &result.error))
        return result;
    QTemporaryDir work;
    if (!work.isValid()) {
        result.error =
            QCoreApplication::translate("ImportArchive", "no temporary folder: %1").arg(work.errorString());
        return result;
    }
    result.opened = true;
    result.entries = zip.EntryCount();
    if (progress.start)
        progress.start(result.entries);
    // One name of our own for every message; the entry's stored name is never a path here.
    const QString message = work.filePath(QStringLiteral("message.xml"));
    for (int i = 0; i < result.entries; ++i) {
        if (progress.step)
            progress.step(i + 1);
        QByteArray bytes;
        QString reason;
        if (!zip.ReadEntry(i, maxEntryBytes, bytes, &reason)) {
            result.unreadable << zip.EntryName(i) + QStringLiteral(": ") + reason;
            continue;
        }
        QFile file(message);
        // A short write counts as a failure too, so a cut-off message is not imported.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
            result.unreadable << zip.EntryName(i) + QStringLiteral(": ") + file.errorString();
            file.close();
            QFile::remove(message);
            continue;
        }
        // Closing flushes the buffered bytes, which the import needs because it opens the file by
        // name.
        file.close();
        bytes.clear();
        // Any other answer leaves the entry uncounted and unlisted, so imported plus unreadable
        // can be less than entries.
        if (data.Import_DiveLogAsXML(message, skipExisting) == 0)
            ++result.imported;
        QFile::remove(message);
    }
    return result;
}

} // namespace exchange
