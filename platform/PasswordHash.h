// Login password hashes: a password is stored as libsodium's password-hash text (Argon2id with a fresh
// salt, its parameters and the digest), which begins with the scheme marker "$argon2id$". A stored value
// without a marker is an older plain password; telling the two apart is IsPasswordHash. The functions keep
// no state of their own, so any thread may use them.
#pragma once

#include <QString>

namespace platform
{

// The hashed form of a password (UTF-8); ESecretError when hashing is not possible (out of memory).
QString HashPassword(const QString &password);
// Whether a stored value carries the marker of a hash scheme that VerifyPassword checks.
bool IsPasswordHash(const QString &stored);
// Whether the password hashes to the stored hash with its salt and parameters; false for a value that is
// not a hash.
bool VerifyPassword(const QString &stored, const QString &password);

} // namespace platform
