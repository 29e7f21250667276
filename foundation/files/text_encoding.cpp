#include "foundation/files/text_encoding.h"

#include <algorithm>

#include <QStringDecoder>
#include <QStringEncoder>

#include "foundation/ansi_codec.h"

namespace zv {

namespace {

bool isValidUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

}  // namespace

std::optional<TTextEncoding> EncodingByMark(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return TTextEncoding::Utf8;
    if (bytes.startsWith("\xFF\xFE"))
        return TTextEncoding::Utf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        return TTextEncoding::Utf16BE;
    return std::nullopt;
}

TTextEncoding DetectTextEncoding(QByteArrayView bytes)
{
    if (const std::optional<TTextEncoding> marked = EncodingByMark(bytes))
        return *marked;
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // Pure ASCII reads the same either way; it stays Windows-1252 so that a later value that
    // fits Windows-1252 keeps the file as it was.
    if (!ascii && isValidUtf8(bytes))
        return TTextEncoding::Utf8NoMark;
    return TTextEncoding::Ansi;
}

QByteArray ByteOrderMark(TTextEncoding encoding)
{
    switch (encoding) {
    case TTextEncoding::Ansi:
    case TTextEncoding::Utf8NoMark:
        return {};
    case TTextEncoding::Utf8:
        return QByteArrayLiteral("\xEF\xBB\xBF");
    case TTextEncoding::Utf16LE:
        return QByteArrayLiteral("\xFF\xFE");
    case TTextEncoding::Utf16BE:
        return QByteArrayLiteral("\xFE\xFF");
    }
    return {};
}

QString DecodeText(QByteArrayView bytes, TTextEncoding encoding)
{
    switch (encoding) {
    case TTextEncoding::Ansi:
        return fromAnsi(bytes);
    case TTextEncoding::Utf8:
    case TTextEncoding::Utf8NoMark:
        return QString::fromUtf8(bytes);
    case TTextEncoding::Utf16LE:
    case TTextEncoding::Utf16BE: {
        QStringDecoder decoder(encoding == TTextEncoding::Utf16LE ? QStringConverter::Utf16LE
                                                                  : QStringConverter::Utf16BE,
                               QStringConverter::Flag::Stateless);
        return decoder.decode(bytes);
    }
    }
    return {};
}

QByteArray EncodeText(const QString& text, TTextEncoding encoding)
{
    switch (encoding) {
    case TTextEncoding::Ansi:
        return toAnsi(text);
    case TTextEncoding::Utf8:
    case TTextEncoding::Utf8NoMark:
        return text.toUtf8();
    case TTextEncoding::Utf16LE:
    case TTextEncoding::Utf16BE: {
        QStringEncoder encoder(encoding == TTextEncoding::Utf16LE ? QStringConverter::Utf16LE
                                                                  : QStringConverter::Utf16BE);
        return encoder.encode(text);
    }
    }
    return {};
}

QByteArray EncodeAnsiOrMarkedUtf8(const QString& text)
{
    const QByteArray ansi = toAnsi(text);
    if (fromAnsi(ansi) == text)
        return ansi;
    return ByteOrderMark(TTextEncoding::Utf8) + text.toUtf8();
}

QString DecodeMarkedOrAnsi(QByteArrayView bytes)
{
    const std::optional<TTextEncoding> marked = EncodingByMark(bytes);
    return marked ? DecodeText(bytes.sliced(ByteOrderMark(*marked).size()), *marked)
                  : DecodeText(bytes, TTextEncoding::Ansi);
}

QString DecodeTextFile(QByteArrayView bytes, TTextEncoding* encoding)
{
    const TTextEncoding detected = DetectTextEncoding(bytes);
    if (encoding)
        *encoding = detected;
    return DecodeText(bytes.sliced(ByteOrderMark(detected).size()), detected);
}

}  // namespace zv
