#include <QApplication>
#include <QMainWindow>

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
    window.show();
    return app.exec();
}
