#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QDir>

namespace zv::test {

QString FixturesDir()
{
    const QString dir = qEnvironmentVariable("ZV_FIXTURES_DIR");
    if (dir.isEmpty())
        ADD_FAILURE() << "ZV_FIXTURES_DIR is not set: run the tests through ctest";
    return dir;
}

QString SourceResourcesDir()
{
    return QDir::cleanPath(FixturesDir() + QStringLiteral("/../../resources"));
}

}  // namespace zv::test
