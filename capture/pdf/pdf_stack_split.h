#pragma once

// The split of a PDF stack into part files by one of four rules: every so many pages, at
// separator pages that carry a barcode, before every page on which a macro text gives the
// expected result, or where the user marks pages in the page-stack window. Every rule keeps the
// same outcome: the list (cleared first) receives the parts in page order; the result is true
// when a part was written; without a part the list holds the source alone (except where a rule
// says otherwise); the source is deleted only when asked, a part was written and no page was
// left out of every part (a part that could not be written, a page that did not reach the
// page-stack window): otherwise it stays, and is not added to a list of parts. Part files are
// named by PdfApi::SplitPartFileName beside the source; page images are written to the work
// folder and deleted once read, also when reading them raises.
//
// Thread rule: main thread only (progress, message and page-stack windows; the macro language's
// stack values).

#include <QString>
#include <QStringList>

#include "scanning/pages/image_list_item.h"

namespace zv {

namespace PdfApi {
class TPdfApiDocument;
}  // namespace PdfApi

// The resolution at which pages are rendered for the barcode and macro rules.
inline constexpr int kStackSplitRenderDpi = 300;

// The image file of the page (from 1) of the loaded document, in the work folder, its name made
// unique: unless renderAlways is set, the page's only embedded image as the OCR writes it
// ("InternalSplitDocument<page>" + the extension of its type: JPEG data unchanged, 1-bit images
// as TIFF, others as PNG); otherwise, and for a page with no, several or undecodable images, the
// page rendered at 300 dots per inch as "InternalSplitDocumentRP<page>.tif". Empty when no file
// could be written. Raises only when no unique name fits in the work folder.
QString RenderPdfPageImage(PdfApi::TPdfApiDocument& document, int pageNumber, int renderAlways);

// Parts of pageCount pages each ("1-2", "3-4", "5"), written by ExtractPdfPages; a part size
// below 1 counts as 1, and one not below the file's page count writes nothing. A part that cannot
// be written is noted in the error log ("Fehler beim Speichern in "<part>".") and left out; the
// split goes on with the next. Raises EZeError "<file> konnte nicht geöffnet werden." when the
// file cannot be read (nothing written).
bool SplitPdfByPageCount(const QString& fileName, int pageCount, bool deleteSrc, QStringList& dstFiles);

// PdfApi::SplitAtSeparatorPages with RenderPdfPageImage's page images; the parts carry no
// information entries of their own. Without any separator page: false and an empty list. A page
// image that cannot be read raises (PdfApi::RaiseSplitPageImageUnreadable), never passes for a
// page without a separator.
bool SplitPdfByBarcode(const QString& fileName, const QString& barcodeType, const QString& barcodeText,
                       const TRect& rectPercent, int renderAlways, bool deleteSrc, QStringList& dstFiles);

// Tests the pages from the second on: for each, StackScanPageNo is the page number and
// StackScanImage the page's image (RenderPdfPageImage's file, read into a page item and deleted)
// while the macro text and the expected result are expanded by ExecuteZeMacroLine; when the value
// matches the result as a file-name mask (MatchesFileNameMask, without case) the page begins a new
// part; the macro text is expanded before the result. Parts are written (by ExtractPdfPages) only
// once every page is tested, and only when a page matched; a cancel in the progress window (more
// than 9 pages) writes nothing, and the window's cancel button is disabled once the pages are
// tested. A part that cannot be written is noted in the error log and left out, as in
// SplitPdfByPageCount. Afterwards StackScanPageNo is -1 and StackScanImage null, on every path.
// Raises EZeError "Split PDF: "Makro Text" ist leer" when the macro text or the result is empty,
// "<file> konnte nicht geöffnet werden.", the missing page image's error
// (PdfApi::RaiseSplitPageImageMissing), that of a page image without a picture that can be read
// (PdfApi::RaiseSplitPageImageUnreadable), and what the macro raises.
bool SplitPdfByMacroText(const QString& fileName, const QString& macroText, const QString& macroResult,
                         int renderAlways, bool deleteSrc, QStringList& dstFiles);

// When the file has at least minPageCount pages, shows its pages (rendered at QuickPdfDpi, each
// with its index as id; a page that cannot be rendered is reported with "Seite <n> konnte nicht in
// die Vorschau übernommen werden." and left out) in the page-stack window, which takes dropped
// picture files, with the first thumbnail marked. Only after OK: each document of the window (from
// a marked thumbnail to the next) becomes a part named after its source pages joined by "_" (empty
// for pictures alone): an A4 document of those pages in the window's order with every dropped
// picture on a page of its own at its place, unscaled and centred when it fits the page at 72
// pixels per inch, else fitted into the page and centred (a picture that cannot be read is
// reported with "Grafikformat "<file>" wird nicht unterstützt." and left out); the program's
// information entries (SetPdfCreatorInfo), and the PDF/A-2b marks with pdfA. A part that fails
// beeps and shows its error with OK (go on with the next part; the failed part leaves no file,
// and the source is kept) and Cancel (stop at once: the result and list of the parts so far, the
// source neither deleted nor added). Raises EZeError "<file> konnte nicht geöffnet werden." when
// the file cannot be read.
bool SplitPdfManually(const QString& fileName, bool deleteSrc, bool pdfA, QStringList& dstFiles, int minPageCount);

}  // namespace zv
