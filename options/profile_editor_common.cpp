#include "options/profile_editor_common.h"

#include "archive/archive_db.h"
#include "database/dmodul.h"
#include "database/module_links.h"

namespace zv {

QStringList ProfileComputerItems(const QString& computerName)
{
    return { LoadResString(rsProfileAllComputers), computerName };
}

QStringList ProfileArchiveItems(const QStringList& archiveFileNames)
{
    return QStringList { LoadResString(rsProfileAllArchives) } + archiveFileNames;
}

QString ProfileComputerText(const QString& computer)
{
    return computer.isEmpty() ? LoadResString(rsProfileAllComputers) : computer;
}

QString ProfileArchiveText(const QString& archive)
{
    return archive.isEmpty() ? LoadResString(rsProfileAllArchives) : archive;
}

QString ProfileComputerOfText(const QString& text)
{
    return text == LoadResString(rsProfileAllComputers) ? QString() : text;
}

QString ProfileArchiveOfText(const QString& text)
{
    return text == LoadResString(rsProfileAllArchives) ? QString() : text;
}

TArchiveDB* OpenProfileArchive()
{
    TDModul* module = DModul();
    IModuleArchive* archive = module ? module->DocArchive() : nullptr;
    auto* db = archive ? dynamic_cast<TArchiveDB*>(&archive->Database()) : nullptr;
    return db && db->GetConnected() ? db : nullptr;
}

} // namespace zv
