#pragma once

// What every PDF file the program writes carries: its document information (author, creator,
// the producer by which the program knows its own files later, the open action), and for
// archival files the PDF/A-2b marks (identification in the XMP metadata, an sRGB output intent).
//
// Thread rule: any thread; a document is used by one thread at a time.

#include <QString>

#include "foundation/res_text.h"

namespace PoDoFo {
class PdfMemDocument;
}  // namespace PoDoFo

namespace zv {

ZV_RESTEXT(rsPdfAProfileMissing, "Das Farbprofil \"%s\" wurde nicht gefunden; die PDF-Datei ist nicht PDF/A-konform.");

// The producer entry of the PDF files the program writes.
inline constexpr char kPdfProducer[] = "Zevara (QuickPDF)";

// The product's name, followed in the creator entry by the version and the web address.
inline constexpr char kProductName[] = "Zevara";

// The sRGB profile of the output intent in PDF/A files.
inline constexpr char kSRgbProfileFile[] = "/usr/share/color/icc/sRGB.icc";

// The user identity text: "domain\user@computer", at most 180 characters.
QString UserIdentityText();
// The program caption and the product's web address (the installation's MakerWebAddress).
QString GetProgramCaption();
QString GetProductWebAddress();

// The author and creator entries of every PDF file the program writes.
struct TPdfCreatorTexts {
    QString Author;   // UserIdentityText
    QString Creator;  // "Zevara <version> (<web address>)"
};

// The author and creator texts of the run.
TPdfCreatorTexts PdfCreatorTexts();

// Writes author and creator (PdfCreatorTexts) and producer
// ("Zevara (QuickPDF)") into the document information, and title, subject and keywords when not
// empty (an empty one keeps the entry the document had); the document opens on page 1 at 100 %.
// Raises PoDoFo::PdfError when the document has no page.
void SetPdfCreatorInfo(PoDoFo::PdfMemDocument& document, const QString& title, const QString& subject,
                       const QString& keywords);

// Marks the document as PDF/A-2b: XMP metadata with the PDF/A identification (part 2,
// conformance B) and the document information, an sRGB output intent from kSRgbProfileFile, and
// creation and change time set to now in both. Call it after SetPdfCreatorInfo and before
// saving. A missing profile file leaves the output intent out and writes rsPdfAProfileMissing to
// the error log.
void SetPdfAMode2(PoDoFo::PdfMemDocument& document);

}  // namespace zv
