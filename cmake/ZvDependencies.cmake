# External libraries of the stack. Each becomes an imported target that a folder links.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Svg Sql Network PrintSupport
             Concurrent Pdf PdfWidgets Test DBus)
# Qt Test hands every object that links it the build and source folders as compile definitions
# (for QFINDTESTDATA, which the tests do not use); without them no compiled file holds the
# checkout's path and a second checkout reuses the compiler cache.
get_target_property(zv_qttest_defs Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
if(zv_qttest_defs)
  list(FILTER zv_qttest_defs EXCLUDE REGEX "^QT_TESTCASE_(BUILDDIR|SOURCEDIR)")
  set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${zv_qttest_defs}")
endif()
find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
include(GoogleTest)
find_package(benchmark QUIET)

# SQLCipher: our sqlite3_* calls must bind to it, never to the system SQLite.
pkg_check_modules(SQLCIPHER REQUIRED IMPORTED_TARGET sqlcipher)
add_library(zv::sqlcipher INTERFACE IMPORTED)
target_link_libraries(zv::sqlcipher INTERFACE PkgConfig::SQLCIPHER)
target_compile_definitions(zv::sqlcipher INTERFACE SQLITE_HAS_CODEC SQLITE_TEMP_STORE=2)

pkg_check_modules(QPDF REQUIRED IMPORTED_TARGET libqpdf)
target_compile_definitions(PkgConfig::QPDF INTERFACE POINTERHOLDER_TRANSITION=4)
pkg_check_modules(POPPLER_QT6 REQUIRED IMPORTED_TARGET poppler-qt6)
pkg_check_modules(OPENSSL REQUIRED IMPORTED_TARGET libcrypto)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(LIBARCHIVE REQUIRED IMPORTED_TARGET libarchive)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0 gio-unix-2.0)
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
pkg_check_modules(LIBTIFF REQUIRED IMPORTED_TARGET libtiff-4)
pkg_check_modules(GMIME REQUIRED IMPORTED_TARGET gmime-3.0)
pkg_check_modules(LIBGSF REQUIRED IMPORTED_TARGET libgsf-1)
# winmail.dat (TNEF) attachments of mails.
pkg_check_modules(LIBYTNEF REQUIRED IMPORTED_TARGET libytnef)
# DXF drawings for the vector and CAD previews.
pkg_check_modules(DXFLIB REQUIRED IMPORTED_TARGET dxflib)
# EXIF and IPTC metadata of pictures.
pkg_check_modules(EXIV2 REQUIRED IMPORTED_TARGET exiv2)
# Excel workbooks before 2007 (tables read for their text).
pkg_check_modules(FREEXL REQUIRED IMPORTED_TARGET freexl)
pkg_check_modules(HUNSPELL REQUIRED IMPORTED_TARGET hunspell)
pkg_check_modules(TESSERACT REQUIRED IMPORTED_TARGET tesseract lept)
# The OpenMP runtime Tesseract runs on (GCC's libgomp).
find_package(OpenMP REQUIRED COMPONENTS CXX)
pkg_check_modules(ZXING REQUIRED IMPORTED_TARGET zxing)
pkg_check_modules(SANE REQUIRED IMPORTED_TARGET sane-backends)
pkg_check_modules(LIBBURN REQUIRED IMPORTED_TARGET libburn-1 libisofs-1)
# Medium changes of optical drives (udev monitor on the block subsystem).
pkg_check_modules(LIBUDEV REQUIRED IMPORTED_TARGET libudev)
pkg_check_modules(PODOFO REQUIRED IMPORTED_TARGET libpodofo)
# Window search, input and screenshots under X11; sound files played through ALSA.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xfixes)
pkg_check_modules(SOUND REQUIRED IMPORTED_TARGET sndfile alsa)
find_library(XDO_LIBRARY xdo REQUIRED)
add_library(zv::xdo INTERFACE IMPORTED)
target_link_libraries(zv::xdo INTERFACE ${XDO_LIBRARY} PkgConfig::X11)

find_library(ACL_LIBRARY acl REQUIRED)
find_path(ACL_INCLUDE_DIR sys/acl.h REQUIRED)
add_library(zv::acl INTERFACE IMPORTED)
target_link_libraries(zv::acl INTERFACE ${ACL_LIBRARY})
target_include_directories(zv::acl INTERFACE ${ACL_INCLUDE_DIR})

find_library(CUPS_LIBRARY cups REQUIRED)
add_library(zv::cups INTERFACE IMPORTED)
target_link_libraries(zv::cups INTERFACE ${CUPS_LIBRARY})

# Firebird's client library creates databases (the Qt driver only attaches).
find_library(FBCLIENT_LIBRARY fbclient REQUIRED)
find_path(FBCLIENT_INCLUDE_DIR ibase.h PATH_SUFFIXES firebird REQUIRED)
add_library(zv::fbclient INTERFACE IMPORTED)
target_link_libraries(zv::fbclient INTERFACE ${FBCLIENT_LIBRARY})
target_include_directories(zv::fbclient INTERFACE ${FBCLIENT_INCLUDE_DIR})

find_library(QSCINTILLA_LIBRARY NAMES qscintilla2_qt6)
