/*
 * Checks the scanner helpers against tables of input and expected output: the source list, the
 * colour class of a pixel type, pixels to millimetres and snapping to a paper size. Only the list
 * test needs surroundings, a SANE test backend and a configuration that it swaps in and puts back;
 * the others are plain calculations.
 */
#include <gtest/gtest.h>

#include "foundation/settings/configuration.h"
#include "scanning/scanners/scanner_sources.h"
#include "tests/scanning/sane_test_backend.h"

namespace zv {
namespace {

TEST(ScannerSources, ListHasScanSnapOnlyWhenDetectedThenTheSaneDevices)
{
    const test::SaneTestBackend backend;
    struct Case {
        bool includeDrivers;
        bool includeScanSnap;
        bool scanSnapExists;
        QStringList expected;
    };
    const Case cases[] = {
        {true, true, false, {"test:0", "test:1"}},
        {true, true, true, {"ScanSnap direct", "test:0", "test:1"}},
        {true, false, true, {"test:0", "test:1"}},
        {false, true, true, {"ScanSnap direct"}},
        {false, true, false, {}},
    };
    TConfiguration config;
    TConfiguration* previous = SetConfiguration(&config);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.includeDrivers << c.includeScanSnap << c.scanSnapExists);
        config.ScanSnapExists = c.scanSnapExists;
        // No expected list holds "alt", so the function has to replace the old content instead of
        // appending to it.
        QStringList list{"alt"};
        GetScannerSourceList(list, c.includeDrivers, c.includeScanSnap);
        EXPECT_EQ(list, c.expected);
    }
    // config lives on this stack frame, so the earlier configuration must be back before the test
    // returns. EXPECT in the loop, unlike ASSERT, lets control get here after a mismatch.
    SetConfiguration(previous);
}

TEST(ScannerSources, PixelTypeColorClassByNumbering)
{
    struct Case {
        int pixelType;
        int twain;
        int wia;
    };
    const Case cases[] = {
        {0, 0, 0}, {1, 1, 0}, {2, 2, 1}, {3, 2, 2}, {4, 2, 2}, {5, 2, 2},
        {6, 2, 3}, {8, 2, 3}, {9, 3, 3}, {-1, 3, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PixelTypeColorClass(c.pixelType, false), c.twain) << c.pixelType;
        EXPECT_EQ(PixelTypeColorClass(c.pixelType, true), c.wia) << c.pixelType;
    }
}

TEST(ScannerSources, PixelsToMillimetres)
{
    // 2480 / 300 * 25.4 is 209.97 and gives 210, so the result is rounded, not cut off.
    EXPECT_EQ(PixelsToMM(2480, 300), 210);
    EXPECT_EQ(PixelsToMM(3508, 300), 297);
    EXPECT_EQ(PixelsToMM(7016, 600), 297);
    EXPECT_EQ(PixelsToMM(100, 72), 35);
}

TEST(ScannerSources, SnapToPaperSize)
{
    struct Case {
        int width;
        int height;
        double tolerance;
        bool snapped;
        int expectedWidth;
        int expectedHeight;
    };
    // Both sides must fit: 4 percent of 210 is 8.4, so width 202 (off by 8) snaps and 201 (off by
    // 9) does not. Without a match both numbers stay as they were.
    const Case cases[] = {
        {212, 294, 0.04, true, 210, 297},   {105, 148, 0.04, false, 105, 148},
        {216, 280, 0.04, true, 216, 279},   {290, 205, 0.04, true, 297, 210},
        {208, 100, 0.04, true, 210, 99},    {212, 294, 0.0, false, 212, 294},
        {201, 297, 0.04, false, 201, 297},  {202, 297, 0.04, true, 210, 297},
        {218, 297, 0.04, true, 210, 297},   {219, 308, 0.04, false, 219, 308},
        {204, 289, 0.03, true, 210, 297},   {203, 297, 0.03, false, 203, 297},
    };
    for (const Case& c : cases) {
        int width = c.width;
        int height = c.height;
        EXPECT_EQ(SnapToPaperSize(width, height, c.tolerance), c.snapped) << c.width << "x" << c.height;
        EXPECT_EQ(width, c.expectedWidth);
        EXPECT_EQ(height, c.expectedHeight);
    }
}

}  // namespace
}  // namespace zv
