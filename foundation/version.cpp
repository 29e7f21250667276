#include "foundation/version.h"

namespace zv {

QString ProgramVersionText()
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(kVersionMajor)
        .arg(kVersionMinor)
        .arg(kVersionRelease)
        .arg(kVersionBuild);
}

}  // namespace zv
