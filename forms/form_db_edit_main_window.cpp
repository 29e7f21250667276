#include "forms/form_db_edit_main_window.h"

namespace zv {

namespace {
IFormDBEditMainWindow* g_mainWindow = nullptr;
}

TFileContextMenuResult IFormDBEditMainWindow::ShowFileContextMenu(const QString&, const QPoint&)
{
    return TFileContextMenuResult::NotShown;
}

QString IFormDBEditMainWindow::EditWebAddress(const QString& address, const QString&)
{
    return address;
}

TZeAction* IFormDBEditMainWindow::DocVersAction(const QString&)
{
    return nullptr;
}

void IFormDBEditMainWindow::DocVersEnableActions() {}

int IFormDBEditMainWindow::SelectedDocumentCount() const
{
    return 0;
}

bool IFormDBEditMainWindow::LocateSelectedDocument(int)
{
    return false;
}

int IFormDBEditMainWindow::SelectedContactCount() const
{
    return 0;
}

bool IFormDBEditMainWindow::LocateSelectedContact(int)
{
    return false;
}

IFormDBEditMainWindow* FormDBEditMainWindow()
{
    return g_mainWindow;
}

IFormDBEditMainWindow* InstallFormDBEditMainWindow(IFormDBEditMainWindow* mainWindow)
{
    IFormDBEditMainWindow* previous = g_mainWindow;
    g_mainWindow = mainWindow;
    return previous;
}

TMainWindowActionInfo MainWindowAction(const QString& actionName)
{
    return g_mainWindow ? g_mainWindow->ActionInfo(actionName) : TMainWindowActionInfo{};
}

}  // namespace zv
