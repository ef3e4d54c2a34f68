// The per-user data protection: secrets that the program must give back in clear (the community
// password) are kept sealed with a key that only the logged-on user can read, a file of mode 0600 in the
// user's configuration folder, made on first use. The sealed form is text, so it fits a text column.
// Like every platform service a secret box belongs to the main thread.
#pragma once

#include "platform/ClassLibraryErrors.h"

#include <QString>

namespace platform
{

// A key file that cannot be made, read or trusted, or a sealed text that does not open with the key.
class ESecretError : public Exception
{
public:
    using Exception::Exception;
};

// Initialises libsodium once for every secret helper; ESecretError when it cannot.
void RequireSodium();

class SecretBox
{
public:
    // The key file of the user in force: "secret.key" in the configuration folder of Folders().
    static QString DefaultKeyFile();

    explicit SecretBox(const QString &keyFile = DefaultKeyFile());

    QString KeyFile() const { return m_keyFile; }

    // The sealed text of a secret: the marker "sbx1:" and the base64 of a fresh nonce and the
    // authenticated cipher text. The empty text stays empty (no secret set). Makes the key file when it
    // is missing; ESecretError when it cannot, or when the existing file is open to others.
    QString Protect(const QString &plain) const;
    // The secret of a sealed text; the empty text gives the empty text. ESecretError for a text without
    // the marker, one that was changed, or one sealed with another key.
    QString Unprotect(const QString &sealed) const;

    // Whether a text has the form that Protect writes (not whether it opens).
    static bool IsProtected(const QString &text);

private:
    QString m_keyFile;
};

} // namespace platform
