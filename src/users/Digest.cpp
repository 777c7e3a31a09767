/*
 * Makes and checks password digests: salted Argon2id strings through libsodium, plus the old MD5
 * hex form, which PasswordMatches still accepts. The Argon2id prefix alone tells the two kinds
 * apart, both when checking and in IsWeakDigest. libsodium is initialised lazily, once per
 * process, before any call into it.
 */
#include "users/Digest.h"

#include <sodium.h>
#include <QCryptographicHash>

#include "core/Errors.h"
#include "core/TextFile.h"

namespace orvex {
namespace {

const QString kArgonPrefix = QStringLiteral("$argon2id$");

void InitSodium() {
    // sodium_init is safe to call again; it fails only when the system cannot give random bytes.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw Error(
            QStringLiteral("Не вдалося підготувати захист паролів (немає джерела випадкових чисел)."));
}

}  // namespace

QString PasswordDigest(const QString& password) {
    const QByteArray digest = QCryptographicHash::hash(EncodeWin1251(password), QCryptographicHash::Md5);
    QString text;
    // A byte of 0x0A gives "A", not "0A", so the text can be shorter than 32 characters.
    for (const char byte : digest) text += QString::number(quint8(byte), 16).toUpper();  // no leading zero
    return text;
}

QString StrongDigest(const QString& password) {
    InitSodium();
    const QByteArray bytes = password.toUtf8();
    // libsodium writes a null-terminated string that fits this buffer, which fromLatin1 then reads
    // up to the null.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw Error(QStringLiteral("Недостатньо пам`яті, щоб захистити пароль."));
    return QString::fromLatin1(out);
}

bool PasswordMatches(const QString& password, const QString& stored) {
    if (stored.isEmpty()) return false;
    if (stored.startsWith(kArgonPrefix)) {
        InitSodium();
        const QByteArray digest = stored.toLatin1();
        const QByteArray bytes = password.toUtf8();
        // The verifier reads a null-terminated string of fewer than STRBYTES bytes, so longer
        // stored text is refused before the call.
        if (digest.size() >= crypto_pwhash_STRBYTES) return false;
        return crypto_pwhash_str_verify(digest.constData(), bytes.constData(),
                                        static_cast<unsigned long long>(bytes.size())) == 0;
    }
    return PasswordDigest(password) == stored;
}

bool IsWeakDigest(const QString& stored) {
    return !stored.startsWith(kArgonPrefix);
}

}  // namespace orvex
