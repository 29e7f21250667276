#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "foundation/ze_error.h"

class QIODevice;

namespace zv {

// Raised for malformed cipher input ("Invalid file format", "Invalid Base64 Character") and for
// the text forms a block mode does not offer ("nicht implementiert").
class ECipherException : public EZeError {
public:
    using EZeError::EZeError;
};

// The installation's default pass phrase for EncryptText/DecryptText. Every computer of an
// installation must share it; values stored under one pass phrase read back only under it.
// The configuration sets it once at start-up from its settings; an empty text restores the
// built-in default. Safe to call from any thread. The value is never logged.
QString DefaultPassPhrase();
void SetDefaultPassPhrase(const QString& passPhrase);

enum class TLbCipherMode { cmECB, cmCBC };
enum class TLbKeySizeRDL { ks128, ks192, ks256 };

// How texts become bytes before hashing or enciphering, and back.
enum class TLbEncoding { Ansi, Utf8 };

class TLBBase {
public:
    virtual ~TLBBase() = default;
};

// Carries the text encoding; new components use ANSI (Windows-1252).
class TLBBaseComponent : public TLBBase {
public:
    TLbEncoding Encoding() const { return m_encoding; }
    void SetEncoding(TLbEncoding encoding) { m_encoding = encoding; }
    // A fixed version text; there is no setter.
    QString Version() const;

protected:
    QByteArray textToBytes(const QString& text) const;
    QString bytesToText(QByteArrayView bytes) const;

private:
    TLbEncoding m_encoding = TLbEncoding::Ansi;
};

class TLbCipher : public TLBBaseComponent {
public:
    // File operations read the input (others may read it) and replace the output only once
    // it is complete; a file that cannot be opened or written raises EZeError naming it.
    virtual void DecryptFile(const QString& inFile, const QString& outFile) = 0;
    // Stream operations read from the input's current position to its end.
    virtual void DecryptStream(QIODevice& in, QIODevice& out) = 0;
    virtual QString DecryptString(const QString& inString, bool base64) = 0;
    virtual void EncryptFile(const QString& inFile, const QString& outFile) = 0;
    virtual void EncryptStream(QIODevice& in, QIODevice& out) = 0;
    virtual QString EncryptString(const QString& inString, bool base64) = 0;
    // The size of the ciphertext of inBufSize bytes.
    virtual quint32 OutBufSizeNeeded(quint32 inBufSize) = 0;

    // Runs the stream operation over a buffer; the result's size is the number of bytes written.
    QByteArray DecryptBuffer(QByteArrayView in);
    QByteArray EncryptBuffer(QByteArrayView in);
};

class TLbSymmetricCipher : public TLbCipher {
public:
    TLbCipherMode CipherMode() const { return m_cipherMode; }
    void SetCipherMode(TLbCipherMode mode) { m_cipherMode = mode; }
    // Sets the key from the key digest of the pass phrase's bytes.
    virtual void GenerateKey(const QString& passPhrase) = 0;
    virtual void GenerateRandomKey() = 0;

private:
    TLbCipherMode m_cipherMode = TLbCipherMode::cmECB;
};

// AES (FIPS 197) in the program's own block framing: every ciphertext ends with a block that
// holds the remaining 0 to 15 input bytes and their count in byte 15.
class TLbRijndael : public TLbSymmetricCipher {
public:
    TLbRijndael();
    ~TLbRijndael() override;

    TLbKeySizeRDL KeySize() const { return m_keySize; }
    void SetKeySize(TLbKeySizeRDL keySize);
    // The KeySize bytes of the key.
    QByteArray GetKey() const;
    // Takes the first KeySize bytes of the key (missing bytes are zero).
    void SetKey(QByteArrayView key);

    void DecryptFile(const QString& inFile, const QString& outFile) override;
    void DecryptStream(QIODevice& in, QIODevice& out) override;
    // Raises ECipherException for malformed input.
    QString DecryptString(const QString& inString, bool base64) override;
    void EncryptFile(const QString& inFile, const QString& outFile) override;
    void EncryptStream(QIODevice& in, QIODevice& out) override;
    // base64 false gives upper-case hexadecimal (block mode cmECB only).
    QString EncryptString(const QString& inString, bool base64) override;
    quint32 OutBufSizeNeeded(quint32 inBufSize) override;
    void GenerateKey(const QString& passPhrase) override;
    void GenerateRandomKey() override;

    // The block operations on bytes, in the current mode.
    QByteArray encryptBytes(QByteArrayView plain) const;
    // Raises ECipherException for malformed input.
    QByteArray decryptBytes(QByteArrayView cipher) const;

private:
    QByteArray m_key;  // always 32 bytes; the first KeySize bytes are used
    TLbKeySizeRDL m_keySize = TLbKeySizeRDL::ks128;
};

class TLbHash : public TLBBaseComponent {
public:
    virtual void HashBuffer(QByteArrayView buffer) = 0;
    // Raises EZeError naming the file when it cannot be opened or read.
    virtual void HashFile(const QString& fileName) = 0;
    // Digests from the current position to the end.
    virtual void HashStream(QIODevice& stream) = 0;
    virtual void HashString(const QString& text) = 0;
};

// MD5 (RFC 1321).
class TLbMD5 : public TLbHash {
public:
    void HashBuffer(QByteArrayView buffer) override;
    void HashFile(const QString& fileName) override;
    void HashStream(QIODevice& stream) override;
    void HashString(const QString& text) override;
    // The 16 digest bytes of the last Hash call.
    QByteArray GetDigest() const { return m_digest; }

private:
    QByteArray m_digest;
};

// Enciphers a text under a pass phrase (empty: the default pass phrase) with AES-128 in mode
// cmECB; the result is Base64 on one line (hexadecimal when base64 is false). Empty for an
// empty text.
QString EncryptText(const QString& text, const QString& passPhrase = {}, bool base64 = true);

// The inverse of EncryptText; empty for an empty input. Raises ECipherException for malformed
// input. A wrong pass phrase is not detected as such.
QString DecryptText(const QString& text, const QString& passPhrase = {}, bool base64 = true);

// DecryptText under the default pass phrase for a value stored under `key` in the file
// `fileName`. A damaged value, or one enciphered under another pass phrase (as far as that shows:
// a failed framing check or control characters in the result), raises ECipherException naming
// the key and the file, never the value.
QString DecryptSetting(const QString& text, const QString& fileName, const QString& key);

// A setting that older files hold in the clear and newer ones enciphered: EncryptText under the
// default pass phrase behind the marker "ENC:", so that a reader tells the two forms apart. An
// empty text stays empty (nothing to hide, and an empty value reads as empty either way).
QString EncipherMarked(const QString& text);

// The clear text of a setting written by EncipherMarked: a marked value is deciphered as
// DecryptSetting does (raises ECipherException naming the key and the file, never the value);
// a value without the marker is an older clear one and returned as it stands.
QString DecipherMarkedSetting(const QString& value, const QString& fileName, const QString& key);

// The MD5 digest of a file's bytes as 32 upper-case hexadecimal digits; raises EZeError naming
// the file when it cannot be read.
QString MD5HexOfFile(const QString& fileName);

// The MD5 digest of a text's ANSI bytes as 32 upper-case hexadecimal digits.
QString MD5HexOfText(const QString& text);

// The 16 MD5 digest bytes of a byte string (the one MD5 core of the program).
QByteArray md5Digest(QByteArrayView bytes);

}  // namespace zv
