# Headers every library and test program precompiles: the Qt and standard headers most of the
# code includes.
set(ZV_PCH_HEADERS
  <algorithm> <functional> <memory> <optional> <vector>
  <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject> <QString>
  <QStringList> <QVariant>)

# zv_library(<name> [LINK libs...] [EXCLUDE subfolders...])
# Builds every source below the calling folder, except the sub-folders named by EXCLUDE (which
# are libraries of their own), into the static library zv_<name>.
function(zv_library folder)
  cmake_parse_arguments(ARG "" "" "LINK;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(sub IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${sub}/")
  endforeach()
  add_library(zv_${folder} STATIC ${sources})
  set_target_properties(zv_${folder} PROPERTIES AUTOMOC ON AUTORCC ON AUTOUIC OFF)
  target_include_directories(zv_${folder} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(zv_${folder} PUBLIC ${ARG_LINK})
  target_precompile_headers(zv_${folder} PRIVATE ${ZV_PCH_HEADERS})
endfunction()

# zv_test(<name> [LINK libs...])
# Builds every source of the calling tests/ folder, plus tests/support, into one GoogleTest
# program and registers its tests with CTest.
function(zv_test name)
  cmake_parse_arguments(ARG "" "" "LINK;LABELS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  target_link_libraries(${name} PRIVATE zv_testsupport ${ARG_LINK} GTest::gtest GTest::gmock)
  target_precompile_headers(${name} PRIVATE ${ZV_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>
                            <QTemporaryDir>)
  # A test that needs the MariaDB or Firebird server of scripts/services.sh names its engine
  # ("MariaDB", "Firebird") or carries "OnServer" in its full name; those get the label "server".
  set(server_filter "*MariaDB*:*Firebird*:*OnServer*")
  # The tests find their input files through the environment, so that no compiled file holds
  # the checkout's path and a second checkout reuses the compiler cache.
  set(fixtures_env "ZV_FIXTURES_DIR=set:${PROJECT_SOURCE_DIR}/tests/fixtures")
  gtest_discover_tests(${name}
    TEST_FILTER "-${server_filter}"
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ENVIRONMENT_MODIFICATION "${fixtures_env}"
               LABELS "${name}")
  gtest_discover_tests(${name}
    TEST_FILTER "${server_filter}"
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ENVIRONMENT_MODIFICATION "${fixtures_env}"
               LABELS "server")
endfunction()
