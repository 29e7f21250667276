#pragma once

// One captured page image: the encoded bytes of an image file (in memory or in the item's own
// temporary file) with its format, resolution, size, scan frame and comment. Every operation
// decodes the page it needs, works on the decoded bitmap and, when it changes the image, encodes
// it back into the item's bytes in the item's format.
//
// Thread rule: an item is used by one thread at a time. Its operations read the settings given
// with UseSettings, else the run's configuration (main thread only).

#include <memory>
#include <optional>

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include "database/barcode_types.h"
#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"
#include "scanning/ocr/ocr_engines.h"
#include "scanning/pages/image_io.h"

class QIODevice;

namespace zv {

ZV_RESTEXT(rsImageFormatNotSupported, "Grafikformat \"%s\" wird nicht unterstützt.");
ZV_RESTEXT(rsCorrectSkew, "geraderücken");

// A rectangle by its four edges (a scan frame in millimetres, or a zone).
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    friend bool operator==(const TRect&, const TRect&) = default;
};

// The frame of a page scanned without one.
inline constexpr TRect kNoImageFrame{-1, -1, -1, -1};

// The token of a macro command's list at the index (0 the command). Raises EZeError "Listenindex
// überschreitet das Maximum (<index>)." when the list is shorter.
const QString& MacroToken(const QStringList& tokens, int index);
// The token as a whole number. Raises the list's error, and EZeError "'<token>' ist kein gültiger
// Integerwert" (with namingType "'<token>' ist kein gültiger Integerwert für Typ 'Integer'") for
// a token that is no number.
int MacroIntToken(const QStringList& tokens, int index, bool namingType = false);
// The unit of a zone's unit token by its first character: "1" percent (100), "2" per ten
// thousand (10000), anything else (also an empty token) `otherwise`.
int MacroUnitToken(const QString& token, int otherwise);

class TImageListItem {
public:
    // Copies the whole stream from its start into memory or, with useTmpFile, into a new
    // temporary file of the item's own; the format loses a leading "."; width and height come from
    // page 1. Raises EZeError "Grafikformat "<format>" wird nicht unterstützt." for a format that
    // is not read (no item is made), and the file system's error when no temporary file can be
    // made.
    TImageListItem(QIODevice& stream, const QString& format, int dpi, const TRect& imgFrame, bool useTmpFile);
    // The bitmap as a Windows bitmap file (format "bmp"). Raises EZeError "Grafik konnte nicht
    // konvertiert werden." when the bitmap cannot be encoded (a null image), and the file system's
    // error when the temporary file cannot be written.
    TImageListItem(const QImage& bitmap, int dpi, const TRect& imgFrame, bool useTmpFile);
    // The file (format = its extension) in memory, resolution -1, no frame; of a TIFF file with
    // tiffPageNum > 0 only that page (1-based), as a one-page TIFF. Raises the format error, "Die
    // Datei "<name>" wurde nicht gefunden." / "... konnte nicht gelesen werden." for a missing or
    // unreadable file, and "Die Seite <n> der Datei "<name>" wurde nicht gefunden." for a page the
    // TIFF file lacks.
    TImageListItem(const QString& srcFileName, int tiffPageNum);
    // Format, comment, resolution, size, frame and bytes of the other item; a copy of a
    // file-backed item is file-backed on a temporary file of its own.
    TImageListItem(const TImageListItem& copyFrom);
    // Deletes the item's temporary file.
    ~TImageListItem();
    TImageListItem& operator=(const TImageListItem&) = delete;

    // The encoded image; position and content are the caller's to use between operations.
    QIODevice& ImgStream();
    // The item's temporary file when it is file-backed, else empty.
    QString TmpImgFile() const;

    // The format as a lower-case file extension without dot ("jpg", "tif", ...).
    QString ImgFormat;
    QString Comment;
    // Dots per inch; -1 = unknown.
    int ImgDPI = -1;
    // Size of page 1 in pixels.
    int ImgWidth = 0;
    int ImgHeight = 0;
    // The scan frame in millimetres; kNoImageFrame = none.
    TRect ImgFrameMM = kNoImageFrame;

    // The settings the operations read (a worker thread's snapshot); null: the run's
    // configuration.
    void UseSettings(TConfigurationSnapshot settings);

    // Empties the bytes (a file-backed item truncates its file).
    void ClearStream();
    // Sets ImgFormat to the default extension of the file type the bytes hold; false, with the
    // format unchanged, when the type is not known.
    bool ReadImageFormatFromStream();
    // Replaces the bytes by the file's, or writes them to the file (replacing it). Format and size
    // stay. Raises EZeError ""<source>" konnte nicht nach "<target>" kopiert werden." when the copy
    // fails (a memory item: the file error); the item keeps its bytes and stays usable.
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName);
    // Writes the image to "Image.<format>" in the work folder, the name made unique and the file
    // created exclusively (threads saving at once never share a file), and returns the path; the
    // caller deletes the file. Raises like SaveToFile and leaves no file then.
    QString SaveToTmpFile();

    // Decodes page pageNum (1-based) into dest through imgIO (a temporary one when null), then
    // with getAsBWTiff converts it to black and white with bwMode (kConfiguredBWMode: the
    // configured mode). True when decoding and conversion succeeded.
    bool CopyToIEBitmap(QImage& dest, bool getAsBWTiff, int bwMode, TImageIO* imgIO = nullptr, int pageNum = 1);
    // Replaces the bytes by the bitmap encoded in ImgFormat with imgIO's save parameters. False,
    // with the bytes untouched, for a format that is not written, a failed encoding or a failed
    // write (a full disk).
    bool CopyFromBitmap(const TImageIO& imgIO, const QImage& srcBitmap);

    // Encodes page 1 in the format (a leading "." removed), with the JPEG quality of the
    // configuration, TIFF LZW (CCITT Group 4 for 1-bit pages) in one strip. Nothing happens when
    // the format is the item's already or is not written. With optimizeForPdf the format follows
    // the page: "tif" for 1-bit, palette and grey pages, "jpg" for colour pages (an empty page
    // stays). Raises EZeError "Grafik konnte nicht konvertiert werden." with the reason on the next
    // line; format and bytes then stay as they were.
    void ConvertTo(const QString& format, bool optimizeForPdf);
    void ConvertToOptimizedPdfFormat();

    // Page 1 as 1 bit per pixel by the mode (see BitmapConvertToBW; kConfiguredBWMode: the
    // configured mode); a "jpg" or "jpeg" item becomes "tif" first. False, with the bytes
    // unchanged by the conversion, for an empty item, a page that cannot be decoded or is empty.
    bool ConvertToBW(int mode);
    // Page 1 reduced to that many palette colours (16: 4 bits, 256: 8 bits per sample in TIFF).
    // False as for ConvertToBW.
    bool ConvertToPalette(int colours);
    // Page 1 with red ink removed (see BitmapDropOutInk). False as for ConvertToBW.
    bool DropOutInk(bool red, bool green, bool blue);
    // Page 1 with only dark, colourless (IEKeepGrayOnly) or dark grey (IEKeepGrayOnly2) pixels
    // kept. False, with the bytes unchanged, for an empty item, a page that cannot be decoded or
    // one that cannot be stored again.
    bool KeepGrayOnly(int tolerance, int maxRGB);
    bool KeepGrayOnly2(int maxY, int maxCb, int maxCr);
    // On a colour page, every pixel becomes white unless each of R, G, B is below maxRGB and
    // each of |R - G|, |R - B|, |B - G| is at most tolerance. Other pages stay.
    static void IEKeepGrayOnly(QImage& bitmap, int tolerance, int maxRGB);
    // On a colour page, every pixel becomes white unless Y <= maxY, Cb <= maxCb and Cr <= maxCr
    // (BT.601 studio range, not rounded). Other pages stay.
    static void IEKeepGrayOnly2(QImage& bitmap, int maxY, int maxCb, int maxCr);

    // Detects the skew of page 1 within the configured angle (ImgSkewDetectAngle), fast or fine,
    // and with rotateImage straightens the page: turned by the angle on white and cut back to its
    // size around the centre. Returns the angle in degrees (counter-clockwise, as RotateImage
    // turns). When the detection fails on the page and on its black-and-white copy, the error
    // dialog "Fehler beim Ausführen von "Geraderücken"" shows (off the main thread the central
    // error routine shows it, deferred) and the result is 0. A straightened page that cannot be
    // stored leaves the item unchanged and gives 0 too.
    double CorrectSkew(bool rotateImage, bool fast);
    // CorrectSkew without the error dialog: nothing when the detection fails on both pages.
    std::optional<double> TryCorrectSkew(bool rotateImage, bool fast);
    // The error dialog of a failed deskew, as CorrectSkew shows it.
    static void ShowCorrectSkewError();
    // Turns page 1 counter-clockwise by the angle on white; the size becomes the turned page's.
    // 0 and 360 leave the item untouched; a page that cannot be decoded too.
    void RotateImage(int angle);
    // Keeps the zone of page 1 (edges in the unit relative: below 2 pixels, else that many parts of
    // the page's width and height); the size becomes the zone's. The zone is cut at the page's
    // edges; an empty zone or a page that cannot be decoded leaves the item untouched.
    void CutToRect(int relative, int left, int right, int top, int bottom);

    // The text of page 1 by the configured OCR software (RecognizeImageText). An EZeError goes
    // to the caller with raiseException; otherwise the central error message shows "OCR konnte
    // nicht ausgeführt werden." with the reason (title "OCR") and the result is empty.
    QString ExecuteOCR(const TOcrProgressEvent& progressEvent, bool raiseException);
    // The same with the OCR values of the given settings in place of the item's own.
    QString ExecuteOCR(const TOcrProgressEvent& progressEvent, bool raiseException, const TConfiguration& settings);

    // ---- Zones of a page. A zone is Left, Right, Top, Bottom in the unit `relative` (below 2
    // pixels, 100 percent, 10000 per ten thousand of the page's width and height), cut at the
    // page's edges. A zone picture asked for with rectFileName goes to that name plus an
    // extension, made unique; the name written is kept in _GetImageRectLastFileName. A zone
    // picture that cannot be written raises the file error, the item unchanged.

    // The unique name of the zone picture the last zone operation wrote.
    QString _GetImageRectLastFileName;

    // The zone of page pageNum as a new bitmap in the page's pixel format; with getAsBWTiff
    // converted by bwMode (kConfiguredBWMode: the configured mode) and passed through TIFF. The
    // picture gets ".tif" (black and white) or "." + ImgFormat. Null for a page that cannot be
    // decoded or a zone without pixels. Clears _GetImageRectLastFileName first.
    QImage GetImageRect(int pageNum, int relative, int left, int right, int top, int bottom, bool getAsBWTiff,
                        int bwMode, const QString& rectFileName);

    // The text in the zone, trimmed: with the configured OCR software when it is one of the five
    // engines (through ExecuteOCR, whose failure shows its message and gives an empty text),
    // otherwise with Tesseract on the black-and-white zone. Without a usable engine the message
    // "Die API-Funktion "ImgGetTextFromRect" erfordert eine geeignete OCR-Software." shows and the
    // text is empty. Other failures are logged and give an empty text; with a rectFileName they
    // go on to the caller.
    QString GetTextFromRect(int pageNum, int left, int right, int top, int bottom, int relative,
                            const QString& rectFileName);
    // The macro form: tokens 2 page, 3 to 6 zone, 7 unit code, 8 zone picture (when given).
    // Raises "'<token>' ist kein gültiger Integerwert" for a number that is none, and
    // "Listenindex überschreitet das Maximum (<n>)." for a missing token.
    QString GetTextFromRect(const QStringList& cmdTokens);

    // The barcodes of the wanted type in the zone (all four -1: the whole page) by the result
    // mode: for modes 3 and 4 every line, joined by CR LF, for every other mode the first line.
    // The zone picture ("." + ImgFormat) is the zone in 24-bit colour or the whole page. Empty for
    // a page that cannot be decoded or a zone without pixels. The external barcode program's
    // start failure goes to the caller.
    QString ReadBarcode(int pageNum, int left, int right, int top, int bottom, int relative, TBarcodeType barType,
                        int resultMode, const QString& rectFileName);
    // The macro form: below 5 tokens, token 2 page and 3 barcode type on the whole page, mode 1;
    // otherwise 2 page, 3 to 6 zone, 7 unit code, 8 barcode type, 9 result kind ("Value", "Type",
    // "Infos", "Values", "ValueAsString", "ValueAsInteger", any case; else "Value"), 10 zone
    // picture. Raises as the GetTextFromRect form.
    QString ReadBarcode(const QStringList& cmdTokens);

    // The share of black pixels in percent (0 to 100) at the fixed threshold 126, of the whole
    // page when the four zone values add up to -4. The black-and-white picture gets ".tif". -1
    // for a page that cannot be decoded or a zone without pixels.
    int BlackDotsRatio(int pageNum, int left, int right, int top, int bottom, int relative,
                       const QString& rectFileName);
    // The macro form, tokens as for GetTextFromRect; a number that is none raises "'<token>' ist
    // kein gültiger Integerwert für Typ 'Integer'".
    int BlackDotsRatio(const QStringList& cmdTokens);

    // The density histogram of the rows (vertical) or columns of the page or zone (as for
    // BlackDotsRatio), with convBW first in the configured black-and-white mode: per row or column
    // the sum of the grey values (1-bit pages: the white pixels; other pages than 1-bit and 24-bit
    // as 8-bit grey), scaled so that the largest is 1000 (truncated), joined by ",". Empty for a
    // page that cannot be decoded or converted, or a zone without pixels.
    QString CalculateDensityHistogram(int pageNum, int left, int right, int top, int bottom, int relative,
                                      bool vertical, bool convBW, const QString& rectFileName);
    // The macro form: tokens as for BlackDotsRatio, 8 "v" (any case) for vertical, 9 "1" for
    // black and white, 10 zone picture.
    QString CalculateDensityHistogram(const QStringList& cmdTokens);

    // The zone in pixels of a page of the size: with relative below 2 the zone as given; otherwise
    // Left and Right Round(width * value / relative), Top and Bottom Round(height * value /
    // relative), a half rounded to the even neighbour.
    static TRect RelativeRectToPixel(const TRect& rect, int width, int height, int relative);

private:
    struct Private;
    std::unique_ptr<Private> d;

    const TConfiguration& settings() const;
    bool loadPageToBitmap(QImage& bitmap, TImageIO& imgIO, int pageNum);
    // Encodes the bitmap into the bytes in ImgFormat; the configured JPEG quality stands in for a
    // source quality the decoder could not read.
    bool storeBitmap(TImageIO& imgIO, const QImage& bitmap);
    void createBacking(bool useTmpFile);
    void copyBytesFrom(QIODevice& source);
    void readPageSize();
    // The zone in pixels within the page; empty when nothing of it lies on the page.
    QRect zoneOnPage(const QImage& page, int relative, int left, int right, int top, int bottom) const;
    // Writes the picture to fileName made unique, in the format of its extension, and keeps the
    // name in _GetImageRectLastFileName. Raises the file error.
    void writeZonePicture(const QImage& picture, const QString& fileName);
    // The page decoded whole (a zone adding up to -4) or the colour zone through GetImageRect.
    QImage pageOrZone(int pageNum, int left, int right, int top, int bottom, int relative,
                      const QString& rectFileName);
};

}  // namespace zv
