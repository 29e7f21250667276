#include <gtest/gtest.h>

#include "foundation/files/text_encoding.h"

namespace zv {
namespace {

// The one decision for outside text files: the mark wins; without one, valid UTF-8 with a
// character outside ASCII is UTF-8 and everything else Windows-1252.
TEST(TextEncoding, DecidesByMarkThenByValidUtf8)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        TTextEncoding encoding;
        QString text;
    };
    const Case cases[] = {
        {"UTF-8 ohne Marke", "f\xC3\xBCr M\xC3\xBCller", TTextEncoding::Utf8NoMark, QStringLiteral("für Müller")},
        {"UTF-8 mit Marke", "\xEF\xBB\xBF" "f\xC3\xBCr", TTextEncoding::Utf8, QStringLiteral("für")},
        {"Windows-1252", "f\xFCr \x80", TTextEncoding::Ansi, QStringLiteral("für €")},
        {"nur ASCII", "fuer", TTextEncoding::Ansi, QStringLiteral("fuer")},
        {"leer", "", TTextEncoding::Ansi, QString()},
        // one byte that is no UTF-8 decides for the whole file
        {"gemischt", "f\xC3\xBCr f\xFCr", TTextEncoding::Ansi, QStringLiteral("fÃ¼r für")},
        // a sequence cut at the end, an overlong form and an encoded surrogate are no UTF-8
        {"abgeschnitten", "f\xC3\xBCr \xC3", TTextEncoding::Ansi, QStringLiteral("fÃ¼r Ã")},
        {"zu lang", "\xC0\xAF", TTextEncoding::Ansi, QStringLiteral("À¯")},
        {"Surrogat", "\xED\xA0\x80", TTextEncoding::Ansi, QStringLiteral("í\u00A0€")},
        {"UTF-16 LE", QByteArray("\xFF\xFE" "f\0\xFC\0r\0", 8), TTextEncoding::Utf16LE, QStringLiteral("für")},
        {"UTF-16 BE", QByteArray("\xFE\xFF" "\0f\0\xFC\0r", 8), TTextEncoding::Utf16BE, QStringLiteral("für")},
    };
    for (const Case& c : cases) {
        TTextEncoding detected = TTextEncoding::Utf16BE;
        EXPECT_EQ(DecodeTextFile(c.bytes, &detected), c.text) << c.name;
        EXPECT_EQ(detected, c.encoding) << c.name;
        EXPECT_EQ(ByteOrderMark(detected) + EncodeText(c.text, detected), c.bytes) << c.name;
    }
}

}  // namespace
}  // namespace zv
