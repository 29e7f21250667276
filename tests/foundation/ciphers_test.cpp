#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include "foundation/ansi_codec.h"
#include "foundation/files/ciphers.h"

namespace zv {
namespace {

const QString kDefaultPhrase = QStringLiteral("{C2B0E5F3-9A1D-6C2E-B8F0-D3E4C5A6B7F2}");

// Vectors computed by a separate implementation of the key digest with AES from the openssl tool.
TEST(FilesCiphers, TextCipherGivesFixedCipherTexts)
{
    struct Case {
        QString plain;
        QString passPhrase;
        QString cipher;
    };
    const Case cases[] = {
        {QStringLiteral("Geheim"), kDefaultPhrase, QStringLiteral("7BeuSfnmUkls3/mn5LrSDQ==")},
        {QStringLiteral("Geheim"), QString(), QStringLiteral("7BeuSfnmUkls3/mn5LrSDQ==")},
        {QStringLiteral("Grüße, Jürgen – 100 €"), QString(),
         QStringLiteral("Wow/rzH9/rqVBtFg8dGl/+Ny2VhJ39aQdMPRzwUrLxI=")},
        {QStringLiteral("0123456789ABCDEF"), QString(),
         QStringLiteral("EQNO/wDwC16bTLlBpLifMHdtwGl9KN2sBE786kFhf4M=")},
        {QStringLiteral("Passwort"), QStringLiteral("Zevara"), QStringLiteral("imu1pjl/s65CDGUgU+Zamw==")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain.toStdString() + " / " + c.passPhrase.toStdString());
        EXPECT_EQ(EncryptText(c.plain, c.passPhrase, true), c.cipher);
        EXPECT_EQ(DecryptText(c.cipher, c.passPhrase, true), c.plain);
    }
}

TEST(FilesCiphers, KeyDigestOfPassPhrases)
{
    struct Case {
        QString passPhrase;
        QByteArray key;
    };
    const Case cases[] = {
        {kDefaultPhrase, "1748644524C110EDAB4B66BB5CACAF0B24CF633F358967D805C29C62868E36A6"},
        {QString(), "0BD132AA831C56AC1F92E61084A342D27E4F9A70B731CA1D0B76A3B9DA8ECE2C"},
        {QStringLiteral("abc"), "2AA17BAA76A4C4CD4B73A5F934B4CC1A6492B853FC94EB88EEB34E7CE128867B"},
    };
    for (const Case& c : cases) {
        TLbRijndael cipher;
        cipher.SetKeySize(TLbKeySizeRDL::ks256);
        cipher.GenerateKey(c.passPhrase);
        EXPECT_EQ(cipher.GetKey().toHex().toUpper(), c.key) << c.passPhrase.toStdString();
        cipher.SetKeySize(TLbKeySizeRDL::ks128);
        cipher.GenerateKey(c.passPhrase);
        EXPECT_EQ(cipher.GetKey().toHex().toUpper(), c.key.left(32));
    }
}

TEST(FilesCiphers, CipherTextLengthsFollowTheBlockFraming)
{
    EXPECT_EQ(EncryptText(QString()), QString());
    EXPECT_EQ(DecryptText(QString()), QString());
    for (int n = 1; n <= 40; ++n) {
        const QString plain(n, QLatin1Char('x'));
        const QString cipher = EncryptText(plain);
        const int blocks = n / 16 + 1;
        EXPECT_EQ(cipher.size(), (blocks * 16 + 2) / 3 * 4) << n;
        EXPECT_EQ(DecryptText(cipher), plain);
    }
    EXPECT_EQ(EncryptText(QString(15, QLatin1Char('a'))).size(), 24);
    EXPECT_EQ(EncryptText(QString(16, QLatin1Char('a'))).size(), 44);

    TLbRijndael cipher;
    EXPECT_EQ(cipher.OutBufSizeNeeded(32), 48u);
    EXPECT_EQ(cipher.OutBufSizeNeeded(31), 32u);
    EXPECT_EQ(cipher.OutBufSizeNeeded(0), 16u);
}

TEST(FilesCiphers, EveryAnsiCharacterSurvivesTheRoundTrip)
{
    QByteArray bytes;
    for (int b = 1; b < 256; ++b)
        bytes.append(char(b));
    const QString text = fromAnsi(bytes);
    EXPECT_EQ(DecryptText(EncryptText(text, QStringLiteral("k")), QStringLiteral("k")), text);
    EXPECT_EQ(toAnsi(text), bytes);
    // A character outside the code page becomes its default character.
    EXPECT_EQ(toAnsi(QStringLiteral("a\u0100b\U0001F600c")), QByteArray("a?b?c"));
}

TEST(FilesCiphers, DefaultPassPhraseIsASetting)
{
    const QString before = EncryptText(QStringLiteral("Wert"));
    SetDefaultPassPhrase(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    const QString underOther = EncryptText(QStringLiteral("Wert"));
    EXPECT_NE(underOther, before);
    EXPECT_EQ(underOther,
              EncryptText(QStringLiteral("Wert"), QStringLiteral("{11111111-2222-3333-4444-555555555555}")));
    SetDefaultPassPhrase(QString());
    EXPECT_EQ(DefaultPassPhrase(), kDefaultPhrase);
    EXPECT_EQ(EncryptText(QStringLiteral("Wert")), before);
}

TEST(FilesCiphers, MalformedInputRaisesTheNamedErrors)
{
    struct Case {
        QString input;
        const char* message;
    };
    // A single block that deciphers to a count of 16 in byte 15.
    TLbRijndael textCipher;
    textCipher.GenerateKey(kDefaultPhrase);
    QByteArray countOf16(16, '\0');
    countOf16[15] = char(16);
    const QByteArray badCount = textCipher.encryptBytes(countOf16).left(16);
    const Case cases[] = {
        {QStringLiteral("QUJD"), "Invalid file format"},  // 3 bytes: no whole block
        {QString::fromLatin1(badCount.toBase64()), "Invalid file format"},
        {QStringLiteral("7Beu Sfnm"), "Invalid Base64 Character"},
        {QStringLiteral("7BeuSfnmUkls3/mn5LrSDQ==\n"), "Invalid Base64 Character"},
        {QStringLiteral("7BeuSfnmUkls3/mn5LrS~Q=="), "Invalid Base64 Character"},
        {QStringLiteral("7BeuSfnmUkls3/mn5LrS:Q=="), "Invalid Base64 Character"},
        {QStringLiteral("ÄBCD"), "Invalid Base64 Character"},
    };
    for (const Case& c : cases) {
        try {
            DecryptText(c.input);
            ADD_FAILURE() << "no error for " << c.input.toStdString();
        } catch (const ECipherException& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.input.toStdString();
        }
    }
}

// A stored value that does not decipher names its file and key, whatever went wrong with it.
TEST(FilesCiphers, StoredValuesThatDoNotDecipherNameFileAndKey)
{
    const QString file = QStringLiteral("/srv/zevara/Archiv.zeac");
    const QString key = QStringLiteral("Password");
    EXPECT_EQ(DecryptSetting(EncryptText(QStringLiteral("geheim")), file, key), QStringLiteral("geheim"));
    EXPECT_EQ(DecryptSetting(QString(), file, key), QString());
    const QString expected = QStringLiteral("Der verschlüsselte Wert \"Password\" in \"/srv/zevara/Archiv.zeac\" lässt "
                                            "sich nicht entschlüsseln: Er ist beschädigt oder wurde unter einer anderen "
                                            "Passphrase (admin.ini [Secure] CipherPassPhrase) verschlüsselt.");
    const QString damaged[] = {
        QStringLiteral("7Beu Sfnm"),  // no Base64
        QStringLiteral("QUJD"),       // no whole block
        // under other pass phrases: the first fails the framing, the second passes it and gives
        // a control character
        EncryptText(QStringLiteral("geheim"), QStringLiteral("{00000000-0000-0000-0000-000000000001}")),
        EncryptText(QStringLiteral("geheim"), QStringLiteral("k66")),
    };
    for (const QString& value : damaged) {
        try {
            const QString plain = DecryptSetting(value, file, key);
            ADD_FAILURE() << value.toStdString() << " gave " << plain.toStdString();
        } catch (const ECipherException& e) {
            EXPECT_EQ(e.message(), expected) << value.toStdString();
        }
    }
}

TEST(FilesCiphers, HexFormAndChainedMode)
{
    TLbRijndael cipher;
    cipher.GenerateKey(QStringLiteral("k"));
    const QString hex = cipher.EncryptString(QStringLiteral("Grüße"), false);
    EXPECT_EQ(hex.size(), 32);
    EXPECT_EQ(hex, hex.toUpper());
    EXPECT_EQ(cipher.DecryptString(hex, false), QStringLiteral("Grüße"));
    EXPECT_THROW(cipher.DecryptString(QStringLiteral("0G"), false), ECipherException);
    // An odd number of digits is damaged, wherever the digit is missing.
    for (const QString& odd : {hex.chopped(1), hex.mid(1), hex + u'0', u'0' + hex}) {
        try {
            const QString garbage = cipher.DecryptString(odd, false);
            ADD_FAILURE() << odd.toStdString() << " gave " << garbage.toStdString();
        } catch (const ECipherException& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Invalid file format"));
        }
    }

    cipher.SetCipherMode(TLbCipherMode::cmCBC);
    const QString plain = QStringLiteral("Ein längerer Text über mehrere Blöcke hinweg");
    const QByteArray chained = QByteArray::fromBase64(cipher.EncryptString(plain, true).toLatin1());
    EXPECT_EQ(chained.size(), (plain.size() / 16 + 2) * 16);
    EXPECT_EQ(cipher.DecryptString(QString::fromLatin1(chained.toBase64()), true), plain);
    // The first block is the enciphered start block: two equal bytes, then zeros.
    cipher.SetCipherMode(TLbCipherMode::cmECB);
    const QByteArray start = cipher.DecryptBuffer(chained.left(16) + cipher.EncryptBuffer({}));
    ASSERT_EQ(start.size(), 16);
    EXPECT_EQ(start[0], start[1]);
    EXPECT_EQ(start.mid(2), QByteArray(14, '\0'));
    cipher.SetCipherMode(TLbCipherMode::cmCBC);
    EXPECT_THROW(cipher.EncryptString(plain, false), ECipherException);
    EXPECT_THROW(cipher.DecryptString(QStringLiteral("00"), false), ECipherException);
}

TEST(FilesCiphers, FileOperationsRoundTripAndNameTheFile)
{
    QTemporaryDir dir;
    const QString plainFile = dir.filePath(QStringLiteral("klar.bin"));
    const QString cipherFile = dir.filePath(QStringLiteral("geheim.bin"));
    const QString backFile = dir.filePath(QStringLiteral("zurueck.bin"));
    QByteArray data;
    for (int i = 0; i < 1000; ++i)
        data.append(char(i * 7));
    QFile f(plainFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();

    TLbRijndael cipher;
    cipher.SetKeySize(TLbKeySizeRDL::ks192);
    cipher.GenerateKey(QStringLiteral("Datei"));
    cipher.EncryptFile(plainFile, cipherFile);
    EXPECT_EQ(QFile(cipherFile).size(), qint64(cipher.OutBufSizeNeeded(1000)));
    cipher.DecryptFile(cipherFile, backFile);
    QFile back(backFile);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), data);

    const QString missing = dir.filePath(QStringLiteral("fehlt.bin"));
    try {
        cipher.EncryptFile(missing, cipherFile);
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_TRUE(e.message().contains(missing)) << e.message().toStdString();
    }
}

TEST(FilesCiphers, Md5DigestsInUpperCaseHex)
{
    EXPECT_EQ(MD5HexOfText(QString()), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    EXPECT_EQ(MD5HexOfText(QStringLiteral("Grüße – 5 €")), QStringLiteral("CD30448F3A53A0508B4F79DE2ABBB6AB"));
    // A character the code page cannot hold is hashed as "?".
    EXPECT_EQ(MD5HexOfText(QStringLiteral("\u0100")), MD5HexOfText(QStringLiteral("?")));

    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("a.txt"));
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(3000, 'z'));
    f.close();
    EXPECT_EQ(MD5HexOfFile(name), QString::fromLatin1(md5Digest(QByteArray(3000, 'z')).toHex().toUpper()));
    try {
        MD5HexOfFile(dir.filePath(QStringLiteral("fehlt.txt")));
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("fehlt.txt")));
    }
}

}  // namespace
}  // namespace zv
