#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "foundation/settings/configuration.h"
#include "foundation/ze_error.h"
#include "scanning/pages/image_list_item.h"
#include "scanning/scanners/sane_scanner.h"
#include "tests/scanning/sane_test_backend.h"
#include "tests/support/scripted_seams.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

QString frameText(const TRect& frame)
{
    return QStringLiteral("%1,%2,%3,%4").arg(frame.Left).arg(frame.Top).arg(frame.Right).arg(frame.Bottom);
}

std::unique_ptr<TSaneScanner> createSane(const QString& name, TScanProgressEvent onProgress = {})
{
    std::unique_ptr<TCustomScanner> scanner = TCustomScanner::CreateScanner(name, std::move(onProgress));
    auto* sane = dynamic_cast<TSaneScanner*>(scanner.get());
    if (!sane)
        return nullptr;
    scanner.release();
    return std::unique_ptr<TSaneScanner>(sane);
}

TEST(SaneScanner, NamesWithoutADeviceFail)
{
    const test::SaneTestBackend backend;
    struct Case {
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"kein-scanner", "\"kein-scanner\" wurde nicht gefunden."},
        {"test", "\"test\" wurde nicht gefunden."},
        {"WIA: Canon LiDE", "\"Canon LiDE\" wurde nicht gefunden."},
        {"scansnap Direct", "\"ScanSnap direct\" wurde nicht gefunden."},
    };
    for (const Case& c : cases) {
        try {
            TCustomScanner::CreateScanner(c.name, {});
            ADD_FAILURE() << c.name << " was created";
        } catch (const EZeError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

TEST(SaneScanner, ReadsTheDevicesCapabilities)
{
    const test::SaneTestBackend backend;
    const auto scanner = createSane("test:1");
    ASSERT_TRUE(scanner);
    EXPECT_EQ(scanner->ScannerType(), sctTwain);
    EXPECT_EQ(scanner->SourceName(), "test:1");
    EXPECT_EQ(scanner->SupportedResolutions(), (QList<int>{75, 100, 200, 300, 400, 500, 600}));
    EXPECT_EQ(scanner->SupportedResolutionCount(), 7);
    EXPECT_EQ(scanner->SupportedPixelTypes(), (QList<int>{1, 2}));

    const TScannerSettings& s = scanner->CurrSettings();
    EXPECT_EQ(s.XRes, 150);
    EXPECT_EQ(s.YRes, 150);
    EXPECT_TRUE(s.SetResolution);
    EXPECT_EQ(s.PixelTypeInt, 1);
    EXPECT_TRUE(s.CanSetPixelType);
    EXPECT_TRUE(s.CanSetFeederEnabled);
    EXPECT_FALSE(s.FeederEnabled);
    EXPECT_FALSE(s.CanSetDuplex);
    EXPECT_FALSE(s.CanSetAutoFeed);
    EXPECT_TRUE(s.CanScanWithoutUI);
    EXPECT_FALSE(s.AutoRotate);
    EXPECT_FALSE(s.ContinueScan);
    EXPECT_EQ(s.ImageFrameMM, kNoImageFrame);

    QStringList infos{"alt"};
    scanner->GetScannerInfos(infos);
    const QLocale locale;
    EXPECT_EQ(infos, (QStringList{"Gerät: test:1", "", "", "Max. Höhe (Height) " + locale.toString(200.0, 'f', 2),
                                  "Max. Breite (Width) " + locale.toString(200.0, 'f', 2), "",
                                  "Akt. Auflösung X=" + locale.toString(150.0, 'f', 2) +
                                      ", Y=" + locale.toString(150.0, 'f', 2)}));
}

TEST(SaneScanner, PixelTypeStringsInTwainNumbering)
{
    const char* const expected[] = {"Schwarz/Weiß", "Graustufen",     "RGB-Farben",      "Farbpalette", "CMY-Farben",
                                    "CMYK-Farben",  "YUV-Farbmodell", "YUVK-Farbmodell", "CieXYZ"};
    for (int type = 0; type < 9; ++type)
        EXPECT_EQ(TwainPixelTypeString(type), QString::fromUtf8(expected[type]));
    EXPECT_EQ(TwainPixelTypeString(9), "unbekannt");
    EXPECT_EQ(TwainPixelTypeString(-1), "unbekannt");
    for (const char* mode : {"Lineart", "Binary", "halftone"})
        EXPECT_EQ(PixelTypeOfSaneMode(mode), 0) << mode;
    EXPECT_EQ(PixelTypeOfSaneMode("Gray"), 1);
    EXPECT_EQ(PixelTypeOfSaneMode("Color"), 2);
    EXPECT_EQ(PixelTypeOfSaneMode("Color Lineart"), -1);
}

TEST(SaneScanner, SourceForFeederAndDuplex)
{
    const QStringList fujitsu{"Flatbed", "ADF Front", "ADF Back", "ADF Duplex"};
    const QStringList test{"Flatbed", "Automatic Document Feeder"};
    const QStringList sheetFed{"ADF Front", "ADF Duplex"};
    struct Case {
        const QStringList& values;
        bool feeder;
        bool duplex;
        const char* expected;
    };
    const Case cases[] = {
        {fujitsu, false, false, "Flatbed"},  {fujitsu, false, true, "Flatbed"},
        {fujitsu, true, false, "ADF Front"}, {fujitsu, true, true, "ADF Duplex"},
        {test, true, true, "Automatic Document Feeder"}, {test, false, false, "Flatbed"},
        {sheetFed, false, false, ""},        {sheetFed, true, true, "ADF Duplex"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SaneSourceFor(c.values, c.feeder, c.duplex), c.expected)
            << c.values.join(u'|').toStdString() << " " << c.feeder << c.duplex;
    }
}

// In developer mode the calls to the library go to "zetwain.log" in the user's log folder.
TEST(SaneScanner, DeveloperModeLogsTheCalls)
{
    const test::SaneTestBackend backend;
    test::ScriptedSeams ui;
    QTemporaryDir dir;
    TConfiguration config;
    config.CommonFilesPath = dir.path() + u'/';
    TConfiguration* previous = SetConfiguration(&config);
    const bool wasDev = DevActive;
    for (const bool dev : {false, true}) {
        DevActive = dev;
        const auto scanner = createSane("test:0");
        ASSERT_TRUE(scanner);
        scanner->ExecuteScan();
    }
    DevActive = wasDev;
    SetConfiguration(previous);

    const QString logName = config.GetUserLogFileName("zetwain", false);
    ASSERT_TRUE(logName.startsWith(dir.path()));
    const QString log = QString::fromUtf8(test::readBytes(logName));
    EXPECT_EQ(log.count("sane_open(test:0): Success"), 1) << log.toStdString();
    EXPECT_EQ(log.count("sane_start: Success"), 1);
    EXPECT_TRUE(log.contains("sane_read: "));
    EXPECT_TRUE(log.contains("sane_close(test:0)"));
}

// One flatbed page of the frame at the resolution and in the mode set, in memory or in a
// temporary file.
TEST(SaneScanner, FlatbedPageWithAFrameInMillimetres)
{
    const test::SaneTestBackend backend;
    for (const bool useTmpFiles : {false, true}) {
        SCOPED_TRACE(useTmpFiles);
        test::ScriptedSeams ui;
        const auto scanner = createSane("test:0");
        ASSERT_TRUE(scanner);
        TScannerSettings settings;
        settings.SetResolution = true;
        settings.XRes = settings.YRes = 100;
        settings.CanSetPixelType = true;
        settings.PixelTypeInt = 2;
        settings.ImageFrameMM = {10, 20, 60, 120};
        scanner->SetupScanner(false, settings, nullptr);
        EXPECT_EQ(scanner->CurrSettings().ImageFrameMM, settings.ImageFrameMM);
        EXPECT_EQ(scanner->CurrSettings().PixelTypeInt, 2);
        EXPECT_EQ(scanner->CurrSettings().XRes, 100);

        scanner->SetUseTmpFiles(useTmpFiles);
        EXPECT_TRUE(scanner->ExecuteScan());
        ASSERT_EQ(scanner->ImageCount(), 1);
        TImageListItem* page = scanner->Images(0);
        // 50 × 100 mm at 100 dpi.
        EXPECT_NEAR(page->ImgWidth, 197, 1);
        EXPECT_NEAR(page->ImgHeight, 394, 1);
        EXPECT_EQ(page->ImgDPI, 100);
        EXPECT_EQ(frameText(page->ImgFrameMM), "10,20,60,120");
        EXPECT_EQ(page->TmpImgFile().isEmpty(), !useTmpFiles);
        // The device's test picture is solid black; the page keeps its colour format.
        QImage decoded;
        ASSERT_TRUE(page->CopyToIEBitmap(decoded, false, 0));
        EXPECT_EQ(decoded.size(), QSize(page->ImgWidth, page->ImgHeight));
        EXPECT_GE(decoded.depth(), 24);
        EXPECT_EQ(decoded.pixel(decoded.width() / 2, decoded.height() / 2), qRgb(0, 0, 0));
        EXPECT_GT(scanner->FullImgSize(), page->ImgWidth * page->ImgHeight * 3);

        // Without a frame the next scan takes the device's own 80 × 100 mm again.
        settings.ImageFrameMM = kNoImageFrame;
        scanner->SetupScanner(false, settings, nullptr);
        EXPECT_TRUE(scanner->ExecuteScan());
        ASSERT_EQ(scanner->ImageCount(), 1);
        EXPECT_NEAR(scanner->Images(0)->ImgWidth, 315, 1);
        EXPECT_NEAR(scanner->Images(0)->ImgHeight, 394, 1);
        EXPECT_TRUE(ui.dialogs().empty());
    }
}

// A mode and a frame the device refuses show their switchable messages; the scan goes on in the
// device's mode and area.
TEST(SaneScanner, RefusedModeAndFrameShowTheirMessages)
{
    const test::SaneTestBackend backend;
    test::ScriptedSeams ui;
    const auto scanner = createSane("test:0");
    ASSERT_TRUE(scanner);
    TScannerSettings settings;
    settings.CanSetPixelType = true;
    settings.PixelTypeInt = 0;
    settings.ImageFrameMM = {150, 0, 250, 50};
    ui.answer(mrOk);
    ui.answer(mrOk);
    scanner->SetupScanner(false, settings, nullptr);

    ASSERT_EQ(ui.dialogs().size(), 2u);
    EXPECT_EQ(ui.dialogs()[0].dialogName, "Scanner.SetupScanner");
    EXPECT_EQ(ui.dialogs()[0].title, "test:0");
    EXPECT_EQ(ui.dialogs()[0].text, "Farbmodus konnte nicht aktiviert werden.");
    EXPECT_EQ(ui.dialogs()[0].type, TMsgDlgType::mtError);
    EXPECT_EQ(ui.dialogs()[1].dialogName, "ErrorScannerSetImageframe");
    EXPECT_EQ(ui.dialogs()[1].title, "");
    EXPECT_EQ(ui.dialogs()[1].text, "Der Scanner hat den Wert abgelehnt.");
    EXPECT_EQ(scanner->CurrSettings().ImageFrameMM, kNoImageFrame);
    EXPECT_EQ(scanner->CurrSettings().PixelTypeInt, 1);

    EXPECT_TRUE(scanner->ExecuteScan());
    ASSERT_EQ(scanner->ImageCount(), 1);
    // The device's own 80 × 100 mm at 150 dpi.
    EXPECT_NEAR(scanner->Images(0)->ImgWidth, 472, 1);
    EXPECT_NEAR(scanner->Images(0)->ImgHeight, 590, 1);
    EXPECT_EQ(frameText(scanner->Images(0)->ImgFrameMM), "-1,-1,-1,-1");
}

// A frame up to a millimetre beyond the device's 200 mm is scanned to its edge; one further out or
// without width or height is refused and the device's own 80 × 100 mm are scanned.
TEST(SaneScanner, FrameEdgesJustBeyondTheRangeAreMovedOntoIt)
{
    struct Case {
        TRect frame;
        bool accepted;
        int widthMM;
        int heightMM;
    };
    const Case cases[] = {
        {{0, 0, 201, 100}, true, 200, 100}, {{0, 150, 100, 201}, true, 100, 50},
        {{0, 0, 202, 100}, false, 80, 100}, {{50, 0, 50, 100}, false, 80, 100},
        {{0, 60, 100, 40}, false, 80, 100},
    };
    const test::SaneTestBackend backend;
    for (const Case& c : cases) {
        SCOPED_TRACE(frameText(c.frame).toStdString());
        test::ScriptedSeams ui;
        const auto scanner = createSane("test:0");
        ASSERT_TRUE(scanner);
        TScannerSettings settings;
        settings.ImageFrameMM = c.frame;
        if (!c.accepted)
            ui.answer(mrOk);
        scanner->SetupScanner(false, settings, nullptr);
        EXPECT_EQ(ui.dialogs().size(), c.accepted ? 0u : 1u);
        EXPECT_TRUE(scanner->ExecuteScan());
        ASSERT_EQ(scanner->ImageCount(), 1);
        // 150 dpi.
        EXPECT_NEAR(scanner->Images(0)->ImgWidth, c.widthMM * 150 / 25.4, 1);
        EXPECT_NEAR(scanner->Images(0)->ImgHeight, c.heightMM * 150 / 25.4, 1);
    }
}

// From the feeder pages are read until it runs empty (the test device holds 10); progress reaches
// the caller's thread.
TEST(SaneScanner, FeederScanReadsUntilTheFeederIsEmpty)
{
    const test::SaneTestBackend backend;
    test::ScriptedSeams ui;
    int progressCalls = 0;
    int pagesAtFullProgress = 0;
    bool offThread = false;
    const auto scanner = createSane("test:0", [&](TCustomScanner*, int percent) {
        offThread = offThread || QThread::currentThread() != QCoreApplication::instance()->thread();
        ++progressCalls;
        pagesAtFullProgress += percent == 100;
    });
    ASSERT_TRUE(scanner);
    TScannerSettings settings;
    settings.CanSetFeederEnabled = true;
    settings.FeederEnabled = true;
    scanner->SetupScanner(false, settings, nullptr);
    EXPECT_TRUE(scanner->CurrSettings().FeederEnabled);

    EXPECT_TRUE(scanner->ExecuteScan());
    EXPECT_EQ(scanner->ImageCount(), 10);
    EXPECT_EQ(pagesAtFullProgress, 10);
    EXPECT_GE(progressCalls, 10);
    EXPECT_FALSE(offThread);
    EXPECT_TRUE(ui.dialogs().empty());
    EXPECT_EQ(scanner->TakeScannedImages().size(), 10u);
}

// A cancel set while a page is read keeps that page and stops after it.
TEST(SaneScanner, CancelStopsAfterThePageBeingDelivered)
{
    const test::SaneTestBackend backend;
    for (const int cancelAt : {0, 1}) {
        SCOPED_TRACE(cancelAt);
        test::ScriptedSeams ui;
        const auto scanner = createSane("test:0", [cancelAt](TCustomScanner* sender, int) {
            if (static_cast<TCustomImageEnScanner*>(sender)->ImageCount() == cancelAt)
                sender->SetCancelScan(true);
        });
        ASSERT_TRUE(scanner);
        TScannerSettings settings;
        settings.CanSetFeederEnabled = true;
        settings.FeederEnabled = true;
        scanner->SetupScanner(false, settings, nullptr);
        EXPECT_TRUE(scanner->ExecuteScan());
        EXPECT_EQ(scanner->ImageCount(), cancelAt + 1);
    }
}

// A wait ended from outside (the application quits during a feeder scan) stops the device instead of
// waiting for a reader that hands over a page; later scans run as usual.
TEST(SaneScanner, ScanEndedFromOutsideStopsTheDevice)
{
    // Stopping the device cancels the back end's reader asynchronously; the delay keeps it
    // sleeping then instead of inside the C library, whose locks a cancel there would leave held
    // (the process would then hang at its exit).
    const test::SaneTestBackend backend({"read-delay true", "read-delay-duration 20000"});
    test::ScriptedSeams ui;
    bool quit = false;
    const auto scanner = createSane("test:0", [&](TCustomScanner*, int) {
        if (!quit) {
            quit = true;
            QCoreApplication::exit();
        }
    });
    ASSERT_TRUE(scanner);
    TScannerSettings settings;
    settings.CanSetFeederEnabled = true;
    settings.FeederEnabled = true;
    scanner->SetupScanner(false, settings, nullptr);
    EXPECT_FALSE(scanner->ExecuteScan());
    EXPECT_LE(scanner->ImageCount(), 1);
    EXPECT_TRUE(ui.dialogs().empty());

    // Leaving the application's loop once more clears its quit state for the tests that follow.
    QTimer::singleShot(0, [] { QCoreApplication::exit(); });
    QCoreApplication::exec();
    EXPECT_TRUE(scanner->ExecuteScan());
    EXPECT_GT(scanner->ImageCount(), 1);
}

// A device that fails while reading ends the scan with the pages delivered so far and its
// message.
TEST(SaneScanner, ReadFailureEndsTheScanWithItsMessage)
{
    // The back end cancels its reader thread asynchronously; when the cancel comes while the
    // reader is still starting (inside the allocator), the reader keeps the allocator's lock and
    // never ends, and the cancel waits for it for ever. Under load that happens often enough to
    // stall a test run, so this case runs only on request.
    if (qEnvironmentVariableIsEmpty("ZV_SANE_CANCEL_TESTS"))
        GTEST_SKIP() << "set ZV_SANE_CANCEL_TESTS=1 to run it";
    // The back end's reader is cancelled asynchronously right after the failed read; the delay
    // keeps it sleeping then instead of inside the allocator, whose lock a cancel there would
    // leave held.
    const test::SaneTestBackend backend(
        {"read-status-code \"SANE_STATUS_JAMMED\"", "read-delay true", "read-delay-duration 200000"});
    test::ScriptedSeams ui;
    const auto scanner = createSane("test:0");
    ASSERT_TRUE(scanner);
    ui.answer(mrOk);
    EXPECT_FALSE(scanner->ExecuteScan());
    EXPECT_EQ(scanner->ImageCount(), 0);
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].text, "Fehler beim Scannen:\r\nPapierstau im Einzug.");
}

}  // namespace
}  // namespace zv
