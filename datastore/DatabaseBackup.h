// Backup and restore of the open logbook through SQLite's online backup API, on the connection the data
// module holds: a copy made this way holds every committed change, also those that still sit in the
// write-ahead log, which a plain copy of the database file would miss.
#pragma once

#include <QString>

class SqliteConnection;

namespace datastore
{

// Writes the open database into a temporary file in the target's folder and renames it over the target
// once complete (an existing file is replaced). False with the reason when it failed; no file of the
// run is left behind then, and an earlier file of that name is kept.
bool BackupDatabase(SqliteConnection &connection, const QString &target, QString *error);

// Whether the file is a logbook database: SQLite, integrity check ok, ITEMS and TRACKPOINTS present.
// Opened read-only, so nothing of it changes. False with the reason.
bool IsLogbookDatabase(const QString &path, QString *error);

// Replaces the open database's content by the file's in one backup run, after IsLogbookDatabase has
// accepted it. On failure the open database is left as it was (the run is one transaction on it).
bool RestoreDatabase(SqliteConnection &connection, const QString &source, QString *error);

} // namespace datastore
