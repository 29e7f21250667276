// Keeping paths made of field values inside their folder.

#include "archive/path_confinement.h"

#include <algorithm>

#include <QFileInfo>
#include <QStringList>

#include "foundation/files/file_paths.h"
#include "foundation/settings/program_folders.h"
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

QString SyntaxBaseFolder(const QString& syntax, const TSyntaxExpander& expand)
{
    const qsizetype firstDocToken = syntax.indexOf(QLatin1String("{Doc"), 0, Qt::CaseInsensitive);
    QString head = firstDocToken < 0 ? syntax : syntax.left(firstDocToken);
    head.truncate(std::max(head.lastIndexOf(QLatin1Char('/')), head.lastIndexOf(QLatin1Char('\\'))) + 1);
    if (head.isEmpty())
        return {};
    return CleanFileName(expand(head), false);
}

QString ConfinedSyntaxPath(const QString& syntax, const TSyntaxExpander& expand, const QString& fallbackBase)
{
    const QString path = CleanFileName(expand(syntax), false);
    const QString base = SyntaxBaseFolder(syntax, expand);
    // The fallback is cleaned like the path it is compared with, so that a folder whose name the
    // cleaning changes still holds its own files.
    return ConfinePathToFolder(path, base.isEmpty() ? CleanFileName(fallbackBase, false) : base);
}

QString DocumentCopyTarget(const QString& docFolder, const QString& prefix, const QString& project,
                           const QString& storedFileName)
{
    QString name = QFileInfo(storedFileName).fileName();
    if (!name.startsWith(prefix))
        name.prepend(prefix);
    // A "\" in a Linux file name would become a level in the path cleaning: the name stays one.
    name.remove(u'\\');
    const QString value = project.isEmpty() ? name : project + u'\\' + name;
    QString target = ConfinePathToFolder(docFolder + u'/' + CleanFileName(value, false), docFolder);
    MakeFileNameUnique(target);
    return target;
}

QString SyncDocumentFolder(const QString& copyFileName)
{
    return GetSyncCommonFilesPath() + QStringLiteral("Dokumente/") +
           CleanFileName(QFileInfo(copyFileName).completeBaseName(), true);
}

}  // namespace zv
