// The per-user secret box: sealed texts open only with their key file, which is private to the user.
#include "platform/SecretBox.h"
#include "platform/ProgramFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using platform::ESecretError;
using platform::SecretBox;

namespace
{

// Seals secrets with a key file in a temporary folder and checks when the sealed texts open again.
// The first seal creates the key file; every later box on that path reads it, so the tests spoil,
// swap or omit the file and watch for ESecretError. File modes are read through the system call,
// which ties these tests to POSIX permissions.
class SecretBoxTest : public ::testing::Test
{
protected:
    // The config folder isn't created by the fixture, so the box has to make it along with the
    // key.
    QString KeyFile() const { return m_dir.path() + QStringLiteral("/config/secret.key"); }
    // lstat examines a link itself and not its target. The mask keeps the nine permission bits;
    // after a failed call the zeroed struct gives 0.
    static int Mode(const QString &path)
    {
        struct stat st {
        };
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
        return static_cast<int>(st.st_mode & 0777);
    }
    // An empty result means that nothing was thrown. Exceptions of another type aren't caught and
    // fail the test.
    static QString ErrorOf(const std::function<void()> &call)
    {
        try {
            call();
        } catch (const ESecretError &e) {
            return e.Message();
        }
        return {};
    }

    QTemporaryDir m_dir;
};

TEST_F(SecretBoxTest, SealedTextOpensToTheSecretAndDoesNotShowIt)
{
    SecretBox box(KeyFile());
    for (const QString &secret : {QStringLiteral("reef-2004"), QStringLiteral("Tauchgäste € ü"),
                                  QStringLiteral("a longer pass phrase with blanks")}) {
        QString sealed = box.Protect(secret);
        EXPECT_TRUE(SecretBox::IsProtected(sealed)) << sealed.toStdString();
        EXPECT_FALSE(sealed.contains(secret));
        // The Base64 form is checked too, since a merely encoded secret would pass the check
        // above.
        EXPECT_FALSE(sealed.contains(QString::fromLatin1(secret.toUtf8().toBase64())));
        EXPECT_EQ(box.Unprotect(sealed), secret);
        EXPECT_NE(box.Protect(secret), sealed) << "every seal takes a fresh nonce";
    }
}

TEST_F(SecretBoxTest, EmptySecretStaysEmptyAndMakesNoKey)
{
    SecretBox box(KeyFile());
    EXPECT_EQ(box.Protect(QString()), QString());
    EXPECT_EQ(box.Unprotect(QString()), QString());
    // An empty secret bypasses the key in both directions, so the file is never needed.
    EXPECT_FALSE(QFileInfo::exists(KeyFile()));
}

TEST_F(SecretBoxTest, FirstSealMakesAPrivateKeyFileThatLaterBoxesShare)
{
    // This box is gone after the statement; the one that opens the text below can only get the key
    // from the file.
    QString sealed = SecretBox(KeyFile()).Protect(QStringLiteral("deep"));
    ASSERT_TRUE(QFileInfo::exists(KeyFile()));
    EXPECT_EQ(Mode(KeyFile()), 0600);
    EXPECT_EQ(Mode(QFileInfo(KeyFile()).absolutePath()), 0700);
    EXPECT_EQ(QFileInfo(KeyFile()).size(), 32);
    // Hidden files are listed as well, so a leftover with a leading dot would be counted.
    EXPECT_EQ(QDir(QFileInfo(KeyFile()).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "no temporary file is left behind";
    EXPECT_EQ(SecretBox(KeyFile()).Unprotect(sealed), QStringLiteral("deep"));
}

TEST_F(SecretBoxTest, DefaultKeyFileLivesInTheUsersConfigurationFolder)
{
    platform::ProgramFolders folders = platform::ProgramFolders::InFolder(m_dir.path(), QStringLiteral("QZ"));
    folders.userConfigFolder = m_dir.path() + QStringLiteral("/conf");
    platform::ScopedFolders scoped(folders);
    EXPECT_EQ(SecretBox::DefaultKeyFile(), m_dir.path() + QStringLiteral("/conf/secret.key"));
    // Built without a path, the box takes the default one, so the folders must already be in force
    // here.
    SecretBox().Protect(QStringLiteral("deep"));
    EXPECT_TRUE(QFileInfo::exists(m_dir.path() + QStringLiteral("/conf/secret.key")));
}

TEST_F(SecretBoxTest, AnUntrustworthyKeyFileIsRefusedAndLeftAlone)
{
    SecretBox box(KeyFile());
    QString sealed = box.Protect(QStringLiteral("deep"));
    QFile key(KeyFile());
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    // Kept to restore the same key after each case; a new key couldn't open the text sealed above.
    QByteArray keyBytes = key.readAll();
    key.close();

    struct Case {
        const char *what;
        std::function<void()> spoil;
        const char *message;
    };
    const QString file = KeyFile();
    const QByteArray path = QFile::encodeName(file);
    // Each case spoils the good key in one way and names a part of the expected message, so a
    // refusal for another reason fails.
    const Case cases[] = {
        {"readable by the group", [&] { ::chmod(path.constData(), 0640); }, "mode 0640"},
        {"readable by everyone", [&] { ::chmod(path.constData(), 0644); }, "mode 0644"},
        {"writable by others", [&] { ::chmod(path.constData(), 0602); }, "mode 0602"},
        {"a link to the key",
         [&] {
             // The moved file keeps its content and mode, so only the link at the key's path can
             // cause the refusal.
             QFile::rename(file, file + QStringLiteral(".real"));
             QFile::link(file + QStringLiteral(".real"), file);
         },
         "cannot be opened"},
        {"cut short",
         [&] {
             QFile f(file);
             // Truncating an existing file keeps its mode, so the 16 remaining bytes are refused
             // for their length and not for permissions.
             f.open(QIODevice::WriteOnly | QIODevice::Truncate);
             f.write(keyBytes.left(16));
         },
         "damaged"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        EXPECT_TRUE(ErrorOf([&] { box.Unprotect(sealed); }).contains(QLatin1String(c.message)))
            << ErrorOf([&] { box.Unprotect(sealed); }).toStdString();
        // Sealing has to refuse as well: replacing the spoilt key with a new one would leave
        // earlier sealed texts unreadable.
        EXPECT_TRUE(ErrorOf([&] { box.Protect(QStringLiteral("new")); }).contains(QLatin1String(c.message)));
        // Put the good key back for the next case.
        QFile::remove(file);
        // Only the link case leaves this file. The link itself is already removed, so the write
        // below creates a regular file and doesn't go through to the old target.
        QFile::remove(file + QStringLiteral(".real"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(keyBytes);
        f.close();
        ::chmod(path.constData(), 0600);
        // Proves that the key is restored, so a failure in the next case comes from that case
        // alone.
        ASSERT_EQ(box.Unprotect(sealed), QStringLiteral("deep"));
    }
}

TEST_F(SecretBoxTest, ChangedOrForeignSealedTextsDoNotOpen)
{
    SecretBox box(KeyFile());
    QString sealed = box.Protect(QStringLiteral("deep"));
    QString flipped = sealed;
    // Six from the end stays clear of the last Base64 characters, where padding or unused bits
    // could let a changed text decode to the same bytes.
    int at = sealed.size() - 6;
    // Picks a letter that differs from the present one: A becomes B, and any other character
    // becomes A.
    flipped[at] = sealed[at] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    // The same secret sealed under another path gets that path's own key, so only the key differs
    // in kind from a valid text.
    QString otherKey =
        SecretBox(m_dir.path() + QStringLiteral("/other/secret.key")).Protect(QStringLiteral("deep"));

    const std::pair<const char *, QString> cases[] = {
        {"one character changed", flipped},           {"cut short", sealed.left(sealed.size() - 8)},
        {"only the marker", QStringLiteral("sbx1:")}, {"not base64", QStringLiteral("sbx1:!!!!")},
        {"a plain text", QStringLiteral("deep")},     {"sealed with another key", otherKey},
    };
    for (const auto &[what, text] : cases) {
        SCOPED_TRACE(what);
        // Only the presence of an ESecretError message is checked, not its wording.
        EXPECT_FALSE(ErrorOf([&] { box.Unprotect(text); }).isEmpty());
    }
}

TEST_F(SecretBoxTest, WithoutItsKeyFileASealedTextDoesNotOpenAndNoKeyIsMade)
{
    QString sealed = SecretBox(KeyFile()).Protect(QStringLiteral("deep"));
    SecretBox elsewhere(m_dir.path() + QStringLiteral("/none/secret.key"));
    EXPECT_TRUE(ErrorOf([&] { elsewhere.Unprotect(sealed); }).contains(QLatin1String("missing")));
    // Opening must not create a key, since a new one could never open a text that is already
    // sealed.
    EXPECT_FALSE(QFileInfo::exists(elsewhere.KeyFile()));
}

} // namespace
