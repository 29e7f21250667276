#include <cstdio>

#include <QApplication>
#include <QVBoxLayout>

#include "admin/admin_hooks.h"
#include "admin/db_match_confirm_file.h"
#include "admin/install_points.h"
#include "app/delete_file_dlg_adapter.h"
#include "app/program_entry.h"
#include "app/session_end.h"
#include "app/zevara_application.h"
#include "archive/archive_db_module.h"
#include "archive/contact_db_module.h"
#include "archive/demo_documents.h"
#include "archive/operation_undo.h"
#include "archive/sync_file_choice.h"
#include "archive/systask_worker.h"
#include "capture/compound_file_library.h"
#include "capture/fieldcapture/auto_capture.h"
#include "capture/import/form_import_path.h"
#include "capture/import/import_hooks.h"
#include "capture/import/importer.h"
#include "capture/mail/mail_hooks.h"
#include "capture/pdf/pdf_hooks.h"
#include "capture/properties/property_store.h"
#include "capture/text/image_metadata.h"
#include "capture/text/qrp_report.h"
#include "capture/text/text_hooks.h"
#include "database/contacts_source.h"
#include "database/dmodul_demo.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dmodul.h"
#include "database/dmodul_services.h"
#include "database/dmodul_update.h"
#include "database/dmodul_widgets.h"
#include "database/module_hooks.h"
#include "forms/qrp_page_hook.h"
#include "forms/sql_query_window.h"
#include "forms/ze_application.h"
#include "foundation/exceptions.h"
#include "foundation/ui/folder_dialog.h"
#include "foundation/ui/install_dialogs.h"
#include "foundation/version.h"
#include "foundation/web_helpers.h"
#include "mainwindow/shell/admin_main_window.h"
#include "options/form_options.h"
#include "options/form_opt_rest_api.h"
#include "options/form_secure_user_rights.h"
#include "options/mobile_server_frame.h"
#include "options/options_frame.h"
#include "options/frame_opt_default_fields.h"
#include "mainwindow/shell/main_hooks.h"
#include "output/blockchain/blockchain_proof.h"
#include "output/forms/form_auditing.h"
#include "output/templates/template_option_frames.h"
#include "scanning/frames/sceye_frame_options.h"
#include "scanning/ocr/ocr_document.h"
#include "scripting/macro/macro_install.h"

namespace {

// The page in a backstage placeholder of the main window: made there, filling it, the first
// time. A failure to make it goes to the central error routine and leaves the tab empty.
template <typename Frame> Frame* backstageFrame(QWidget* placeholder)
{
    if (!placeholder)
        return nullptr;
    if (auto* frame = placeholder->findChild<Frame*>())
        return frame;
    try {
        auto* frame = new Frame(placeholder);
        QLayout* layout = placeholder->layout() ? placeholder->layout() : new QVBoxLayout(placeholder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(frame);
        return frame;
    } catch (const std::exception&) {
        zv::ShowCaughtException();
        return nullptr;
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    // "--send <text>" hands a text to the running instance and ends; no window is made.
    {
        QStringList arguments;
        for (int i = 1; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        if (arguments.contains(QStringLiteral("--send"))) {
            QCoreApplication sender(argc, argv);
            QString message;
            const std::optional<int> result = zv::RunSendCommand(arguments, message);
            if (!message.isEmpty())
                std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
            return result.value_or(0);
        }
    }

    // The program's own initialisation comes before the application object, so that its failure
    // can be told also where no window can be opened.
    if (!zv::InitializeProgram([&](const QString& text, const QString& reason) {
            zv::ShowInitializationFailure(text, reason, argc, argv);
        }))
        return 1;

    zv::ZevaraApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zevara"));
    QApplication::setOrganizationName(QStringLiteral("Brevant"));
    QApplication::setApplicationVersion(zv::ProgramVersionText());
    zv::InstallDialogHandlers();
    zv::InstallFolderDialog();
    zv::InstallOpenFileDialog();
    zv::InstallWindowsContactsSource();
    zv::InstallDatabaseLoginDialog();
    zv::InstallModuleArchiveFactory(&zv::CreateModuleArchive);
    zv::InstallModuleContactDBFactory(&zv::CreateModuleContactDB);
    zv::InstallLanguageResourceCheck();
    zv::InstallDemoDocuments();
    zv::InstallZeApplicationFactory(&zv::CreateZeApplicationRunner);
    zv::InstallSyncFileChoiceFactory(&zv::CreateDBMatchConfirmFile);
    zv::InstallOperationUndoListFactory(&zv::NewOperationUndoList);
    zv::InstallTextExtractionHooks();
    zv::InstallOlePropertyHooks();
    zv::InstallPdfProtectionHooks();
    zv::InitCompoundFileLibrary();
    zv::InitImageMetadataLibrary();
    zv::InitMimeLibrary();
    zv::InstallMailFileHooks();
    zv::InstallSysTasks();
    zv::InstallBlockchainProofSender();
    zv::InstallOcrHooks();
    zv::InstallDirWatchIgnoreFileHook(&zv::AddDirWatchIgnoreFileOfImporter);
    zv::InstallAutoCaptureDocumentFactory();
    zv::InstallSceyeManualFileNameHook(&zv::FindSceyeManualFileName);
    zv::InstallQrpPageReader(&zv::ReadQrpPage);
    zv::InstallImportPathFromCommandLineHook(&zv::TFormImportPath::ImportPathFromCommandLine);
    zv::InstallFormDeleteFileDlgFactory([](QWidget* owner) -> std::unique_ptr<zv::TFormDeleteFileDlg> {
        return std::make_unique<zv::TDeleteFileDlgAdapter>(owner);
    });
    zv::InstallAuditingArchiveClosedHook(&zv::TFormAuditing::ArchiveClosed);
    zv::QuitOnSessionEnd();

    // The administration: the main window as its dialogs see it, the table viewer of the data
    // module's sample definitions and the properties dialog's SQL window.
    zv::InstallAdminMainWindow(&zv::AdminMainWindowAdapter());
    zv::InstallRecordsetViewer(&zv::ShowRecordsetInTableViewer);
    zv::InstallSqlQueryWindow(&zv::ShowSqlQueryWindowWithLines);

    // The macro interpreter: every macro line, macro preparation and info-log line of the lower
    // folders reaches it.
    zv::InstallMacroInterpreter();

    // The options dialog, which the folder import dialog and the blockchain window open on one
    // of its pages.
    zv::InstallShowOptionsDialogHook([](QWidget* owner, const QString& pageName) {
        zv::ShowOptionsDialog(owner, pageName, true);
    });
    // The default-field frame of the document-template editor.
    zv::InstallDefaultFieldsFrameFactory(&zv::CreateOptDefaultFieldsFrame);
    // Its options button opens the cloud recognition settings.
    zv::InstallOptRestApiDialogHook(&zv::TFormOptRestApi::ShowFormOptRestApi);

    // The shared visibility dialog of the field editor's rights boxes and the template editor.
    zv::InstallSecureUserRightsForms();

    // The backstage options and mobile service pages, made in the main window's placeholders
    // the first time the window applies the protection to them.
    zv::InstallOptionsFrameProtectHook([](QWidget* placeholder) {
        if (auto* frame = backstageFrame<zv::TOptionsFrame>(placeholder))
            frame->ProtectActions();
    });
    zv::InstallMobileServerFrameProtectHook([](QWidget* placeholder, bool allowed) {
        if (auto* frame = backstageFrame<zv::TMobileServerFrame>(placeholder))
            frame->ProtectActions(allowed);
    });

    const int result = zv::RunProgramModules(zv::ProgramModuleFactories(), [&app] {
        zv::ReportShownWindowOnRequest();
        return app.exec();
    });
    zv::FinalizeImport();
    return result;
}
