/*
 * Translates between the stored stack settings and the values of the frame's widgets, and derives
 * from those values what is shown, whether the input is complete and which barcode applies. The
 * functions work on plain structs and keep no state; only PrintStackSeparatorSheet acts outward,
 * with a message or a print. EffectiveStackBarcode is the common source for saving and checking,
 * so both see the same barcode.
 */
#include "options/frame_opt_stack_scan_rules.h"

#include "foundation/comma_text.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "scanning/barcodes/barcode_separator_sheet.h"

namespace zv {

TStackScanControls StackControlsFromSettings(
    const TStackScanSettings& settings, const TStackScanControls& current)
{
    TStackScanControls controls;
    controls.stackScanEnabled = current.stackScanEnabled;
    controls.stackScanChecked = settings.Mode != stscNone;
    switch (settings.Mode) {
    case stscBarcode:
        controls.choice = TStackChoice::Barcode;
        break;
    case stscPageCount:
        controls.choice = TStackChoice::PageCount;
        break;
    case stscMacro:
        controls.choice = TStackChoice::Macro;
        break;
    case stscNone:
    case stscManually:
        controls.choice = TStackChoice::Manually;
        break;
    }
    // One stored PageCount serves two modes. A count of 5 gives 5 and 2 for stscPageCount, but 1
    // and 5 for stscManually; stscNone counts as manual here.
    controls.stackPageCount = controls.choice == TStackChoice::PageCount ? settings.PageCount : 1;
    controls.manuallyPages = controls.choice == TStackChoice::Manually ? settings.PageCount : 2;
    controls.barcode = settings.Barcode;
    // An empty barcode also ticks the standard box, so a profile without one saves the standard
    // barcode text on the next update.
    controls.standardBarcode
        = settings.Barcode.isEmpty() || settings.Barcode == LoadResString(rsStackStandardBarcode);
    controls.macro = settings.Macro;
    controls.macroResult = settings.MacroRes;
    return controls;
}

void UpdateStackSettings(const TStackScanControls& controls, TStackScanSettings& settings)
{
    if (!controls.SplittingOn()) {
        // PageCount is left alone here and in the barcode and macro modes, as these have no count
        // of their own.
        settings.Mode = stscNone;
    } else {
        switch (controls.choice) {
        case TStackChoice::PageCount:
            settings.Mode = stscPageCount;
            settings.PageCount = controls.stackPageCount;
            break;
        case TStackChoice::Barcode:
            settings.Mode = stscBarcode;
            break;
        case TStackChoice::Macro:
            settings.Mode = stscMacro;
            break;
        case TStackChoice::Manually:
            settings.Mode = stscManually;
            settings.PageCount = controls.manuallyPages;
            break;
        }
    }
    // Written in every mode, even with splitting off, so the texts are still there when the user
    // returns to that mode.
    settings.Barcode = EffectiveStackBarcode(controls);
    settings.Macro = controls.macro;
    settings.MacroRes = controls.macroResult;
}

bool StackSettingsComplete(const TStackScanControls& controls)
{
    if (!controls.SplittingOn())
        return true;
    switch (controls.choice) {
    case TStackChoice::Barcode:
        return !EffectiveStackBarcode(controls).isEmpty();
    case TStackChoice::Macro:
        return !controls.macro.isEmpty() && !controls.macroResult.isEmpty();
    case TStackChoice::PageCount:
    case TStackChoice::Manually:
        return true;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new choice is not handled.
    return true;
}

QString EffectiveStackBarcode(const TStackScanControls& controls)
{
    return controls.standardBarcode ? LoadResString(rsStackStandardBarcode) : controls.barcode;
}

TStackControlStates StackControlStates(const TStackScanControls& controls)
{
    const bool on = controls.SplittingOn();
    TStackControlStates states;
    states.radiosEnabled = on;
    states.manualPagesEnabled = on && controls.choice == TStackChoice::Manually;
    states.pageCountEnabled = on && controls.choice == TStackChoice::PageCount;
    states.standardBarcodeVisible = on && controls.choice == TStackChoice::Barcode;
    // Builds on the line above: the free barcode entry can show only where the standard box shows
    // and is not ticked.
    states.barcodeComboVisible = states.standardBarcodeVisible && !controls.standardBarcode;
    states.macroPanelVisible = on && controls.choice == TStackChoice::Macro;
    return states;
}

QString StackPageLabel(int pages)
{
    return LoadResString(pages == 1 ? rsStackPage : rsStackPages);
}

bool PrintStackSeparatorSheet(QWidget* owner, const QString& barcode)
{
    const QStringList parts = SplitStrictCommaText(barcode);
    // "Code39,092401" gives the type Code39 and the text 092401. "Code39" alone has one part, so
    // the message appears and nothing is printed.
    if (parts.size() < 2) {
        const QString text
            = SafeFormat(LoadResString(rsStackMissingInput), { LoadResString(rsStackBarcodeCaption) }) + u'\n'
            + SafeFormat(LoadResString(rsStackForExample), { LoadResString(rsStackStandardBarcode) });
        MessageDlgTitled(owner, LoadResString(rsStackMissingDataTitle), text, TMsgDlgType::mtInformation,
            TMsgDlgButtons { TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp }, StackMissingDataHelpContext,
            TMsgDlgBtn::mbOK);
        return false;
    }
    PrintBarcodeSeparatorSheet(parts.at(0), parts.at(1), StackSheetBarWidth, StackSheetRatio);
    return true;
}

} // namespace zv
