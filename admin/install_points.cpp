#include "admin/install_points.h"

#include <utility>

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

// ---------------------------------------------------------------- the visibility dialog

namespace {

SecureUserRightsItemFormFactory& rightsItemFactory()
{
    static SecureUserRightsItemFormFactory factory;
    return factory;
}

}  // namespace

SecureUserRightsItemFormFactory InstallSecureUserRightsItemFormFactory(SecureUserRightsItemFormFactory factory)
{
    return std::exchange(rightsItemFactory(), std::move(factory));
}

bool SecureUserRightsItemFormAvailable()
{
    return static_cast<bool>(rightsItemFactory());
}

std::unique_ptr<ISecureUserRightsItemForm> CreateSecureUserRightsItemForm(QWidget* popupParent)
{
    return rightsItemFactory() ? rightsItemFactory()(popupParent) : nullptr;
}

// ---------------------------------------------------------------- the folder's table

TInstallPointTable AdminInstallPoints()
{
    return {
        PointerInstallPoint<IAdminMainWindow>("AdminMainWindow", &getAdminMainWindow, &InstallAdminMainWindow),
        FunctionInstallPoint("SecureUserRightsItemFormFactory", &InstallSecureUserRightsItemFormFactory),
    };
}

void RegisterAdminInstallPoints()
{
    RegisterArchiveInstallPoints();
    RegisterInstallPoints("admin", &AdminInstallPoints);
}

}  // namespace zv
