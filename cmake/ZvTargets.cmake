# zv_library(<folder> [LINK libs...])
# Builds every source below <folder> into the static library zv_<folder>.
function(zv_library folder)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(zv_${folder} STATIC ${sources})
  set_target_properties(zv_${folder} PROPERTIES AUTOMOC ON AUTORCC ON AUTOUIC OFF)
  target_include_directories(zv_${folder} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(zv_${folder} PUBLIC ${ARG_LINK})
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
  target_compile_definitions(${name} PRIVATE
    ZV_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  # A test that needs the MariaDB or Firebird server of scripts/services.sh names its engine
  # ("MariaDB", "Firebird") or carries "OnServer" in its full name; those get the label "server".
  set(server_filter "*MariaDB*:*Firebird*:*OnServer*")
  gtest_discover_tests(${name}
    TEST_FILTER "-${server_filter}"
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${name}")
  gtest_discover_tests(${name}
    TEST_FILTER "${server_filter}"
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "server")
endfunction()
