#pragma once

// The text work of the info window, without the window: its lines, separators, saving and
// the lines of a print job.

#include <QString>
#include <QStringList>

namespace zv {

// The lines of a plain text: none for an empty text, else the text split at line breaks.
QStringList InfoTextLines(const QString& text);

// An empty line, a line of `count` "-" (0 to 255) and another empty line.
QStringList InfoSeparatorLines(int count);

// Writes the lines, each ended by CR LF, in one piece: Windows-1252 when every character fits,
// else UTF-8 with byte-order mark. Raises EZeError naming the file when it cannot be written;
// an existing file is then left as it was.
void SaveInfoLines(const QString& fileName, const QStringList& lines);

// The lines a print job sends: one empty line, then the text's lines.
QStringList InfoPrintLines(const QStringList& lines);

}  // namespace zv
