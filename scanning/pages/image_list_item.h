#pragma once

// One captured page image: the encoded bytes of an image file (in memory or in the item's own
// temporary file) with its format, resolution, size, scan frame and comment. Every operation
// decodes the page it needs, works on the decoded bitmap and, when it changes the image, encodes
// it back into the item's bytes in the item's format.
//
// Thread rule: an item is used by one thread at a time. Its operations read the settings given
// with UseSettings, else the run's configuration (main thread only).

#include <memory>

#include <QImage>
#include <QString>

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

    // The barcodes of the wanted type in the zone of the page (edges as for CutToRect), as the
    // result mode asks (1 the first value); rectFileName names where a picture of the zone is
    // kept, empty for none. The barcode reader is not built yet: the result is "no barcode"
    // (empty).
    QString ReadBarcode(int pageNum, int left, int right, int top, int bottom, int relative, TBarcodeType barType,
                        int resultMode, const QString& rectFileName);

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
};

}  // namespace zv
