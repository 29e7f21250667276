#include "forms/preview_types.h"

#include "foundation/files/file_kinds.h"
#include "foundation/files/file_paths.h"

namespace zv {

namespace {

// The picture formats the image viewer is asked to read (a DXF file among them only reaches it
// when its document type names the image kind: the CAD rule comes first).
const QString kImageExtensions = QStringLiteral(
    ".bmp.dcx.eps.ico.jpg.jpeg.pcx.pcc.png.ppm.pgm.pbm.tga.vst.afi.tif.tiff.wmf.emf.001.qrp.dxf.");
const QString kHtmlExtensions = QStringLiteral(".htm.html.mht.mhtml.");
const QString kTextExtensions = QStringLiteral(".msg.eml.txt.rtf.");

}  // namespace

TPreviewType GetPreviewTypeByExt(const QString& fileName, TDocType docType)
{
    if (IsCadFile(fileName))
        return pvtCAD;
    if (ExtensionInDottedList(fileName, kImageExtensions))
        return pvtImage;
    if (docType == dctUrl || ExtensionInDottedList(fileName, kHtmlExtensions))
        return pvtHtml;
    // Only the extension counts for packed files: the name given to the test never exists.
    if (docType == dctEMail || ExtensionInDottedList(fileName, kTextExtensions) ||
        HasArchiveExt(QStringLiteral("dummy") + fileExtension(fileName)))
        return pvtEMail;
    if (IsPdfFile(fileName))
        return pvtIntPDF;
    return pvtThumbnail;
}

}  // namespace zv
