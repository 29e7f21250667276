#pragma once

#include <QString>

#include "database/dataaccess/fd_connection.h"
#include "foundation/settings/configuration.h"

namespace zv::test {

// Opens (and so creates) a plain SQLite file on the connection.
inline void openSqliteFile(TFDConnection& connection, const QString& fileName)
{
    connection.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
    connection.Params().SetValue(QStringLiteral("Database"), fileName);
    connection.Open();
}

// A configuration whose common files folder is `folder`, the run's configuration for the
// object's lifetime.
class ScopedCommonFiles {
public:
    explicit ScopedCommonFiles(const QString& folder)
    {
        config.CommonFilesPath = folder + u'/';
        m_previous = SetConfiguration(&config);
    }
    ~ScopedCommonFiles() { SetConfiguration(m_previous); }
    ScopedCommonFiles(const ScopedCommonFiles&) = delete;
    ScopedCommonFiles& operator=(const ScopedCommonFiles&) = delete;

    TConfiguration config;

private:
    TConfiguration* m_previous = nullptr;
};

}  // namespace zv::test
