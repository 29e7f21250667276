#include "foundation/file_errors.h"

#include <QDir>

#include "foundation/ze_error.h"

namespace zv {

void raiseFileError(const ResText& text, const QString& fileName)
{
    QString message = LoadResString(text);
    message.replace(QLatin1String("%s"), QDir::toNativeSeparators(fileName));
    throw EZeError(message);
}

}  // namespace zv
