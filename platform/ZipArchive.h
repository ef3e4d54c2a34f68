// Zip archives written in one go: the entries deflated, without a password, built in a temporary file
// beside the target and renamed over it only once complete, so a failure leaves an earlier archive of
// that name as it was.
#pragma once

#include <QString>
#include <vector>

namespace platform
{

struct ZipSource {
    QString entryName; // the name inside the archive, without a folder part
    QString filePath;  // the file whose bytes the entry holds
};

// False with the reason when an entry or the archive could not be written; no temporary file stays.
bool WriteZipArchive(const QString &path, const std::vector<ZipSource> &sources, QString *error = nullptr);

} // namespace platform
