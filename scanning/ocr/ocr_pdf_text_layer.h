#pragma once

// The invisible text layer that the OCR adds to the image-only pages of a PDF file. The pages
// are read with poppler (their text, rotation and rendering) and qpdf (their embedded images),
// recognised side by side on the OCR pool, and the text is drawn with PoDoFo on the pages that
// still carry none.
//
// Thread rule: any thread. On a worker the in-thread flag is set (see ocr_backup.h).

#include <QString>

#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"
#include "scanning/ocr/pdf_page_images.h"

namespace Poppler {
class Page;
}  // namespace Poppler

namespace PoDoFo {
class PdfFont;
class PdfMemDocument;
class PdfPage;
}  // namespace PoDoFo

namespace Poppler {
class Page;
}

namespace zv {

ZV_RESTEXT(rsOcrPage, "Seite");
ZV_RESTEXT(rsOcrNotFound, "%s wurde nicht gefunden.");
ZV_RESTEXT(rsOcrNotOpened, "%s konnte nicht geöffnet werden.");
ZV_RESTEXT(rsOcrNotSaved, "%s konnte nicht gespeichert werden.");
ZV_RESTEXT(rsPdfAFontMissing, "Die Schrift \"%s\" wurde nicht gefunden; die PDF-Datei ist nicht PDF/A-konform.");
ZV_RESTEXT(rsOcrErrorSavingIn, "Fehler beim Speichern in \"%s\".");

// The file extension of an embedded image's type: 1 ".jpg", 2 ".bmp", 3 ".tif", 4 ".png"; empty
// for every other type.
QString ImageTypeExtension(int imageType);

// The file of an embedded image as the OCR writes it for recognition, to be named with the
// extension of its type: JPEG data unchanged, a 1-bit image as a TIFF in CCITT Group 4, any other
// as a PNG. Empty when the image cannot be decoded or encoded.
QByteArray EmbeddedImageFileBytes(const PdfEmbeddedImage& image);

// The page rendered by poppler at the resolution, as an uncompressed TIFF file carrying that
// resolution: 8-bit grey when every pixel is grey, else RGB. Empty when it cannot be rendered.
QByteArray RenderedPageTiffBytes(const Poppler::Page& page, int dpi);

// Adds the recognised text as an invisible layer to every page of the PDF file that carries no
// text. A page with one to three embedded images has each image recognised on its own (turned
// back by the page's rotation); a page with more, every page when PdfOcrPrintDPI is above 0, and
// a page with an image that cannot be decoded are rendered whole (at PdfOcrPrintDPI, else 300
// dots per inch), a failed rendering tried again up to once per image. Returns 0 text added, 1
// no page lacked text or none gave text, 2 some pages failed, 3 nothing added (the file could
// not be opened, a page is missing, the pages do not match, no page got its text), 4 the file
// could not be loaded for writing or saved. Appends one line per problem, CR LF before each, to
// errorText. Before the file is written MakeOcrBackup runs (its EZeError passes on); the file
// is replaced in one step and never when nothing was added.
int InternalOcrToPDF(const QString& fileName, QString& errorText, bool inThread,
                     const TConfiguration& settings = ConfigurationOrDefaults());

// Turns PoDoFo's own logging off (once for the process).
void QuietPoDoFo();

// The font embedded in PDF/A files for their invisible text.
inline constexpr char kEmbeddedTextFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The font of the invisible text: with embed DejaVu Sans embedded from kEmbeddedTextFontFile
// (missing: rsPdfAFontMissing to the error log and Helvetica), else Helvetica, not embedded.
// WinAnsi encoding. Raises PoDoFo::PdfError when no font can be made.
PoDoFo::PdfFont* CreateTextLayerFont(PoDoFo::PdfMemDocument& document, bool embed);

// Writes the document over the file in one step (never half-written); false when it cannot.
bool SavePdfDocument(PoDoFo::PdfMemDocument& document, const QString& fileName);

// Puts the page's own content between "q" and "Q", so that what is drawn after it starts from the
// page's first graphics state (whatever matrix, clip or colour the content leaves set). Raises
// PoDoFo::PdfError when the content cannot be read.
void IsolatePageContent(PoDoFo::PdfPage& page);

// Draws the text invisibly (text rendering mode 3, 6 points, line ends as blanks) into the box
// of the page (points from the page's lower left corner) in the font, after the page's own
// content is isolated (IsolatePageContent). Raises PoDoFo::PdfError; the page then keeps nothing
// of the drawing.
void DrawInvisibleText(PoDoFo::PdfPage& page, PoDoFo::PdfFont& font, const QString& text, double left, double bottom,
                       double width, double height);

// The rotation as 0, 90, 180 or 270 degrees; anything that is no multiple of 90 counts as 0.
int NormalisedPageRotation(int rotation);

// How far the page is shown turned clockwise: 0, 90, 180 or 270 degrees.
int PdfPageRotation(const Poppler::Page& page);

// The number of pages of the PDF file; -1 when it cannot be opened.
int OcrPdfPageCount(const QString& fileName);

}  // namespace zv
