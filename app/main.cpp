#include <QApplication>
#include <QMainWindow>

#include "database/contacts_source.h"
#include "foundation/cfg_params.h"
#include "foundation/configuration_load.h"
#include "foundation/folder_dialog.h"
#include "foundation/install_dialogs.h"
#include "foundation/version.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zevara"));
    QApplication::setOrganizationName(QStringLiteral("Brevant"));
    QApplication::setApplicationVersion(zv::ProgramVersionText());

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Zevara"));
    window.resize(1024, 700);
    zv::InstallDialogHandlers(&window);
    zv::InstallFolderDialog();
    zv::InstallWindowsContactsSource();

    zv::TCfgParams params(QApplication::arguments().mid(1));
    zv::SetCfgParams(&params);
    std::unique_ptr<zv::TConfiguration> config;
    try {
        config = zv::StartConfiguration();
    } catch (const zv::EProgramTerminated&) {
        return 1;
    }
    window.show();
    return app.exec();
}
