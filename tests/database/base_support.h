#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include "database/db_engines.h"

namespace zv::test {

// Points the registry files (and so the stored message choices) at a folder of the test for the
// lifetime of the object.
class RegistryScope {
public:
    explicit RegistryScope(const QString& folder)
        : m_home(qgetenv("XDG_CONFIG_HOME")), m_dirs(qgetenv("XDG_CONFIG_DIRS"))
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder + QStringLiteral("/home")));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(folder + QStringLiteral("/etc")));
    }
    ~RegistryScope()
    {
        qputenv("XDG_CONFIG_HOME", m_home);
        qputenv("XDG_CONFIG_DIRS", m_dirs);
    }
    RegistryScope(const RegistryScope&) = delete;
    RegistryScope& operator=(const RegistryScope&) = delete;

private:
    QByteArray m_home;
    QByteArray m_dirs;
};

// Installs database connect settings for the lifetime of the object.
class DBSettingsScope {
public:
    explicit DBSettingsScope(TDBConnectSettings settings)
        : m_previous(InstallDBConnectSettingsProvider([settings] { return settings; }))
    {
    }
    ~DBSettingsScope() { InstallDBConnectSettingsProvider(m_previous); }
    DBSettingsScope(const DBSettingsScope&) = delete;
    DBSettingsScope& operator=(const DBSettingsScope&) = delete;

private:
    TDBConnectSettingsProvider m_previous;
};

}  // namespace zv::test
