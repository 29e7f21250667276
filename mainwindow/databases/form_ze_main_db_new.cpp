// The main window's new-database wizard run.

#include "admin/form_db_new.h"
#include "archive/archive_db.h"
#include "archive/contact_db.h"
#include "database/application/appl_database.h"
#include "mainwindow/databases/grid_columns.h"
#include "mainwindow/shell/form_ze_main.h"
#include "mainwindow/shell/main_grid_info.h"

namespace zv {

void TFormZeMain::ExecuteNewDatabaseWizard()
{
    TDBType createdType = dbtNone;
    QString createdFile;
    {
        // The block destroys the form before a database is opened, so its results are copied to
        // locals while it still lives.
        TFormDbNew form(m_gridColumns->Archive, m_gridColumns->ApplDB, m_gridColumns->ContactDB, this);
        form.DebugMode = DebugMode;
        form.exec();
        createdType = form.CreatedDBType;
        createdFile = form.CreatedDBFile;
    }
    // A missing database object counts as not connected.
    const auto connected = [](const TCustomZeDatabase* database) { return database && database->GetConnected(); };
    bool open = false;
    // Opens the new file only if no database of its kind is connected: a new contact database
    // leaves open false while another contact database is connected. If the wizard created
    // nothing, the type stays dbtNone and nothing is opened.
    switch (createdType) {
    case dbtApplDB: open = !connected(m_gridColumns->ApplDB); break;
    case dbtZeArchive: open = !connected(m_gridColumns->Archive); break;
    case dbtContactDB: open = !connected(m_gridColumns->ContactDB); break;
    case dbtNone: break;
    }
    if (open)
        OpenDatabaseFile(createdFile);
}

}  // namespace zv
