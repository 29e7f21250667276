// The backstage commands "&Information" (the system information report) and
// "Eigenschaf&ten..." (the database properties dialog).

#include <QApplication>

#include "admin/form_db_props.h"
#include "admin/form_sys_info.h"
#include "archive/archive_db.h"
#include "database/application/appl_database.h"
#include "database/dmodul.h"
#include "database/module_links.h"
#include "foundation/ui/ribbon.h"
#include "mainwindow/shell/form_ze_main.h"
#include "mainwindow/shell/main_actions.h"

namespace zv {

// Attaches a handler to each of two actions, skipping an action that ZeAction does not find. The
// properties handler gathers the databases that exist, runs a modal dialog on them and afterwards
// reloads what the dialog's flags ask for.
void TFormZeMain::wireSysInfoAndDbProps()
{
    if (TZeAction* info = ZeAction(QStringLiteral("ActFileDbInfo")))
        info->SetHandler([this] {
            if (Ribbon)
                Ribbon->HideBackstage();
            // activeWindow() is null while no window of the application has the focus; the main
            // window then stands in.
            QWidget* active = QApplication::activeWindow();
            ShowSystemInfo(active ? active : this);
        });
    if (TZeAction* properties = ZeAction(QStringLiteral("ActFileDbProperties")))
        properties->SetHandler([this] {
            TDModul* module = DModul();
            if (!module)
                return;
            // Without an archive or contact module the dialog receives null for that database.
            TCustomZeDatabase* archive = module->DocArchive() ? &module->DocArchive()->Database() : nullptr;
            TCustomZeDatabase* contacts = module->ContactDB() ? &module->ContactDB()->Database() : nullptr;
            TFormDbProps dialog(archive, &module->ApplDatabase(), contacts, this);
            dialog.exec();
            // The result of exec() is not consulted: the three flags alone decide, independently
            // of each other, so one run can reload several databases.
            if (dialog.ReloadDocDB())
                ReloadDocumentDatabase();
            if (dialog.ReloadContDB())
                ReloadContactDatabase();
            if (dialog.ReloadApplDB()) {
                // Reopened in place through the module, not by a method of the window.
                module->ApplDatabase().Close();
                module->ApplDatabase().Open();
            }
        });
}

}  // namespace zv
