#pragma once

#include <memory>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "foundation/settings/cfg_params.h"
#include "foundation/settings/configuration.h"
#include "tests/support/install_point_guard.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_seams.h"

namespace zv {
class TFormZeMain;
}

namespace zv::test {

// A run's configuration on a temporary common files and user settings folder (with the providers
// the program's loaded configuration installs, so forms see its settings), a command line
// of the test's choice, the user's configuration folders in the test's folder, scripted dialogs,
// and the start log, the module variables, the program-wide import profiles and the importer put
// back afterwards, as the main window's creation and start-up change them.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest();
    ~MainWindowTest() override;

    // Makes the command line these arguments (as after the program path).
    void setArguments(const QStringList& arguments);
    // Creates the main window (offscreen).
    std::unique_ptr<TFormZeMain> createWindow();
    QString path(const QString& relative) const { return dir.filePath(relative); }

    QTemporaryDir dir;
    ScopedEnv configHome;
    ScopedEnv cacheHome;
    ScriptedSeams ui;
    TConfiguration config;

private:
    RestoreInstallPoints m_points{"Configuration", "CfgParams", "ImportProfiles", "Importer", "ExitStep", "DocExecuted",
                                  "DocExecutedTime", "AdminActive", "ErrorLogFileNameProvider",
                                  "ErrorFooterProvider", "FormEnvironmentProvider", "PdfOwnerPasswordFile"};
    QStringList m_startLog;
    std::unique_ptr<TCfgParams> m_params;
};

}  // namespace zv::test
