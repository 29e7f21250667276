#include "tests/mainwindow/mainwindow_support.h"

#include <QDir>

#include "foundation/ui_seams.h"
#include "mainwindow/install_points.h"
#include "mainwindow/shell/form_ze_main.h"

namespace zv::test {

namespace {

// Before main, so that the guard of test_main watches the folder's points from the first test.
const bool kPointsRegistered = (RegisterMainWindowInstallPoints(), true);

}  // namespace

MainWindowTest::MainWindowTest()
    : configHome("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config"))),
      cacheHome("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")))
{
    EXPECT_TRUE(kPointsRegistered);
    m_startLog = StartLogList;
    StartLogList.clear();
    ui.allowUnscripted();
    config.CommonFilesPath = dir.filePath(QStringLiteral("Gemeinsame Dateien")) + u'/';
    config.CurrAdminIniFileName = config.CommonFilesPath + QStringLiteral("admin.ini");
    config.FUserSettingsPath = config.CommonFilesPath + QStringLiteral("User/maria/");
    QDir().mkpath(config.FUserSettingsPath);
    SetConfiguration(&config);
    InstallConfigurationProviders();
    // The scripted seams keep the error log where the tests read it.
    InstallErrorLogFileNameProvider([logName = ui.errorLogFileName()] { return logName; });
    setArguments({});
}

MainWindowTest::~MainWindowTest()
{
    StartLogList = m_startLog;
}

void MainWindowTest::setArguments(const QStringList& arguments)
{
    auto params = std::make_unique<TCfgParams>(arguments);
    SetCfgParams(params.get());
    m_params = std::move(params);
}

std::unique_ptr<TFormZeMain> MainWindowTest::createWindow()
{
    return std::make_unique<TFormZeMain>();
}

}  // namespace zv::test
