#include "foundation/files/file_errors.h"

#include <QDir>

#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

void raiseFileError(const ResText& text, const QString& fileName)
{
    throw EZeError(SafeFormat(LoadResString(text), {QDir::toNativeSeparators(fileName)}));
}

}  // namespace zv
