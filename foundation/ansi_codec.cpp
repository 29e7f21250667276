/*
 * Converts between UTF-16 text and Windows-1252 bytes. Both directions rest on one table for 0x80
 * to 0x9F, while the other bytes equal their character code. Reading indexes the table and writing
 * uses an inverse lookup built from it, so the two cannot drift apart.
 */
#include "foundation/ansi_codec.h"

#include <array>

#include <QHash>

namespace zv {

namespace {

// Characters of the bytes 0x80 to 0x9F; the undefined ones map to the C1 control of that number.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Built on the first call and then kept; for example, U+201C at index 19 gives byte 0x93.
const QHash<char16_t, char>& highControlBytes()
{
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> result;
        for (std::size_t i = 0; i < kHighControls.size(); ++i)
            result.insert(kHighControls[i], static_cast<char>(0x80 + i));
        return result;
    }();
    return table;
}

}  // namespace

int AnsiByteOf(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    const auto& high = highControlBytes();
    const auto it = high.constFind(c);
    // Goes through unsigned char because a plain char may be signed, and 0x80 would then come out
    // negative, like the -1 for failure.
    return it == high.constEnd() ? -1 : static_cast<unsigned char>(*it);
}

QByteArray toAnsi(QStringView text)
{
    QByteArray result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (const int byte = AnsiByteOf(c); byte >= 0) {
            result.append(static_cast<char>(byte));
            continue;
        }
        // One replacement per character: a surrogate pair is one character.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        // A lone surrogate also ends here and gives one "?".
        result.append('?');
    }
    return result;
}

QString fromAnsi(QByteArrayView bytes)
{
    QString result;
    result.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        if (b >= 0x80 && b < 0xA0)
            result.append(QChar(kHighControls[b - 0x80]));
        else
            result.append(QChar(b));
    }
    return result;
}

}  // namespace zv
