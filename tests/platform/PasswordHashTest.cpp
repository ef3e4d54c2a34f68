// Login password hashes: salted, marked with their scheme, checked only by the verify call.
#include "platform/PasswordHash.h"

#include <gtest/gtest.h>

using namespace platform;

// Hashes passwords and checks them through the verify call, then tells marked hashes from older
// plain values. Because of the fresh salt, two hashes of one password differ, so comparing hash
// texts can't replace VerifyPassword.
TEST(PasswordHash, HashCarriesTheMarkerAFreshSaltAndVerifiesOnlyTheSamePassword)
{
    QString hash = HashPassword(QStringLiteral("Reef-2004"));
    EXPECT_TRUE(hash.startsWith(QStringLiteral("$argon2id$"))) << hash.toStdString();
    EXPECT_FALSE(hash.contains(QStringLiteral("Reef-2004")));
    EXPECT_NE(HashPassword(QStringLiteral("Reef-2004")), hash) << "every hash has its own salt";

    EXPECT_TRUE(VerifyPassword(hash, QStringLiteral("Reef-2004")));
    // Case, a trailing blank and emptiness all count: the password is neither trimmed nor folded
    // before hashing.
    for (const QString &wrong :
         {QStringLiteral("reef-2004"), QStringLiteral("Reef-2004 "), QStringLiteral("")})
        EXPECT_FALSE(VerifyPassword(hash, wrong)) << wrong.toStdString();
}

TEST(PasswordHash, EmptyAndNonAsciiPasswordsHashToo)
{
    QString empty = HashPassword(QString());
    EXPECT_TRUE(IsPasswordHash(empty));
    EXPECT_TRUE(VerifyPassword(empty, QString()));
    EXPECT_FALSE(VerifyPassword(empty, QStringLiteral(" ")));

    // The wrong password differs only in ä against a, so accents must survive the conversion to
    // bytes.
    QString accented = HashPassword(QStringLiteral("Tauchgäste€"));
    EXPECT_TRUE(VerifyPassword(accented, QStringLiteral("Tauchgäste€")));
    EXPECT_FALSE(VerifyPassword(accented, QStringLiteral("Tauchgaste€")));
}

TEST(PasswordHash, ValuesWithoutAMarkerAreOlderPlainPasswords)
{
    // The marker needs its leading dollar sign, so "argon2id$v=19" is plain text. Both argon2id
    // and argon2i count, while another scheme's "$2y$" doesn't.
    const std::pair<QString, bool> cases[] = {
        {QString(), false},
        {QStringLiteral("secret"), false},
        {QStringLiteral("argon2id$v=19"), false},
        {QStringLiteral("$2y$10$abcdefghijklmnopqrstuv"), false},
        {QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$ZGlnZXN0"), true},
        {QStringLiteral("$argon2i$v=19$m=32768,t=4,p=1$c2FsdA$ZGlnZXN0"), true},
    };
    for (const auto &[stored, isHash] : cases)
        EXPECT_EQ(IsPasswordHash(stored), isHash) << stored.toStdString();
    EXPECT_FALSE(VerifyPassword(QStringLiteral("secret"), QStringLiteral("secret")))
        << "a plain value is never compared here";
    // A marked value that can't be parsed gives false, not an exception.
    EXPECT_FALSE(VerifyPassword(QStringLiteral("$argon2id$v=19$broken"), QStringLiteral("secret")));
}
