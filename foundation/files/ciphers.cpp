#include "foundation/files/ciphers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <memory>

#include <QBuffer>
#include <QFile>
#include <QIODevice>
#include <QMutex>
#include <QSaveFile>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "foundation/ansi_codec.h"
#include "foundation/files/file_errors.h"
#include "foundation/res_text.h"
#include "foundation/text_helpers.h"

namespace zv {

ZV_RESTEXT(sInvalidFileFormat, "Invalid file format");
ZV_RESTEXT(sInvalidBase64Character, "Invalid Base64 Character");
ZV_RESTEXT(sNotImplemented, "nicht implementiert");
ZV_RESTEXT(rsSettingNotDecipherable,
           "Der verschlüsselte Wert \"%0:s\" in \"%1:s\" lässt sich nicht entschlüsseln: Er ist beschädigt oder wurde "
           "unter einer anderen Passphrase (admin.ini [Secure] CipherPassPhrase) verschlüsselt.");

namespace {

constexpr int kBlockSize = 16;

// ---------------------------------------------------------------------------------------------
// Default pass phrase

const char* const kBuiltInPassPhrase = "{C2B0E5F3-9A1D-6C2E-B8F0-D3E4C5A6B7F2}";

QMutex& passPhraseLock()
{
    static QMutex lock;
    return lock;
}

QString& passPhraseSetting()
{
    static QString value;
    return value;
}

// ---------------------------------------------------------------------------------------------
// Key digest: turns a pass phrase of any length into up to 256 key bytes.

using Word = std::uint32_t;

// The first 256 bytes of the hexadecimal expansion of the fractional part of pi.
constexpr std::array<std::uint8_t, 256> kPiBytes = {
    0x24, 0x3F, 0x6A, 0x88, 0x85, 0xA3, 0x08, 0xD3, 0x13, 0x19, 0x8A, 0x2E, 0x03, 0x70, 0x73, 0x44,
    0xA4, 0x09, 0x38, 0x22, 0x29, 0x9F, 0x31, 0xD0, 0x08, 0x2E, 0xFA, 0x98, 0xEC, 0x4E, 0x6C, 0x89,
    0x45, 0x28, 0x21, 0xE6, 0x38, 0xD0, 0x13, 0x77, 0xBE, 0x54, 0x66, 0xCF, 0x34, 0xE9, 0x0C, 0x6C,
    0xC0, 0xAC, 0x29, 0xB7, 0xC9, 0x7C, 0x50, 0xDD, 0x3F, 0x84, 0xD5, 0xB5, 0xB5, 0x47, 0x09, 0x17,
    0x92, 0x16, 0xD5, 0xD9, 0x89, 0x79, 0xFB, 0x1B, 0xD1, 0x31, 0x0B, 0xA6, 0x98, 0xDF, 0xB5, 0xAC,
    0x2F, 0xFD, 0x72, 0xDB, 0xD0, 0x1A, 0xDF, 0xB7, 0xB8, 0xE1, 0xAF, 0xED, 0x6A, 0x26, 0x7E, 0x96,
    0xBA, 0x7C, 0x90, 0x45, 0xF1, 0x2C, 0x7F, 0x99, 0x24, 0xA1, 0x99, 0x47, 0xB3, 0x91, 0x6C, 0xF7,
    0x08, 0x01, 0xF2, 0xE2, 0x85, 0x8E, 0xFC, 0x16, 0x63, 0x69, 0x20, 0xD8, 0x71, 0x57, 0x4E, 0x69,
    0xA4, 0x58, 0xFE, 0xA3, 0xF4, 0x93, 0x3D, 0x7E, 0x0D, 0x95, 0x74, 0x8F, 0x72, 0x8E, 0xB6, 0x58,
    0x71, 0x8B, 0xCD, 0x58, 0x82, 0x15, 0x4A, 0xEE, 0x7B, 0x54, 0xA4, 0x1D, 0xC2, 0x5A, 0x59, 0xB5,
    0x9C, 0x30, 0xD5, 0x39, 0x2A, 0xF2, 0x60, 0x13, 0xC5, 0xD1, 0xB0, 0x23, 0x28, 0x60, 0x85, 0xF0,
    0xCA, 0x41, 0x79, 0x18, 0xB8, 0xDB, 0x38, 0xEF, 0x8E, 0x79, 0xDC, 0xB0, 0x60, 0x3A, 0x18, 0x0E,
    0x6C, 0x9E, 0x0E, 0x8B, 0xB0, 0x1E, 0x8A, 0x3E, 0xD7, 0x15, 0x77, 0xC1, 0xBD, 0x31, 0x4B, 0x27,
    0x78, 0xAF, 0x2F, 0xDA, 0x55, 0x60, 0x5C, 0x60, 0xE6, 0x55, 0x25, 0xF3, 0xAA, 0x55, 0xAB, 0x94,
    0x57, 0x48, 0x98, 0x62, 0x63, 0xE8, 0x14, 0x40, 0x55, 0xCA, 0x39, 0x6A, 0x2A, 0xAB, 0x10, 0xB6,
    0xB4, 0xCC, 0x5C, 0x34, 0x11, 0x41, 0xE8, 0xCE, 0xA1, 0x54, 0x86, 0xAF, 0x7C, 0x72, 0xE9, 0x93,
};

Word loadWord(const std::uint8_t* p)
{
    return Word(p[0]) | Word(p[1]) << 8 | Word(p[2]) << 16 | Word(p[3]) << 24;
}

void storeWord(std::uint8_t* p, Word w)
{
    p[0] = std::uint8_t(w);
    p[1] = std::uint8_t(w >> 8);
    p[2] = std::uint8_t(w >> 16);
    p[3] = std::uint8_t(w >> 24);
}

// The four-word mix of the key digest and its block cipher.
void mixWords(Word& a, Word& b, Word& c, Word& d)
{
    a += d; d += a; a ^= a >> 7;
    b += a; a += b; b ^= b << 13;
    c += b; b += c; c ^= c >> 17;
    d += c; c += d; d ^= d << 9;
    a += d; d += a; a ^= a >> 3;
    b += a; a += b; b ^= b << 7;
    c += b; b += c; c ^= d >> 15;  // d, not c, is shifted in this step
    d += c; c += d; d ^= d << 11;
}

// The eight-word mix of the ISAAC generator, used to expand the digest cipher's subkeys.
void isaacMix(std::array<Word, 8>& w)
{
    auto& [a, b, c, d, e, f, g, h] = w;
    a ^= b << 11; d += a; b += c;
    b ^= c >> 2;  e += b; c += d;
    c ^= d << 8;  f += c; d += e;
    d ^= e >> 16; g += d; e += f;
    e ^= f << 10; h += e; f += g;
    f ^= g >> 4;  a += f; g += h;
    g ^= h << 8;  b += g; h += a;
    h ^= a >> 9;  c += h; a += b;
}

// The 16-byte block cipher that finishes the key digest (only its enciphering direction is used).
class DigestBlockCipher {
public:
    DigestBlockCipher(const std::array<std::uint8_t, 16>& key, int rounds)
        : m_rounds(std::clamp(rounds, 4, 16))
    {
        const Word k[4] = {loadWord(&key[0]), loadWord(&key[4]), loadWord(&key[8]),
                           loadWord(&key[12])};
        std::size_t n = 0;
        for (const Word constant : {Word(0x55555555), Word(0xAAAAAAAA), Word(0x33333333),
                                    Word(0xCCCCCCCC)}) {
            std::array<Word, 8> w = {k[0], constant, k[1], constant, k[2], constant, k[3], constant};
            for (int i = 0; i < 8; ++i)
                isaacMix(w);
            for (const Word x : w)
                m_subkeys[n++] = x;
        }
    }

    void run(std::uint8_t* block) const
    {
        Word l0 = loadWord(block), l1 = loadWord(block + 4);
        Word r0 = loadWord(block + 8), r1 = loadWord(block + 12);
        for (int r = 0; r < m_rounds; ++r) {
            Word a = l0, b = m_subkeys[2 * r], c = l1, d = m_subkeys[2 * r + 1];
            mixWords(a, b, c, d);
            std::swap(a, c);
            std::swap(b, d);
            mixWords(a, b, c, d);
            const Word n0 = r0 ^ a ^ b;
            const Word n1 = r1 ^ c ^ d;
            r0 = l0;
            r1 = l1;
            l0 = n0;
            l1 = n1;
        }
        storeWord(block, r0);
        storeWord(block + 4, r1);
        storeWord(block + 8, l0);
        storeWord(block + 12, l1);
    }

private:
    int m_rounds;
    std::array<Word, 32> m_subkeys{};
};

class KeyDigest {
public:
    KeyDigest() : m_digest(kPiBytes) { m_side.fill(0x55); }

    void feed(std::uint8_t b)
    {
        m_digest[m_index] ^= b;
        m_index = (m_index + 1) % m_digest.size();
        m_side[m_sideIndex++] ^= b;
        if (m_sideIndex == 8) {
            Word a = loadWord(&m_side[12]), bb = loadWord(&m_side[8]);
            Word c = loadWord(&m_side[4]), d = loadWord(&m_side[0]);
            for (int i = 0; i < 4; ++i)
                mixWords(a, bb, c, d);
            storeWord(&m_side[0], a);
            storeWord(&m_side[4], bb);
            storeWord(&m_side[8], c);
            storeWord(&m_side[12], d);
            m_sideIndex = 0;
        }
    }

    QByteArray finish(int keyBytes)
    {
        static constexpr std::uint8_t kPadding[8] = {1, 0, 0, 0, 0, 0, 0, 0};
        const int padding = 8 - m_sideIndex;
        for (int i = 0; i < padding; ++i)
            feed(kPadding[i]);
        const DigestBlockCipher cipher(m_side, 8);
        for (std::size_t offset = 0; offset < m_digest.size(); offset += kBlockSize)
            cipher.run(&m_digest[offset]);
        return QByteArray(reinterpret_cast<const char*>(m_digest.data()),
                          std::min<int>(keyBytes, int(m_digest.size())));
    }

private:
    std::array<std::uint8_t, 256> m_digest;
    std::size_t m_index = 0;
    std::array<std::uint8_t, 16> m_side{};
    int m_sideIndex = 0;
};

// ---------------------------------------------------------------------------------------------
// AES through OpenSSL, whole blocks only (the framing is ours).

struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

const EVP_CIPHER* aesCipher(int keyBytes, bool chained)
{
    switch (keyBytes) {
    case 24:
        return chained ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
    case 32:
        return chained ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
    default:
        return chained ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
    }
}

// Runs AES over whole blocks; iv is the chaining value for the chained form, else empty.
QByteArray aesRun(QByteArrayView key, QByteArrayView iv, QByteArrayView data, bool encrypt)
{
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter> ctx(EVP_CIPHER_CTX_new());
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    const auto* v = iv.isEmpty() ? nullptr : reinterpret_cast<const unsigned char*>(iv.data());
    QByteArray out(data.size() + kBlockSize, Qt::Uninitialized);
    int written = 0;
    int finalWritten = 0;
    if (!ctx || EVP_CipherInit_ex(ctx.get(), aesCipher(int(key.size()), v != nullptr), nullptr, k, v,
                                  encrypt ? 1 : 0) != 1
        || EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1
        || EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                            reinterpret_cast<const unsigned char*>(data.data()), int(data.size()))
               != 1
        || EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written,
                              &finalWritten)
               != 1)
        throw ECipherException(LoadResString(sInvalidFileFormat));
    out.truncate(written + finalWritten);
    return out;
}

// The plain text in whole blocks, the last one holding the rest and its count in byte 15.
QByteArray framePlainText(QByteArrayView plain)
{
    const qsizetype whole = plain.size() / kBlockSize * kBlockSize;
    const qsizetype rest = plain.size() - whole;
    QByteArray framed(whole + kBlockSize, '\0');
    std::copy(plain.begin(), plain.end(), framed.begin());
    framed[framed.size() - 1] = char(rest);
    return framed;
}

// The inverse of framePlainText over deciphered whole blocks.
QByteArray unframePlainText(QByteArray blocks)
{
    const int rest = static_cast<unsigned char>(blocks.back());
    if (rest >= kBlockSize)
        throw ECipherException(LoadResString(sInvalidFileFormat));
    blocks.truncate(blocks.size() - kBlockSize + rest);
    return blocks;
}

// ---------------------------------------------------------------------------------------------
// Text forms of the ciphertext

QString toBase64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Decodes groups of four characters; characters after the last whole group are ignored.
QByteArray fromBase64(const QString& text)
{
    const QByteArray chars = text.toLatin1();
    const auto invalid = [] { return ECipherException(LoadResString(sInvalidBase64Character)); };
    for (const QChar c : text) {
        if (c < QLatin1Char('+') || c > QLatin1Char('z'))
            throw invalid();
    }
    QByteArray out;
    out.reserve(chars.size() / 4 * 3);
    for (qsizetype g = 0; g + 4 <= chars.size(); g += 4) {
        int values[4];
        int count = 4;
        for (int i = 0; i < 4; ++i) {
            const char c = chars[g + i];
            if (c == '=' && i >= 2) {
                values[i] = 0;
                count = std::min(count, i);
                continue;
            }
            values[i] = base64Value(c);
            // A character after padding or outside the alphabet spoils the group.
            if (values[i] < 0 || count < 4)
                throw invalid();
        }
        const Word group = Word(values[0]) << 18 | Word(values[1]) << 12 | Word(values[2]) << 6
                           | Word(values[3]);
        out.append(char(group >> 16));
        if (count > 2)
            out.append(char(group >> 8));
        if (count > 3)
            out.append(char(group));
        if (count < 4)
            break;
    }
    return out;
}

// Two digits per byte; an odd count is a damaged text (QByteArray::fromHex would pair the digits
// from the end and give other bytes).
QByteArray fromHex(const QString& text)
{
    if (text.size() % 2 != 0)
        throw ECipherException(LoadResString(sInvalidFileFormat));
    for (const QChar c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c.toLatin1())) || c.unicode() > 0x7F)
            throw ECipherException(LoadResString(sInvalidFileFormat));
    }
    return QByteArray::fromHex(text.toLatin1());
}

QByteArray readRest(QIODevice& in, const QString& name)
{
    const QByteArray data = in.readAll();
    if (in.atEnd() || in.isSequential())
        return data;
    raiseFileError(sFileNotReadable, name);
}

void writeAll(QIODevice& out, const QByteArray& data, const QString& name)
{
    if (out.write(data) != data.size())
        raiseFileError(sFileNotWritable, name);
}

// Runs one byte transformation from file to file; the output appears only when complete.
template <typename Transform>
void transformFile(const QString& inFile, const QString& outFile, Transform transform)
{
    QFile in(inFile);
    if (!in.open(QIODevice::ReadOnly))
        raiseFileError(sFileNotReadable, inFile);
    const QByteArray result = transform(readRest(in, inFile));
    in.close();
    QSaveFile out(outFile);
    if (!out.open(QIODevice::WriteOnly))
        raiseFileError(sFileNotWritable, outFile);
    writeAll(out, result, outFile);
    if (!out.commit())
        raiseFileError(sFileNotWritable, outFile);
}

int keyBytesOf(TLbKeySizeRDL size)
{
    switch (size) {
    case TLbKeySizeRDL::ks128:
        return 16;
    case TLbKeySizeRDL::ks192:
        return 24;
    case TLbKeySizeRDL::ks256:
        return 32;
    }
    return 16;
}

std::uint8_t tickLowByte()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return std::uint8_t(ms.count());
}

}  // namespace

// -------------------------------------------------------------------------------------------------

QString DefaultPassPhrase()
{
    QMutexLocker locker(&passPhraseLock());
    const QString& value = passPhraseSetting();
    return value.isEmpty() ? QString::fromLatin1(kBuiltInPassPhrase) : value;
}

void SetDefaultPassPhrase(const QString& passPhrase)
{
    QMutexLocker locker(&passPhraseLock());
    passPhraseSetting() = passPhrase;
}

QString TLBBaseComponent::Version() const
{
    return QStringLiteral("1.0");
}

QByteArray TLBBaseComponent::textToBytes(const QString& text) const
{
    switch (m_encoding) {
    case TLbEncoding::Ansi:
        return toAnsi(text);
    case TLbEncoding::Utf8:
        return text.toUtf8();
    }
    return {};
}

QString TLBBaseComponent::bytesToText(QByteArrayView bytes) const
{
    switch (m_encoding) {
    case TLbEncoding::Ansi:
        return fromAnsi(bytes);
    case TLbEncoding::Utf8:
        return QString::fromUtf8(bytes);
    }
    return {};
}

namespace {

// Runs a stream operation of the cipher over a buffer.
QByteArray runOnBuffer(TLbCipher& cipher, void (TLbCipher::*operation)(QIODevice&, QIODevice&),
                       QByteArrayView in)
{
    QByteArray input = in.toByteArray();
    QBuffer inBuffer(&input);
    QByteArray output;
    QBuffer outBuffer(&output);
    inBuffer.open(QIODevice::ReadOnly);
    outBuffer.open(QIODevice::WriteOnly);
    (cipher.*operation)(inBuffer, outBuffer);
    return output;
}

}  // namespace

QByteArray TLbCipher::DecryptBuffer(QByteArrayView in)
{
    return runOnBuffer(*this, &TLbCipher::DecryptStream, in);
}

QByteArray TLbCipher::EncryptBuffer(QByteArrayView in)
{
    return runOnBuffer(*this, &TLbCipher::EncryptStream, in);
}

TLbRijndael::TLbRijndael() : m_key(32, '\0') {}

TLbRijndael::~TLbRijndael()
{
    // Key bytes do not outlive the component.
    m_key.fill('\0');
}

void TLbRijndael::SetKeySize(TLbKeySizeRDL keySize)
{
    m_keySize = keySize;
}

QByteArray TLbRijndael::GetKey() const
{
    return m_key.left(keyBytesOf(m_keySize));
}

void TLbRijndael::SetKey(QByteArrayView key)
{
    m_key.fill('\0');
    const qsizetype n = std::min<qsizetype>(key.size(), keyBytesOf(m_keySize));
    std::copy_n(key.data(), n, m_key.begin());
}

void TLbRijndael::GenerateKey(const QString& passPhrase)
{
    KeyDigest digest;
    for (const char b : textToBytes(passPhrase))
        digest.feed(static_cast<std::uint8_t>(b));
    SetKey(digest.finish(keyBytesOf(m_keySize)));
}

void TLbRijndael::GenerateRandomKey()
{
    if (RAND_bytes(reinterpret_cast<unsigned char*>(m_key.data()), int(m_key.size())) != 1)
        throw EZeError(QStringLiteral("Zufallszahlen sind nicht verfügbar."));
}

quint32 TLbRijndael::OutBufSizeNeeded(quint32 inBufSize)
{
    return inBufSize / kBlockSize * kBlockSize + kBlockSize;
}

QByteArray TLbRijndael::encryptBytes(QByteArrayView plain) const
{
    const QByteArray key = GetKey();
    const QByteArray framed = framePlainText(plain);
    switch (CipherMode()) {
    case TLbCipherMode::cmECB:
        return aesRun(key, {}, framed, true);
    case TLbCipherMode::cmCBC: {
        QByteArray start(kBlockSize, '\0');
        start[0] = start[1] = char(tickLowByte());
        const QByteArray first = aesRun(key, {}, start, true);
        return first + aesRun(key, first, framed, true);
    }
    }
    return {};
}

QByteArray TLbRijndael::decryptBytes(QByteArrayView cipher) const
{
    const QByteArray key = GetKey();
    const qsizetype whole = cipher.size() / kBlockSize * kBlockSize;
    switch (CipherMode()) {
    case TLbCipherMode::cmECB:
        if (whole < kBlockSize)
            throw ECipherException(LoadResString(sInvalidFileFormat));
        return unframePlainText(aesRun(key, {}, cipher.first(whole), false));
    case TLbCipherMode::cmCBC:
        if (whole < 2 * kBlockSize)
            throw ECipherException(LoadResString(sInvalidFileFormat));
        return unframePlainText(aesRun(key, cipher.first(kBlockSize),
                                       cipher.sliced(kBlockSize, whole - kBlockSize), false));
    }
    return {};
}

QString TLbRijndael::EncryptString(const QString& inString, bool base64)
{
    if (!base64 && CipherMode() == TLbCipherMode::cmCBC)
        throw ECipherException(LoadResString(sNotImplemented));
    const QByteArray cipher = encryptBytes(textToBytes(inString));
    return base64 ? toBase64(cipher) : QString::fromLatin1(cipher.toHex().toUpper());
}

QString TLbRijndael::DecryptString(const QString& inString, bool base64)
{
    if (!base64 && CipherMode() == TLbCipherMode::cmCBC)
        throw ECipherException(LoadResString(sNotImplemented));
    return bytesToText(decryptBytes(base64 ? fromBase64(inString) : fromHex(inString)));
}

void TLbRijndael::EncryptStream(QIODevice& in, QIODevice& out)
{
    writeAll(out, encryptBytes(readRest(in, in.objectName())), out.objectName());
}

void TLbRijndael::DecryptStream(QIODevice& in, QIODevice& out)
{
    writeAll(out, decryptBytes(readRest(in, in.objectName())), out.objectName());
}

void TLbRijndael::EncryptFile(const QString& inFile, const QString& outFile)
{
    transformFile(inFile, outFile, [this](const QByteArray& data) { return encryptBytes(data); });
}

void TLbRijndael::DecryptFile(const QString& inFile, const QString& outFile)
{
    transformFile(inFile, outFile, [this](const QByteArray& data) { return decryptBytes(data); });
}

// -------------------------------------------------------------------------------------------------

namespace {

struct MdCtxDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

class Md5Context {
public:
    Md5Context() : m_ctx(EVP_MD_CTX_new())
    {
        if (!m_ctx || EVP_DigestInit_ex(m_ctx.get(), EVP_md5(), nullptr) != 1)
            throw EZeError(QStringLiteral("MD5 ist nicht verfügbar."));
    }

    void add(QByteArrayView bytes) { EVP_DigestUpdate(m_ctx.get(), bytes.data(), bytes.size()); }

    QByteArray digest()
    {
        QByteArray result(16, '\0');
        unsigned int size = 0;
        EVP_DigestFinal_ex(m_ctx.get(), reinterpret_cast<unsigned char*>(result.data()), &size);
        return result;
    }

private:
    std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> m_ctx;
};

}  // namespace

QByteArray md5Digest(QByteArrayView bytes)
{
    Md5Context md5;
    md5.add(bytes);
    return md5.digest();
}

void TLbMD5::HashBuffer(QByteArrayView buffer)
{
    m_digest = md5Digest(buffer);
}

void TLbMD5::HashStream(QIODevice& stream)
{
    Md5Context md5;
    char buffer[1024];
    for (;;) {
        const qint64 n = stream.read(buffer, sizeof buffer);
        if (n < 0)
            raiseFileError(sFileNotReadable, stream.objectName());
        if (n == 0)
            break;
        md5.add(QByteArrayView(buffer, n));
    }
    m_digest = md5.digest();
}

void TLbMD5::HashFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        raiseFileError(sFileNotReadable, fileName);
    file.setObjectName(fileName);
    HashStream(file);
}

void TLbMD5::HashString(const QString& text)
{
    HashBuffer(textToBytes(text));
}

namespace {

// The text cipher: AES-128 in mode cmECB under the pass phrase or the default one.
std::unique_ptr<TLbRijndael> textCipher(const QString& passPhrase)
{
    auto cipher = std::make_unique<TLbRijndael>();
    cipher->SetKeySize(TLbKeySizeRDL::ks128);
    cipher->GenerateKey(passPhrase.isEmpty() ? DefaultPassPhrase() : passPhrase);
    cipher->SetCipherMode(TLbCipherMode::cmECB);
    return cipher;
}

}  // namespace

QString EncryptText(const QString& text, const QString& passPhrase, bool base64)
{
    if (text.isEmpty())
        return {};
    return textCipher(passPhrase)->EncryptString(text, base64);
}

QString DecryptText(const QString& text, const QString& passPhrase, bool base64)
{
    if (text.isEmpty())
        return {};
    return textCipher(passPhrase)->DecryptString(text, base64);
}

QString DecryptSetting(const QString& text, const QString& fileName, const QString& key)
{
    const auto unreadable = [&] {
        return ECipherException(SafeFormat(LoadResString(rsSettingNotDecipherable), {key, fileName}));
    };
    QString plain;
    try {
        plain = DecryptText(text);
    } catch (const ECipherException&) {
        throw unreadable();
    }
    // Under a wrong pass phrase the framing check passes one time in sixteen; the noise it then
    // gives often holds what a typed value never does: control characters.
    if (std::any_of(plain.cbegin(), plain.cend(),
                    [](QChar c) { return c.category() == QChar::Other_Control && c != u'\t'; }))
        throw unreadable();
    return plain;
}

namespace {
const QLatin1String kEncipheredMarker("ENC:");
}  // namespace

QString EncipherMarked(const QString& text)
{
    return text.isEmpty() ? QString() : kEncipheredMarker + EncryptText(text);
}

QString DecipherMarkedSetting(const QString& value, const QString& fileName, const QString& key)
{
    if (!value.startsWith(kEncipheredMarker))
        return value;
    return DecryptSetting(value.mid(kEncipheredMarker.size()), fileName, key);
}

QString MD5HexOfFile(const QString& fileName)
{
    TLbMD5 md5;
    md5.HashFile(fileName);
    return QString::fromLatin1(md5.GetDigest().toHex().toUpper());
}

QString MD5HexOfText(const QString& text)
{
    TLbMD5 md5;
    md5.HashString(text);
    return QString::fromLatin1(md5.GetDigest().toHex().toUpper());
}

}  // namespace zv
