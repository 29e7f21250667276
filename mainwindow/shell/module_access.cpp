/*
 * Walks from the central data module to a database and returns a borrowed pointer only when each
 * step exists and the database reports a connection.
 */
#include "mainwindow/shell/module_access.h"

#include "archive/archive_db.h"
#include "database/dmodul.h"
#include "database/module_links.h"

namespace zv {

TArchiveDB* ConnectedArchive()
{
    TDModul* module = DModul();
    IModuleArchive* archive = module ? module->DocArchive() : nullptr;
    // A database of another class than TArchiveDB gives null here and so counts as not connected.
    auto* db = archive ? dynamic_cast<TArchiveDB*>(&archive->Database()) : nullptr;
    return db && db->GetConnected() ? db : nullptr;
}

IModuleContactDB* ConnectedContactDB()
{
    TDModul* module = DModul();
    IModuleContactDB* contacts = module ? module->ContactDB() : nullptr;
    return contacts && contacts->Database().GetConnected() ? contacts : nullptr;
}

}  // namespace zv
