#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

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

}  // namespace zv::test
