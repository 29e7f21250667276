// Units: frame_opt_stack_scan, frame_opt_stack_scan_rules

#include "foundation/settings/configuration.h"
#include "foundation/ui/printer_setup.h"
#include "options/frame_opt_stack_scan.h"
#include "tests/scanning/pdf_pages.h"
#include "tests/support/scripted_seams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace zv {
namespace {

// GoogleTest builds this fixture anew for every test, so control states left by one test never
// reach the next. Within a test the table rows share one frame, and a row must overwrite whatever
// the row before it left behind.
class FrameStackScan : public ::testing::Test {
protected:
    FrameStackScan()
    {
        frame.InitializeFrame();
        // Hooked up after InitializeFrame, so anything signalled while the controls are being
        // filled is not counted. The sender is ignored; only the number of notifications matters.
        frame.OnPropertyChange = [this](QObject*) { ++changes; };
    }

    // Declared before the frame, so it is built first and destroyed last, and dialogs the frame
    // opens find it in place.
    test::ScriptedSeams ui;
    TFrameOptStackScan frame;
    int changes = 0;
};

// What a profile shows and what saving it unchanged writes back, with the box enabled or not.
TEST_F(FrameStackScan, LoadAndUpdateKeepWhatTheModeDoesNotSet)
{
    // The first four fields are the input, the middle ones what the controls show after loading,
    // the last three what UpdateProfile writes.
    struct Case {
        TStackScan mode;
        int pageCount;
        const char* barcode;
        bool boxEnabled;
        // shown
        bool checked;
        // A pointer to member lets the table name a radio button without a frame at hand;
        // `frame.*c.radio` resolves it in the loop.
        QRadioButton* TFrameOptStackScan::*radio;
        // Takes the profile's page count only in mode stscPageCount (3 gives 3); the other modes
        // show 1, so count 7 with stscBarcode still shows 1.
        int stackPages;
        // Follows the page count for stscNone and stscManually (5 gives 5, 4 gives 4) and is 2 in
        // the other modes.
        int manualPages;
        // True when the profile's barcode is empty or equals "Code39,092401"; another text clears
        // the box.
        bool standard;
        // written back
        TStackScan savedMode;
        int savedPageCount;
        // With the standard box set, the standard text is written even where the profile held an
        // empty one; a custom text comes back as it was, third part included.
        const char* savedBarcode;
    };
    const Case cases[] = {
        { stscNone, 5, "", true, false, &TFrameOptStackScan::RBStackManually, 1, 5, true, stscNone, 5,
            "Code39,092401" },
        { stscPageCount, 3, "Code39,092401", true, true, &TFrameOptStackScan::RBStackPagecount, 3, 2, true,
            stscPageCount, 3, "Code39,092401" },
        { stscManually, 4, "Code25Int,77", true, true, &TFrameOptStackScan::RBStackManually, 1, 4, false,
            stscManually, 4, "Code25Int,77" },
        { stscBarcode, 7, "Code25Int,4711,300", true, true, &TFrameOptStackScan::RBStackBarcode, 1, 2, false,
            stscBarcode, 7, "Code25Int,4711,300" },
        { stscMacro, 9, "", true, true, &TFrameOptStackScan::RBStackMacro, 1, 2, true, stscMacro, 9,
            "Code39,092401" },
        // A box the owner disabled counts as off.
        { stscPageCount, 3, "", false, true, &TFrameOptStackScan::RBStackPagecount, 3, 2, true, stscNone, 3,
            "Code39,092401" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        // Set before loading, because the last row needs the box disabled while it is checked: the
        // radio and the page count 3 are still shown, but the saved mode becomes stscNone.
        frame.CBStackScan->setEnabled(c.boxEnabled);
        TCustomImportSetting profile;
        profile.StackScan.Mode = c.mode;
        profile.StackScan.PageCount = c.pageCount;
        profile.StackScan.Barcode = QString::fromLatin1(c.barcode);
        // Macro and MacroRes are filled in for all rows, not just stscMacro, to show that saving
        // in another mode does not lose them.
        profile.StackScan.Macro = u"{ImgReadBarcode:StackScanImg,1,BarType}"_s;
        profile.StackScan.MacroRes = u"TRENN"_s;
        frame.LoadFromProfile(profile);

        EXPECT_EQ(frame.CBStackScan->isChecked(), c.checked);
        EXPECT_TRUE((frame.*c.radio)->isChecked());
        EXPECT_EQ(frame.SpinEditStackPagecount->value(), c.stackPages);
        EXPECT_EQ(frame.SpinEditManuallyPages->value(), c.manualPages);
        EXPECT_EQ(frame.CBStandardBarcode->isChecked(), c.standard);

        TCustomImportSetting saved;
        // Seeded because not every mode writes a count. In the stscBarcode row the spin boxes show
        // 1 and 2, so the 7 read back can only be the value already in the target.
        saved.StackScan.PageCount = c.pageCount;
        frame.UpdateProfile(saved);
        EXPECT_EQ(saved.StackScan.Mode, c.savedMode);
        EXPECT_EQ(saved.StackScan.PageCount, c.savedPageCount);
        EXPECT_EQ(saved.StackScan.Barcode, QString::fromLatin1(c.savedBarcode));
        EXPECT_EQ(saved.StackScan.Macro, profile.StackScan.Macro);
        EXPECT_EQ(saved.StackScan.MacroRes, u"TRENN"_s);
        EXPECT_TRUE(frame.SettingsComplete());
    }
}

// The modes that need data, and the owner is told of every change.
TEST_F(FrameStackScan, SettingsCompleteAsTheChoiceNeeds)
{
    struct Case {
        bool boxChecked;
        QRadioButton* TFrameOptStackScan::*radio;
        bool standard;
        const char* barcode;
        const char* macro;
        const char* result;
        bool complete;
    };
    // The first three rows show that the macro mode needs both the macro and its result; the
    // fourth that an unchecked box needs nothing. A barcode must be given only when the standard
    // one is off, and counting pages asks for no text.
    const Case cases[] = {
        { true, &TFrameOptStackScan::RBStackMacro, true, "", "{Makro}", "", false },
        { true, &TFrameOptStackScan::RBStackMacro, true, "", "", "X", false },
        { true, &TFrameOptStackScan::RBStackMacro, true, "", "{Makro}", "X", true },
        { false, &TFrameOptStackScan::RBStackMacro, true, "", "", "", true },
        { true, &TFrameOptStackScan::RBStackBarcode, false, "", "", "", false },
        { true, &TFrameOptStackScan::RBStackBarcode, true, "", "", "", true },
        { true, &TFrameOptStackScan::RBStackPagecount, false, "", "", "", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.macro);
        frame.CBStackScan->setChecked(c.boxChecked);
        (frame.*c.radio)->setChecked(true);
        frame.CBStandardBarcode->setChecked(c.standard);
        frame.CoboxBarcode->setEditText(QString::fromLatin1(c.barcode));
        frame.CoboxMacro->setEditText(QString::fromLatin1(c.macro));
        // Taken after the other controls are set, so only the edits of EditResult below can raise
        // the count.
        const int before = changes;
        // QLineEdit signals a change only when the text differs. Going from the fourth row to the
        // fifth the result stays empty, so the "~" is put in first to force a real change before
        // the wanted text is set.
        frame.EditResult->setText(QString::fromLatin1(c.result) + u"~"_s);
        frame.EditResult->setText(QString::fromLatin1(c.result));
        EXPECT_GT(changes, before);
        EXPECT_EQ(frame.SettingsComplete(), c.complete);
    }
}

TEST_F(FrameStackScan, ControlStatesFollowTheChoice)
{
    struct Case {
        bool boxChecked;
        QRadioButton* TFrameOptStackScan::*radio;
        bool standard;
        TStackControlStates states;
    };
    const Case cases[] = {
        { false, &TFrameOptStackScan::RBStackBarcode, false, {} },
        { true, &TFrameOptStackScan::RBStackManually, true, { true, true, false, false, false, false } },
        { true, &TFrameOptStackScan::RBStackPagecount, true, { true, false, true, false, false, false } },
        { true, &TFrameOptStackScan::RBStackBarcode, true, { true, false, false, true, false, false } },
        { true, &TFrameOptStackScan::RBStackBarcode, false, { true, false, false, true, true, false } },
        { true, &TFrameOptStackScan::RBStackMacro, false, { true, false, false, false, false, true } },
    };
    for (const Case& c : cases) {
        frame.CBStackScan->setChecked(c.boxChecked);
        (frame.*c.radio)->setChecked(true);
        frame.CBStandardBarcode->setChecked(c.standard);
        // Called directly, with no sender, so the states are worked out from the final combination
        // even if none of the setters above changed anything.
        frame.StackPropertyChange(nullptr);
        const TStackControlStates& s = c.states;
        EXPECT_EQ(frame.RBStackMacro->isEnabled(), s.radiosEnabled);
        EXPECT_EQ(frame.SpinEditManuallyPages->isEnabled(), s.manualPagesEnabled);
        EXPECT_EQ(frame.SpinEditStackPagecount->isEnabled(), s.pageCountEnabled);
        // isHidden reads the widget's own flag. isVisible would be false for all children here,
        // since the frame itself is never shown.
        EXPECT_EQ(!frame.BtnPrintBarcode->isHidden(), s.standardBarcodeVisible);
        EXPECT_EQ(!frame.CoboxBarcode->isHidden(), s.barcodeComboVisible);
        EXPECT_EQ(!frame.PanelMacro->isHidden(), s.macroPanelVisible);
    }
}

TEST_F(FrameStackScan, PageLabelsSayPageOrPages)
{
    // Until a number is set the labels keep the neutral form; afterwards 1 gives "Seite" and 2
    // gives "Seiten", for each spin box on its own.
    EXPECT_EQ(frame.LabelStackPagecount->text(), u"Seite(n)"_s);
    EXPECT_EQ(frame.LabelManuallyPages2->text(), u"Seite(n)"_s);
    frame.SpinEditStackPagecount->setValue(2);
    frame.SpinEditManuallyPages->setValue(1);
    EXPECT_EQ(frame.LabelStackPagecount->text(), u"Seiten"_s);
    EXPECT_EQ(frame.LabelManuallyPages2->text(), u"Seite"_s);
    // Going back from 2 to 1 shows that the label follows in both directions.
    frame.SpinEditStackPagecount->setValue(1);
    EXPECT_EQ(frame.LabelStackPagecount->text(), u"Seite"_s);
}

// A custom barcode of three parts prints a sheet of its type and text; one without a comma
// prints nothing and says what is missing.
TEST_F(FrameStackScan, SeparatorSheetOrMissingData)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"blatt.pdf"_s);
    TConfiguration config;
    // SetConfiguration hands back the former pointer, which has to be kept because config is a
    // local of this test.
    TConfiguration* previousConfig = SetConfiguration(&config);
    int printed = 0;
    // Takes the place of the printer setup dialog: it counts the call, redirects the output to a
    // PDF file and returns true as if the user had accepted, so the sheet can be read back as
    // text.
    const PrinterSetupHandler previous = InstallPrinterSetupHandler([&](QPrinter& printer, QWidget*, bool) {
        ++printed;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });

    frame.CBStackScan->setChecked(true);
    frame.RBStackBarcode->setChecked(true);
    frame.CBStandardBarcode->setChecked(false);
    frame.CoboxBarcode->setEditText(u"Code25Int,4711,300"_s);
    frame.BtnPrintBarcodeClick();
    EXPECT_EQ(printed, 1);
    // value(0) gives an empty default when there is no page, so a sheet that was not written fails
    // the check instead of reading past the end.
    EXPECT_TRUE(test::pdfPageTexts(pdf).value(0).contains(u"Code25Int \"4711\""_s));

    frame.CoboxBarcode->setEditText(u"Code39"_s);
    // The answer has to be queued before the click, because the message opens and waits for its
    // result inside BtnPrintBarcodeClick.
    ui.answer(mrOk);
    frame.BtnPrintBarcodeClick();
    // Still 1: the missing part is noticed before the printer setup is asked.
    EXPECT_EQ(printed, 1);
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs().at(0).title, u"Fehlende Daten"_s);
    EXPECT_EQ(ui.dialogs().at(0).text,
        u"Machen Sie bitte Angaben im Eingabefeld \"Barcode\".\nZum Beispiel: \"Code39,092401\""_s);
    EXPECT_EQ(ui.dialogs().at(0).helpContext, 21008);

    // The handler captures locals by reference and the configuration pointer refers to one, so
    // both are put back before those locals go out of scope.
    InstallPrinterSetupHandler(previous);
    SetConfiguration(previousConfig);
}

} // namespace
} // namespace zv
