#pragma once

#include <QHash>
#include <QString>

namespace zv {

// Reads a language file without activating it: UTF-8 text (byte-order mark optional), one
// "id=text" per line; in the text "\n", "\r", "\t" and "\\" stand for line feed, carriage
// return, tab and backslash; empty lines and lines beginning with ";" are skipped. Raises EZeError
// naming the file when it cannot be read or a line has no "=".
QHash<QString, QString> ReadLanguageFile(const QString& fileName);

}  // namespace zv
