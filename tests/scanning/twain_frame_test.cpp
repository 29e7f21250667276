/*
 * Exercises the scanner frame through its public controls and checks what reaches the page list,
 * the dialogs and the settings stored per source. The fixture supplies a SANE test backend with
 * the sources "test:0" and "test:1", a page list that records what it is given, and scripted
 * answers for message boxes. A typical test opens a frame, picks a source, which creates the
 * scanner and fills the controls, then changes controls and scans. Checks on a running scan hang
 * on the progress bar's valueChanged signal, which arrives while ExecuteScan() is still on the
 * stack. Answers have to be queued before the call that raises the dialog, and the dialogs seen
 * add up over the whole test.
 */
#include "foundation/exit_step.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ze_registry.h"
#include "foundation/ze_error.h"
#include "scanning/frames/image_frame.h"
#include "scanning/frames/twain_frame.h"
#include "scanning/frames/twain_frame_settings.h"
#include "scanning/scanners/custom_scanner.h"
#include "scanning/scanners/page_format.h"
#include "tests/scanning/recording_page_list.h"
#include "tests/scanning/sane_test_backend.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_seams.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace zv {
namespace {

const QString kOcrQuestion
    = QStringLiteral("Für eine gute OCR-Texterkennung empfehlen wir eine Auflösung von "
                     "mindestens 300dpi.\nMöchten Sie trotzdem fortfahren?");

// Members are built in the order declared and destroyed in reverse, and the tests depend on it:
// the temporary directory has to exist before its path is used, and the page list has to outlive
// the frame that points to it.
class TwainFrameTest : public ::testing::Test {
protected:
    // Puts the fixture's own configuration in force and keeps the former one for TearDown(). The
    // configuration is passed by pointer, so a test can still change m_config and have the next
    // frame it opens follow the change.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_config.CommonFilesPath = m_dir.path() + u'/';
        m_config.OcrSoftware = ocrTesseract;
        m_previous = SetConfiguration(&m_config);
        FreePageFormats();
    }
    void TearDown() override
    {
        // The frame goes first, while the configuration it was opened under is still in force and
        // the page list still exists.
        m_frame.reset();
        FreePageFormats();
        SetConfiguration(m_previous);
    }

    // A frame beside the page list, initialised and shown as the dialog does it.
    TTwainFrame& openFrame(bool withPageList = true)
    {
        // The new frame is constructed before the assignment destroys the old one. A reference
        // returned by an earlier call is dead from here on, so a test that opens several frames
        // must take the new reference each time.
        m_frame = std::make_unique<TTwainFrame>();
        if (withPageList)
            m_frame->SetFrameImageEdit(&list);
        // The page list is attached before initialisation, since the frame hands over its progress
        // bar and switches to the list while it is being set up.
        m_frame->InitializeFrame();
        m_frame->ShowFrame();
        return *m_frame;
    }

    // Picks the source as the user does.
    void pick(const QString& source)
    {
        // A name that is not listed gives index -1 and clears the selection. Setting the index
        // from code does not emit QComboBox::activated, so the change handler is called directly
        // instead of relying on a signal.
        m_frame->CoboxSource->setCurrentIndex(m_frame->CoboxSource->findText(source));
        m_frame->CoboxSourceChange();
    }

    static QString readValue(const QString& source, const QString& name)
    {
        TZeRegistry reg(HKEY_CURRENT_USER, false);
        if (!reg.OpenKeyReadOnly(TwainFrameKeyName(source)))
            return QStringLiteral("<no key>");
        return reg.ValueExists(name) ? reg.ReadString(name, {}) : QStringLiteral("<none>");
    }

    // Declared first because the next member takes its path from it, and so removed last.
    QTemporaryDir m_dir;
    // Redirects the configuration directory before the members below are built, so that stored
    // settings stay within one test.
    test::ScopedEnv m_configHome { "XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")) };
    const test::SaneTestBackend m_backend;
    // Holds the queued answers and the list of dialogs shown. Because the list is never emptied
    // within a test, a size that stays the same proves that no further question came.
    test::ScriptedSeams ui;
    TConfiguration m_config;
    // Stands in for the dialog's page list: it keeps the pages and their scanned flags and has the
    // transfer and cut menu items as plain members that tests can tick.
    test::RecordingPageList list;
    std::unique_ptr<TTwainFrame> m_frame;

private:
    TConfiguration* m_previous = nullptr;
};

TEST_F(TwainFrameTest, CaptionsFollowShortcutUserInterfaceAndSignature)
{
    // The shortcut follows in brackets after two spaces, the dots mark that the device's dialog
    // may appear, and without a shortcut the brackets disappear as well.
    EXPECT_EQ(TwainScanCaption(QStringLiteral("F6"), false), "Scannen  [F6]");
    EXPECT_EQ(TwainScanCaption(QStringLiteral("F6"), true), "Scannen  [F6]...");
    EXPECT_EQ(TwainScanCaption(QString(), false), "Scannen");
    for (const bool sign : { false, true }) {
        // Set before openFrame(), because the caption of the protection box is chosen while the
        // frame is being set up.
        m_config.UserSignatureOptions.Enabled = sign;
        TTwainFrame& frame = openFrame();
        EXPECT_EQ(frame.CBProtectPDF()->text(), sign ? "&Dokument signieren" : "&Verschlüsseln");
        EXPECT_EQ(frame.LabelSource->text(), "&Scanner");
        EXPECT_EQ(frame.CBExecuteOCR->text(), "Volltextsuche e&rmöglichen");
        // Until a source says otherwise the device's dialog may be shown.
        EXPECT_EQ(frame.ActExecuteScan->text(), "Scannen  [F6]...");
        // Two keys trigger the scan, F6 and Ctrl+S; the caption names just the first.
        EXPECT_EQ(frame.ActExecuteScan->shortcuts().size(), 2);
        EXPECT_EQ(list.progressBar, frame.ProgressBar);
    }
}

// The stored last source is selected only when listed; "ScanSnap direct" never is.
TEST_F(TwainFrameTest, LastSourceIsSelectedWhenListed)
{
    struct Case {
        const char* stored;
        const char* selected;
    };
    // An empty expected name stands for no selection. The checks below test its first character,
    // so for "kein-scanner" they demand no scanner and a disabled scan command.
    const Case cases[] = { { "test:1", "test:1" }, { "ScanSnap direct", "" }, { "kein-scanner", "" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteTwainFrameKey({ QString::fromUtf8(c.stored), true, false, false });
        TTwainFrame& frame = openFrame();
        QStringList sources;
        for (int i = 0; i < frame.CoboxSource->count(); ++i)
            sources << frame.CoboxSource->itemText(i);
        EXPECT_EQ(sources, (QStringList { "test:0", "test:1" }));
        EXPECT_EQ(frame.CoboxSource->currentText(), QString::fromUtf8(c.selected));
        EXPECT_EQ(frame.Scanner() != nullptr, *c.selected != 0);
        EXPECT_EQ(frame.ActExecuteScan->isEnabled(), *c.selected != 0);
        // A stored source that is no longer listed is passed over silently, unlike one that is
        // picked and fails to open.
        EXPECT_TRUE(ui.dialogs().empty());
    }
}

TEST_F(TwainFrameTest, CapabilitiesFillTheControls)
{
    for (const bool all : { false, true }) {
        SCOPED_TRACE(all);
        // The last field is the "all options" switch; the empty source name makes the frame start
        // with nothing selected, so that pick() does the loading.
        WriteTwainFrameKey({ QString(), true, false, all });
        TTwainFrame& frame = openFrame();
        pick(QStringLiteral("test:0"));
        ASSERT_TRUE(frame.Scanner());
        // 150 is the device's current resolution, shown as edit text. It is not among the seven
        // list entries, which run 75, 100, 200, 300, 400, 500, 600.
        EXPECT_EQ(frame.CoboxResolutionX->currentText(), "150");
        EXPECT_EQ(frame.CoboxResolutionX->count(), 7);
        EXPECT_EQ(frame.CoboxResolutionX->itemText(6), "600");
        EXPECT_EQ(frame.CoboxPixelType->count(), 2);
        EXPECT_EQ(frame.CoboxPixelType->currentIndex(), 0);
        EXPECT_TRUE(frame.CBShowUserInterface->isEnabled());
        EXPECT_FALSE(frame.CBShowUserInterface->isChecked());
        EXPECT_FALSE(frame.CoboxResolutionX->isHidden());
        EXPECT_TRUE(frame.CBFeederEnabled->isEnabled());
        EXPECT_FALSE(frame.CBFeederEnabled->isChecked());
        // The test device has no duplex and no automatic feed: only "all options" lets the user
        // tick them.
        EXPECT_EQ(frame.CBDuplex->isEnabled(), all);
        EXPECT_EQ(frame.CBAutoFeed->isEnabled(), all);
        EXPECT_FALSE(frame.PopupMenuProperties->isEnabled());
    }
}

// Ticking "show the device's dialog" hides the setting controls and adds "..." to the caption.
TEST_F(TwainFrameTest, DeviceDialogHidesTheSettings)
{
    TTwainFrame& frame = openFrame();
    pick(QStringLiteral("test:0"));
    frame.CBShowUserInterface->click();
    // isHidden() reports whether the widget itself was hidden. isVisible() would also be false
    // when a parent is not on screen and would prove nothing here.
    for (QWidget* w : std::initializer_list<QWidget*> { frame.CoboxResolutionX, frame.CoboxPixelType,
             frame.CBFeederEnabled, frame.CBAutoFeed, frame.CBDuplex, frame.LabelResolutionX })
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_EQ(frame.ActExecuteScan->text(), "Scannen  [F6]...");
    frame.CBShowUserInterface->click();
    EXPECT_FALSE(frame.CoboxResolutionX->isHidden());
    EXPECT_EQ(frame.ActExecuteScan->text(), "Scannen  [F6]");
}

// The old source's key is written before the new scanner is made, every value of it; finalising
// writes the frame's key and the current source's.
TEST_F(TwainFrameTest, SourceSettingsAreSavedOnChangeAndFinalizeAndReadBack)
{
    std::vector<int> steps;
    // The watcher refers to the local vector, so it has to be replaced by the former one before
    // the test returns; the fixture destroys the frame only after that.
    const TExitStepWatcher previous = InstallExitStepWatcher([&](int step) { steps.push_back(step); });
    TTwainFrame& frame = openFrame();
    // Ticked beforehand so that the check after pick() shows the default being applied and not
    // merely an untouched box.
    list.xferMem.setChecked(true);
    pick(QStringLiteral("test:0"));
    // Met for the first time: the transfer its name calls for.
    EXPECT_FALSE(list.xferMem.isChecked());
    // Typing leaves the list index alone. It was -1 because 150 is not an entry, so "200" is later
    // stored with ItemIndex -1 although the list contains it; reading back has to go by the text.
    frame.CoboxResolutionX->setEditText(QStringLiteral("200"));
    frame.CoboxPixelType->setCurrentIndex(1);
    frame.CBFeederEnabled->setChecked(true);
    frame.CoboxFrame->setCurrentIndex(1);
    list.xferMem.setChecked(true);
    list.deviceProgress.setChecked(false);
    // Leaving test:0 is what writes its key; the values below are read while test:1 is selected.
    pick(QStringLiteral("test:1"));

    const QString a = QStringLiteral("test:0");
    struct Value {
        const char* name;
        const char* expected;
    };
    // Numbers and switches are compared in their stored text form, with 1 and 0 for on and off.
    // TransferMode is 2 because xferMem is ticked and would be 1 otherwise. CBAutoFeed.Enabled is
    // 1 with the feeder ticked, whereas a freshly picked test:0 leaves that box disabled.
    const Value values[] = {
        { "ShowTwainUI.Enabled", "1" },
        { "ShowTwainUI", "0" },
        { "CoboxResolutionX.Items", "75,100,200,300,400,500,600" },
        { "CoboxResolutionX.ItemIndex", "-1" },
        { "CoboxResolutionX.Text", "200" },
        { "CoboxPixelType.Enabled", "1" },
        { "CoboxPixelType.ItemIndex", "1" },
        { "CBFeederEnabled.Enabled", "1" },
        { "CBFeederEnabled.Checked", "1" },
        { "CBAutoFeed.Enabled", "1" },
        { "CBAutoFeed.Checked", "0" },
        { "CBDuplex.Enabled", "0" },
        { "CBDuplex.Checked", "0" },
        { "CoboxFrame.ItemIndex", "1" },
        { "TransferMode", "2" },
        { "ShowProgressbar", "0" },
    };
    for (const Value& v : values)
        EXPECT_EQ(readValue(a, QString::fromUtf8(v.name)), QString::fromUtf8(v.expected)) << v.name;
    // A source that has merely been picked has no key yet; it gets one when it is left or when the
    // frame is finalised.
    EXPECT_EQ(readValue(QStringLiteral("test:1"), QStringLiteral("TransferMode")), "<no key>");

    // Back to the first source: its values return.
    list.xferMem.setChecked(false);
    // This one step saves test:1 with the transfer item unticked just above, hence its mode 1, and
    // then loads test:0, which ticks the item again from its stored mode 2.
    pick(a);
    EXPECT_EQ(frame.CoboxResolutionX->currentText(), "200");
    EXPECT_EQ(frame.CoboxPixelType->currentIndex(), 1);
    EXPECT_TRUE(frame.CBFeederEnabled->isChecked());
    EXPECT_EQ(frame.CoboxFrame->currentIndex(), 1);
    EXPECT_TRUE(list.xferMem.isChecked());
    EXPECT_TRUE(list.deviceProgress.isEnabled());
    EXPECT_FALSE(list.deviceProgress.isChecked());
    EXPECT_EQ(readValue(QStringLiteral("test:1"), QStringLiteral("TransferMode")), "1");

    frame.CoboxResolutionX->setEditText(QStringLiteral("300"));
    frame.CBProtectPDF()->click();
    // Saves without a change of source: the resolution typed last, 300, has to replace the 200
    // stored earlier.
    frame.FinalizeFrame();
    InstallExitStepWatcher(previous);
    // The whole list is compared, so the order is fixed and the two changes of source before must
    // not have reported a step.
    EXPECT_EQ(steps, (std::vector<int> { 2121, 2122, 2123 }));
    EXPECT_EQ(frame.Scanner(), nullptr);
    EXPECT_EQ(readValue(a, QStringLiteral("CoboxResolutionX.Text")), "300");
    // Protection was switched on by the click above. OCR was never touched and had no stored key,
    // so its true is the frame's default.
    TTwainFrameKey key;
    ASSERT_TRUE(ReadTwainFrameKey(key, false));
    EXPECT_EQ(key.SourceName, a);
    EXPECT_TRUE(key.OcrActive);
    EXPECT_TRUE(key.ProtectDoc);
    EXPECT_FALSE(key.EnableAllOptions);
}

TEST_F(TwainFrameTest, TransferModeDefaultFollowsTheSourceName)
{
    struct Case {
        const char* name;
        int mode;
    };
    // The maker's name alone does not decide: "FUJITSU fi-7160" gets mode 2 but "fujitsu fi" mode
    // 1, and "brother mfc-L2700" gets 2 but "Brother DCP" 1.
    const Case cases[] = { { "FUJITSU fi-7160", 2 }, { "brother mfc-L2700", 2 }, { "Brother DCP", 1 },
        { "fujitsu fi", 1 }, { "test:0", 1 } };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(DefaultTwainTransferMode(name), c.mode) << c.name;
        // A stored key without the value reads the default.
        TZeRegistry reg(HKEY_CURRENT_USER, true);
        ASSERT_TRUE(reg.OpenKey(TwainFrameKeyName(name), true));
        // Writing an unrelated value makes the key exist, so the read succeeds and has to fill in
        // the missing transfer mode by itself.
        reg.WriteBool(QStringLiteral("ShowTwainUI"), false);
        TTwainSourceSettings s;
        ASSERT_TRUE(ReadTwainSourceSettings(name, s));
        EXPECT_EQ(s.TransferMode, c.mode) << c.name;
    }
}

TEST_F(TwainFrameTest, ResolutionAndCutRules)
{
    struct Res {
        const char* text;
        int dpi;
    };
    // Surrounding blanks are accepted; empty text, words, zero and negative numbers all give -1,
    // the one mark for "not usable".
    for (const Res& r : { Res { "300", 300 }, Res { " 75 ", 75 }, Res { "abc", -1 }, Res { "0", -1 },
             Res { "-5", -1 }, Res { "", -1 } })
        EXPECT_EQ(ParseTwainResolution(QString::fromUtf8(r.text)), r.dpi) << r.text;
    // A4 is 210 x 297 mm. At 300 dpi that is 210 / 25.4 * 300 = 2480.3 and 297 / 25.4 * 300 =
    // 3507.9 pixels, rounded to 2480 and 3508. One unusable resolution is enough to give (-1, -1),
    // that is no cut.
    EXPECT_EQ(DinA4AutoCut(300, 300), QPoint(2480, 3508));
    EXPECT_EQ(DinA4AutoCut(-1, 300), QPoint(-1, -1));
    EXPECT_EQ(DinA4AutoCut(300, 0), QPoint(-1, -1));
}

// A resolution that is no number or below 1 is cleared and the device's own is used.
TEST_F(TwainFrameTest, UnusableResolutionIsClearedAndNotSet)
{
    for (const char* text : { "abc", "0" }) {
        SCOPED_TRACE(text);
        list.pages.clear();
        TTwainFrame& frame = openFrame();
        pick(QStringLiteral("test:0"));
        frame.CoboxResolutionX->setEditText(QString::fromUtf8(text));
        // Called directly, ExecuteScan() skips the questions about OCR and palettes, which belong
        // to ActExecuteScanExecute(). That is why scans with a low resolution and OCR ticked need
        // no queued answer here.
        frame.ExecuteScan();
        EXPECT_EQ(frame.CoboxResolutionX->currentText(), "");
        ASSERT_EQ(list.pages.size(), 1u);
        // 150 is what the device had before, so the rejected text never reached it.
        EXPECT_EQ(list.pages.at(0)->ImgDPI, 150);
        EXPECT_TRUE(list.scanned.at(0));
    }
}

// With OCR ticked and 200 dpi the question comes once per showing; 300 dpi asks nothing.
TEST_F(TwainFrameTest, OcrQuestionOncePerShowing)
{
    TTwainFrame& frame = openFrame();
    pick(QStringLiteral("test:0"));
    frame.CoboxResolutionX->setEditText(QStringLiteral("200"));

    // No stops the scan and is not remembered: the next press asks again, which makes the second
    // dialog. Yes is remembered, so the third press scans without asking.
    ui.answer(mrNo);
    frame.ActExecuteScanExecute();
    EXPECT_TRUE(list.pages.empty());
    ASSERT_EQ(ui.dialogs().size(), 1u);
    const TaskDialogRequest& q = ui.dialogs().at(0);
    EXPECT_EQ(q.dialogName, "InfoBestScanOptionsForOCR");
    EXPECT_EQ(q.title, "Volltextsuche ermöglichen");
    EXPECT_EQ(q.text, kOcrQuestion);
    EXPECT_EQ(q.helpContext, 1028);
    EXPECT_EQ(q.defaultButton, TMsgDlgBtn::mbYes);
    EXPECT_TRUE(q.persistent);

    ui.answer(mrYes);
    frame.ActExecuteScanExecute();
    EXPECT_EQ(list.pages.size(), 1u);
    frame.ActExecuteScanExecute();
    EXPECT_EQ(list.pages.size(), 2u);
    EXPECT_EQ(ui.dialogs().size(), 2u);

    // Showing the frame again forgets the Yes, and the same 200 dpi bring up a third dialog.
    frame.ShowFrame();
    ui.answer(mrYes);
    frame.ActExecuteScanExecute();
    EXPECT_EQ(ui.dialogs().size(), 3u);
    // Yes accepts the low resolution as it is; the page is still scanned with 200 dpi and not
    // raised to 300.
    EXPECT_EQ(list.pages.at(2)->ImgDPI, 200);

    // Shown once more so that the question would be due again. Its absence is then owed to the 300
    // dpi and not to an earlier Yes.
    frame.ShowFrame();
    frame.CoboxResolutionX->setEditText(QStringLiteral("300"));
    frame.ActExecuteScanExecute();
    EXPECT_EQ(ui.dialogs().size(), 3u);
    EXPECT_EQ(list.pages.size(), 4u);
}

// A palette mode warns first (German texts only); Cancel stops the scan.
TEST_F(TwainFrameTest, PaletteModeWarnsBeforeTheScan)
{
    TTwainFrame& frame = openFrame();
    pick(QStringLiteral("test:0"));
    // The test device fills in two pixel types, so the palette entry is added by hand and lands at
    // index 2.
    frame.CoboxPixelType->addItem(QStringLiteral("Farbpalette"));
    frame.CoboxPixelType->setCurrentIndex(frame.CoboxPixelType->count() - 1);
    ui.answer(mrCancel);
    frame.ActExecuteScanExecute();
    EXPECT_TRUE(list.pages.empty());
    // OCR is ticked and the resolution is 150, so the OCR question would be due as well. A single
    // dialog shows that the palette warning comes first and that Cancel ends the command there.
    ASSERT_EQ(ui.dialogs().size(), 1u);
    const TaskDialogRequest& w = ui.dialogs().at(0);
    EXPECT_EQ(w.dialogName, "ScanWarningColorPalette");
    EXPECT_EQ(w.title, "Farbmodus");
    EXPECT_EQ(w.text,
        "Scannen mit Farbpaletten wird bei vielen Geräten nicht unterstützt. Verwenden Sie, insbesondere "
        "bei Problemen, besser den Modus \"RGB-Farben\".");
    EXPECT_EQ(w.helpContext, 8);
    EXPECT_EQ(w.buttons, (TMsgDlgButtons { TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel }));
}

// "Stopp" during a feeder scan ends it after the page being delivered; the pages go to the page
// list as scanned and the scan button comes back.
TEST_F(TwainFrameTest, FeederScanStopsAfterThePageBeingDelivered)
{
    for (const int pages : { 1, 3 }) {
        SCOPED_TRACE(pages);
        list.pages.clear();
        list.scanned.clear();
        TTwainFrame& frame = openFrame();
        pick(QStringLiteral("test:0"));
        // 75 dpi is the lowest resolution listed and keeps the pages small.
        frame.CoboxResolutionX->setEditText(QStringLiteral("75"));
        frame.CBFeederEnabled->setChecked(true);
        bool stopShown = false;
        QObject::connect(frame.ProgressBar, &QProgressBar::valueChanged, &frame, [&] {
            // Remembered in a flag because the two buttons have changed places again by the time
            // ExecuteScan() returns.
            stopShown = stopShown || (!frame.BtnCancelScan->isHidden() && frame.BtnExecuteScan()->isHidden());
            // ImageCount() counts the pages already finished. With pages = 3 the click comes when
            // it is 2, during the third page, which is still delivered; with pages = 1 it comes
            // during the first. The isEnabled() test avoids further clicks once the button is
            // disabled.
            if (frame.Scanner() && frame.Scanner()->ImageCount() == pages - 1
                && frame.BtnCancelScan->isEnabled())
                frame.BtnCancelScan->click();
        });
        frame.ExecuteScan();
        EXPECT_TRUE(stopShown);
        EXPECT_EQ(list.pages.size(), size_t(pages));
        EXPECT_EQ(std::count(list.scanned.begin(), list.scanned.end(), true), pages);
        EXPECT_FALSE(frame.BtnExecuteScan()->isHidden());
        EXPECT_TRUE(frame.BtnCancelScan->isHidden());
        EXPECT_EQ(frame.ProgressBar->value(), 0);
    }
}

// The program's own page list takes the scanned pages of a flatbed and of a feeder scan and
// lends the frame its menu items.
TEST_F(TwainFrameTest, ThePageListOfTheDialogTakesTheScannedPages)
{
    // Uses a real page list in place of the recording one, so the frame is put together by hand
    // instead of through openFrame().
    TImageFrame pageList;
    pageList.InitializeFrame();
    m_frame = std::make_unique<TTwainFrame>();
    m_frame->SetFrameImageEdit(&pageList);
    m_frame->InitializeFrame();
    m_frame->ShowFrame();
    pick(QStringLiteral("test:0"));
    m_frame->CoboxResolutionX->setEditText(QStringLiteral("75"));
    m_frame->ExecuteScan();
    EXPECT_EQ(pageList.GetImageCount(), 1);
    EXPECT_EQ(pageList.ExternalProgressBar, m_frame->ProgressBar);

    // Three pages from the feeder follow the first one, in the order scanned.
    m_frame->CBFeederEnabled->setChecked(true);
    QObject::connect(m_frame->ProgressBar, &QProgressBar::valueChanged, m_frame.get(), [this] {
        // The count starts anew with each scan: 2 means the third page of the feeder scan,
        // whatever the list already holds. The total is therefore 1 + 3 = 4, with the last page
        // current at index 3.
        if (m_frame->Scanner() && m_frame->Scanner()->ImageCount() == 2
            && m_frame->BtnCancelScan->isEnabled())
            m_frame->BtnCancelScan->click();
    });
    m_frame->ExecuteScan();
    ASSERT_EQ(pageList.GetImageCount(), 4);
    EXPECT_EQ(pageList.CurrImageIndex(), 3);
    // The frame is a fixture member and would outlive the local page list it points to, so it is
    // destroyed here first.
    m_frame.reset();
    pageList.FinalizeFrame();
}

// While a scan runs only "Stopp" is offered: every other control and command is disabled, a
// scan command, a source change, a refresh or the information from inside the scan do nothing,
// and each control gets its own state back afterwards.
TEST_F(TwainFrameTest, ScanOffersOnlyTheStopButton)
{
    TTwainFrame& frame = openFrame();
    pick(QStringLiteral("test:0"));
    frame.CoboxResolutionX->setEditText(QStringLiteral("75"));
    TCustomImageEnScanner* const scanner = frame.Scanner();
    ASSERT_TRUE(scanner);
    // A box that is disabled before the scan is needed for the last check of this test: restoring
    // must not simply enable everything.
    ASSERT_FALSE(frame.CBDuplex->isEnabled());
    const std::initializer_list<QWidget*> controls { frame.CoboxSource, frame.BtnSource,
        frame.CBShowUserInterface, frame.CoboxResolutionX, frame.CoboxPixelType, frame.CBFeederEnabled,
        frame.CBExecuteOCR, frame.CBProtectPDF(), frame.CoboxFrame };
    const std::initializer_list<QAction*> commands { frame.ActExecuteScan, frame.ActTwainRefresh,
        frame.ActTwainInfo, frame.PopupMenuSourceEnableAllOptions };
    bool inside = false;
    QObject::connect(frame.ProgressBar, &QProgressBar::valueChanged, &frame, [&] {
        // Setting the bar back to 0 also emits the signal, so values up to 0 are ignored. The flag
        // makes the checks run once and keeps them from being entered again by the commands called
        // below.
        if (inside || frame.ProgressBar->value() <= 0)
            return;
        inside = true;
        for (QWidget* w : controls)
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        for (QAction* a : commands)
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        EXPECT_TRUE(frame.BtnCancelScan->isEnabled());
        EXPECT_TRUE(frame.ActCancelScan->isEnabled());
        // Calling the handlers directly goes past the disabled actions, so they have to refuse by
        // themselves while a scan runs. The trigger() calls go through the actions, which Qt
        // ignores while they are disabled.
        frame.ActExecuteScanExecute();
        frame.CoboxSourceChange();
        frame.PopupMenuSourceEnableAllOptions->trigger();
        frame.ActTwainRefresh->trigger();
        frame.ActTwainInfoExecute();
        EXPECT_EQ(frame.Scanner(), scanner);
    });
    frame.ExecuteScan();
    // Without this the test would pass even if the signal never came and none of the checks inside
    // had run.
    EXPECT_TRUE(inside);
    EXPECT_FALSE(frame.Scanning());
    EXPECT_EQ(frame.Scanner(), scanner);
    // One page and no dialog: the nested scan command neither scanned nor complained.
    EXPECT_EQ(list.pages.size(), 1u);
    EXPECT_TRUE(ui.dialogs().empty());
    for (QWidget* w : controls)
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    for (QAction* a : commands)
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_FALSE(frame.CBDuplex->isEnabled());
}

// The dialog going away during a scan stops the scan after the page being delivered; the
// settings written are the controls' own and the scanner goes when the scan has returned.
TEST_F(TwainFrameTest, FinalisingDuringAScanCancelsIt)
{
    TTwainFrame& frame = openFrame();
    pick(QStringLiteral("test:0"));
    frame.CoboxResolutionX->setEditText(QStringLiteral("75"));
    frame.CBFeederEnabled->setChecked(true);
    bool finalised = false;
    QObject::connect(frame.ProgressBar, &QProgressBar::valueChanged, &frame, [&] {
        if (finalised || frame.ProgressBar->value() <= 0)
            return;
        finalised = true;
        frame.FinalizeFrame();
        // The scan further up the stack is still working with the scanner, so finalising may only
        // ask it to stop. The object is released after the scan has returned, as checked below.
        EXPECT_NE(frame.Scanner(), nullptr);
    });
    frame.ExecuteScan();
    EXPECT_TRUE(finalised);
    EXPECT_EQ(frame.Scanner(), nullptr);
    // The page being delivered when the frame was finalised is not handed to the page list.
    EXPECT_TRUE(list.pages.empty());
    const QString source = QStringLiteral("test:0");
    // The controls were disabled for the scan when these values were written. Storing 1 shows that
    // the state from before the scan is saved, so the next session does not start with dead
    // controls.
    EXPECT_EQ(readValue(source, QStringLiteral("CBFeederEnabled.Enabled")), "1");
    EXPECT_EQ(readValue(source, QStringLiteral("CoboxPixelType.Enabled")), "1");
    EXPECT_EQ(readValue(source, QStringLiteral("CoboxResolutionX.Text")), "75");
}

// The OCR and protection switches follow every change of their boxes, also the dialog's own
// unticking for a document type that is no PDF.
TEST_F(TwainFrameTest, SwitchesFollowEveryChangeOfTheirBoxes)
{
    // Without a valid format the page list's OCR would stay off whatever the box says.
    m_config.OcrValidFormats = QStringLiteral(".pdf.");
    WriteTwainFrameKey({ QString(), true, true, false });
    TTwainFrame& frame = openFrame();
    EXPECT_TRUE(list.protectPdf);
    EXPECT_TRUE(list.ocrActive);
    // setChecked() emits toggled() but not clicked(), so the switches have to hang on the change
    // of state and not on the user's click.
    frame.CBProtectPDF()->setChecked(false);
    frame.CBExecuteOCR->setChecked(false);
    EXPECT_FALSE(list.protectPdf);
    EXPECT_FALSE(list.ocrActive);
    frame.CBProtectPDF()->setChecked(true);
    EXPECT_TRUE(list.protectPdf);
}

// An error in a handler of the frame reaches the error display and leaves no Qt handler.
TEST_F(TwainFrameTest, HandlerErrorsAreShown)
{
    TTwainFrame& frame = openFrame();
    // An exception must not travel through Qt's signal delivery, so the frame has to catch it
    // inside its handler and turn it into a dialog.
    frame.OnUpdateDocumentTypes = [] { throw EZeError(QStringLiteral("Dokumenttypen nicht lesbar")); };
    ui.answer(mrOk);
    frame.CBExecuteOCR->click();
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs().at(0).text, "Dokumenttypen nicht lesbar");
}

// A source that failed to open never had its settings loaded: a later change of source leaves
// its stored key as it was.
TEST_F(TwainFrameTest, FailedSourceKeepsItsStoredSettings)
{
    const QString failing = QStringLiteral("kein-scanner");
    {
        // The scope ends before the frame is opened, so the registry object is gone by the time
        // the source is tried.
        TZeRegistry reg(HKEY_CURRENT_USER, true);
        ASSERT_TRUE(reg.OpenKey(TwainFrameKeyName(failing), true));
        reg.WriteString(QStringLiteral("CoboxResolutionX.Text"), QStringLiteral("600"));
    }
    TTwainFrame& frame = openFrame();
    // The device list does not offer this name, so it is added by hand to have something that can
    // be picked and fails.
    frame.CoboxSource->addItem(failing);
    ui.answer(mrOk);
    pick(failing);
    ASSERT_EQ(ui.dialogs().size(), 1u);
    pick(QStringLiteral("test:0"));
    ASSERT_TRUE(frame.Scanner());
    EXPECT_EQ(readValue(failing, QStringLiteral("CoboxResolutionX.Text")), "600");
    // The key still lacks the values a save would have added, so nothing was written over it, not
    // even the controls' defaults.
    EXPECT_EQ(readValue(failing, QStringLiteral("CoboxPixelType.ItemIndex")), "<none>");
}

// "Liste aktualisieren" keeps the selected source and its scanner, so the next scan runs.
TEST_F(TwainFrameTest, RefreshKeepsTheSelectedSource)
{
    TTwainFrame& frame = openFrame();
    pick(QStringLiteral("test:1"));
    // Kept to prove identity: a refresh that closed and reopened the source would also leave a
    // scanner, but not this one.
    TCustomImageEnScanner* const scanner = frame.Scanner();
    ASSERT_TRUE(scanner);
    frame.ActTwainRefresh->trigger();
    EXPECT_EQ(frame.CoboxSource->count(), 2);
    EXPECT_EQ(frame.CoboxSource->currentText(), "test:1");
    EXPECT_EQ(frame.Scanner(), scanner);
    EXPECT_TRUE(frame.ActExecuteScan->isEnabled());
    frame.CoboxResolutionX->setEditText(QStringLiteral("75"));
    frame.ExecuteScan();
    EXPECT_EQ(list.pages.size(), 1u);
    EXPECT_TRUE(ui.dialogs().empty());
}

// F6 and Ctrl+S scan wherever the focus is in the dialog, also in its index fields.
TEST_F(TwainFrameTest, ScanKeysActAnywhereInTheDialog)
{
    // The dialog owns the frame here and destroys it at the end of the test, before the fixture's
    // page list. The member m_frame stays empty, so pick() cannot be used and the source is chosen
    // step by step.
    QWidget dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* field = new QLineEdit(&dialog);
    layout->addWidget(field);
    auto* frame = new TTwainFrame(&dialog);
    layout->addWidget(frame);
    frame->SetFrameImageEdit(&list);
    frame->InitializeFrame();
    frame->ShowFrame();
    frame->CoboxSource->setCurrentIndex(0);
    frame->CoboxSourceChange();
    frame->CoboxResolutionX->setEditText(QStringLiteral("75"));
    // The keys run the full scan command, which would ask about OCR at 75 dpi.
    frame->CBExecuteOCR->setChecked(false);
    dialog.show();
    // Qt matches shortcuts against the active window, so the dialog has to be active before keys
    // are sent. The focus stays in the line edit to show that the field does not swallow them.
    QApplication::setActiveWindow(&dialog);
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);
    QTest::keyClick(field, Qt::Key_F6);
    QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(list.pages.size(), 2u);
}

// The label, the list and the source button open the source menu on a right click.
TEST_F(TwainFrameTest, SourceMenuOnRightClick)
{
    TTwainFrame& frame = openFrame();
    for (QWidget* w :
        std::initializer_list<QWidget*> { frame.LabelSource, frame.CoboxSource, frame.BtnSource }) {
        // sendEvent() delivers at once and does not take ownership, so the event can live on the
        // stack. The menu has to open without blocking, or the call would not return to the check
        // below.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(1, 1), w->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(w, &click);
        EXPECT_TRUE(frame.PopupMenuSource->isVisible()) << w->objectName().toStdString();
        // Hidden again so that the check for the next widget cannot be met by the menu left open
        // here.
        frame.PopupMenuSource->hide();
    }
}

TEST_F(TwainFrameTest, DinA4CutUsesTheDriversResolution)
{
    TTwainFrame& frame = openFrame();
    pick(QStringLiteral("test:0"));
    frame.CoboxResolutionX->setEditText(QStringLiteral("300"));
    list.cutA4.setChecked(true);
    frame.ExecuteScan();
    // The same A4 size at 300 dpi as in the rule test, this time as it arrived at the scanner; it
    // can still be read after the scan.
    EXPECT_EQ(frame.Scanner()->AutoCut(), QPoint(2480, 3508));

    list.cutA4.setChecked(false);
    list.cutCustom.setChecked(true);
    // A custom cut is already in pixels and is passed on unchanged, whatever the resolution; the
    // page that arrives is 100 pixels wide.
    list.autoCutCustom = QPoint(100, 200);
    frame.ExecuteScan();
    EXPECT_EQ(frame.Scanner()->AutoCut(), QPoint(100, 200));
    EXPECT_EQ(list.pages.back()->ImgWidth, 100);
}

TEST_F(TwainFrameTest, ScannerInformationShowsTheDevicesLines)
{
    TTwainFrame& frame = openFrame();
    EXPECT_FALSE(frame.ActTwainInfo->isEnabled());
    pick(QStringLiteral("test:0"));
    ASSERT_TRUE(frame.ActTwainInfo->isEnabled());
    QStringList lines;
    // The expected text is taken from the scanner itself, so the test does not depend on what the
    // device reports, just on the lines being joined with line breaks.
    frame.Scanner()->GetScannerInfos(lines);
    ui.answer(mrOk);
    frame.ActTwainInfo->trigger();
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs().at(0).text, lines.join(u'\n'));
    EXPECT_EQ(ui.dialogs().at(0).title, "");
    EXPECT_EQ(ui.dialogs().at(0).type, TMsgDlgType::mtCustom);
}

TEST_F(TwainFrameTest, SourceThatFailsToOpenIsReportedAndDropped)
{
    TTwainFrame& frame = openFrame();
    frame.CoboxSource->addItem(QStringLiteral("kein-scanner"));
    ui.answer(mrOk);
    pick(QStringLiteral("kein-scanner"));
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs().at(0).text, "'kein-scanner' konnte nicht aktiviert werden.");
    EXPECT_EQ(ui.dialogs().at(0).type, TMsgDlgType::mtError);
    EXPECT_EQ(frame.Scanner(), nullptr);
    // The failed entry is taken out of the list, which goes from three back to two, and nothing is
    // selected in its place.
    EXPECT_EQ(frame.CoboxSource->currentIndex(), -1);
    EXPECT_EQ(frame.CoboxSource->count(), 2);
}

TEST_F(TwainFrameTest, ScanWithoutSourceOrPageList)
{
    TTwainFrame& frame = openFrame();
    ui.answer(mrOk);
    frame.ExecuteScan();
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs().at(0).text, "Wählen Sie bitte die Scanner.");

    // Replaces the first frame, so the reference above must not be used any more.
    TTwainFrame& bare = openFrame(false);
    pick(QStringLiteral("test:0"));
    // Caught by hand rather than with EXPECT_THROW because the message is checked too.
    try {
        bare.ExecuteScan();
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), "Interner Fehler.: FFrameImageEdit not assigned");
    }
    // The failed scan must not leave the frame in its scanning state with the scan button hidden.
    EXPECT_FALSE(bare.BtnExecuteScan()->isHidden());
}

// OCR follows the configuration: no OCR software disables the box and the page list's OCR; no
// valid formats keep the page list's OCR off.
TEST_F(TwainFrameTest, OcrSwitchFollowsTheConfiguration)
{
    struct Case {
        TOcrSoftware software;
        const char* formats;
        bool boxEnabled;
        bool listOcr;
    };
    // The box depends on the software alone, while the page list's OCR needs the software and a
    // valid format. The third case separates the two: the box stays enabled but the list's OCR is
    // off.
    const Case cases[] = { { ocrTesseract, ".pdf.", true, true }, { ocrNone, ".pdf.", false, false },
        { ocrTesseract, "", true, false } };
    for (const Case& c : cases) {
        m_config.OcrSoftware = c.software;
        m_config.OcrValidFormats = QString::fromUtf8(c.formats);
        int updates = 0;
        // Built by hand because the callback has to be in place before InitializeFrame(), which
        // openFrame() would already have run.
        m_frame = std::make_unique<TTwainFrame>();
        m_frame->SetFrameImageEdit(&list);
        m_frame->OnUpdateDocumentTypes = [&] { ++updates; };
        m_frame->InitializeFrame();
        m_frame->ShowFrame();
        EXPECT_EQ(m_frame->CBExecuteOCR->isEnabled(), c.boxEnabled);
        EXPECT_EQ(list.ocrActive, c.listOcr);
        // Asks for at least one update; how often the frame reports during set-up is left open.
        EXPECT_GT(updates, 0);
    }
}

} // namespace
} // namespace zv
