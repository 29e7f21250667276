#pragma once

// The lines of a text as a string list takes them from its text: split at CR LF, LF or CR, with
// no last empty line for a text that ends with a line break (so an empty text has none).
//
// Thread rule: any thread.

#include <QString>
#include <QStringList>

namespace zv {

QStringList TextLines(const QString& text);

}  // namespace zv
