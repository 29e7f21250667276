// The contact database as the central data module sees it.

#include "archive/contact_db_module.h"

#include "archive/contact_db.h"
#include "database/dmodul.h"

namespace zv {

std::unique_ptr<IModuleContactDB> CreateModuleContactDB(TDModul& module)
{
    auto contactDB = std::make_unique<TContactDB>();
    contactDB->SetApplDB(&module.ApplDatabase());
    return contactDB;
}

}  // namespace zv
