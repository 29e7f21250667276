#include "capture/pdf/pdf_api.h"

#include <memory>

#include <poppler/qt6/poppler-qt6.h>

#include "foundation/files/file_contents.h"

namespace zv::PdfApi {

int GetPageCount(const QString& fileName)
{
    try {
        const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(fileName);
        if (!document || document->isLocked())
            return -1;
        return document->numPages();
    } catch (...) {
        return -1;
    }
}

bool ContainsJBig2Image(const QString& pdfFileName)
{
    return FileContainsText(pdfFileName, QStringLiteral("/JBIG2Decode"));
}

}  // namespace zv::PdfApi
