/*
 * Exercises the device-independent part of a scanner through a fake whose driver hooks do nothing.
 * Pages enter through the fake's delivery call, pass through the base class's acquisition code and
 * are then read back from its page list, where frame, size and storage place are checked. The
 * fixture puts its own configuration in force around each test, so a test can change a switch
 * without touching the others.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "foundation/settings/configuration.h"
#include "scanning/pages/image_list_item.h"
#include "scanning/scanners/custom_scanner.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// A scanner whose pages are handed in by the test, as a device would deliver them.
class FakeScanner : public TCustomImageEnScanner {
public:
    // The type is sctTwain whatever the name says, so behaviour that depends on the source's name
    // can be tried with a plain string.
    explicit FakeScanner(const QString& name) : TCustomImageEnScanner(sctTwain, name, {}, nullptr) {}

    QString GetPixelTypeString(int) const override { return {}; }
    void GetScannerInfos(QStringList&) override {}
    void SetupScanner(bool, const TScannerSettings&, const TScanProfile*) override {}
    // No usable resolution comes from here; the tests pass the dpi along with each page instead.
    void ReadResolutionFromDriver(double& xRes, double& yRes) override { xRes = yRes = -1; }

    void deliver(const QImage& page, int xResolution) { AcquireBitmap(page, xResolution); }
    // Sets the frame directly in the current settings, because SetupScanner is empty here and
    // would not do it.
    void setFrame(const TRect& frame) { m_currSettings.ImageFrameMM = frame; }
    using TCustomImageEnScanner::AbortRequested;
};

QImage greyPage(int width, int height)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(255);
    return image;
}

QImage monoPage(QSize size)
{
    // One bit per pixel keeps the large pages small: 4960 x 7016 takes about 4.3 million bytes
    // instead of 35 million in grey.
    QImage image(size, QImage::Format_Mono);
    // Index 0 is white in this table, so the fill with 0 below gives a blank page.
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    return image;
}

QString frameText(const TRect& frame)
{
    return QStringLiteral("%1,%2,%3,%4").arg(frame.Left).arg(frame.Top).arg(frame.Right).arg(frame.Bottom);
}

class CustomScannerTest : public ::testing::Test {
protected:
    // SetConfiguration takes a pointer to the member, so TearDown must put the previous one back
    // before the fixture is destroyed.
    void SetUp() override { m_previousConfig = SetConfiguration(&m_config); }
    void TearDown() override { SetConfiguration(m_previousConfig); }

    test::ScriptedSeams ui;
    TConfiguration m_config;

private:
    TConfiguration* m_previousConfig = nullptr;
};

TEST_F(CustomScannerTest, ScannerTypeByName)
{
    struct Case {
        const char* name;
        TScannerType type;
    };
    // The "WIA: " prefix counts only in this case and with its space, while "ScanSnap direct" must
    // be the whole name but may have any case. Everything else, the empty name included, is
    // sctTwain.
    const Case cases[] = {
        {"WIA: Canon LiDE", sctWIA}, {"wia: Canon LiDE", sctTwain}, {"WIA:Canon", sctTwain},
        {"ScanSnap direct", sctScanSnap}, {"scansnap DIRECT", sctScanSnap}, {"ScanSnap direct 2", sctTwain},
        {"test:0", sctTwain}, {"", sctTwain},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TCustomScanner::ScannerTypeByName(c.name), c.type) << c.name;
}

// A page without a frame from a "PaperStream IP" source (or with the automatic page size switch)
// gets its measured size, snapped to a paper size within 4 per cent; above 50 dpi only.
TEST_F(CustomScannerTest, PageFrameOfSourcesWithoutScanArea)
{
    struct Case {
        const char* source;
        bool autoSize;
        TRect current;
        QSize pixels;
        int dpi;
        const char* expected;
    };
    const TRect none = kNoImageFrame;
    // 4960 pixels at 600 dpi are 4960 / 600 * 25.4 = 209.97 mm and 7016 are 297.01 mm, which snaps
    // to 210 x 297. 413 x 585 at 50 dpi is nearly the same size but gets no frame, as 50 is not
    // above the limit. 254 x 254 mm is near no paper size and stays as measured. A frame already
    // set wins over measuring, and the source name is matched with its case.
    const Case cases[] = {
        {"PaperStream IP fi-7160", false, none, {4960, 7016}, 600, "0,0,210,297"},
        {"PaperStream IP fi-7160", false, none, {413, 585}, 50, "-1,-1,-1,-1"},
        {"PaperStream IP fi-7160", false, none, {1000, 1000}, 100, "0,0,254,254"},
        {"PaperStream IP fi-7160", false, none, {3508, 2480}, 300, "0,0,297,210"},
        {"PaperStream IP fi-7160", false, {10, 20, 110, 220}, {4960, 7016}, 600, "10,20,110,220"},
        {"paperstream IP fi-7160", false, none, {4960, 7016}, 600, "-1,-1,-1,-1"},
        {"Canon LiDE", true, none, {2480, 3508}, 300, "0,0,210,297"},
        {"Canon LiDE", false, none, {2480, 3508}, 300, "-1,-1,-1,-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << " " << c.dpi << " " << c.autoSize);
        m_config.testScanAutoSize = c.autoSize;
        FakeScanner scanner(c.source);
        scanner.setFrame(c.current);
        scanner.deliver(monoPage(c.pixels), c.dpi);
        ASSERT_EQ(scanner.ImageCount(), 1);
        EXPECT_EQ(frameText(scanner.Images(0)->ImgFrameMM), c.expected);
        EXPECT_EQ(scanner.Images(0)->ImgDPI, c.dpi);
    }
}

TEST_F(CustomScannerTest, AutoCutCutsRightAndBottom)
{
    struct Case {
        QPoint autoCut;
        QSize expected;
    };
    // Each axis is cut on its own: x limits the width, y the height. Values of -1 and 0 cut
    // nothing, and a limit at or beyond the page's edge leaves that side as it is.
    const Case cases[] = {
        {{-1, -1}, {300, 200}}, {{100, -1}, {100, 200}}, {{-1, 150}, {300, 150}},
        {{0, 0}, {300, 200}},   {{400, 250}, {300, 200}}, {{300, 200}, {300, 200}},
    };
    for (const Case& c : cases) {
        FakeScanner scanner("test:0");
        scanner.SetAutoCut(c.autoCut);
        scanner.deliver(greyPage(300, 200), 150);
        ASSERT_EQ(scanner.ImageCount(), 1);
        EXPECT_EQ(QSize(scanner.Images(0)->ImgWidth, scanner.Images(0)->ImgHeight), c.expected)
            << c.autoCut.x() << "," << c.autoCut.y();
    }
}

// Pages stay in memory until the scan's pages exceed 50,000,000 bytes; from then on each further
// page goes to a temporary file. UseTmpFiles sends every page there; a new scan starts over.
TEST_F(CustomScannerTest, PagesGoToTemporaryFilesAboveTheMemoryLimit)
{
    // The second page arrives with 26 million bytes held and stays in memory, though it brings the
    // total to 52 million; only the third finds the limit exceeded.
    const QImage page = greyPage(5100, 5100);  // about 26 million bytes as an image file
    FakeScanner scanner("test:0");
    for (int i = 0; i < 3; ++i)
        scanner.deliver(page, 300);
    ASSERT_EQ(scanner.ImageCount(), 3);
    EXPECT_TRUE(scanner.Images(0)->TmpImgFile().isEmpty());
    EXPECT_TRUE(scanner.Images(1)->TmpImgFile().isEmpty());
    EXPECT_FALSE(scanner.Images(2)->TmpImgFile().isEmpty());
    EXPECT_TRUE(QFile::exists(scanner.Images(2)->TmpImgFile()));
    // The total also counts the page that went to a file.
    EXPECT_GT(scanner.FullImgSize(), 3 * 26'000'000LL);

    // The plain pointers are fetched first because taking the pages empties the scanner's list.
    // The taken pages are the same objects, now owned by the caller.
    const QList<TImageListItem*> view = scanner.ScannedImages();
    auto pages = scanner.TakeScannedImages();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[2].get(), view[2]);
    EXPECT_EQ(scanner.ImageCount(), 0);

    // Set beforehand to show that starting a scan clears an old cancel request as well as the byte
    // total.
    scanner.SetCancelScan(true);
    scanner.ExecuteScan();
    EXPECT_FALSE(scanner.CancelScan());
    EXPECT_EQ(scanner.FullImgSize(), 0);
    scanner.SetUseTmpFiles(true);
    // With the total back at 0 this small page is far below the limit, so only the switch can send
    // it to a file.
    scanner.deliver(greyPage(100, 100), 300);
    EXPECT_FALSE(scanner.Images(0)->TmpImgFile().isEmpty());
    EXPECT_FALSE(scanner.AbortRequested());
}

TEST_F(CustomScannerTest, CancelDuringAPageAsksTheAcquisitionToEnd)
{
    FakeScanner scanner("test:0");
    scanner.deliver(greyPage(10, 10), 300);
    EXPECT_FALSE(scanner.AbortRequested());
    scanner.SetCancelScan(true);
    // The page delivered after the cancel is still kept, which makes the count 2; the request only
    // asks the acquisition to stop afterwards.
    scanner.deliver(greyPage(10, 10), 300);
    EXPECT_TRUE(scanner.AbortRequested());
    EXPECT_EQ(scanner.ImageCount(), 2);
    // An empty delivery is no page.
    scanner.deliver(QImage(), 300);
    EXPECT_EQ(scanner.ImageCount(), 2);
}

}  // namespace
}  // namespace zv
