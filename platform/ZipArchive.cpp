// The zip adapter over QuaZip.
#include "platform/ZipArchive.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

#include <cstdio>

namespace platform
{
namespace
{

// Archives are written and read here through QuaZip, and failures are reported through one helper
// that fills the optional reason and returns false, so a failing step can return its result
// directly. Writing builds the archive under a temporary name, one source after another, and
// renames it as the last step. Reading starts with Open, which lists the entry names once;
// ReadEntry then moves QuaZip's single position to the wanted entry and inflates it under a size
// limit. That shared position means that reads on one reader must not overlap.
bool Fail(QString *error, const QString &reason)
{
    if (error != nullptr)
        *error = reason;
    return false;
}

} // namespace

bool WriteZipArchive(const QString &path, const std::vector<ZipSource> &sources, QString *error)
{
    const QFileInfo target(path);
    // Beside the target, so the final rename stays on one file system and replaces the file atomically.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                             QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        return Fail(error, temporary.errorString());
    // Closing gives up the handle but keeps the name and the automatic removal, so QuaZip can
    // write to the file by name. On an early return zip is destroyed before temporary, being
    // declared after it, and the unfinished file is then deleted.
    temporary.close();

    QuaZip zip(temporary.fileName());
    // Set before the first entry is added, because it decides how entry names are encoded as they
    // are written.
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdCreate))
        return Fail(error,
                    QCoreApplication::translate("ZipArchive", "cannot create the archive (zip error %1)")
                        .arg(zip.getZipError()));
    for (const ZipSource &source : sources) {
        QFile input(source.filePath);
        if (!input.open(QIODevice::ReadOnly))
            return Fail(error, source.filePath + QStringLiteral(": ") + input.errorString());
        // The whole source is held in memory while its entry is written, so memory use follows the
        // largest source.
        const QByteArray content = input.readAll();
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(source.entryName, source.filePath), nullptr, 0,
                        Z_DEFLATED, Z_DEFAULT_COMPRESSION))
            return Fail(
                error,
                QCoreApplication::translate("ZipArchive", "%1: cannot add the entry").arg(source.entryName));
        const bool written = entry.write(content) == content.size();
        entry.close();
        // Closing the entry flushes the rest of the deflated data, so an error such as a full disk
        // may show up only now; the write result alone is not enough.
        if (!written || entry.getZipError() != ZIP_OK)
            return Fail(error, QCoreApplication::translate("ZipArchive", "%1: cannot write the entry")
                                   .arg(source.entryName));
    }
    zip.close();
    // Closing writes the central directory, without which the archive cannot be read, so this
    // check has to pass before the rename.
    if (zip.getZipError() != ZIP_OK)
        return Fail(error,
                    QCoreApplication::translate("ZipArchive", "cannot complete the archive (zip error %1)")
                        .arg(zip.getZipError()));
    // A temporary file is private to its owner; the archive gets the permissions of an ordinary file.
    temporary.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                             QFileDevice::ReadOther);
    // std::rename replaces an existing target, whereas QFile::rename refuses one.
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(),
                    QFile::encodeName(path).constData()) != 0)
        return Fail(error, QCoreApplication::translate("ZipArchive", "cannot replace %1").arg(path));
    // The file now lives under the target name, so there is no temporary name left to remove. Up
    // to here removal stays on for the failing returns.
    temporary.setAutoRemove(false);
    return true;
}

// ------------------------------------------------------------------------------------------ reading

struct ZipReader::State {
    explicit State(const QString &path) : zip(path) {}
    QuaZip zip;
    // Filled once by Open; the position in this list is the index that GoTo and ReadEntry take, so
    // two entries with the same name stay distinct.
    std::vector<QString> names;
    int current = -1; // the entry QuaZip stands on; -1 before the first

    // QuaZip moves through the directory one entry at a time; a reader goes forward, so going to the
    // next entry is one step and only a step back starts again at the first.
    bool GoTo(int index)
    {
        // From entry 5, index 7 takes two steps forward, while index 3 goes back to the first and
        // takes three.
        if (index < current || current < 0) {
            if (!zip.goToFirstFile())
                return false;
            current = 0;
        }
        while (current < index) {
            if (!zip.goToNextFile())
                return false;
            // Counted only after a successful step, so that current keeps matching the entry
            // QuaZip stands on.
            ++current;
        }
        return true;
    }
};

ZipReader::ZipReader() = default;

// Defined here, where State is complete; unique_ptr could not delete it from the header, which
// only declares it.
ZipReader::~ZipReader()
{
    Close();
}

bool ZipReader::Open(const QString &path, QString *error)
{
    // The earlier archive is dropped first, so after a failed Open the reader is empty and
    // EntryCount gives 0.
    Close();
    if (!QFileInfo(path).isFile())
        return Fail(error, QCoreApplication::translate("ZipArchive", "the file does not exist"));
    auto state = std::make_unique<State>(path);
    if (!state->zip.open(QuaZip::mdUnzip))
        return Fail(error,
                    QCoreApplication::translate("ZipArchive", "the file is no zip archive (zip error %1)")
                        .arg(state->zip.getZipError()));
    for (bool more = state->zip.goToFirstFile(); more; more = state->zip.goToNextFile())
        state->names.push_back(state->zip.getCurrentFileName());
    // The loop ends alike at the last entry and on an error; the error code tells the two apart.
    if (state->zip.getZipError() != UNZ_OK)
        return Fail(error, QCoreApplication::translate("ZipArchive",
                                                       "the archive's directory is damaged (zip error %1)")
                               .arg(state->zip.getZipError()));
    // Stored only once the directory was read in full. The listing has run QuaZip past the last
    // entry while current is still -1, which makes the first GoTo start at the first entry.
    m_state = std::move(state);
    return true;
}

void ZipReader::Close()
{
    if (m_state)
        m_state->zip.close();
    m_state.reset();
}

int ZipReader::EntryCount() const
{
    return m_state ? static_cast<int>(m_state->names.size()) : 0;
}

QString ZipReader::EntryName(int index) const
{
    if (!m_state || index < 0 || index >= EntryCount())
        return {};
    return m_state->names[static_cast<std::size_t>(index)];
}

bool ZipReader::ReadEntry(int index, qint64 maxBytes, QByteArray &bytes, QString *error)
{
    // Cleared up front and again on the later failures, so the caller never gets part of an entry
    // together with false.
    bytes.clear();
    if (!m_state || index < 0 || index >= EntryCount())
        return Fail(error, QCoreApplication::translate("ZipArchive", "no such entry"));
    QuaZip &zip = m_state->zip;
    if (!m_state->GoTo(index))
        return Fail(error,
                    QCoreApplication::translate("ZipArchive", "the entry cannot be found (zip error %1)")
                        .arg(zip.getZipError()));
    QuaZipFileInfo64 info;
    if (!zip.getCurrentFileInfo(&info))
        return Fail(error, QCoreApplication::translate("ZipArchive", "the entry's header is damaged"));
    if (info.isEncrypted())
        return Fail(error, QCoreApplication::translate("ZipArchive", "the entry is protected by a password"));
    const auto tooLarge = [&] {
        return Fail(
            error,
            QCoreApplication::translate("ZipArchive", "the entry is larger than %1 bytes").arg(maxBytes));
    };
    // Refuses by the declared size before anything is inflated. A negative maxBytes becomes huge
    // in the cast and passes, but then the loop below does not run and over is true.
    if (info.uncompressedSize > static_cast<quint64>(maxBytes))
        return tooLarge();
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::ReadOnly))
        return Fail(error,
                    QCoreApplication::translate("ZipArchive", "the entry cannot be opened (zip error %1)")
                        .arg(entry.getZipError()));
    // The size in the directory is the writer's claim; the limit holds for what inflates.
    constexpr qint64 chunk = 1 << 16;
    bool readOk = true;
    // With <= an entry of exactly maxBytes gets one more read, which comes back empty and ends the
    // loop. For a limit of 100000, a larger entry stops at 131072 after two full chunks, so the
    // excess held is at most one chunk.
    while (bytes.size() <= maxBytes) {
        const QByteArray part = entry.read(chunk);
        if (part.isEmpty()) {
            readOk = entry.getZipError() == UNZ_OK; // close() resets the error of a read
            break;
        }
        bytes += part;
    }
    const bool over = bytes.size() > maxBytes;
    entry.close(); // checks the entry's check sum once it was read to its end
    if (over) {
        bytes.clear();
        return tooLarge();
    }
    // Two separate failures: readOk covers an error while inflating, the code after close() a
    // wrong check sum.
    if (!readOk || entry.getZipError() != UNZ_OK) {
        bytes.clear();
        return Fail(error, QCoreApplication::translate("ZipArchive", "the entry is damaged (zip error %1)")
                               .arg(entry.getZipError()));
    }
    return true;
}

} // namespace platform
