#include "admin/install_points.h"

#include "archive/install_points.h"

namespace zv {

// ---------------------------------------------------------------- the main window

namespace {

IAdminMainWindow*& adminMainWindow()
{
    static IAdminMainWindow* window = nullptr;
    return window;
}

IAdminMainWindow* getAdminMainWindow()
{
    return adminMainWindow();
}

}  // namespace

IAdminMainWindow* AdminMainWindow()
{
    return adminMainWindow();
}

IAdminMainWindow* InstallAdminMainWindow(IAdminMainWindow* window)
{
    IAdminMainWindow* previous = adminMainWindow();
    adminMainWindow() = window;
    return previous;
}

QString AdminCurrTableviewTablename()
{
    return AdminMainWindow() ? AdminMainWindow()->CurrTableviewTablename() : QString();
}

QString AdminCurrTableviewCaption()
{
    return AdminMainWindow() ? AdminMainWindow()->CurrTableviewCaption() : QString();
}

QString AdminGetCurrTableviewCaption()
{
    return AdminMainWindow() ? AdminMainWindow()->GetCurrTableviewCaption() : QString();
}

void AdminSetSearchInfoDoc(const QString& text)
{
    if (IAdminMainWindow* window = AdminMainWindow()) {
        window->SetSearchInfoDoc(text);
        window->UpdateMainGridInfo();
    }
}

void AdminRepaintMainWindow()
{
    if (IAdminMainWindow* window = AdminMainWindow())
        window->Repaint();
}

void AdminExecuteAdminLogin()
{
    if (IAdminMainWindow* window = AdminMainWindow())
        window->ExecuteAdminLogin();
}

void AdminShowAbout(QWidget* owner)
{
    if (IAdminMainWindow* window = AdminMainWindow())
        window->ShowAbout(owner);
}

// ---------------------------------------------------------------- the folder's table

TInstallPointTable AdminInstallPoints()
{
    return {
        PointerInstallPoint<IAdminMainWindow>("AdminMainWindow", &getAdminMainWindow, &InstallAdminMainWindow),
    };
}

void RegisterAdminInstallPoints()
{
    RegisterArchiveInstallPoints();
    RegisterInstallPoints("admin", &AdminInstallPoints);
}

}  // namespace zv
