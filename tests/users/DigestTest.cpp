/*
 * Checks both digest forms: PasswordDigest's old MD5 text and StrongDigest's salted Argon2id
 * string, and PasswordMatches against either form, including empty and damaged stored values.
 */
#include "users/Digest.h"

#include <gtest/gtest.h>

namespace orvex {
namespace {

// Each byte is written as uppercase hex without its leading zero, so a digest may be shorter than
// 32 characters.
TEST(DigestTest, Md5OfWin1251BytesWithoutLeadingZeros) {
    const std::pair<QString, QString> cases[] = {
        {"abc", "90150983CD24FB0D6963F7D28E17F72"},
        {"", "D41D8CD98F0B24E980998ECF8427E"},         // bytes 00 and 04 give "0" and "4"
        {"пароль", "749789E4982BC563F6729AAC10A614"},  // Windows-1251 bytes, not UTF-8
        {"ґ", "13733A6E73C7D0238651F7507C479553"},
    };
    for (const auto& [password, digest] : cases)
        EXPECT_EQ(PasswordDigest(password), digest) << password.toStdString();
}

TEST(DigestTest, StrongDigestIsSaltedArgon2idAndMatchesOnlyItsPassword) {
    // Two digests of the same password, to show that the salt makes them differ.
    const QString first = StrongDigest(QStringLiteral("пароль"));
    const QString second = StrongDigest(QStringLiteral("пароль"));
    EXPECT_TRUE(first.startsWith(QStringLiteral("$argon2id$"))) << first.toStdString();
    EXPECT_NE(first, second) << "each digest has its own salt";
    // A strong digest is at most 128 characters long.
    EXPECT_LE(first.size(), 128);
    EXPECT_FALSE(IsWeakDigest(first));

    struct Case {
        const char* password;
        QString stored;
        bool matches;
    };
    // Old digests still match, while an empty, cut-off or header-only stored value matches
    // nothing.
    const Case cases[] = {
        {"пароль", first, true},
        {"пароль", second, true},
        {"Пароль", first, false},
        {"", first, false},
        {"пароль", PasswordDigest(QStringLiteral("пароль")), true},  // an old digest still reads
        {"пароль", PasswordDigest(QStringLiteral("паролі")), false},
        {"", PasswordDigest(QString()), true},
        {"", QString(), false},                           // nothing stored matches nothing
        {"пароль", first.left(first.size() - 4), false},  // a damaged digest
        {"пароль", QStringLiteral("$argon2id$"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasswordMatches(QString::fromUtf8(c.password), c.stored), c.matches)
            << c.password << " " << c.stored.toStdString();
}

}  // namespace
}  // namespace orvex
