#include "app/program_entry.h"

#include <cstdio>

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#include "app/session_end.h"
#include "app/zevara_application.h"
#include "capture/import/import_dialog_adapter.h"
#include "database/custom_ze_database.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dmodul.h"
#include "forms/form_db_edit.h"
#include "foundation/settings/program_folders.h"
#include "foundation/settings/registry.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/image_lists.h"
#include "foundation/ui/install_dialogs.h"
#include "foundation/ze_error.h"
#include "mainwindow/shell/form_ze_main.h"
#include "mainwindow/shell/main_hooks.h"
#include "mainwindow/shell/single_instance.h"

namespace zv {

namespace {

void createFolder(const QString& folder)
{
    QString reason;
    if (!CreateFolderPath(folder, &reason))
        throw EZeError(SafeFormat(LoadResString(rsFolderNotCreated), {folder}) + u' ' + reason);
}

// Whether the platform can show a window: an explicit platform, or an X11 or Wayland display.
bool displayAvailable()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

void InitializeProgramFolders()
{
    createFolder(QFileInfo(TRegistry::UserFileName(HKEY_CURRENT_USER)).path());
    createFolder(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
}

bool InitializeProgram(const std::function<void(const QString& text)>& report)
{
    try {
        InitializeProgramFolders();
        return true;
    } catch (const std::exception&) {
        report(LoadResString(rsInitializationFailed));
    }
    return false;
}

void ShowInitializationFailure(const QString& text, int& argc, char** argv)
{
    if (displayAvailable()) {
        QApplication app(argc, argv);
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Zevara"), text, QMessageBox::Ok);
        box.exec();
        return;
    }
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}

bool AskConnectionLogin(TFDConnection& connection, QString&, QString& password)
{
    return AskDatabasePassword(connection.Params().Database(), password);
}

void InstallDatabaseLoginDialog()
{
    TFDConnection::SetDefaultLoginHandler(&AskConnectionLogin);
}

TProgramModuleFactories ProgramModuleFactories()
{
    TProgramModuleFactories factories;
    factories.images = [] {
        auto images = std::make_unique<TDModImages>();
        SetDModImages(images.get());
        return images;
    };
    factories.dataModule = [] {
        auto module = std::make_unique<TDModul>();
        SetDModul(module.get());
        return module;
    };
    factories.mainForm = [] {
        auto form = std::make_unique<TFormZeMain>();
        form->ListenForCopyData();
        return form;
    };
    factories.formDBEdit = [](TFormZeMain* mainForm) {
        auto form = CreateFormDBEdit(mainForm);
        // Imports show the properties dialog from now on.
        InstallFormDBEditImportDialog();
        return form;
    };
    factories.deleteFileDlg = [](TFormZeMain* mainForm) { return CreateFormDeleteFileDlg(mainForm); };
    factories.beforeFreeMainForm = [] { InstallDialogHandlers(); };
    factories.beforeFreeImages = [] { SetDModImages(nullptr); };
    return factories;
}

std::optional<int> RunSendCommand(const QStringList& arguments, QString& message)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--send"));
    if (at < 0)
        return std::nullopt;
    if (at + 1 >= arguments.size()) {
        message = LoadResString(rsSendUsage);
        return 2;
    }
    return SendCopyData(arguments.at(at + 1), message) ? 0 : 1;
}

int RunProgramModules(const TProgramModuleFactories& factories, const std::function<int()>& messageLoop)
{
    std::unique_ptr<TDModImages> images;
    std::unique_ptr<TDModul> dataModule;
    std::unique_ptr<TFormZeMain> mainForm;
    std::unique_ptr<TFormDBEdit> formDBEdit;
    std::unique_ptr<TFormDeleteFileDlg> deleteFileDlg;
    int result = 1;
    try {
        images = factories.images();
        dataModule = factories.dataModule();
        mainForm = factories.mainForm();
        formDBEdit = factories.formDBEdit(mainForm.get());
        deleteFileDlg = factories.deleteFileDlg(mainForm.get());
        result = 0;
    } catch (const std::exception&) {
        ShowCaughtException();
    }
    // Stopped during a dialog of the start-up: shut down without showing the main window.
    if (result == 0 && !SessionEndRequested()) {
        if (mainForm)
            mainForm->show();
        result = messageLoop();
    }
    deleteFileDlg.reset();
    formDBEdit.reset();
    if (mainForm && factories.beforeFreeMainForm)
        factories.beforeFreeMainForm();
    mainForm.reset();
    dataModule.reset();
    if (images && factories.beforeFreeImages)
        factories.beforeFreeImages();
    images.reset();
    return result;
}

}  // namespace zv
