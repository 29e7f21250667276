#pragma once

#include <QString>

namespace zv::test {

// The folder of the tests' input files, from the environment variable ZV_FIXTURES_DIR that CTest
// sets; fails the running test when it is not set.
QString FixturesDir();

// The source tree's resources/ folder (texts and lists the program ships), found beside the
// fixtures folder.
QString SourceResourcesDir();

}  // namespace zv::test
