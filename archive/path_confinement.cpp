// Keeping paths made of field values inside their folder.

#include "archive/path_confinement.h"

#include <QStringList>

#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// The path without "." and ".." levels and without empty levels, the root's "/" kept.
QString withoutEmptyAndDotLevels(const QString& path)
{
    QStringList levels;
    for (const QString& level : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (level != QLatin1String(".") && level != QLatin1String(".."))
            levels.append(level);
    }
    const QString joined = levels.join(QLatin1Char('/'));
    return path.startsWith(QLatin1Char('/')) ? QLatin1Char('/') + joined : joined;
}

}  // namespace

QString ConfinePathToFolder(const QString& path, const QString& folder)
{
    const QString reducedPath = withoutEmptyAndDotLevels(path);
    const QString reducedFolder = withoutEmptyAndDotLevels(folder);
    const QString folderWithSlash =
        reducedFolder.endsWith(QLatin1Char('/')) ? reducedFolder : reducedFolder + QLatin1Char('/');
    const bool inside = !reducedFolder.isEmpty() &&
                        (reducedPath == reducedFolder || reducedPath.startsWith(folderWithSlash));
    if (!inside)
        throw EZeError(SafeFormat(LoadResString(rsPathOutsideFolder), {reducedPath, reducedFolder}));
    return reducedPath;
}

}  // namespace zv
