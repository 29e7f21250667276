/*
 * Tests the layer over the SANE library, partly as pure functions and partly against SANE's test
 * device. The resolution and frame tests feed hand-made constraints and byte buffers to free
 * functions and need no device. The others first set up the test back end and then open a device
 * by name, set options and read a page.
 */
#include <gtest/gtest.h>

#include <sane/saneopts.h>

#include "foundation/ze_error.h"
#include "scanning/scanners/sane_device.h"
#include "tests/scanning/sane_test_backend.h"

namespace zv {
namespace {

TEST(SaneDevice, ResolutionListFromConstraint)
{
    using C = SaneNumberConstraint;
    struct Case {
        const char* name;
        C constraint;
        QList<int> expected;
    };
    // Ranges are expected as hundreds plus their own ends: 60 to 1200 with step 300 goes 100, 400,
    // 700, 1000 and adds 60 and 1200. Steps of 0, 1 or 50 still advance by 100. Fractions are cut,
    // not rounded: 599.9 gives 599 and a list's 150.7 gives 150. A range from 0 and a missing
    // constraint both give an empty list.
    const Case cases[] = {
        {"range 75 to 600 step 1", {C::Range, 75, 600, 1, {}}, {75, 100, 200, 300, 400, 500, 600}},
        {"range 50 to 1200 step 50", {C::Range, 50, 1200, 50, {}},
         {50, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200}},
        {"range from 100", {C::Range, 100, 400, 1, {}}, {100, 200, 300, 400}},
        {"range from 150", {C::Range, 150, 400, 1, {}}, {100, 200, 300, 400}},
        {"range from 19", {C::Range, 19, 300, 1, {}}, {100, 200, 300}},
        {"range with a wide step", {C::Range, 60, 1200, 300, {}}, {60, 100, 400, 700, 1000, 1200}},
        {"range without step", {C::Range, 50, 300, 0, {}}, {50, 100, 200, 300}},
        {"fractional range", {C::Range, 75.5, 599.9, 0.5, {}}, {75, 100, 200, 300, 400, 500, 599}},
        {"range below 0", {C::Range, 0, 600, 1, {}}, {}},
        {"list", {C::List, 0, 0, 0, {75, 150.7, 300, 600}}, {75, 150, 300, 600}},
        {"none", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolutionListOf(c.constraint), c.expected) << c.name;
}

// Every pixel format the device delivers becomes an image of the same depth, with 1-bit grey pages
// setting their bits for black and three-pass colour joined into one picture.
TEST(SaneDevice, PagesBecomeImagesOfTheirFormat)
{
    struct Case {
        const char* mode;
        int depth;
        bool threePass;
        const char* picture;
        QImage::Format format;
        QRgb pixel;
    };
    const QRgb black = qRgb(0, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    const Case cases[] = {
        {"Gray", 1, false, "Solid black", QImage::Format_Mono, black},
        {"Gray", 1, false, "Solid white", QImage::Format_Mono, white},
        {"Gray", 8, false, "Solid black", QImage::Format_Grayscale8, black},
        {"Gray", 16, false, "Solid white", QImage::Format_Grayscale16, white},
        {"Color", 1, false, "Solid white", QImage::Format_RGB888, white},
        {"Color", 1, false, "Solid black", QImage::Format_RGB888, black},
        {"Color", 8, false, "Solid white", QImage::Format_RGB888, white},
        {"Color", 16, false, "Solid black", QImage::Format_RGBX64, black},
        {"Color", 8, true, "Solid white", QImage::Format_RGB888, white},
    };
    // Declared before the device so that it is destroyed after it; the device still needs the
    // library while it closes.
    const test::SaneTestBackend backend;
    SaneDevice device(QStringLiteral("test:0"));
    // One device serves all rows and keeps its options between them, so each row sets mode, depth
    // and picture anew.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.depth << " " << c.threePass << " " << c.picture);
        ASSERT_EQ(device.SetString(SANE_NAME_SCAN_MODE, c.mode), SANE_STATUS_GOOD);
        ASSERT_EQ(device.SetNumber(SANE_NAME_BIT_DEPTH, c.depth), SANE_STATUS_GOOD);
        if (QLatin1String(c.mode) == QLatin1String("Color")) {
            ASSERT_EQ(device.SetNumber("three-pass", c.threePass), SANE_STATUS_GOOD);
        }
        ASSERT_EQ(device.SetString("test-picture", c.picture), SANE_STATUS_GOOD);
        // At 150 dpi, 20 mm are 20 / 25.4 × 150 = 118.1 pixels and 10 mm are 59.05 lines; the
        // checks below allow one pixel for rounding.
        ASSERT_EQ(device.SetNumber(SANE_NAME_SCAN_BR_X, 20), SANE_STATUS_GOOD);
        ASSERT_EQ(device.SetNumber(SANE_NAME_SCAN_BR_Y, 10), SANE_STATUS_GOOD);
        int calls = 0;
        // Starts below 0 so that a first report of 0 percent passes. Progress must rise strictly,
        // also across the three passes of a three-pass page, which together count as one page.
        int last = -1;
        QImage page;
        ASSERT_EQ(device.Start(), SANE_STATUS_GOOD);
        ASSERT_EQ(device.ReadPage(page, [&](int percent) {
            EXPECT_GT(percent, last);
            last = percent;
            ++calls;
        }),
                  SANE_STATUS_GOOD);
        // SANE wants a cancel after a finished page too; it ends the scan before the next row
        // changes options and starts again.
        device.Cancel();
        EXPECT_EQ(page.format(), c.format);
        // 20 × 10 mm at 150 dpi.
        EXPECT_NEAR(page.width(), 118, 1);
        EXPECT_NEAR(page.height(), 59, 1);
        // The last corner shows whether whole lines arrived: 118 pixels at 1 bit fill 14 bytes and
        // 6 bits, so this pixel lies in a partly used byte.
        EXPECT_EQ(page.pixel(page.width() - 1, page.height() - 1), c.pixel);
        EXPECT_EQ(page.pixel(0, 0), c.pixel);
        EXPECT_EQ(last, 100);
        EXPECT_GT(calls, 0);
    }
}

// A page takes only the lines that came, never more than announced; lines too short for their
// pixels give no page.
TEST(SaneDevice, ImageOfFramesTakesTheLinesThatCame)
{
    // The lambda takes pixels before bytes per line, but SANE_Parameters holds them the other way
    // round. The byte count is separate from the announced lines, so a frame can be cut short or
    // run over. All bytes are alike since only the image size is checked.
    const auto frame = [](SANE_Frame format, int depth, int pixels, int bytesPerLine, int lines, qsizetype bytes) {
        SaneFrame f;
        f.params = {format, SANE_TRUE, bytesPerLine, pixels, lines, depth};
        f.bytes = QByteArray(bytes, char(0x7f));
        return f;
    };
    struct Case {
        const char* name;
        std::vector<SaneFrame> frames;
        int height;  // 0: no page
    };
    // Height is the number of whole lines received, capped by the announced count: 14 bytes at 4
    // per line give 3, while 40 bytes with 2 lines announced give 2. A count of -1 means unknown,
    // so 20 bytes give 5. In three-pass colour the shortest pass decides, here green with 12 / 4 =
    // 3. In the last case every line is long enough even for 16 bits, so the differing depth alone
    // rules the page out.
    const Case cases[] = {
        {"grey, all lines", {frame(SANE_FRAME_GRAY, 8, 4, 4, 10, 40)}, 10},
        {"grey, three and a half lines", {frame(SANE_FRAME_GRAY, 8, 4, 4, 10, 14)}, 3},
        {"grey, more bytes than announced", {frame(SANE_FRAME_GRAY, 8, 4, 4, 2, 40)}, 2},
        {"grey, unknown length", {frame(SANE_FRAME_GRAY, 8, 4, 4, -1, 20)}, 5},
        {"grey, nothing came", {frame(SANE_FRAME_GRAY, 8, 4, 4, 10, 0)}, 0},
        {"1-bit grey, short", {frame(SANE_FRAME_GRAY, 1, 16, 2, 10, 7)}, 3},
        {"colour, short", {frame(SANE_FRAME_RGB, 8, 4, 12, 10, 25)}, 2},
        {"16-bit colour, short", {frame(SANE_FRAME_RGB, 16, 4, 24, 10, 48)}, 2},
        {"three-pass, green short",
         {frame(SANE_FRAME_RED, 8, 4, 4, 10, 40), frame(SANE_FRAME_GREEN, 8, 4, 4, 10, 12),
          frame(SANE_FRAME_BLUE, 8, 4, 4, 10, 40)},
         3},
        {"grey, line shorter than its pixels", {frame(SANE_FRAME_GRAY, 8, 8, 4, 10, 40)}, 0},
        {"colour, line shorter than its pixels", {frame(SANE_FRAME_RGB, 8, 4, 4, 10, 40)}, 0},
        {"three-pass, depths differ",
         {frame(SANE_FRAME_RED, 8, 4, 8, 10, 80), frame(SANE_FRAME_GREEN, 16, 4, 8, 10, 80),
          frame(SANE_FRAME_BLUE, 8, 4, 8, 10, 80)},
         0},
    };
    for (const Case& c : cases) {
        const QImage image = SaneImageOfFrames(c.frames);
        // A null image counts as height 0, matching the table's mark for no page.
        EXPECT_EQ(image.isNull() ? 0 : image.height(), c.height) << c.name;
        if (!image.isNull()) {
            EXPECT_EQ(image.width(), c.frames.front().params.pixels_per_line) << c.name;
        }
    }
}

TEST(SaneDevice, OnlyListedDevicesOpen)
{
    const test::SaneTestBackend backend;
    for (const char* name : {"test", "test:2", ""}) {
        try {
            SaneDevice device(QString::fromLatin1(name));
            // Reached only if the constructor did not throw. It records the failure without
            // leaving the loop, so the remaining names are still tried.
            ADD_FAILURE() << name << " opened";
        } catch (const EZeError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("\"%1\" wurde nicht gefunden.").arg(QLatin1String(name)));
        }
    }
}

TEST(SaneDevice, FrameOutsideTheRangeIsRefusedWithoutAskingTheDevice)
{
    const test::SaneTestBackend backend;
    SaneDevice device(QStringLiteral("test:0"));
    // The device's limit is 200 mm. Reading 80 afterwards shows that the refused value was neither
    // stored nor clamped to the limit, and the accepted 200 shows that the limit itself belongs to
    // the range.
    EXPECT_EQ(device.SetNumber(SANE_NAME_SCAN_BR_X, 200.5), SANE_STATUS_INVAL);
    EXPECT_EQ(device.SetNumber(SANE_NAME_SCAN_TL_X, -1), SANE_STATUS_INVAL);
    EXPECT_EQ(device.ReadNumber(SANE_NAME_SCAN_BR_X), 80.0);
    EXPECT_EQ(device.SetNumber(SANE_NAME_SCAN_BR_X, 200), SANE_STATUS_GOOD);
    EXPECT_EQ(device.ReadNumber(SANE_NAME_SCAN_BR_X), 200.0);
    // An unknown option name is told apart from a bad value by its own status.
    EXPECT_EQ(device.SetNumber("kein-name", 1), SANE_STATUS_UNSUPPORTED);
    EXPECT_EQ(device.Unit(SANE_NAME_SCAN_TL_X), SANE_UNIT_MM);
}

}  // namespace
}  // namespace zv
