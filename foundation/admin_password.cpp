/*
 * Turns an administrator password into a salted PBKDF2 hash text and checks typed passwords
 * against that or against the older scrambled form. Hashing and checking share one normalisation
 * and one key derivation, so equal input gives equal bytes on both sides. The prefix of the stored
 * text decides which of the two checks runs.
 */
#include "foundation/admin_password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QLocale>
#include <QStringList>

#include "foundation/ansi_codec.h"
#include "foundation/res_text.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

ZV_RESTEXT(rsAdminPasswordNoRandom, "Für das Administrator-Kennwort konnte kein Zufallswert erzeugt werden.");

// Stored hashes begin with this text; with another value here they would be taken for scrambled
// ones.
constexpr char kHashScheme[] = "pbkdf2-sha256";
// Goes into the stored text and is read back from there, so a new value affects new hashes only.
constexpr int kIterations = 120000;
constexpr int kSaltBytes = 16;
// VerifyAdminPassword rejects a hash of another length, so a change here invalidates the stored
// ones.
constexpr int kHashBytes = 32;

// The password as the check sees it: upper-cased in the user's locale, as UTF-8.
QByteArray normalisedPassword(const QString& password)
{
    return QLocale::system().toUpper(password).toUtf8();
}

// Returns an empty array on failure, which cannot be mistaken for a hash of kHashBytes bytes.
QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations)
{
    QByteArray out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), iterations,
                          EVP_sha256(), int(out.size()), reinterpret_cast<unsigned char*>(out.data())) != 1)
        return {};
    return out;
}

}  // namespace

// With amount 37, "AB" (65, 66) becomes the bytes 103, 102, that is "gf"; a byte of 240 wraps
// round to 21.
QByteArray ScrambleAnsi(QByteArrayView text, int amount)
{
    const qsizetype n = text.size();
    QByteArray result(n, '\0');
    for (qsizetype i = 0; i < n; ++i)
        result[i] = char((quint8(text[n - 1 - i]) + amount) & 0xFF);
    return result;
}

QByteArray UnscrambleAnsi(QByteArrayView text, int amount)
{
    const qsizetype n = text.size();
    QByteArray result(n, '\0');
    for (qsizetype i = 0; i < n; ++i)
        result[n - 1 - i] = char((quint8(text[i]) - amount) & 0xFF);
    return result;
}

QString HashAdminPassword(const QString& password)
{
    if (password.isEmpty())
        return {};
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), int(salt.size())) != 1)
        throw EZeError(LoadResString(rsAdminPasswordNoRandom));
    const QByteArray hash = pbkdf2(normalisedPassword(password), salt, kIterations);
    if (hash.isEmpty())
        throw EZeError(LoadResString(rsAdminPasswordNoRandom));
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(kHashScheme))
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool IsAdminPasswordHash(const QString& stored)
{
    return stored.startsWith(QLatin1String(kHashScheme) + QLatin1Char('$'));
}

bool VerifyAdminPassword(const QString& stored, const QString& typed)
{
    if (stored.isEmpty())
        return false;
    if (!IsAdminPasswordHash(stored)) {
        const QString old = fromAnsi(UnscrambleAnsi(toAnsi(stored), kAdminPasswordScrambleAmount));
        const QLocale locale = QLocale::system();
        return locale.toUpper(old) == locale.toUpper(typed);
    }
    // "$" is not in the Base64 alphabet, so a well-formed hash splits into exactly four parts.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || expected.size() != kHashBytes)
        return false;
    const QByteArray actual = pbkdf2(normalisedPassword(typed), salt, iterations);
    // The size test comes first because it bounds the read and catches a failed derivation;
    // CRYPTO_memcmp takes the same time wherever the bytes differ.
    return actual.size() == expected.size() && CRYPTO_memcmp(actual.constData(), expected.constData(), size_t(actual.size())) == 0;
}

}  // namespace zv
