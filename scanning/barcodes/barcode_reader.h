#pragma once

// Reading barcodes from page images. Three ways, in this order: the external barcode program
// "ZEZXing" in the program's folder when it is installed, the PDF417 decoder when PDF417 is asked
// for, otherwise the linked-in decoder over every symbology.
//
// Barcodes are reported under the type names "CODE-39", "CODE-128", "I2/5", "EAN-8", "EAN-13",
// "UPC-A", "UPC-E", "PDF417" and "QR-Code", which BarcodeTypeFromStr knows; other symbologies
// keep the decoder's own name and count as bctUnknown. Book numbers are read as EAN-13, so a
// filter by bctISBN10 or bctISBN13 never matches.
//
// Result modes: 1 value, 2 type name, 3 "type=value at pos X x, Y y, width w, height h",
// 4 every value, 10 value as text, 11 value as number (PDF417: the decoded bytes as decimals).
//
// Thread rule: any thread, except that the external program works in the work folder's fixed
// file names (main thread only).

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include "database/barcode_types.h"
#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsBarcodeInvalidType, "ungültiger Typ \"%s\"");
ZV_RESTEXT(rsBarcodeInvalidParameter, "Es wurde ein ungültiger Parameter angegeben.");

// The result modes.
inline constexpr int kBarcodeValue = 1;
inline constexpr int kBarcodeType = 2;
inline constexpr int kBarcodeInfos = 3;
inline constexpr int kBarcodeValues = 4;
inline constexpr int kBarcodeValueAsString = 10;
inline constexpr int kBarcodeValueAsInteger = 11;

// The external program's name in the program's folder.
inline constexpr char kBarcodeProgramName[] = "ZEZXing";

class TBarcodeReader {
public:
    // Reads the barcodes of the image within rect (x, y, width, height in pixels; a zero width or
    // height: the whole image) into result by the result mode; barType bctUnknown takes every
    // type. imgExt (with dot; ".png" when empty or holding "/") is the format of the image handed
    // to the external program. True when a barcode was found, also when the type filter kept none of them.
    // The external program's start failure raises EZeError "Fehler <n> beim Ausführen von "<command>"."
    // after its temporary files are deleted; an image that cannot be written raises the file error
    // without starting it; an old result file that cannot be deleted counts as no result; a
    // program running longer than its time limit is ended and counts as no result.
    static bool ReadBarcodes(const QImage& bitmap, const QRect& rect, TBarcodeType barType, QStringList& result,
                             int resultMode, const QString& imgExt);
    // The PDF417 symbols of the image within rect: the list is cleared, each symbol adds one
    // line by the result mode (an unknown mode: "ungültiger Typ "<mode>" Es wurde ein ungültiger
    // Parameter angegeben."). Decoder failures end in false. True when the list holds a line.
    static bool ReadPdf417Barcodes(const QImage& bitmap, const QRect& rect, QStringList& result, int resultMode);

    // The folder searched for the external program (with trailing "/"); empty, the default: the
    // program's own folder.
    static void SetProgramFolder(const QString& folder);
    // The external program's time limit in seconds; 0, the default: a minute.
    static void SetProgramTimeLimit(int seconds);
};

}  // namespace zv
