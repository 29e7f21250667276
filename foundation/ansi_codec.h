#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace zv {

// "ANSI" texts are Windows-1252 everywhere, independent of the workstation's locale: cipher
// input, digests of texts and files written or read without a byte-order mark.

// The Windows-1252 byte of a character (0 to 255); -1 when the code page cannot hold it.
int AnsiByteOf(char16_t c);

// The Windows-1252 bytes of a text; a character the code page cannot hold becomes "?" (one
// per character, also for characters outside the basic plane).
QByteArray toAnsi(QStringView text);

// The text of Windows-1252 bytes; the five bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) become the control characters of the same number, so every byte string
// survives a round trip.
QString fromAnsi(QByteArrayView bytes);

}  // namespace zv
