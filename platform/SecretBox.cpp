// The secret box over libsodium's crypto_secretbox (XSalsa20 with Poly1305) and its per-user key file.
#include "platform/SecretBox.h"

#include "platform/FileDescriptor.h"
#include "platform/ProgramFolders.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <cerrno>
#include <cstring>
#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

namespace
{

// Turns secrets into sealed text and back with a key kept in one file per user. Protect and
// Unprotect both start at RequireSodium and ReadKey; where the file does not exist, Protect goes
// on to CreateKey, while Unprotect fails, since a new key could not open an old value. The key is
// read anew for each call and lives in a KeyHolder for that call. Failures come out as
// ESecretError.
constexpr char kMarker[] = "sbx1:";
constexpr char kKeyFileName[] = "secret.key";

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// Wipes the key on every way out of a block.
struct KeyHolder {
    Key key{};
    ~KeyHolder() { sodium_memzero(key.data(), key.size()); }
};

// Takes the error number as an argument so that a caller can save errno before another call
// overwrites it.
QString SystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Runs a read or write until the whole buffer is through; false at an error or the end of the file.
template <typename Step> bool Whole(size_t size, Step step)
{
    // If a read of 32 bytes brings 20, the next step starts at offset 20 and asks for the
    // remaining 12.
    size_t done = 0;
    while (done < size) {
        ssize_t n = step(done);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero ends the loop too: at the end of a file each further read would give zero again and
        // the loop would not finish.
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, unsigned char *data, size_t size)
{
    return Whole(size, [&](size_t done) { return ::read(fd, data + done, size - done); });
}

bool WriteAll(int fd, const unsigned char *data, size_t size)
{
    return Whole(size, [&](size_t done) { return ::write(fd, data + done, size - done); });
}

// Reads the key; false when the file does not exist. A file that others may read or write, that belongs
// to someone else, that is no plain file (a link included) or that has the wrong size is refused: a key
// that others could have read or planted protects nothing.
bool ReadKey(const QString &keyFile, Key &key)
{
    QByteArray path = QFile::encodeName(keyFile);
    platform::FileDescriptor fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        // Saved at once, because building the message may change errno.
        int error = errno;
        if (error == ENOENT)
            return false;
        throw ESecretError(QCoreApplication::translate("SecretBox", "The key file %1 cannot be opened: %2")
                               .arg(keyFile, SystemError(error)));
    }
    struct stat st {
    };
    // The checks ask the open descriptor and not the path, so they hold for the very file that is
    // read below, even if the name is given to another file meanwhile.
    if (::fstat(fd.get(), &st) != 0)
        throw ESecretError(QCoreApplication::translate("SecretBox", "The key file %1 cannot be read: %2")
                               .arg(keyFile, SystemError(errno)));
    if (!S_ISREG(st.st_mode))
        throw ESecretError(
            QCoreApplication::translate("SecretBox", "The key file %1 is not a plain file.").arg(keyFile));
    if (st.st_uid != ::geteuid())
        throw ESecretError(
            QCoreApplication::translate("SecretBox", "The key file %1 belongs to another user.")
                .arg(keyFile));
    // Only the bits of group and others count: 0640 & 077 is 040 and is refused, with the mode
    // shown as 0640, while 0600 and 0400 give 0 and pass.
    if ((st.st_mode & 077) != 0)
        throw ESecretError(QCoreApplication::translate(
                               "SecretBox", "The key file %1 may be read or written by others (mode %2); "
                                            "it must have mode 0600.")
                               .arg(keyFile)
                               .arg(st.st_mode & 0777, 4, 8, QLatin1Char('0')));
    // The size is compared first because ReadAll would notice a file that is too short but not one
    // with extra bytes.
    if (st.st_size != static_cast<off_t>(key.size()) || !ReadAll(fd.get(), key.data(), key.size()))
        throw ESecretError(
            QCoreApplication::translate("SecretBox", "The key file %1 is damaged.").arg(keyFile));
    return true;
}

// Makes a fresh key file atomically: the key goes to a private temporary file that is then linked under
// the final name, so a reader never sees half a key and two programs that start at once agree on one key
// (the second link fails and that program reads the first one's key).
void CreateKey(const QString &keyFile, Key &key)
{
    QString folder = QFileInfo(keyFile).absolutePath();
    // Mode 0700 is set only on a folder made here; one that already exists keeps its mode.
    if (!QDir(folder).exists()) {
        if (!QDir().mkpath(folder))
            throw ESecretError(
                QCoreApplication::translate("SecretBox", "The folder %1 for the key file cannot be made.")
                    .arg(folder));
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
    // The temporary file lies in the folder of the final one because a hard link cannot cross file
    // systems. mkostemp writes the real name into pattern, which link and unlink then use.
    QByteArray pattern = QFile::encodeName(folder + QStringLiteral("/.secret-key-XXXXXX"));
    platform::FileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (fd.get() < 0)
        throw ESecretError(QCoreApplication::translate("SecretBox", "The key file in %1 cannot be made: %2")
                               .arg(folder, SystemError(errno)));
    KeyHolder fresh;
    randombytes_buf(fresh.key.data(), fresh.key.size());
    // The data is synced before the file gets its final name, so that a crash is less likely to
    // leave that name on an incomplete key.
    bool written = ::fchmod(fd.get(), 0600) == 0 && WriteAll(fd.get(), fresh.key.data(), fresh.key.size()) &&
                   ::fsync(fd.get()) == 0;
    // Closed by hand because a write error may be reported only here.
    int closeResult = ::close(fd.release());
    // Kept apart from errno, which the unlink below may overwrite. link fails when the name
    // exists, where a rename would replace a key that another program already uses. The temporary
    // name is removed before any of the errors below is thrown.
    int linkError = 0;
    if (written && closeResult == 0 &&
        ::link(pattern.constData(), QFile::encodeName(keyFile).constData()) != 0)
        linkError = errno;
    ::unlink(pattern.constData());
    if (!written || closeResult != 0)
        throw ESecretError(
            QCoreApplication::translate("SecretBox", "The key file %1 cannot be written.").arg(keyFile));
    if (linkError == EEXIST) {
        if (!ReadKey(keyFile, key))
            throw ESecretError(
                QCoreApplication::translate("SecretBox", "The key file %1 vanished while it was made.")
                    .arg(keyFile));
        return;
    }
    if (linkError != 0)
        throw ESecretError(QCoreApplication::translate("SecretBox", "The key file %1 cannot be made: %2")
                               .arg(keyFile, SystemError(linkError)));
    // Both copies get wiped: this one by fresh, the caller's by the KeyHolder in Protect.
    key = fresh.key;
}

} // namespace

// The result of the first call is remembered: after a failure there is no second attempt, and each
// later call throws again.
void RequireSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw ESecretError(
            QCoreApplication::translate("SecretBox", "The cryptography library cannot be initialised."));
}

QString SecretBox::DefaultKeyFile()
{
    return Folders().userConfigFolder + QLatin1Char('/') + QLatin1String(kKeyFileName);
}

// Touches no file; a bad or missing key file shows up at the first Protect or Unprotect.
SecretBox::SecretBox(const QString &keyFile) : m_keyFile(keyFile) {}

// Looks at the prefix alone, so a plain text that happens to start with the marker counts as
// protected. Protect does not ask: a sealed text given to it is sealed a second time.
bool SecretBox::IsProtected(const QString &text)
{
    return text.startsWith(QLatin1String(kMarker));
}

QString SecretBox::Protect(const QString &plain) const
{
    if (plain.isEmpty())
        return {};
    RequireSodium();
    KeyHolder holder;
    // Only a missing file leads to a new key. A refused one throws and stays in place, since
    // replacing it would leave the values sealed with it unopenable.
    if (!ReadKey(m_keyFile, holder.key))
        CreateKey(m_keyFile, holder.key);

    QByteArray message = plain.toUtf8();
    // Layout: nonce, authentication code, cipher text. A secret of 5 bytes takes 24 + 16 + 5 = 45
    // bytes, which is 60 characters of base64 and 65 with the marker.
    QByteArray sealed(static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) +
                          message.size(),
                      '\0');
    auto *out = reinterpret_cast<unsigned char *>(sealed.data());
    // A new nonce for each call makes two seals of the same secret differ, so sealed texts cannot
    // be compared to see whether the secrets are equal.
    randombytes_buf(out, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(message.constData()),
                          static_cast<unsigned long long>(message.size()), out, holder.key.data());
    // Wipes the UTF-8 copy made here; the caller's string is left as it is.
    sodium_memzero(message.data(), static_cast<size_t>(message.size()));
    return QLatin1String(kMarker) + QString::fromLatin1(sealed.toBase64());
}

QString SecretBox::Unprotect(const QString &sealedText) const
{
    if (sealedText.isEmpty())
        return {};
    if (!IsProtected(sealedText))
        throw ESecretError(
            QCoreApplication::translate("SecretBox", "The value is not in the protected form."));
    // Aborting matters because the default decoding skips characters that are not base64. toLatin1
    // turns characters outside Latin-1 into question marks, which are rejected in the same way.
    auto result = QByteArray::fromBase64Encoding(sealedText.mid(int(std::strlen(kMarker))).toLatin1(),
                                                 QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray *decoded = &result.decoded;
    constexpr qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Anything shorter than nonce and authentication code (40 bytes) would give the message buffer
    // below a negative size.
    if (!result || decoded->size() < overhead)
        throw ESecretError(QCoreApplication::translate("SecretBox", "The protected value is damaged."));
    RequireSodium();
    KeyHolder holder;
    if (!ReadKey(m_keyFile, holder.key))
        throw ESecretError(
            QCoreApplication::translate(
                "SecretBox", "The key file %1 is missing, so the protected value cannot be opened.")
                .arg(m_keyFile));

    const auto *in = reinterpret_cast<const unsigned char *>(decoded->constData());
    QByteArray message(decoded->size() - overhead, '\0');
    // The length passed covers the authentication code and the cipher text: 45 decoded bytes give
    // 45 - 24 = 21, of which 5 are the secret. The code is checked before the text is used, so a
    // wrong key gives an error and not garbage.
    if (crypto_secretbox_open_easy(
            reinterpret_cast<unsigned char *>(message.data()), in + crypto_secretbox_NONCEBYTES,
            static_cast<unsigned long long>(decoded->size() - crypto_secretbox_NONCEBYTES), in,
            holder.key.data()) != 0)
        throw ESecretError(QCoreApplication::translate(
            "SecretBox",
            "The protected value was changed or was sealed with another key; it cannot be opened."));
    QString plain = QString::fromUtf8(message);
    sodium_memzero(message.data(), static_cast<size_t>(message.size()));
    return plain;
}

} // namespace platform
