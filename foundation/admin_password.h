#pragma once

// The administrator password as admin.ini keeps it, and the reversible byte scrambling of
// small built-in texts.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace zv {

// Reverses the byte order and adds `amount` to every byte, modulo 256. The empty text maps to
// the empty text.
QByteArray ScrambleAnsi(QByteArrayView text, int amount);

// The inverse of ScrambleAnsi: reverses the byte order and subtracts `amount` modulo 256.
QByteArray UnscrambleAnsi(QByteArrayView text, int amount);

// The amount with which older installations scrambled the administrator password.
inline constexpr int kAdminPasswordScrambleAmount = 37;

// The stored form of a password: "pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt and hash in
// Base64) of the password upper-cased in the user's locale, so that the check ignores case.
// Empty for an empty password (no password). Raises EZeError when no random salt can be made.
QString HashAdminPassword(const QString& password);

// Whether the stored form is a hash made by HashAdminPassword (otherwise it is empty or a
// scrambled value of an older installation).
bool IsAdminPasswordHash(const QString& stored);

// Whether `typed` matches the stored form, compared without case in the user's locale. A
// scrambled value of an older installation (one character per byte, Windows-1252) is
// unscrambled and compared. An empty stored form matches nothing. A malformed hash matches
// nothing.
bool VerifyAdminPassword(const QString& stored, const QString& typed);

}  // namespace zv
