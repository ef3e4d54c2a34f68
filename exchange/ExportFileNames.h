// The export dialog's file names: a chosen path split into folder, base name and extension, a log's
// title made into a file-name part, and the per-log paths of a run, which never repeat.
#pragma once

#include <QString>
#include <QStringList>

namespace exchange
{

// True when the last "." of the name is followed by exactly three characters.
bool HasThreeCharacterExtension(const QString &fileName);

// Folder up to and including the last path separator; the rest split at its last "." into base name
// and the (up to) three characters after it. Without a "." the extension is left as it was.
void SplitFileName(const QString &path, QString &folder, QString &baseName, QString &extension);

// The title trimmed, ":" made "-", and every character other than ".", digits, ";" to "[" and "]" to "z"
// made a blank.
QString MakeFileNamePart(const QString &title);

// folder + base + "(" + part + ")." + extension per title; a path already given to an earlier title of
// the run gets "_2", "_3", ... after its part, so that no log's file overwrites another's.
QStringList PerLogFilePaths(const QString &folder, const QString &baseName, const QString &extension,
                            const QStringList &titles);

} // namespace exchange
