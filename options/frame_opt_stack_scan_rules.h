#pragma once

// The rules of the stack splitting frame, without widgets: what the controls show for a
// profile's stack settings, what they write back, when they are complete, which controls are
// usable, and the separator sheet of the effective barcode.
//
// Thread rule: main thread only.

#include "database/custom_import_setting.h"
#include "foundation/res_text.h"

#include <QString>

namespace zv {

ZV_RESTEXT(rsStackStandardBarcode, "Code39,092401");
ZV_RESTEXT(rsStackPage, "Seite");
ZV_RESTEXT(rsStackPages, "Seiten");
ZV_RESTEXT(rsStackPagesUndecided, "Seite(n)");
ZV_RESTEXT(rsStackMissingDataTitle, "Fehlende Daten");
ZV_RESTEXT(rsStackMissingInput, "Machen Sie bitte Angaben im Eingabefeld \"%s\".");
ZV_RESTEXT(rsStackBarcodeCaption, "Barcode");
ZV_RESTEXT(rsStackForExample, "Zum Beispiel: \"%s\"");

// The help topic of the missing-data message of the separator sheet.
inline constexpr int StackMissingDataHelpContext = 21008;
// Bar width and narrow-to-wide ratio of the separator sheet.
inline constexpr int StackSheetBarWidth = 48;
inline constexpr int StackSheetRatio = 3;

// The radio choice of the frame.
enum class TStackChoice { PageCount, Manually, Barcode, Macro };

// What the frame's controls hold.
struct TStackScanControls {
    bool stackScanEnabled = true; // the owner may disable the box (scanners without feeder)
    bool stackScanChecked = false;
    TStackChoice choice = TStackChoice::Manually;
    int stackPageCount = 1; // SpinEditStackPagecount
    int manuallyPages = 2; // SpinEditManuallyPages
    bool standardBarcode = true;
    QString barcode; // CoboxBarcode's text
    QString macro;
    QString macroResult;

    // Splitting counts as on only while the box is enabled and checked.
    bool SplittingOn() const { return stackScanEnabled && stackScanChecked; }
};

// Which controls are usable and visible.
struct TStackControlStates {
    bool radiosEnabled = false;
    bool manualPagesEnabled = false;
    bool pageCountEnabled = false;
    bool standardBarcodeVisible = false; // also the print button
    bool barcodeComboVisible = false;
    bool macroPanelVisible = false;
    bool operator==(const TStackControlStates&) const = default;
};

// The controls for the settings; the box's enabled state is kept from `current`. Never fails.
TStackScanControls StackControlsFromSettings(
    const TStackScanSettings& settings, const TStackScanControls& current = {});
// Writes the controls into the settings: mode, PageCount where the mode sets it (else kept),
// the effective barcode, the macro and its result whatever the mode. Never fails.
void UpdateStackSettings(const TStackScanControls& controls, TStackScanSettings& settings);
// Whether the chosen mode has the data it needs.
bool StackSettingsComplete(const TStackScanControls& controls);
// The standard barcode while it is checked, else the combo's text.
QString EffectiveStackBarcode(const TStackScanControls& controls);
// The usable and visible controls.
TStackControlStates StackControlStates(const TStackScanControls& controls);
// "Seite" for 1, else "Seiten".
QString StackPageLabel(int pages);

// Prints a separator sheet of the barcode ("type,text[,resolution]", split at commas, double
// quotes grouping) through PrintBarcodeSeparatorSheet; a barcode of fewer than two parts shows
// the "Fehlende Daten" message instead and prints nothing. Returns whether printing was started.
// Errors of printing pass to the caller.
bool PrintStackSeparatorSheet(QWidget* owner, const QString& barcode);

} // namespace zv
