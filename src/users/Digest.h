#pragma once

#include <QString>

namespace orvex {

// The old password digest: MD5 of the Windows-1251 bytes, each byte as upper-case hex without a
// leading zero ("abc" gives 90150983CD24FB0D6963F7D28E17F72). Kept to read digests stored before
// passwords were salted; nothing new is written with it.
QString PasswordDigest(const QString& password);

// The digest stored for a new or changed password: a salted Argon2id string ("$argon2id$v=19$…")
// with interactive limits, over the password's UTF-8 bytes.
QString StrongDigest(const QString& password);

// True when the password matches the stored digest, whether an Argon2id string or an old MD5 one.
// An empty or unreadable stored digest matches nothing.
bool PasswordMatches(const QString& password, const QString& stored);

// True for a digest that should be replaced by a strong one once the password is known.
bool IsWeakDigest(const QString& stored);

}  // namespace orvex
