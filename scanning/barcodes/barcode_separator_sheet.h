#pragma once

// The barcode separator sheet: one printed page with a barcode in its upper third and a few lines
// below the middle that say what the sheet is for. Put between the documents of a page stack, it
// tells the stack splitting where the next document begins.
//
// The bars are drawn from the decoder library's encoded pattern: Code 39 and Interleaved 2 of 5
// at the given narrow-to-wide ratio, the module-based symbologies (Code 128, EAN, UPC) in
// multiples of the narrow bar. No optional check character, no text under the bars.
//
// Thread rule: main thread only (the print dialog).

#include <vector>

#include <QRect>
#include <QSize>
#include <QString>

#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsBarcodeNotSupported, "%s wird nicht unterstützt");
ZV_RESTEXT(rsBarcodeNotEncodable, "Der Text \"%s\" lässt sich nicht als Barcode %s darstellen.");
ZV_RESTEXT(rsBarcodeRatioTooSmall,
           "Das Verhältnis der breiten zu den schmalen Strichen (%d) muss mindestens 2 betragen.");
ZV_RESTEXT(rsBarcodePosition, "Barcode-Position");
ZV_RESTEXT(rsBarcodeAreaTooSmall, "Der Bereich ist zu klein");
ZV_RESTEXT(rsSeparatorSheet, "Trennblatt");
ZV_RESTEXT(rsSeparatorSheetPrintFailed, "Der Druckauftrag \"%s\" konnte nicht begonnen werden.");
ZV_RESTEXT(rsSeparatorSheetPurpose, "Barcode-Trennblatt zur Separation beim Stapelscan und PDF-Import, ");
ZV_RESTEXT(rsSeparatorSheetOptions, "Siehe Menü \"Datei | Optionen | Einstellungen\", Seite \"Scannen | Profile\" und "
                                    "\"Importieren | Profile\".");
ZV_RESTEXT(rsSeparatorSheetSuggestion,
           "Der vorgeschlagene Barcode-Text \"092401\" steht für \"Ixa\". Der Text ist aber beliebig.");
ZV_RESTEXT(rsSeparatorSheetTip, "Tipp: Barcodes mit wenig Zeichen können größer gedruckt und besser erkannt werden.");
ZV_RESTEXT(rsSeparatorSheetHelp, "Hilfe: ");

// The help topic of the separator sheet's print dialog.
inline constexpr int kSeparatorSheetHelpContext = 21008;

// A separator sheet's barcode, fitted to its area of the page.
struct TSeparatorBarcode {
    QRect Area;                 // the barcode's rectangle, in the page's device pixels
    int BarWidth = 0;           // the narrow bar's width in thousandths of an inch, after fitting
    std::vector<int> Elements;  // bar, space, bar, ... each in narrow-bar widths; begins and ends with a bar
};

// Lays the barcode out on a page of `page` device pixels at dpiX pixels per inch: the type by
// one of the names "Code39", "Code128", "Code25Int", "EAN13", "EAN8", "UPCA", "UPCE" (any case),
// the area from a third to two thirds of the width and from a tenth to a third of the height,
// the bar width reduced from barWidth until the area is wider than 0.8 times the barcode (so the
// barcode may be up to 1.25 times the area's width; the sheet narrows it into the area).
// Raises EZeError "<name> wird nicht unterstützt" for another name, "Der Text ... lässt sich
// nicht als Barcode ... darstellen." for a text the symbology cannot hold (EAN and UPC take
// digits with or without their check digit, Interleaved 2 of 5 an even number of digits, Code 39
// and Code 128 at most 80 characters), "Das Verhältnis der breiten zu den schmalen Strichen (<n>)
// muss mindestens 2 betragen." for Code 39 and Interleaved 2 of 5 at a ratio below 2, and "Barcode-Position", a line break and "Der Bereich ist
// zu klein" when the bar width falls below 1.
TSeparatorBarcode LayoutSeparatorBarcode(const QString& typeName, const QString& text, int barWidth, int ratio,
                                         const QSize& page, int dpiX);

// Prints one separator sheet under the job title "Zevara-Trennblatt": shows the print dialog
// (help topic 21008) through the printer seam and prints nothing when it is cancelled; then lays
// the barcode out as LayoutSeparatorBarcode does on the chosen printer's page and raises its
// errors before the job begins; raises rsSeparatorSheetPrintFailed when the job cannot begin.
// The last text line is "Hilfe: " and the manual page "handbuch/stapelscan.html" below the
// installation's web address (admin.ini [Maker] WebAddress; the product's own site when it sets
// none). The texts and their metrics are settled before the job begins; a failure while painting
// ends the page, removes the file printed to, and is raised again (a job already handed to the
// print system cannot be withdrawn).
void PrintBarcodeSeparatorSheet(const QString& typeName, const QString& text, int barWidth, int ratio);

}  // namespace zv
