// A new contact database: its tables, the standard field definitions, the seed contacts, and
// the import of another contact database.

#include "archive/contact_db.h"

#include "foundation/ze_error.h"

namespace zv {

namespace {

[[noreturn]] void notBuilt(const char* what)
{
    throw EZeError(QStringLiteral("TContactDB.%1: not built").arg(QLatin1String(what)));
}

}  // namespace

bool TContactDB::CreateNewDatabase(TContactDB* templateDB, bool examples)
{
    Q_UNUSED(templateDB);
    Q_UNUSED(examples);
    notBuilt("CreateNewDatabase");
}

void TContactDB::InsertTestData(int contactCount)
{
    Q_UNUSED(contactCount);
    notBuilt("InsertTestData");
}

void TContactDB::ImportDatabase(TContactDB& fromContactDB)
{
    Q_UNUSED(fromContactDB);
    notBuilt("ImportDatabase");
}

void TContactDB::CreateContactTable(TDataSet* templateQuery)
{
    Q_UNUSED(templateQuery);
    notBuilt("CreateContactTable");
}

void TContactDB::CreateRecognitionTable()
{
    notBuilt("CreateRecognitionTable");
}

void TContactDB::CreateDefaultContactFields()
{
    notBuilt("CreateDefaultContactFields");
}

}  // namespace zv
