// The archive road of the import: every entry of an export archive (".VKB", a zip archive of XML dive-log
// messages) read into memory and stored by the data module's XML import, in archive order. An entry is
// never extracted under the name it carries: its bytes go to a file of our own naming in a private
// temporary folder, so that a stored name with "../" or a folder part writes nowhere and no file of the
// user's beside the archive is overwritten or deleted.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

class TNembo9Data;

namespace exchange
{

// An entry that inflates to more than this is refused as unreadable.
constexpr qint64 MaxArchiveEntryBytes = qint64(64) * 1024 * 1024;

struct ArchiveImportResult {
    bool opened = false; // false: the archive could not be read at all (error says why)
    QString error;
    int entries = 0;        // entries in the archive
    int imported = 0;       // entries whose XML import answered 0
    QStringList unreadable; // "name: reason" of each entry whose bytes could not be read
};

struct ArchiveProgress {
    std::function<void(int maximum)> start; // the number of entries, once the archive is open
    std::function<void(int position)> step; // before each entry, 1-based
};

// With skipExisting set, a log that the logbook holds already is not stored again (and not counted).
ArchiveImportResult ImportArchive(TNembo9Data &data, const QString &archivePath, bool skipExisting,
                                  const ArchiveProgress &progress = {},
                                  qint64 maxEntryBytes = MaxArchiveEntryBytes);

} // namespace exchange
