// Login password hashes with libsodium's crypto_pwhash_str and its verify call.
#include "platform/PasswordHash.h"

#include "platform/SecretBox.h"

#include <QByteArray>
#include <QCoreApplication>
#include <sodium.h>

namespace platform
{

QString HashPassword(const QString &password)
{
    // This runs before the first libsodium call, here and in VerifyPassword.
    RequireSodium();
    QByteArray given = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    int result = crypto_pwhash_str(hash, given.constData(), static_cast<unsigned long long>(given.size()),
                                   crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    // The wipe stands before the result check, so the UTF-8 copy is cleared on the throwing path
    // too; the caller's QString keeps its own text.
    sodium_memzero(given.data(), static_cast<size_t>(given.size()));
    if (result != 0)
        throw ESecretError(
            QCoreApplication::translate("PasswordHash", "The password cannot be hashed (out of memory)."));
    return QString::fromLatin1(hash);
}

bool IsPasswordHash(const QString &stored)
{
    // HashPassword writes Argon2id, but Argon2i hashes pass as well because libsodium's verify
    // call reads both.
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX)) ||
           stored.startsWith(QLatin1String(crypto_pwhash_argon2i_STRPREFIX));
}

bool VerifyPassword(const QString &stored, const QString &password)
{
    // A plain stored value ends here and is never compared, so callers must tell it apart with
    // IsPasswordHash first.
    if (!IsPasswordHash(stored))
        return false;
    RequireSodium();
    QByteArray hash = stored.toLatin1();
    QByteArray given = password.toUtf8();
    bool matches = crypto_pwhash_str_verify(hash.constData(), given.constData(),
                                            static_cast<unsigned long long>(given.size())) == 0;
    sodium_memzero(given.data(), static_cast<size_t>(given.size()));
    return matches;
}

} // namespace platform
