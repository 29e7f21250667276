#pragma once

// The folder levels a document folder gets for the archive and the project of each document;
// the default document folders end in them, and the options dialog's project box looks for them.

#include <QString>

namespace zv {

// "{Self:DocDB,Name}/{Doc:Project}", expanded by the macro language when a document is filed.
inline QString ProjectSubPath()
{
    return QStringLiteral("{Self:DocDB,Name}/{Doc:Project}");
}

}  // namespace zv
