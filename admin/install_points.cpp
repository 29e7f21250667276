#include "admin/install_points.h"

#include <utility>

#include "archive/install_points.h"

namespace zv {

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
        FunctionInstallPoint("SecureUserRightsItemFormFactory", &InstallSecureUserRightsItemFormFactory),
    };
}

void RegisterAdminInstallPoints()
{
    RegisterArchiveInstallPoints();
    RegisterInstallPoints("admin", &AdminInstallPoints);
}

}  // namespace zv
