#pragma once

#include <QString>

#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsFileNotFound, "Die Datei \"%s\" wurde nicht gefunden.");
ZV_RESTEXT(sFileNotReadable, "Die Datei \"%s\" konnte nicht gelesen werden.");
ZV_RESTEXT(sFileNotWritable, "Die Datei \"%s\" konnte nicht geschrieben werden.");

// Raises EZeError with the named text, its "%s" filled with the file name.
[[noreturn]] void raiseFileError(const ResText& text, const QString& fileName);

}  // namespace zv
