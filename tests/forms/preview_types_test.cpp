#include <gtest/gtest.h>

#include "forms/preview_types.h"

namespace zv {
namespace {

TEST(GetPreviewTypeByExt, FirstRuleThatAppliesWins)
{
    struct Case {
        const char* fileName;
        TDocType docType;
        TPreviewType expected;
    };
    const Case cases[] = {
        {"/a/plan.DXF", dctFile, pvtCAD},  // the CAD rule comes before the picture formats
        {"/a/zeichnung.dwg", dctFile, pvtCAD},
        {"/a/logo.svg", dctFile, pvtCAD},
        {"/a/foto.JPG", dctFile, pvtImage},
        {"/a/scan.tiff", dctFile, pvtImage},
        {"/a/bericht.qrp", dctFile, pvtImage},
        {"/a/bild.png", dctEMail, pvtImage},  // pictures before the mail record rule
        {"/a/bild.png", dctUrl, pvtImage},
        {"/a/seite.HTM", dctFile, pvtHtml},
        {"/a/archiv.mhtml", dctFile, pvtHtml},
        {"/a/vertrag.docx", dctUrl, pvtHtml},  // every web-address record
        {"https://example.org/", dctUrl, pvtHtml},
        {"/a/rechnung.pdf", dctUrl, pvtHtml},
        {"/a/brief.eml", dctFile, pvtEMail},
        {"/a/notiz.TXT", dctFile, pvtEMail},
        {"/a/text.rtf", dctFile, pvtEMail},
        {"/a/paket.zip", dctFile, pvtEMail},
        {"/a/paket.tgz", dctFile, pvtEMail},
        {"/a/paket.gz", dctFile, pvtEMail},
        {"/a/setup.exe", dctFile, pvtThumbnail},  // a program counts as packed only by its content
        {"/a/rechnung.pdf", dctEMail, pvtEMail},
        {"/a/rechnung.PDF", dctFile, pvtIntPDF},
        {"/a/rechnung.pdfx", dctFile, pvtThumbnail},
        {"/a/daten.xyz", dctFile, pvtThumbnail},
        {"/a/ohne_endung", dctFile, pvtThumbnail},
        {"/a/punkt.", dctFile, pvtThumbnail},
        {"", dctUnknown, pvtThumbnail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        EXPECT_EQ(GetPreviewTypeByExt(QString::fromUtf8(c.fileName), c.docType), c.expected);
    }
}

}  // namespace
}  // namespace zv
