// The zip adapter over QuaZip.
#include "platform/ZipArchive.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <cstdio>

namespace platform
{
namespace
{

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
    temporary.close();

    QuaZip zip(temporary.fileName());
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdCreate))
        return Fail(error, QStringLiteral("cannot create the archive (zip error %1)").arg(zip.getZipError()));
    for (const ZipSource &source : sources) {
        QFile input(source.filePath);
        if (!input.open(QIODevice::ReadOnly))
            return Fail(error, source.filePath + QStringLiteral(": ") + input.errorString());
        const QByteArray content = input.readAll();
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(source.entryName, source.filePath), nullptr, 0,
                        Z_DEFLATED, Z_DEFAULT_COMPRESSION))
            return Fail(error, source.entryName + QStringLiteral(": cannot add the entry"));
        const bool written = entry.write(content) == content.size();
        entry.close();
        if (!written || entry.getZipError() != ZIP_OK)
            return Fail(error, source.entryName + QStringLiteral(": cannot write the entry"));
    }
    zip.close();
    if (zip.getZipError() != ZIP_OK)
        return Fail(error,
                    QStringLiteral("cannot complete the archive (zip error %1)").arg(zip.getZipError()));
    // A temporary file is private to its owner; the archive gets the permissions of an ordinary file.
    temporary.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                             QFileDevice::ReadOther);
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(),
                    QFile::encodeName(path).constData()) != 0)
        return Fail(error, QStringLiteral("cannot replace %1").arg(path));
    temporary.setAutoRemove(false);
    return true;
}

} // namespace platform
