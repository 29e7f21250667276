// Registers the preview's install points for every test of this program.

#include <gtest/gtest.h>

#include "forms/file_thumbnails.h"
#include "forms/preview_install_points.h"
#include "forms/qrp_page_hook.h"
#include "tests/support/install_point_guard.h"

namespace zv {
namespace {

// Before main, so that the guard of test_main watches the preview's points from the first test.
const bool kPreviewPointsRegistered = (RegisterPreviewInstallPoints(), true);

TEST(PreviewInstallPoints, RegisteredAndRoundTrip)
{
    ASSERT_TRUE(kPreviewPointsRegistered);
    test::ExpectInstallPointsRoundTrip();
    test::ExpectGuardNamesAndRestores({
        {"FileThumbnailer",
         [] { InstallFileThumbnailer([](const QString&, const QSize&, QImage&) { return true; }); },
         [] {
             const FileThumbnailer current = InstallFileThumbnailer({});
             InstallFileThumbnailer(current);
             return !current;
         }},
        {"QrpPageReader", [] { InstallQrpPageReader([](const QString&, int, QBuffer*) { return 1; }); },
         [] {
             const QrpPageReader current = InstallQrpPageReader({});
             InstallQrpPageReader(current);
             return !current;
         }},
    });
}

}  // namespace
}  // namespace zv
