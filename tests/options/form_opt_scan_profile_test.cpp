// Units: form_opt_scan_profile, form_opt_scan_profile_rules

#include "foundation/settings/ini_file.h"
#include "options/form_opt_scan_profile.h"
#include "options/form_secure_user_rights.h"
#include "options/frame_opt_stack_scan.h"
#include "scanning/scanners/page_format.h"
#include "tests/options/options_test_support.h"
#include "tests/scanning/sane_test_backend.h"
#include "tests/support/scripted_seams.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace zv {
namespace {

// ---------------------------------------------------------------- rules without widgets

TEST(ScanProfileRules, PropertyStates)
{
    // The first two rows of members are the input, the last row holds the expected states.
    struct Case {
        const char* name;
        bool docType, ownsPdf, source, scanSnap, skew, stack;
        bool imageFormat, protect, fast, ok;
    };
    // The image format shows only if the document type does not own pdf and the source is no
    // ScanSnap, as rows two and three differ in just that result. Protection follows ownsPdf, the
    // fast box follows skew. OK needs a non-blank name, a document type, a source and a valid
    // stack setting; each of the last five rows breaks one of these.
    const Case cases[] = {
        { "Brief", true, true, true, false, true, true, false, true, true, true },
        { "Brief", true, false, true, false, false, true, true, false, false, true },
        { "Brief", true, false, true, true, true, true, false, false, false, true },
        { "", true, true, true, false, false, true, false, true, false, false },
        { "  ", true, true, true, false, false, true, false, true, false, false },
        { "Brief", false, false, true, false, false, true, true, false, false, false },
        { "Brief", true, true, false, false, false, true, false, true, false, false },
        { "Brief", true, true, true, false, false, false, false, true, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " pdf " << c.ownsPdf << " source " << c.source);
        const TScanPropertyStates s = ScanPropertyStates(
            { QString::fromUtf8(c.name), c.docType, c.ownsPdf, c.source, c.scanSnap, c.skew, c.stack });
        EXPECT_EQ(s.imageFormatVisible, c.imageFormat);
        EXPECT_EQ(s.protectPdfEnabled, c.protect);
        EXPECT_EQ(s.correctSkewFastEnabled, c.fast);
        EXPECT_EQ(s.okEnabled, c.ok);
    }
}

TEST(ScanProfileRules, AutomaticHint)
{
    TScanHintInput base;
    base.source = u"test:0"_s;
    base.paperText = u"A4"_s;
    base.pixelTypeText = u"Graustufen"_s;
    base.resolutionText = u"300"_s;
    base.docType = u"PDF-Dokument"_s;
    struct Case {
        TStackScan mode;
        int pages;
        bool showUI, duplex, protect, ocr, scanSnap;
        const char* expected;
    };
    // With showUI the driver dialog decides colour mode, duplex and resolution, so the hint drops
    // them: row three has duplex set and still reads "3 Seiten, A4, PDF-Dokument". The page count
    // matters only for stscPageCount, where 1 gives the singular; the 2 in the manual row is
    // ignored. For ScanSnap the resolution stands before "Duplex" and gets no "dpi".
    const Case cases[] = {
        { stscNone, 0, false, false, false, false, false,
            "[automatisch]test:0, ganzer Stapel, A4, Graustufen, 300dpi, PDF-Dokument" },
        { stscPageCount, 1, false, true, true, true, false,
            "[automatisch]test:0, 1 Seite, A4, Graustufen, Duplex, 300dpi, PDF-Datei verschlüsseln, OCR, "
            "PDF-Dokument" },
        { stscPageCount, 3, true, true, false, false, false,
            "[automatisch]test:0, 3 Seiten, A4, PDF-Dokument" },
        { stscManually, 2, false, false, false, false, false,
            "[automatisch]test:0, manuelle Stapeltrennung, A4, Graustufen, 300dpi, PDF-Dokument" },
        { stscMacro, 0, true, false, false, false, false,
            "[automatisch]test:0, Barcode-Trennung, A4, PDF-Dokument" },
        { stscBarcode, 0, false, true, false, false, true,
            "[automatisch]test:0, Barcode-Trennung, A4, Graustufen, 300, Duplex, Rotation, PDF-Dokument" },
    };
    for (const Case& c : cases) {
        TScanHintInput in = base;
        in.stackMode = c.mode;
        in.pageCount = c.pages;
        in.showUI = c.showUI;
        in.duplex = c.duplex;
        in.protectPdf = c.protect;
        // The caption carries a mnemonic ampersand that must not reach the hint. It is set in
        // every case, but only the case with protectPdf may show it.
        in.protectPdfCaption = u"&PDF-Datei verschlüsseln"_s;
        in.ocr = c.ocr;
        in.scanSnap = c.scanSnap;
        in.autoRotate = c.scanSnap;
        EXPECT_EQ(ScanAutomaticHint(in), QString::fromUtf8(c.expected));
    }
}

TEST(ScanProfileRules, ShortCutKeysAndClashes)
{
    // Thirty entries are three modifier groups of ten digits each; indexes 0, 19 and 20 pin the
    // start and the border between the second and third group.
    const QStringList items = ScanShortCutItems();
    ASSERT_EQ(items.size(), 30);
    EXPECT_EQ(items[0], u"Strg+0"_s);
    EXPECT_EQ(items[19], u"Strg+Alt+9"_s);
    EXPECT_EQ(items[20], u"Umsch+Strg+0"_s);

    struct Case {
        QKeyCombination key;
        TShortCutKeyAction action;
    };
    // A key without Ctrl or Alt is ignored, also with Shift, unless it is a function key; F1 is
    // excluded from those. The third row is the event that pressing Ctrl on its own produces. Test
    // means the key may be used once the clash check has passed.
    const Case cases[] = {
        { Qt::Key_Delete, TShortCutKeyAction::Clear },
        { Qt::Key_Backspace, TShortCutKeyAction::Ignore },
        { Qt::ControlModifier | Qt::Key_Control, TShortCutKeyAction::Ignore },
        { Qt::Key_A, TShortCutKeyAction::Ignore },
        { Qt::ShiftModifier | Qt::Key_A, TShortCutKeyAction::Ignore },
        { Qt::Key_F1, TShortCutKeyAction::Ignore },
        { Qt::Key_F5, TShortCutKeyAction::Test },
        { Qt::Key_F12, TShortCutKeyAction::Test },
        { Qt::ControlModifier | Qt::Key_1, TShortCutKeyAction::Test },
        { Qt::AltModifier | Qt::Key_X, TShortCutKeyAction::Test },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        EXPECT_EQ(ScanShortCutKeyAction(c.key), c.action);
    }

    const std::vector<TShortCutOwner> owners = {
        { u"Öffnen"_s, { QKeySequence(u"Ctrl+O"_s) } },
        { u"Scannen"_s, { QKeySequence(u"F9"_s), QKeySequence(u"Ctrl+1"_s) } },
    };
    // Ctrl+1 is the second sequence of its owner, so the search has to look at every sequence and
    // not only at the first.
    EXPECT_EQ(ScanShortCutOwner(Qt::ControlModifier | Qt::Key_1, owners), u"Scannen"_s);
    // No owner in the list has this combination: the rule itself reserves it for the main window.
    EXPECT_EQ(
        ScanShortCutOwner(Qt::ShiftModifier | Qt::ControlModifier | Qt::Key_B, owners), u"Hauptfenster"_s);
    EXPECT_FALSE(ScanShortCutOwner(Qt::Key_F5, owners).has_value());
    EXPECT_EQ(ScanShortCutText(Qt::ShiftModifier | Qt::ControlModifier | Qt::Key_F5), u"Umsch+Strg+F5"_s);
}

TEST(ScanProfileRules, OcrResolutionQuestion)
{
    struct Case {
        std::optional<TScannerType> type;
        bool ocr;
        const char* text;
        bool ask;
    };
    // The limit is 300: 299 asks, 300 does not. Only TWAIN and WIA sources with OCR switched on
    // ask, and without a source there is no question.
    const Case cases[] = {
        { sctTwain, true, "200", true },
        { sctTwain, true, "299", true },
        { sctTwain, true, "300", false },
        { sctTwain, true, "abc", false },
        { sctTwain, true, "", false },
        { sctTwain, false, "200", false },
        { sctWIA, true, "150", true },
        { sctScanSnap, true, "150", false },
        { std::nullopt, true, "150", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ScanOcrResolutionTooLow(c.type, c.ocr, QString::fromUtf8(c.text)), c.ask);
    }
    // Unreadable text becomes -1, which is below 300 as a number. The question has to exclude it
    // explicitly, or "abc" would count as too low.
    EXPECT_EQ(ScanResolutionOfText(u"abc"_s), -1);
    EXPECT_EQ(ScanResolutionOfText(u"200"_s), 200);
}

// The deskew boxes round trip; a ScanSnap profile always stores the feeder on, native transfer
// and no driver dialog; an image format the list does not offer is kept.
TEST(ScanProfileRules, ApplyValues)
{
    // The one stored number is spread over two check boxes, so both conversions have to agree for
    // each of the three values.
    for (const int skew : { 0, 1, 2 }) {
        const TScanSkewBoxes boxes = ScanSkewBoxesOf(skew);
        EXPECT_EQ(ScanCorrectSkewOf(boxes.correctSkew, boxes.fast), skew);
    }
    const QStringList formats = ScanImageFormatItems();
    EXPECT_FALSE(formats.isEmpty());
    // -1 means that the list does not offer the format; the next check shows that the lookup
    // ignores case.
    EXPECT_EQ(ScanImageFormatIndex(formats, u".wmf"_s), -1);
    EXPECT_GE(ScanImageFormatIndex(formats, u".PNG"_s), 0);

    QTemporaryDir dir;
    TScanProfile profile(dir.filePath(u"scan.ini"_s), u"A"_s);
    profile.ImageFormat = u".wmf"_s;
    TScanScannerValues sc;
    sc.type = sctScanSnap;
    // Set on purpose against the ScanSnap rule: the profile must end with ShowUI false all the
    // same.
    sc.showUI = true;
    sc.pixelType = 2;
    sc.resolutionFS = 3;
    TScanProfileValues v;
    // The display text for all computers is not stored as it stands; it becomes an empty computer
    // name.
    v.computerText = LoadResString(rsProfileAllComputers);
    v.archiveText = u"post.zesl"_s;
    // ScanSnapFormat comes from the document type: this one gives 2, the null pointer in the later
    // calls gives 1.
    const TScanDocType jpg { u"Bild"_s, false, true };
    ApplyScanProfileValues(u"ScanSnap direct"_s, sc, v, formats, &jpg, profile);
    EXPECT_TRUE(profile.ScanSettings.FeederEnabled);
    EXPECT_TRUE(profile.ScanSettings.AutoFeed);
    EXPECT_EQ(profile.ScanSettings.TransferMode, sctmNative);
    EXPECT_FALSE(profile.ShowUI);
    EXPECT_EQ(profile.ScanSettings.ResolutionFS, 3);
    EXPECT_EQ(profile.ScanSnapFormat, 2);
    EXPECT_EQ(profile.ImageFormat, u".wmf"_s);
    EXPECT_EQ(profile.Computer(), QString());
    EXPECT_EQ(profile.Archive(), u"post.zesl"_s);
    EXPECT_EQ(profile.MenuImageIndex, -1);

    // The reset drops the ScanSnap values, while the profile object is reused, so the second call
    // must overwrite what the first one left, such as the native transfer mode.
    sc = {};
    sc.type = sctTwain;
    sc.resolutionText = u"abc"_s;
    sc.xferMemory = true;
    v.imageFormatIndex = ScanImageFormatIndex(formats, u".png"_s);
    ApplyScanProfileValues(u"test:0"_s, sc, v, formats, nullptr, profile);
    // One text feeds both axes, so unreadable input sets both to -1.
    EXPECT_EQ(profile.ScanSettings.XRes, -1);
    EXPECT_EQ(profile.ScanSettings.YRes, -1);
    EXPECT_EQ(profile.ScanSettings.TransferMode, sctmMemory);
    EXPECT_EQ(profile.ScanSettings.PixelTypeInt, -1);
    // With no colour mode chosen, the kept one from the profile is stored; without a kept one the
    // result above is -1.
    sc.keptPixelType = 1;
    ApplyScanProfileValues(u"test:0"_s, sc, v, formats, nullptr, profile);
    EXPECT_EQ(profile.ScanSettings.PixelTypeInt, 1);
    EXPECT_EQ(profile.ImageFormat, u".png"_s);
    EXPECT_EQ(profile.ScanSnapFormat, 1);
}

// The profile's flags or EnableAllOptions enable the controls; the progress box is TWAIN's;
// splitting needs a feeder or ScanSnap; the ScanSnap menu image follows the source kind.
TEST(ScanProfileRules, CapabilitiesAndMenuImage)
{
    TScannerSettings flags;
    flags.CanSetFeederEnabled = true;
    // Only the feeder flag is set, so of the driver options just that one is enabled. It is also
    // what allows splitting the stack here.
    TScanCapabilityStates s = ScanCapabilityStates(flags, false, sctTwain);
    EXPECT_TRUE(s.feederEnabled);
    EXPECT_FALSE(s.autoFeedEnabled || s.duplexEnabled || s.pixelTypeEnabled);
    EXPECT_TRUE(s.progressEnabled && s.stackScanEnabled);
    // The true argument stands for EnableAllOptions and outweighs the missing flags. It does not
    // extend to the progress box, which stays off for WIA.
    s = ScanCapabilityStates({ .CanSetFeederEnabled = false }, true, sctWIA);
    EXPECT_TRUE(s.feederEnabled && s.autoFeedEnabled && s.duplexEnabled && s.pixelTypeEnabled);
    EXPECT_FALSE(s.progressEnabled);
    // No flag and no override: splitting is still allowed, because a ScanSnap needs no feeder flag
    // for it.
    s = ScanCapabilityStates({}, false, sctScanSnap);
    EXPECT_FALSE(s.feederEnabled);
    EXPECT_TRUE(s.stackScanEnabled);

    // The first argument is the index of the colour mode; 0 refuses the conversion just as -1, no
    // selection, does.
    EXPECT_FALSE(ScanConvertToBWAllowed(0, sctTwain));
    EXPECT_TRUE(ScanConvertToBWAllowed(1, sctTwain));
    EXPECT_TRUE(ScanConvertToBWAllowed(2, sctTwain));
    EXPECT_FALSE(ScanConvertToBWAllowed(-1, sctTwain));

    // 96 is the entry a ScanSnap source puts in place of the empty entry 0, and leaving ScanSnap
    // turns it back into 0. Any image the user picked, such as 5, survives the change in both
    // directions.
    const std::tuple<int, bool, int> cases[]
        = { { 0, true, 96 }, { 5, true, 5 }, { 96, false, 0 }, { 5, false, 5 } };
    for (const auto& [entry, snap, expected] : cases)
        EXPECT_EQ(ScanMenuImageEntryAfterSourceChange(entry, snap), expected) << entry << " " << snap;
}

// ---------------------------------------------------------------- the editor on SANE's test device

class ScanProfileForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The trailing slash is needed because scanIni() appends the file name directly.
        run.config.CommonFilesPath = run.dir.filePath(u"Gemeinsam"_s) + u'/';
        // Opening a file for writing does not create its folder, so the folder must exist before
        // writeScanIni() or a save.
        QDir().mkpath(run.config.CommonFilesPath);
        docTypes.types = { { u"PDF-Dokument"_s, true, false }, { u"Bild"_s, false, true } };
        // This type is the one a new profile starts with.
        docTypes.pdfType = u"PDF-Dokument"_s;
    }

    QString scanIni() const { return run.config.CommonFilesPath + u"scan.ini"_s; }

    // Replaces the whole file. It has to run before open(), which loads the section from it. The
    // assertion leaves only this helper and not the calling test, though the test is still marked
    // as failed.
    void writeScanIni(const QStringList& lines)
    {
        QFile file(scanIni());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((lines.join(u"\r\n"_s) + u"\r\n"_s).toUtf8());
    }

    // The name goes in before show(), so that the form has loaded the section of that name when
    // this returns. A name without a section gives a new profile. The caller owns the form and can
    // destroy it early with reset().
    std::unique_ptr<TFormOptScanProfile> open(const QString& name)
    {
        auto form = std::make_unique<TFormOptScanProfile>(nullptr, docTypes, nullptr);
        form->EditName->setText(name);
        form->show();
        return form;
    }

    QString key(const QString& section, const char* name) const
    {
        return TMemIniFile(scanIni()).ReadString(section, QLatin1String(name), u"<none>"_s);
    }

    // The fixture's members outlive the forms, which are locals of the test bodies; a form can
    // therefore use docTypes and the scripted dialogs until it is destroyed.
    test::SaneTestBackend sane;
    test::RunConfiguration run;
    test::ScriptedSeams ui;
    TScanDocTypes docTypes;
};

// A new profile: the defaults, OK waiting for name and source; choosing the device enables the
// controls its options allow; OK writes the keys those flags allow and an automatic hint, which
// the next opening shows as an empty field.
TEST_F(ScanProfileForm, NewProfileOnTheTestDevice)
{
    auto form = open(QString());
    EXPECT_TRUE(form->CBExecuteOCR->isChecked());
    EXPECT_TRUE(form->CBShowDialog->isChecked());
    EXPECT_FALSE(form->CBCorrectSkew->isChecked());
    // Preselected though disabled: it takes effect once the deskew box is checked, which also
    // enables it.
    EXPECT_TRUE(form->CBCorrectSkewFast->isChecked());
    EXPECT_FALSE(form->CBCorrectSkewFast->isEnabled());
    EXPECT_EQ(form->CoboxMenuImage->currentIndex(), 0);
    EXPECT_EQ(form->CoboxMenuImage->currentText(), u"[Leer]"_s);
    EXPECT_EQ(form->CoboxApplName->currentText(), u"PDF-Dokument"_s);
    EXPECT_FALSE(form->CoboxImageFormat->isVisibleTo(form.get()));
    EXPECT_TRUE(form->CBProtectPDF->isEnabled());
    EXPECT_EQ(form->CoboxShortCut->count(), 30);
    EXPECT_EQ(form->CoboxSource->findText(u"ScanSnap direct"_s), -1);
    EXPECT_FALSE(form->BtnOk->isEnabled());

    // The blanks stay in the field while typing; OK trims them, so the section is later found as
    // "Brief".
    form->EditName->setText(u" Brief "_s);
    EXPECT_FALSE(form->BtnOk->isEnabled());
    const int device = form->CoboxSource->findText(u"test:0"_s);
    ASSERT_GE(device, 0);
    // Changing the index activates the device at once, so Scanner() is set without an event loop
    // in between.
    form->CoboxSource->setCurrentIndex(device);
    ASSERT_NE(form->Scanner(), nullptr);
    EXPECT_TRUE(form->BtnOk->isEnabled());
    // A name of blanks alone is no name: OK stays disabled and writes nothing.
    form->EditName->setText(u"   "_s);
    EXPECT_FALSE(form->BtnOk->isEnabled());
    // Calling the handler directly bypasses the disabled button, so the handler has to check the
    // name itself.
    form->BtnOkClick();
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_FALSE(QFile::exists(scanIni()));
    form->EditName->setText(u" Brief "_s);
    EXPECT_FALSE(form->PanelScannerTwainWia->isHidden());
    EXPECT_TRUE(form->PanelScannerScanSnap->isHidden());
    // The device has a feeder and settable modes, no duplex and no automatic feed.
    EXPECT_TRUE(form->CBFeederEnabled->isEnabled());
    EXPECT_FALSE(form->CBDuplex->isEnabled());
    EXPECT_FALSE(form->CBAutoFeed->isEnabled());
    EXPECT_TRUE(form->CoboxPixelType->isEnabled());
    EXPECT_EQ(form->CoboxPixelType->count(), 2);
    EXPECT_TRUE(form->CBConvertToBW->isEnabled());
    EXPECT_TRUE(form->CBShowScannerProgress->isEnabled());
    // Enabled because the device's feeder can be set, which splitting needs on a source other than
    // ScanSnap.
    EXPECT_TRUE(form->FrameOptStackScan->CBStackScan->isEnabled());

    // The list has two entries, so its indexes are 0 and 1. The key read back below is "2", hence
    // the entry's own value is stored and not its position.
    form->CoboxPixelType->setCurrentIndex(form->CoboxPixelType->findText(u"RGB-Farben"_s));
    // OCR is on by default, and 300 is the lowest resolution that passes without the OCR question;
    // none is scripted here.
    form->CoboxResolutionX->setCurrentText(u"300"_s);
    form->CBFeederEnabled->setChecked(true);
    form->BtnOkClick();
    ASSERT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(form->EditName->text(), u"Brief"_s);
    EXPECT_EQ(key(u"Brief"_s, "SourceName"), u"test:0"_s);
    EXPECT_EQ(key(u"Brief"_s, "PixelType"), u"2"_s);
    EXPECT_EQ(key(u"Brief"_s, "FeederEnabled"), u"1"_s);
    EXPECT_EQ(key(u"Brief"_s, "AutoFeed"), QString());
    EXPECT_EQ(key(u"Brief"_s, "Duplex"), QString());
    EXPECT_EQ(key(u"Brief"_s, "ResolutionX"), u"300"_s);
    EXPECT_EQ(key(u"Brief"_s, "Field_applname"), u"PDF-Dokument"_s);
    // No stack splitting was chosen, which the hint calls "ganzer Stapel".
    EXPECT_TRUE(key(u"Brief"_s, "Hint").startsWith(u"[automatisch]test:0, ganzer Stapel, "_s));
    // The first editor is gone before the second opens, so the values checked next can only come
    // from the file.
    form.reset();

    auto again = open(u"Brief"_s);
    // The prefix "[automatisch]" marks a generated hint. The field hides it, so that it is not
    // mistaken for text the user typed.
    EXPECT_EQ(again->EditHint->text(), QString());
    EXPECT_EQ(again->CoboxSource->currentText(), u"test:0"_s);
    EXPECT_EQ(again->CoboxPixelType->currentText(), u"RGB-Farben"_s);
    EXPECT_EQ(again->CoboxResolutionX->currentText(), u"300"_s);
}

// With EnableAllOptions in FrameTwain.ini every scanner option is enabled and stored.
TEST_F(ScanProfileForm, EnableAllOptionsStoresEverything)
{
    TMemIniFile twain(run.config.UserSettingsPath() + u"FrameTwain.ini"_s);
    twain.WriteBool(u"Options"_s, u"EnableAllOptions"_s, true);
    // TMemIniFile keeps changes in memory until this call, and the form needs them on disk when it
    // opens.
    twain.UpdateFile();
    writeScanIni({ u"[Alt]"_s, u"SourceName=test:0"_s });
    auto form = open(u"Alt"_s);
    EXPECT_TRUE(form->EnableAllTwainOptions());
    EXPECT_TRUE(form->CBAutoFeed->isEnabled());
    EXPECT_TRUE(form->CBDuplex->isEnabled());
    EXPECT_TRUE(form->CoboxPixelType->isEnabled());
    form->BtnOkClick();
    ASSERT_EQ(form->result(), QDialog::Accepted);
    // The test device can set neither automatic feed nor duplex, and in a plain new profile both
    // keys are empty. Real values here show that the override also governs what is written.
    EXPECT_EQ(key(u"Alt"_s, "AutoFeed"), u"1"_s);
    EXPECT_EQ(key(u"Alt"_s, "Duplex"), u"0"_s);
    EXPECT_EQ(key(u"Alt"_s, "FeederEnabled"), u"1"_s);
}

// A stored profile without its device's flags: loading keeps the controls that its keys do not
// hold disabled; deskew 2, an image format outside the list and the box values come back as
// stored.
TEST_F(ScanProfileForm, StoredValuesComeBackUnchanged)
{
    // The section holds no flags and no PixelType, although the device offers both. That is why
    // the colour mode and the feeder stay disabled below until the source is chosen anew.
    writeScanIni({ u"[Alt]"_s, u"SourceName=test:0"_s, u"CorrectSkew=2"_s, u"ImageFormat=.wmf"_s,
        u"ShowUserInterface=1"_s, u"TransferMode=2"_s, u"ShowProgressbar=0"_s, u"Field_applname=Bild"_s,
        u"Computer=pc7"_s, u"Users=(zeAdmin)"_s });
    auto form = open(u"Alt"_s);
    EXPECT_FALSE(form->CoboxPixelType->isEnabled());
    EXPECT_FALSE(form->CBFeederEnabled->isEnabled());
    EXPECT_TRUE(form->CBCorrectSkew->isChecked());
    EXPECT_FALSE(form->CBCorrectSkewFast->isChecked());
    EXPECT_EQ(form->CoboxApplName->currentText(), u"Bild"_s);
    EXPECT_TRUE(form->CoboxImageFormat->isVisibleTo(form.get()));
    // ".wmf" is not in the list, so nothing is selected; OK must read this as "keep the stored
    // format" and not as "no format".
    EXPECT_EQ(form->CoboxImageFormat->currentIndex(), -1);
    EXPECT_FALSE(form->CBProtectPDF->isEnabled());
    EXPECT_TRUE(form->CBShowUserInterface->isChecked());
    EXPECT_TRUE(form->CBXferMemory->isChecked());
    // The field shows a readable text for the token "(zeAdmin)"; saving has to write the token
    // again and not this text.
    EXPECT_EQ(form->EditUsers->text(), u"nur für ZE-Administrator"_s);
    EXPECT_EQ(form->CoboxComputer->currentText(), u"pc7"_s);
    // A hint typed by the user is stored as it is, without the prefix of the generated ones.
    form->EditHint->setText(u"Mein Hinweis"_s);
    form->BtnOkClick();
    ASSERT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(key(u"Alt"_s, "CorrectSkew"), u"2"_s);
    EXPECT_EQ(key(u"Alt"_s, "ImageFormat"), u".wmf"_s);
    EXPECT_EQ(key(u"Alt"_s, "ShowUserInterface"), u"1"_s);
    EXPECT_EQ(key(u"Alt"_s, "TransferMode"), u"2"_s);
    EXPECT_EQ(key(u"Alt"_s, "ShowProgressbar"), u"0"_s);
    EXPECT_EQ(key(u"Alt"_s, "Users"), u"(zeAdmin)"_s);
    EXPECT_EQ(key(u"Alt"_s, "Computer"), u"pc7"_s);
    EXPECT_EQ(key(u"Alt"_s, "Hint"), u"Mein Hinweis"_s);
    // The section held no such key: the 2 is derived from the document type "Bild" when saving.
    EXPECT_EQ(key(u"Alt"_s, "ScanSnapFormat"), u"2"_s);
    // The profile held no colour mode and none was chosen: it still holds none.
    EXPECT_EQ(key(u"Alt"_s, "PixelType"), u"-1"_s);
    // Saving over an existing file leaves a backup beside it.
    EXPECT_TRUE(QFile::exists(run.config.CommonFilesPath + u"scan.~ini"_s));
}

// A document type owning "pdf" hides the image format and offers protection; switching to one
// that does not unchecks it.
TEST_F(ScanProfileForm, DocumentTypeDecidesFormatAndProtection)
{
    // No scan.ini exists, so this is a new profile that starts with the PDF type and thus allows
    // the protection box to be used.
    auto form = open(u"Neu"_s);
    form->CBProtectPDF->setChecked(true);
    form->CoboxApplName->setCurrentText(u"Bild"_s);
    // Disabling alone would not do: a box that is disabled but still checked would keep its value.
    EXPECT_FALSE(form->CBProtectPDF->isChecked());
    EXPECT_FALSE(form->CBProtectPDF->isEnabled());
    EXPECT_TRUE(form->CoboxImageFormat->isVisibleTo(form.get()));
    form->CBCorrectSkew->setChecked(true);
    EXPECT_TRUE(form->CBCorrectSkewFast->isEnabled());
}

// A low resolution with OCR asks first; No keeps the dialog open and writes nothing. A name of
// another section asks before it is replaced.
TEST_F(ScanProfileForm, OcrQuestionAndOverwrite)
{
    // "Andere" gets keys that the form's profile does not have, so the end of the test can tell a
    // replaced section from a merged one.
    writeScanIni({ u"[Alt]"_s, u"SourceName=test:0"_s, u"[Andere]"_s, u"Hint=weg"_s, u"Extra=1"_s });
    auto form = open(u"Alt"_s);
    form->CoboxResolutionX->setCurrentText(u"200"_s);
    // The answer is scripted before the click, because BtnOkClick asks and evaluates it before
    // returning.
    ui.answer(mrNo);
    form->BtnOkClick();
    EXPECT_NE(form->result(), QDialog::Accepted);
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].title, u"Volltextsuche ermöglichen"_s);
    EXPECT_EQ(ui.dialogs()[0].dialogName, u"InfoBestScanOptionsForOCR"_s);
    // The section still lacks the key, which shows that the question comes before any writing.
    EXPECT_EQ(key(u"Alt"_s, "ResolutionX"), u"<none>"_s);

    // "abc" reads as -1 and raises no OCR question, so the next dialog can only be the one about
    // overwriting.
    form->CoboxResolutionX->setCurrentText(u"abc"_s);
    // Written in lower case on purpose: section names are compared without case, so this clashes
    // with "[Andere]".
    form->EditName->setText(u"andere"_s);
    ui.answer(mrNo);
    form->BtnOkClick();
    EXPECT_NE(form->result(), QDialog::Accepted);
    ASSERT_EQ(ui.dialogs().size(), 2u);
    EXPECT_EQ(ui.dialogs()[1].text, u"\"andere\" ist bereits vorhanden. Überschreiben?"_s);

    ui.answer(mrYes);
    form->BtnOkClick();
    ASSERT_EQ(form->result(), QDialog::Accepted);
    const TMemIniFile ini(scanIni());
    // One section is left: "Alt" disappears because its profile was renamed, and "Andere" is
    // replaced along with the spelling of its name.
    EXPECT_EQ(ini.ReadSections(), QStringList { u"andere"_s });
    EXPECT_EQ(key(u"andere"_s, "Extra"), u"<none>"_s);
    EXPECT_EQ(key(u"andere"_s, "ResolutionX"), u"-1"_s);
}

// Ctrl+1 of a main-window command is refused with "Nicht möglich"; "A" alone does nothing; F5 is
// taken; Delete clears.
TEST_F(ScanProfileForm, ShortCutField)
{
    auto form = open(u"Neu"_s);
    // Assigned after opening, which is early enough because the clash check reads the list when a
    // key is pressed.
    form->pMainFormActionList = { { u"Scannen"_s, { QKeySequence(u"Ctrl+1"_s) } } };
    QWidget* field = form->CoboxShortCut->lineEdit();
    // A known start value, so that a refused or ignored key can be recognised by the text staying
    // the same.
    form->CoboxShortCut->setCurrentText(u"Strg+2"_s);
    ui.answer(mrOk);
    QTest::keyClick(field, Qt::Key_1, Qt::ControlModifier);
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].title, u"Nicht möglich"_s);
    EXPECT_EQ(ui.dialogs()[0].text, u"\"Strg+1\" ist in \"Scannen\" bereits vorhanden."_s);
    EXPECT_EQ(form->CoboxShortCut->currentText(), u"Strg+2"_s);
    QTest::keyClick(field, Qt::Key_A);
    EXPECT_EQ(form->CoboxShortCut->currentText(), u"Strg+2"_s);
    QTest::keyClick(field, Qt::Key_F5);
    EXPECT_EQ(form->CoboxShortCut->currentText(), u"F5"_s);
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(form->CoboxShortCut->currentText(), QString());
    // The count is still that of the refused Ctrl+1: ignored, accepted and clearing keys all work
    // without a message.
    EXPECT_EQ(ui.dialogs().size(), 1u);
    // The context menu offers no paste, composed text stays out, an entry of the list is taken.
    QGuiApplication::clipboard()->setText(u"Hallo"_s);
    // Qt hands the menu to the caller, who has to delete it.
    const std::unique_ptr<QMenu> menu(form->CoboxShortCut->lineEdit()->createStandardContextMenu());
    // The entry is recognised by the shortcut after the tab in its label, since the label itself
    // depends on the language.
    const QString pasteKey = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (const QAction* action : menu->actions())
        EXPECT_FALSE(action->isEnabled() && action->text().endsWith(u'\t' + pasteKey))
            << action->text().toStdString();
    // Text from an input method arrives as a commit string and not as a key press, so filtering
    // keys alone would let it through.
    QInputMethodEvent compose;
    compose.setCommitString(u"Welt"_s);
    QApplication::sendEvent(field, &compose);
    EXPECT_EQ(form->CoboxShortCut->currentText(), QString());
    form->CoboxShortCut->setCurrentIndex(3);
    EXPECT_EQ(form->CoboxShortCut->currentText(), u"Strg+3"_s);
}

// A real keyboard sends Shift with a digit as the character above it, with the key's own code
// beside it: the digit counts, for the text and for the clash.
TEST_F(ScanProfileForm, ShiftedDigitsOfARealKeyboard)
{
    auto form = open(u"Neu"_s);
    form->pMainFormActionList = { { u"Zoomen"_s, { QKeySequence(u"Ctrl+Shift+1"_s) } } };
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        // Sent along as the native scan code of the event; together with the key it decides which
        // digit was meant.
        quint32 scanCode;
        const char* character;
        const char* text; // the field's text afterwards
        const char* clash; // the message shown, or empty
    };
    // In the first three rows the key names the shifted character, and the scan code gives the
    // digit: 10 with "!" counts as 1, 19 with "=" as 0, 12 with "§" as 3. The last two rows, 7 and
    // Q, already name the right key and must stay as they are. The first row clashes, so the field
    // keeps "Strg+2".
    const Case cases[] = {
        { Qt::Key_Exclam, Qt::ShiftModifier | Qt::ControlModifier, 10, "!", "Strg+2",
            "\"Umsch+Strg+1\" ist in \"Zoomen\" bereits vorhanden." },
        { Qt::Key_Equal, Qt::ShiftModifier | Qt::ControlModifier, 19, "=", "Umsch+Strg+0", "" },
        { Qt::Key_section, Qt::ShiftModifier | Qt::ControlModifier, 12, "§", "Umsch+Strg+3", "" },
        { Qt::Key_7, Qt::ControlModifier | Qt::AltModifier, 16, "7", "Strg+Alt+7", "" },
        { Qt::Key_Q, Qt::ControlModifier, 24, "q", "Strg+Q", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        form->CoboxShortCut->setCurrentText(u"Strg+2"_s);
        // The list of dialogs grows over all cases, so each case compares with the count before
        // its own key press.
        const size_t shown = ui.dialogs().size();
        if (*c.clash)
            ui.answer(mrOk);
        // Built by hand, because QTest::keyClick has no parameter for a native scan code.
        QKeyEvent press(QEvent::KeyPress, c.key, c.mods, c.scanCode, 0, 0, QString::fromUtf8(c.character));
        QApplication::sendEvent(form->CoboxShortCut->lineEdit(), &press);
        EXPECT_EQ(form->CoboxShortCut->currentText(), QString::fromUtf8(c.text));
        if (*c.clash) {
            ASSERT_EQ(ui.dialogs().size(), shown + 1);
            EXPECT_EQ(ui.dialogs().back().text, QString::fromUtf8(c.clash));
        } else {
            EXPECT_EQ(ui.dialogs().size(), shown);
        }
    }
}

// A source that cannot be activated is reported, leaves the list and keeps OK disabled.
TEST_F(ScanProfileForm, SourceThatCannotBeActivated)
{
    auto form = open(u"Neu"_s);
    // Added by hand, as the list is to hold an entry with no device behind it.
    form->CoboxSource->addItem(u"WIA: x"_s);
    // Must precede the selection: changing the index tries to activate the source and shows the
    // message within that call.
    ui.answer(mrOk);
    form->CoboxSource->setCurrentIndex(form->CoboxSource->findText(u"WIA: x"_s));
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].text, u"'WIA: x' konnte nicht aktiviert werden."_s);
    EXPECT_EQ(form->CoboxSource->currentIndex(), -1);
    EXPECT_EQ(form->CoboxSource->findText(u"WIA: x"_s), -1);
    // Only the failing entry is removed; the working device can still be chosen.
    EXPECT_GE(form->CoboxSource->findText(u"test:0"_s), 0);
    EXPECT_EQ(form->Scanner(), nullptr);
    // The name is filled in, so it is the lost source that keeps OK disabled.
    EXPECT_FALSE(form->BtnOk->isEnabled());
}

// The users button opens the shared visibility dialog, whose choice OK stores as its token; the
// editor frees the dialog when it goes.
TEST_F(ScanProfileForm, UsersThroughTheVisibilityDialog)
{
    writeScanIni({ u"[Alt]"_s, u"SourceName=test:0"_s });
    auto form = open(u"Alt"_s);
    // The section has no Users key, which is shown as visible to everyone.
    EXPECT_EQ(form->EditUsers->text(), u"für jeden"_s);
    QString title;
    // EditUsersPropertiesButtonClick blocks while the dialog is open, so the timer is queued first
    // and runs inside it. The captured title stays valid, since the call returns only after the
    // click on OK below.
    QTimer::singleShot(0, [&title] {
        TFormSecureUserRights* dialog = FormSecureUserRights();
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        dialog->RBNobody->setChecked(true);
        dialog->BtnOk->click();
    });
    form->EditUsersPropertiesButtonClick();
    EXPECT_TRUE(title.contains(u"Scan-Profil \"Alt\""_s)) << title.toStdString();
    EXPECT_EQ(form->EditUsers->text(), u"für niemanden"_s);
    form->BtnOkClick();
    ASSERT_EQ(form->result(), QDialog::Accepted);
    // The field shows a German text, the file gets the token, as with "(zeAdmin)" in the stored
    // profile.
    EXPECT_EQ(key(u"Alt"_s, "Users"), u"(Nobody)"_s);
    form.reset();
    // The accessor must give null once the editor is destroyed; a stale pointer here would lead
    // the next caller to a deleted dialog.
    EXPECT_EQ(FormSecureUserRights(), nullptr);
}

} // namespace
} // namespace zv
