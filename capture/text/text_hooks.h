#pragma once

// Hands the text extraction, word and page counts and the PDF test of capture to the layers below
// it, through the hooks of database/doc_file_attributes.h.
//
// Thread rule: main thread, at start-up.

namespace zv {

// Installs GetDocumentFileText, CountTextWords, ConvertedFileInfo, SetSaveWordCount,
// GetDocumentPageCount, RtfToPlainTextList, PdfApi.ContainsJBig2Image and
// PdfApi.GetDocumentProperties into DocFileHooks().
void InstallTextExtractionHooks();

}  // namespace zv
