#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "foundation/settings/configuration.h"
#include "tests/support/install_point_guard.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_seams.h"

namespace zv::test {

// A temporary common files folder that the run's configuration names (import.ini and admin.ini
// in it), scripted dialogs, the user "maria" on the computer "BUERO-PC", and temporary and
// user data folders of the test's own, so that the test's files are no temporary files.
class CaptureTest : public ::testing::Test {
protected:
    CaptureTest();
    ~CaptureTest() override;

    // The path below the test's folder.
    QString path(const QString& relative) const;
    // Creates the file (and its folders) below the test's folder and returns its path.
    QString makeFile(const QString& relative, const QByteArray& bytes = "x");
    QString importIni() const { return config.CommonFilesPath + QStringLiteral("import.ini"); }
    QString adminIni() const { return config.CurrAdminIniFileName; }
    // Makes the logged-on user and the computer those named.
    void setIdentity(const QString& user, const QString& computer);

    // An INI text from lines, CRLF after each, as UTF-8.
    static QByteArray iniBytes(const QStringList& lines);

    ScriptedSeams ui;
    QTemporaryDir dir;
    TConfiguration config;

private:
    RestoreInstallPoints m_points{"Configuration", "ProcessIdentity"};
    ScopedEnv m_tmp;
    ScopedEnv m_data;
};

}  // namespace zv::test
