/*
 * Runs the Sceye capture frame against a recording camera double and checks which calls the camera
 * receives, what reaches the page list, and what is stored or shown. The fixture installs a
 * factory that hands the frame a fresh RecordingCamera and keeps a raw pointer to it, so a test
 * can read its calls or fire its events. openFrame performs the start sequence, and most tests
 * then clear the recorded calls before the step they examine. The SceyeOptions tests need no
 * fixture; they cover the value conversions and the factory itself. Settings that matter during
 * initialisation must be set before openFrame, the others afterwards on the new camera.
 */
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/program_folders.h"
#include "foundation/settings/ze_registry.h"
#include "foundation/ze_error.h"
#include "scanning/frames/auto_scan.h"
#include "scanning/frames/frame_install_points.h"
#include "scanning/frames/sceye_frame.h"
#include "scanning/frames/sceye_frame_camera.h"
#include "scanning/frames/sceye_frame_options.h"
#include "scanning/pages/image_io.h"
#include "tests/scanning/recording_page_list.h"
#include "tests/support/install_point_guard.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_seams.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace zv {
namespace {

// Before main, so that the guard of test_main watches the camera maker from the first test.
const bool kFramePointsRegistered = (RegisterFrameInstallPoints(), true);

// A camera that records every call and writes a white picture of the size set.
class RecordingCamera : public ISceyeCamera {
public:
    QWidget* Control() override { return nullptr; }
    int InitCamera() override { return record(QStringLiteral("InitCamera"), initCode); }
    void ExitControl() override { record(QStringLiteral("ExitControl")); }
    // Not recorded, so closing leaves no entry in calls. A non-empty releaseError makes it throw,
    // which is how a test simulates a camera that fails to close.
    void Release() override
    {
        if (!releaseError.isEmpty())
            throw EZeError(releaseError);
    }
    void StartLive() override { record(QStringLiteral("StartLive")); }
    void StopLive() override { record(QStringLiteral("StopLive")); }
    void PauseStream() override { record(QStringLiteral("PauseStream")); }
    void ProceedStream() override { record(QStringLiteral("ProceedStream")); }
    void LaserSwitch(bool on) override { record(QStringLiteral("LaserSwitch(%1)").arg(on)); }
    void LEDSwitch(bool on) override { record(QStringLiteral("LEDSwitch(%1)").arg(on)); }
    int GetLEDStatus() override { return ledStatus; }
    void SetSaveDPI(int dpi) override { record(QStringLiteral("SetSaveDPI(%1)").arg(dpi)); }
    void SetSaveColorMode(int mode) override { record(QStringLiteral("SetSaveColorMode(%1)").arg(mode)); }
    void SetSaveAddParam(int mask) override { record(QStringLiteral("SetSaveAddParam(%1)").arg(mask)); }
    void SetAutoDetection(bool on) override { record(QStringLiteral("SetAutoDetection(%1)").arg(on)); }
    void SetAnimation(int value, int second) override
    {
        record(QStringLiteral("SetAnimation(%1,%2)").arg(value).arg(second));
    }
    // Records only the name without its folder, so expected calls don't depend on the temporary
    // directory. The file is really written, in the format of the name's suffix, because the frame
    // reads it back as a page. A failed ASSERT_TRUE marks the test as failed but leaves only this
    // method.
    void GetLastFrameExt(const QString& fileName, int mode) override
    {
        record(QStringLiteral("GetLastFrameExt(%1,%2)").arg(QFileInfo(fileName).fileName()).arg(mode));
        QImage image(picture, QImage::Format_RGB32);
        image.fill(Qt::white);
        QByteArray bytes;
        ASSERT_TRUE(TImageIO().Save(image, QFileInfo(fileName).suffix(), bytes));
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void GetCameraDetails(int& type, QString& firmware, QString& serialNumber) override
    {
        type = cameraType;
        firmware = QStringLiteral("4.1");
        serialNumber = QStringLiteral("SC-123");
    }

    // Appends in call order and passes the result through, so a recorded method can return its
    // code in one expression. Tests compare the whole list, so an extra or reordered call fails
    // them too.
    int record(const QString& call, int result = 0)
    {
        calls << call;
        return result;
    }

    QStringList calls;
    int initCode = 0;
    int ledStatus = 0;
    int cameraType = 7738;
    // A4 at 300 dpi: 210 mm / 25.4 * 300 is about 2480 pixels, 297 mm about 3508.
    QSize picture { 2480, 3508 };
    QString releaseError;
};

class SceyeFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running without a usable folder.
        ASSERT_TRUE(m_dir.isValid());
        m_config.FUserSettingsPath = m_dir.path() + u'/';
        WorkFolder = m_dir.filePath(QStringLiteral("Arbeit/"));
        m_config.OcrSoftware = ocrTesseract;
        m_previous = SetConfiguration(&m_config);
        // Both codes are copied when the frame asks for its camera, so changing the fixture's
        // initCode or ledStatus after that has no effect on this camera.
        m_factory = InstallSceyeCameraFactory([this](QWidget*) {
            auto camera = std::make_unique<RecordingCamera>();
            camera->initCode = initCode;
            camera->ledStatus = ledStatus;
            // The pointer is taken before the move; ownership goes to the caller of the factory.
            cam = camera.get();
            return std::unique_ptr<ISceyeCamera>(std::move(camera));
        });
    }
    void TearDown() override
    {
        // The frame goes first, while the camera factory, the configuration and the work folder of
        // the test are still in place.
        m_frame.reset();
        InstallSceyeCameraFactory(m_factory);
        SetConfiguration(m_previous);
        WorkFolder = m_savedWorkFolder;
    }

    // Can be called repeatedly in one test: the new frame is constructed before the assignment
    // destroys the previous one, and cam then points to the new camera. The list is attached
    // before InitializeFrame, so stored switches and the progress bar can reach it. The returned
    // reference is valid until the next call or TearDown.
    TSceyeFrame& openFrame()
    {
        m_frame = std::make_unique<TSceyeFrame>();
        m_frame->SetFrameImageEdit(&list);
        m_frame->InitializeFrame();
        m_frame->InitializeSize(nullptr, nullptr);
        m_frame->ShowFrame();
        return *m_frame;
    }
    QString iniName() const { return m_dir.filePath(QStringLiteral("FrameSceye.ini")); }

    QTemporaryDir m_dir;
    test::ScriptedSeams ui;
    TConfiguration m_config;
    test::RecordingPageList list;
    // Not owned. It is null until a frame has created its camera and is replaced with each new
    // frame.
    RecordingCamera* cam = nullptr;
    int initCode = 0;
    int ledStatus = 0;
    std::unique_ptr<TSceyeFrame> m_frame;

private:
    TConfiguration* m_previous = nullptr;
    TSceyeCameraFactory m_factory;
    // Initialised when the fixture is constructed, so it holds the value from before SetUp changes
    // WorkFolder.
    QString m_savedWorkFolder = WorkFolder;
};

TEST(SceyeOptions, ValuesPassedToTheCamera)
{
    struct Mask {
        const char* quality;
        bool white;
        int optimize;
        int mask;
    };
    // The low part is the quality divided by ten, 16 is added for the white compensation, and the
    // optimisation adds 128, 64 or 32 for index 1, 2 or 3. So "80 %" with white and index 2 gives
    // 8 + 16 + 64 = 88.
    const Mask masks[] = { { "80 %", true, 2, 8 + 16 + 64 }, { "100 %", false, 0, 10 },
        { "10 %", false, 1, 1 + 128 }, { "50 %", true, 3, 5 + 16 + 32 } };
    for (const Mask& m : masks)
        EXPECT_EQ(SceyeSaveAddParam(QString::fromUtf8(m.quality), m.white, m.optimize), m.mask) << m.quality;
    EXPECT_THROW(SceyeSaveAddParam(QStringLiteral("viel %"), false, 0), EZeError);

    // Bit 30 is the highest one accepted; bit 31 would be the sign bit of a 32-bit int and raises
    // instead.
    int mask = 0;
    SetMaskBit(mask, 30);
    EXPECT_EQ(mask, 1 << 30);
    try {
        SetMaskBit(mask, 31);
        ADD_FAILURE() << "bit 31 was set";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), "Interner Fehler.: SetBitL");
    }

    // Unlike the quality, an unreadable resolution doesn't raise but falls back to 300.
    EXPECT_EQ(SceyeDpiFromText(QStringLiteral("200 dpi")), 200);
    EXPECT_EQ(SceyeDpiFromText(QStringLiteral("viele dpi")), 300);
    EXPECT_EQ(SceyeColorMode(0), 3);
    EXPECT_EQ(SceyeColorMode(2), 1);

    struct Frame {
        int w, h;
        TRect mm;
    };
    // Pixels become millimetres through the resolution: 2500 x 3500 at 300 dpi is about 211.7 x
    // 296.3 mm, near enough to become 210 x 297. 1000 pixels are 84.67 mm, which is no page size
    // and is only rounded to 85.
    for (const Frame& f : { Frame { 2480, 3508, { 0, 0, 210, 297 } },
             Frame { 2500, 3500, { 0, 0, 210, 297 } }, Frame { 1000, 1000, { 0, 0, 85, 85 } } })
        EXPECT_EQ(SceyePageFrame(f.w, f.h, 300), f.mm) << f.w << "x" << f.h;

    EXPECT_EQ(SceyeTypeLine(7750), "7750: 5th generation device with 10 megapixel sensor");
    // A type number without a description is shown as the bare number.
    EXPECT_EQ(SceyeTypeLine(42), "42");
}

TEST(SceyeOptions, LinuxHasNoCameraControl)
{
    // An empty factory stands for a system without the control. The previous one is put back at
    // the end; the EXPECT checks before it don't end the test, so that line is reached even if one
    // of them fails.
    const TSceyeCameraFactory previous = InstallSceyeCameraFactory({});
    QString error;
    EXPECT_FALSE(SceyeControlAvailable(error));
    EXPECT_EQ(error, "Die Sceye-Dokumentenkamera ist auf diesem System nicht verfügbar.");
    EXPECT_THROW(TSceyeFrame().InitializeFrame(), EZeError);
    InstallSceyeCameraFactory(previous);
}

// A first start without "FrameSceye.ini" takes the designed defaults; closing writes all twelve.
TEST_F(SceyeFrameTest, FirstStartDefaultsAndStoredOptions)
{
    TSceyeFrame& frame = openFrame();
    EXPECT_EQ(frame.CoboxColorMode->currentText(), "Schwarz/Weiß");
    EXPECT_EQ(frame.CoboxJpegQuality->currentText(), "100 %");
    EXPECT_FALSE(frame.CoboxJpegQuality->isEnabled());
    EXPECT_EQ(frame.CoboxOptimize->currentText(), "<keine Optimierung>");
    // No resolution is selected yet; the first capture below fills it in.
    EXPECT_EQ(frame.CoboxDPI->currentIndex(), -1);
    EXPECT_TRUE(frame.CBLaser->isChecked());
    EXPECT_FALSE(frame.CBLed->isChecked());
    EXPECT_TRUE(frame.CBLaserLedAutoOff->isChecked());
    EXPECT_TRUE(frame.CBExecuteOCR->isChecked());
    EXPECT_FALSE(frame.CBProtectPDF()->isChecked());
    EXPECT_TRUE(frame.ActAnimation->isChecked());
    EXPECT_TRUE(frame.CBAutoCut->isChecked());
    EXPECT_EQ(frame.CBExecuteOCR->text(), "Volltextsuche e&rmöglichen");
    EXPECT_EQ(frame.CBProtectPDF()->text(), "&Verschlüsseln");
    EXPECT_EQ(list.progressBar, frame.ProgressBar);
    EXPECT_TRUE(frame.BtnExecuteScan->isEnabled());
    EXPECT_FALSE(list.xferMem.isVisible());
    // The double fires no events of its own, so these calls and the opened picture below result
    // from the start sequence alone.
    EXPECT_EQ(
        cam->calls, (QStringList { "InitCamera", "SetAutoDetection(1)", "LaserSwitch(1)", "LEDSwitch(0)" }));
    EXPECT_EQ(frame.ShownPicture(), "ImageSceyeOpenedLaser");

    // The first capture chooses 300 dpi.
    frame.ExecuteScan(true);
    EXPECT_EQ(frame.CoboxDPI->currentText(), "300 dpi");

    cam->calls.clear();
    // With the auto-off box ticked, clearing switches both lights off at the camera but leaves
    // their boxes alone: the file below still stores "Laser=1". With the box unticked, the camera
    // gets no call.
    frame.ClearFrame();
    EXPECT_EQ(cam->calls, (QStringList { "LaserSwitch(0)", "LEDSwitch(0)" }));
    frame.CBLaserLedAutoOff->setChecked(false);
    cam->calls.clear();
    frame.ClearFrame();
    EXPECT_TRUE(cam->calls.isEmpty());

    frame.FinalizeFrame();
    // Read only after FinalizeFrame, which writes the options. The indexes match the boxes: 2 is
    // "300 dpi", 9 is "100 %", and "LaserLedAutoOff=0" is the box unticked above.
    const TMemIniFile ini(iniName());
    const QStringList keys = ini.ReadSectionValues(QStringLiteral("Options"));
    EXPECT_EQ(keys,
        (QStringList { "CoboxDPI.ItemIndex=2", "CoboxColorMode.ItemIndex=0", "CoboxJpegQuality.ItemIndex=9",
            "CoboxOptimize.ItemIndex=0", "AutoCut=1", "DynWhiteComp=0", "Laser=1", "LED=0",
            "LaserLedAutoOff=0", "OcrActive=1", "ProtectDoc=0", "Animation=1" }));
}

// Black and white captures into "sceye.tif" with the quality disabled; colour into "sceye.jpg".
// A4 pictures stay A4, a near-A4 one snaps to it; the page goes to the list as not scanned.
TEST_F(SceyeFrameTest, CaptureFileModeAndFrame)
{
    struct Case {
        int colorIndex;
        QSize picture;
        const char* call;
        int mode;
        bool jpegEnabled;
    };
    const Case cases[] = { { 0, { 2480, 3508 }, "GetLastFrameExt(sceye.tif,1)", 3, false },
        { 2, { 2500, 3500 }, "GetLastFrameExt(sceye.jpg,1)", 1, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // The list belongs to the fixture and still holds the pages of the previous round, which
        // would break the size check.
        list.pages.clear();
        TSceyeFrame& frame = openFrame();
        frame.CoboxColorMode->setCurrentIndex(c.colorIndex);
        frame.CoboxDPI->setCurrentIndex(2);
        EXPECT_EQ(frame.CoboxJpegQuality->isEnabled(), c.jpegEnabled);
        cam->picture = c.picture;
        // Drops the calls of the start sequence, so the comparison covers the capture alone.
        cam->calls.clear();
        frame.ExecuteScan(true);
        // The options go to the camera before the picture is taken. The 10 is "100 %" with neither
        // white compensation nor optimisation; the animation value is 2 while ActAnimation is
        // ticked and 1 when it is not, as RepeatedCapture shows.
        EXPECT_EQ(cam->calls,
            (QStringList { "SetSaveDPI(300)", QStringLiteral("SetSaveColorMode(%1)").arg(c.mode),
                "SetSaveAddParam(10)", "SetAutoDetection(1)", "SetAnimation(2,2)",
                QString::fromUtf8(c.call) }));
        ASSERT_EQ(list.pages.size(), 1u);
        EXPECT_EQ(list.pages.at(0)->ImgDPI, 300);
        EXPECT_EQ(list.pages.at(0)->ImgFrameMM, (TRect { 0, 0, 210, 297 }));
        EXPECT_FALSE(list.scanned.at(0));
        EXPECT_TRUE(frame.BtnExecuteScan->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);

        // Without options only the picture is taken.
        cam->calls.clear();
        frame.ExecuteScan(false);
        EXPECT_EQ(cam->calls, (QStringList { QString::fromUtf8(c.call) }));
    }
}

TEST_F(SceyeFrameTest, OcrBoxFollowsTheConfiguration)
{
    struct Case {
        TOcrSoftware software;
        const char* formats;
        bool boxEnabled;
        bool listOcr;
    };
    // The software alone decides whether the box is enabled. The list gets OCR only if, in
    // addition, the valid formats contain ".pdf."; the third case has an enabled box but no OCR
    // for the list.
    const Case cases[] = { { ocrTesseract, ".pdf.", true, true }, { ocrNone, ".pdf.", false, false },
        { ocrTesseract, "", true, false } };
    for (const Case& c : cases) {
        m_config.OcrSoftware = c.software;
        m_config.OcrValidFormats = QString::fromUtf8(c.formats);
        TSceyeFrame& frame = openFrame();
        EXPECT_EQ(frame.CBExecuteOCR->isEnabled(), c.boxEnabled);
        EXPECT_EQ(list.ocrActive, c.listOcr);
    }
}

// The camera's events switch the scan buttons and the state picture; a camera without LED
// unticks and disables the LED box.
TEST_F(SceyeFrameTest, CameraEvents)
{
    // Must precede openFrame, because the factory copies it into the camera.
    ledStatus = 2;
    TSceyeFrame& frame = openFrame();
    // Ticked first, so that the unticking by OnCamOpen can be seen.
    frame.CBLed->setChecked(true);
    cam->OnCamClosed();
    EXPECT_FALSE(frame.BtnExecuteScan->isEnabled());
    EXPECT_EQ(frame.ShownPicture(), "ImageSceyeClosed");
    cam->OnCamOpen();
    EXPECT_TRUE(frame.BtnScanEx->isEnabled());
    EXPECT_FALSE(frame.CBLed->isChecked());
    EXPECT_FALSE(frame.CBLed->isEnabled());
    EXPECT_EQ(frame.ShownPicture(), "ImageSceyeOpenedLaser");
    cam->OnCamError();
    EXPECT_FALSE(frame.BtnExecuteScan->isEnabled());
    EXPECT_EQ(frame.ShownPicture(), "ImageSceyeError");
    cam->OnLiveStreamOn();
    EXPECT_TRUE(frame.BtnExecuteScan->isEnabled());
    cam->OnLiveStreamOff();
    EXPECT_FALSE(frame.BtnExecuteScan->isEnabled());
    cam->OnConnectionStatusChanged(1, 2);
    cam->OnInitialized();

    // Called directly on the double to create the file that the next event announces. The frame
    // itself has captured nothing, so no resolution was chosen and the page arrives with -1.
    cam->GetLastFrameExt(GetProgramTempDir() + QStringLiteral("sceye.jpg"), 1);
    cam->OnNotifyImageReady(GetProgramTempDir() + QStringLiteral("sceye.jpg"));
    EXPECT_TRUE(frame.ScanReady());
    ASSERT_EQ(list.pages.size(), 1u);
    EXPECT_EQ(list.pages.at(0)->ImgDPI, -1);

    // Cuts off the entries of the start sequence and compares everything from the first event on,
    // in the order in which the events were fired.
    const QStringList log = frame.EventLog();
    EXPECT_EQ(log.mid(log.indexOf("SC_MVCamCamClosed")),
        (QStringList { "SC_MVCamCamClosed", "SC_MVCamCamOpen", "SC_MVCamCamError", "SC_MVCamLiveStreamOn",
            "SC_MVCamLiveStreamOff", "SC_MVCamConnectionStatusChanged, OldStatus=1, NewStatus=2",
            "SC_MVCamInitialized", "SC_MVCamNotifyImageReady: " + GetProgramTempDir() + "sceye.jpg" }));
    EXPECT_EQ(log.first(), "TSceyeFrame.InitializeFrame");
}

TEST_F(SceyeFrameTest, FailedInitialisationLeavesTheScanButtonsDisabled)
{
    // Both lines come before openFrame: the code is copied into the camera, and the error dialog
    // already appears during the start sequence. The code returned by InitCamera is shown in
    // parentheses.
    initCode = 17;
    ui.answer(mrOk);
    TSceyeFrame& frame = openFrame();
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs().at(0).text, "Fehler beim Initialisieren von Sceye. (17)");
    EXPECT_FALSE(frame.BtnExecuteScan->isEnabled());
    EXPECT_FALSE(frame.BtnScanEx->isEnabled());
    // Setup stops at the failed initialisation, so the automatic detection is not switched on.
    EXPECT_FALSE(cam->calls.contains("SetAutoDetection(1)"));
}

// Bad input ends the capture with its error; the button and the cursor come back.
TEST_F(SceyeFrameTest, CaptureErrors)
{
    TSceyeFrame& frame = openFrame();
    frame.CoboxColorMode->setCurrentIndex(2);
    // Replaces the text of the selected entry with one that holds no number, so building the
    // parameter mask raises.
    frame.CoboxJpegQuality->setItemText(frame.CoboxJpegQuality->currentIndex(), QStringLiteral("gut"));
    EXPECT_THROW(frame.ExecuteScan(true), EZeError);
    EXPECT_TRUE(frame.BtnExecuteScan->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Capturing without options skips the unreadable quality text, so the missing page list is the
    // error that surfaces.
    frame.SetFrameImageEdit(nullptr);
    try {
        frame.ExecuteScan(false);
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), "Interner Fehler.: FFrameImageEdit not assigned");
    }
    EXPECT_TRUE(frame.BtnExecuteScan->isEnabled());

    // What the commands and the camera's events raise reaches the error display.
    frame.CoboxJpegQuality->setItemText(frame.CoboxJpegQuality->currentIndex(), QStringLiteral("100 %"));
    // One answer is queued for each dialog. The quality text was made readable again first;
    // otherwise the command would report that error instead of the missing list.
    ui.answer(mrOk);
    frame.ActExecuteScan->trigger();
    ui.answer(mrOk);
    cam->OnNotifyImageReady(QStringLiteral("x.jpg"));
    ASSERT_EQ(ui.dialogs().size(), 2u);
    for (const TaskDialogRequest& shown : ui.dialogs())
        EXPECT_EQ(shown.text, "Interner Fehler.: FFrameImageEdit not assigned");
    // The flag is set although taking over the picture failed, so code that waits for it does not
    // hang.
    EXPECT_TRUE(frame.ScanReady());
}

// A stored protection reaches the page list; the switches follow every change of their boxes,
// also the dialog's own unticking for a document type that is no PDF.
TEST_F(SceyeFrameTest, StoredProtectionAndSwitchesReachThePageList)
{
    // The formats must include ".pdf." for OCR to reach the list, and the options must be on disk
    // before openFrame reads them.
    m_config.OcrValidFormats = QStringLiteral(".pdf.");
    TSceyeOptions stored;
    stored.ProtectDoc = true;
    WriteSceyeOptions(SceyeOptionsFileName(), stored);
    TSceyeFrame& frame = openFrame();
    EXPECT_TRUE(frame.CBProtectPDF()->isChecked());
    EXPECT_TRUE(list.protectPdf);
    EXPECT_TRUE(list.ocrActive);
    frame.CBProtectPDF()->setChecked(false);
    frame.CBExecuteOCR->setChecked(false);
    EXPECT_FALSE(list.protectPdf);
    EXPECT_FALSE(list.ocrActive);
}

// The camera state is shown as one of four labelled pictures, "closed" until the camera speaks.
TEST_F(SceyeFrameTest, StatePictureFromCreation)
{
    // Never initialised, so the picture is checked before any camera exists.
    TSceyeFrame created;
    EXPECT_EQ(created.ShownPicture(), "ImageSceyeClosed");
    for (QLabel* p : { created.ImageSceyeClosed, created.ImageSceyeOpened, created.ImageSceyeOpenedLaser,
             created.ImageSceyeError })
        EXPECT_FALSE(p->text().isEmpty()) << p->objectName().toStdString();
    TSceyeFrame& frame = openFrame();
    // The laser box starts ticked, so one click unticks it and the picture changes to the one
    // without laser.
    frame.CBLaser->click();
    EXPECT_EQ(frame.ShownPicture(), "ImageSceyeOpened");
    cam->OnCamClosed();
    EXPECT_EQ(frame.ShownPicture(), "ImageSceyeClosed");
}

// The camera maker is an install point: a test that leaves a camera behind is named.
TEST(SceyeOptions, CameraFactoryIsAnInstallPoint)
{
    ASSERT_TRUE(kFramePointsRegistered);
    // The entry gives the install point's name, a step that leaves a camera factory behind, and a
    // check that it is gone: without a factory the control is reported as unavailable again.
    test::ExpectGuardNamesAndRestores({
        { "SceyeCameraFactory",
            [] {
                InstallSceyeCameraFactory([](QWidget*) {
                    return std::unique_ptr<ISceyeCamera>(std::make_unique<RecordingCamera>());
                });
            },
            [] {
                QString error;
                return !SceyeControlAvailable(error);
            } },
    });
}

// A camera that fails to close is logged; the options are written all the same.
TEST_F(SceyeFrameTest, FailureOnClosingIsLogged)
{
    TSceyeFrame& frame = openFrame();
    // Set after openFrame, because the factory passes on only initCode and ledStatus.
    cam->releaseError = QStringLiteral("Kamera weg");
    frame.FinalizeFrame();
    EXPECT_EQ(ui.errorLogLines().join(u'|'), "Sceye-Fehler beim Beenden:|Kamera weg");
    EXPECT_EQ(frame.Camera(), nullptr);
    EXPECT_TRUE(QFile::exists(iniName()));
}

TEST_F(SceyeFrameTest, InformationBoxAndLog)
{
    TSceyeFrame& frame = openFrame();
    ui.answer(mrOk);
    frame.ActSceyeInfo->trigger();
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs().at(0).title, "Sceye Information");
    EXPECT_EQ(ui.dialogs().at(0).text, "7738: 4th generation device\r\nFirmware: 4.1\r\nSN: SC-123");
    EXPECT_EQ(ui.dialogs().at(0).helpContext, 9200);
    frame.ActStartLive->trigger();
    frame.ActReInit->trigger();
    // Initialising again closes the control first and then repeats InitCamera and the automatic
    // detection; the light switches are not sent again, since the comparison runs to the end of
    // the list.
    EXPECT_EQ(cam->calls.mid(cam->calls.indexOf("StartLive")),
        (QStringList { "StartLive", "ExitControl", "InitCamera", "SetAutoDetection(1)" }));
    EXPECT_TRUE(frame.EventLog().contains("TSceyeFrame.ActStartLiveExecute"));
}

// The repeated capture passes the options on the first capture only and restores the animation.
TEST_F(SceyeFrameTest, RepeatedCapture)
{
    TSceyeFrame& frame = openFrame();
    frame.CoboxColorMode->setCurrentIndex(2);
    frame.ActAnimation->setChecked(false);
    cam->calls.clear();
    int ticks = 0;
    // Queued before the call because ActExecuteScanExecuteEx returns only after the form is
    // closed; the timer fires in the event loop running meanwhile. Captures are triggered
    // directly, so the test doesn't wait for intervals, and ticks proves that the lambda ran to
    // its end.
    QTimer::singleShot(0, [&] {
        TFormAutoScan* form = FormAutoScan();
        form->DoScan();
        form->DoScan();
        ticks = 2;
        form->BtnClose->click();
    });
    frame.ActExecuteScanExecuteEx();
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(list.pages.size(), 2u);
    EXPECT_EQ(cam->calls.first(), "SetAnimation(1,2)");
    EXPECT_EQ(cam->calls.filter("SetSaveDPI").size(), 1);
    EXPECT_EQ(cam->calls.last(), "SetAnimation(1,2)");
    // One call before the series, one among the options of the first capture and one at the end.
    // The second capture sends none, just as it sends no second SetSaveDPI.
    EXPECT_EQ(cam->calls.filter("SetAnimation(1,2)").size(), 3);
}

// Without a program-files folder the manual is the first "Handbuch-sceye*.pdf" in "Handbuch"
// beside the folder the camera software registered.
TEST_F(SceyeFrameTest, ManualFromTheRegisteredFolder)
{
    // Moves the per-user configuration into the test's folder, so that settings of the account
    // running the tests can't supply a manual.
    const test::ScopedEnv configHome("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")));
    EXPECT_EQ(FindSceyeManualFileName(), "");
    const QString sceye = m_dir.filePath(QStringLiteral("sceye"));
    {
        // The inner block destroys the registry object before the next search.
        TZeRegistry reg(HKEY_CURRENT_USER, true);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Silvercreations\\sceye\\Path"), true));
        // The search goes one level up from the registered folder: ".../sceye/bin/" leads to
        // ".../sceye/Handbuch". The bin folder itself is never created here.
        reg.WriteString(QStringLiteral("History"), sceye + QStringLiteral("/bin/"));
    }
    EXPECT_EQ(FindSceyeManualFileName(), "");
    ASSERT_TRUE(QDir().mkpath(sceye + QStringLiteral("/Handbuch")));
    const QString manual = sceye + QStringLiteral("/Handbuch/Handbuch-sceye-de.pdf");
    // An empty file is enough, since the manual is found by its name.
    QFile file(manual);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(FindSceyeManualFileName(), manual);
}

} // namespace
} // namespace zv
