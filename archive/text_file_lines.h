#pragma once

// Reading the text files that other programs write for the archive (comma texts, bookkeeping
// exports).

#include <QString>
#include <QStringList>

namespace zv {

// The lines of a whole text file. A byte-order mark chooses the encoding; a file without one is
// Windows-1252, as the programs that write such texts store them. A line break at the end starts
// no empty line. Raises "Die Datei "<name>" wurde nicht gefunden." or "... konnte nicht gelesen
// werden.".
QStringList ReadAnsiTextLines(const QString& fileName);

// The lines of a text: CR LF, LF and CR each end a line; a line break at the end starts no empty
// line, and an empty text has none.
QStringList SplitTextLines(const QString& text);

} // namespace zv
