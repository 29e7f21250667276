#include <memory>

#include <QMainWindow>

#include "admin/db_match_confirm_file.h"
#include "app/session_end.h"
#include "app/zevara_application.h"
#include "archive/archive_db_module.h"
#include "archive/contact_db_module.h"
#include "archive/sync_file_choice.h"
#include "archive/systask_worker.h"
#include "capture/import/import_dialog_adapter.h"
#include "capture/import/importer.h"
#include "capture/text/text_hooks.h"
#include "database/contacts_source.h"
#include "database/dmodul.h"
#include "database/dmodul_services.h"
#include "database/dmodul_widgets.h"
#include "database/module_hooks.h"
#include "forms/ze_application.h"
#include "foundation/ui/folder_dialog.h"
#include "foundation/ui/image_lists.h"
#include "foundation/ui/install_dialogs.h"
#include "foundation/version.h"
#include "scanning/ocr/ocr_document.h"

namespace {

// Creates the central data module. A failure is reported as the event loop reports one (a
// silent abort and an end the user was already told about show nothing); the program does not
// start then.
std::unique_ptr<zv::TDModul> createDataModule()
{
    try {
        return std::make_unique<zv::TDModul>();
    } catch (const std::exception&) {
        zv::ShowCaughtException();
    }
    return nullptr;
}

}  // namespace

int main(int argc, char* argv[])
{
    zv::ZevaraApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zevara"));
    QApplication::setOrganizationName(QStringLiteral("Brevant"));
    QApplication::setApplicationVersion(zv::ProgramVersionText());
    zv::InstallDialogHandlers();
    zv::InstallFolderDialog();
    zv::InstallOpenFileDialog();
    zv::InstallWindowsContactsSource();
    zv::InstallModuleArchiveFactory(&zv::CreateModuleArchive);
    zv::InstallModuleContactDBFactory(&zv::CreateModuleContactDB);
    zv::InstallZeApplicationFactory(&zv::CreateZeApplicationRunner);
    zv::InstallSyncFileChoiceFactory(&zv::CreateDBMatchConfirmFile);
    zv::InstallTextExtractionHooks();
    zv::InstallSysTasks();
    zv::InstallOcrHooks();
    zv::InstallDirWatchIgnoreFileHook(&zv::AddDirWatchIgnoreFileOfImporter);
    zv::QuitOnSessionEnd();

    zv::TDModImages images;
    zv::SetDModImages(&images);
    std::unique_ptr<zv::TDModul> dataModule = createDataModule();
    if (!dataModule) {
        zv::SetDModImages(nullptr);
        return 1;
    }
    zv::SetDModul(dataModule.get());

    int result = 0;
    // Stopped during a dialog of the start-up: shut down without showing the main window.
    if (!zv::SessionEndRequested()) {
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Zevara"));
        window.resize(1024, 700);
        zv::InstallDialogHandlers(&window);
        // Imports show the program's properties dialog once the main window has made it; until
        // then they run without one.
        zv::InstallFormDBEditImportDialog();
        window.show();
        result = app.exec();
        zv::InstallDialogHandlers();
    }
    dataModule.reset();
    zv::SetDModImages(nullptr);
    zv::FinalizeImport();
    return result;
}
