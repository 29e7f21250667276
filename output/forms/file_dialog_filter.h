#pragma once

#include <QString>

namespace zv {

// A file-dialog filter in the program's form ("Text|*.a;*.b|...") in Qt's form
// ("Text (*.a *.b);;...").
QString QtFileDialogFilter(const QString& filter);

}  // namespace zv
