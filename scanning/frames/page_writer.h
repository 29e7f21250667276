#pragma once

// The page writer: one list of captured pages written as one document file, chosen by the
// file's extension: a PDF of image pages with the recognised text as an invisible layer, a
// multi-page TIFF with the text in a tag per page, or a single image. Pages are deskewed on
// request; the OCR runs while writing when the configuration asks for it, the pages of one
// document side by side on the OCR pool; PDF files are protected or signed afterwards.
//
// Thread rule: main thread only (questions and warnings show as dialogs).

#include <functional>
#include <memory>
#include <vector>

#include <QSizeF>
#include <QString>

#include "foundation/res_text.h"
#include "scanning/ocr/ocr_engines.h"

namespace PoDoFo {
class PdfImage;
class PdfMemDocument;
class PdfPage;
}  // namespace PoDoFo

namespace zv {

class TImageListItem;

ZV_RESTEXT(rsPageNotExported, "Grafik %0:d konnte nicht in %1:s exportiert werden");
ZV_RESTEXT(rsCommentsNotStored, "Kommentare können in diesem Format nicht gespeichert werden.");
ZV_RESTEXT(rsOnlySingleImages, "In diesem Format können nur einzelne Bilder gespeichert werden.");

// The help topic of a failed outside OCR program.
inline constexpr int kExternalOcrHelpTopic = 4558;

// Captured pages in document order; whoever holds the list owns the pages.
using TImageItemList = std::vector<std::unique_ptr<TImageListItem>>;

// Protects a saved PDF file in place with the configured default protection; 0 on success,
// else a result code. Document capture installs it; until then it gives 3 (not available) and
// the file stays as written.
using TProtectPdfDefault = std::function<int(const QString& fileName)>;
// Installs the protection (empty: the default above) and returns the previous one. Main thread,
// at start-up.
TProtectPdfDefault InstallProtectPdfDefault(TProtectPdfDefault protect);
int ProtectPdfDefault(const QString& fileName);

// The page's image as an image object of the document: JPEG data as it stands, every other
// format decoded and stored as grey, black-and-white or RGB samples, Flate-compressed when
// compress is on. Raises "Grafikformat "<format>" wird nicht unterstützt." for a page that cannot
// be decoded, and PoDoFo::PdfError.
std::unique_ptr<PoDoFo::PdfImage> PdfImageOfPage(PoDoFo::PdfMemDocument& document, TImageListItem& page, bool compress);

// Places the image of pixelWidth x pixelHeight pixels on the page of pageMM millimetres: fitted
// into the whole page, centred, when at 72 pixels per inch it is wider or higher than the page;
// otherwise unscaled (one pixel a point) in the middle. Raises PoDoFo::PdfError.
void PlaceImageOnPage(PoDoFo::PdfPage& pdfPage, PoDoFo::PdfImage& image, const QSizeF& pageMM, int pixelWidth,
                      int pixelHeight);

// The page counter of the running writer: -1 when a call starts, raised by one when a PDF or
// TIFF page is started, 0 for a single image. A progress handler reads it.
int PageWriterPageCounter();

// Writes the pages into fileName: ".pdf" a PDF, ".tif"/".tiff" a multi-page TIFF, any other
// extension a single image in imgFormat. correctSkew 1 deskews fast, 2 and above finely.
// ocrDirect asks for the OCR while writing (done only with FtiMode fcmDbFile, an OCR software
// and the extension in FtiFileTypes). protect protects or signs a PDF. onProgress is called
// after each recognised page. With consumePages the pages are freed and removed from the list
// once the file is saved (those left out by Ignore too); a document not saved leaves every page
// in the list. Returns true when the file was written; false for an empty list, after Cancel in
// the question "Grafik <n> konnte nicht in PDF/Tiff exportiert werden: <reason>" and when Ignore
// left every page out (no file either way). In a TIFF a page whose OCR fails is that question,
// asked after the page went in: Ignore keeps the image without its text.
// A file that cannot be saved raises "Fehler beim Speichern in "<file>".". A PDF page whose
// OCR fails ends the writing: nothing is saved and the EZeError passes to the caller. A
// protection, signature or outside OCR that raises after the save goes to the error log; the
// file stays as written and counts as written. A single image raises its
// conversion and saving errors and "In diesem Format können nur einzelne Bilder gespeichert
// werden." for more than one page.
bool CreateDocumentFromPages(const QString& fileName, const QString& imgFormat, TImageItemList& pages, bool ocrDirect,
                             bool protect, int correctSkew, const TOcrProgressEvent& onProgress, bool consumePages);

}  // namespace zv
