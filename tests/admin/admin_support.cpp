#include "tests/admin/admin_support.h"

#include <QTimer>

namespace zv::test {

namespace {

// Before main, so that the guard of test_main watches the folder's points from the first test.
const bool kAdminPointsRegistered = (RegisterAdminInstallPoints(), true);

}  // namespace

RecordingAdminMainWindow::RecordingAdminMainWindow() : m_previous(InstallAdminMainWindow(this))
{
    Q_UNUSED(kAdminPointsRegistered);
}

RecordingAdminMainWindow::~RecordingAdminMainWindow()
{
    InstallAdminMainWindow(m_previous);
}

void RecordingAdminMainWindow::ExecuteAdminLogin()
{
    calls << QStringLiteral("AdminLogin");
    if (onAdminLogin)
        onAdminLogin();
}

void whenShown(std::function<void()> act)
{
    QTimer::singleShot(0, std::move(act));
}

}  // namespace zv::test
