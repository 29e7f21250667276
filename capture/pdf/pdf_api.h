#pragma once

// The class functions of the PDF document access that the text extraction, the page counts and
// the import use. Each opens the file itself and keeps nothing. (The archive reaches them through
// the hooks of database/doc_file_attributes.h, which capture installs.)
//
// Thread rule: any thread.

#include <QString>

namespace zv::PdfApi {

// The number of pages; -1 when the file cannot be opened or read for any reason (missing,
// damaged, protected by a password). Never raises.
int GetPageCount(const QString& fileName);

// True when the file exists and holds the text "/JBIG2Decode" anywhere.
bool ContainsJBig2Image(const QString& pdfFileName);

}  // namespace zv::PdfApi
