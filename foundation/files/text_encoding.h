#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace zv {

// The encoding of a text file that comes from outside the program (INI, CSV, query, map, list
// and pick-list files, word lists): Windows-1252 ("ANSI"), UTF-8 with or without byte-order
// mark, UTF-16 with its mark.
enum class TTextEncoding { Ansi, Utf8, Utf8NoMark, Utf16LE, Utf16BE };

// The encoding a byte-order mark at the start of the bytes announces (UTF-8, UTF-16 LE/BE);
// nullopt without a mark.
std::optional<TTextEncoding> EncodingByMark(QByteArrayView bytes);

// Decides the encoding of a text file's bytes: by byte-order mark (UTF-8, UTF-16 LE/BE);
// without one, UTF-8 when the bytes are valid UTF-8 and hold a character outside ASCII (what
// Linux editors write), else Windows-1252. Every reader of outside text files decides by this.
TTextEncoding DetectTextEncoding(QByteArrayView bytes);

// The byte-order mark that starts a file in the encoding (empty for Ansi and Utf8NoMark).
QByteArray ByteOrderMark(TTextEncoding encoding);

// The text of bytes in the encoding, the mark not included in `bytes`. Bytes that are no valid
// text in it become U+FFFD (Windows-1252 decodes every byte).
QString DecodeText(QByteArrayView bytes, TTextEncoding encoding);
// The bytes of the text in the encoding, without mark; a character Windows-1252 cannot hold
// becomes "?".
QByteArray EncodeText(const QString& text, TTextEncoding encoding);

// The bytes of a text for a file that readers decode by DetectTextEncoding: Windows-1252 when
// every character fits, else UTF-8 with its byte-order mark, so that no character is lost.
QByteArray EncodeAnsiOrMarkedUtf8(const QString& text);

// The text of bytes written by EncodeAnsiOrMarkedUtf8 or in Windows-1252: the encoding of a
// byte-order mark (the mark left out), else Windows-1252 — never guessed from the bytes.
QString DecodeMarkedOrAnsi(QByteArrayView bytes);

// The text of a whole file's bytes: the encoding decided by DetectTextEncoding, the mark left
// out. `encoding`, when given, receives the decision.
QString DecodeTextFile(QByteArrayView bytes, TTextEncoding* encoding = nullptr);

}  // namespace zv
