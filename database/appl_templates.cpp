#include "database/appl_templates.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "foundation/file_paths.h"

namespace zv {

TTemplateFolderScan ScanTemplateFolder(const QString& folder, const QString& ext)
{
    TTemplateFolderScan scan;
    if (ext.isEmpty() || folder.isEmpty() || !QFileInfo(folder).isDir())
        return scan;
    QString prefix = folder;
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    QStringList names;
    ListFiles(prefix + QStringLiteral("*.") + ext, faAnyFileNoFolders, names, false);
    for (const QString& name : names) {
        const QString baseName = name.left(name.size() - ext.size() - 1);
        const QString fullName = prefix + name;
        if (baseName.compare(QLatin1String(kDefaultTemplateBaseName), Qt::CaseInsensitive) == 0) {
            if (scan.defaultFile.isEmpty())
                scan.defaultFile = fullName;
            continue;
        }
        scan.templates.append({baseName, fullName});
    }
    return scan;
}

QString TemplateFolderOf(const QString& commonFilesPath)
{
    return QDir(commonFilesPath).filePath(QLatin1String(kTemplateFolderName));
}

}  // namespace zv
