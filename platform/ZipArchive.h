// Zip archives written in one go: the entries deflated, without a password, built in a temporary file
// beside the target and renamed over it only once complete, so a failure leaves an earlier archive of
// that name as it was. Archives read entry by entry into memory: nothing is ever extracted under the name
// an entry carries, so a stored name with "../" or a folder part can write nowhere.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace platform
{

struct ZipSource {
    QString entryName; // the name inside the archive, without a folder part
    QString filePath;  // the file whose bytes the entry holds
};

// False with the reason when an entry or the archive could not be written; no temporary file stays.
bool WriteZipArchive(const QString &path, const std::vector<ZipSource> &sources, QString *error = nullptr);

// An archive opened for reading, its entries in archive order (the central directory's order).
//
//   ZipReader zip;
//   if (!zip.Open(path, &reason)) ...;
//   for (int i = 0; i < zip.EntryCount(); ++i)
//       if (zip.ReadEntry(i, limit, bytes, &reason)) ...;
class ZipReader
{
public:
    ZipReader();
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    // False with the reason when the file is missing or no zip archive.
    bool Open(const QString &path, QString *error = nullptr);
    void Close();
    int EntryCount() const;
    // The name the entry carries in the archive (only ever shown, never used as a path).
    QString EntryName(int index) const;
    // The entry's bytes, at most maxBytes of them once inflated; false with the reason for an entry that is
    // larger, protected by a password, damaged (its check sum does not match) or out of range.
    bool ReadEntry(int index, qint64 maxBytes, QByteArray &bytes, QString *error = nullptr);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace platform
