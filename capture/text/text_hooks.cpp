#include "capture/text/text_hooks.h"

#include "capture/pdf/pdf_api.h"
#include "capture/text/document_conversion.h"
#include "capture/text/file_converter.h"
#include "capture/text/file_metadata.h"
#include "capture/text/prepared_text_pool.h"
#include "database/doc_file_attributes.h"

namespace zv {

namespace {

void getDocumentFileText(const QString& fileName, QString& text, bool noProgress, const TConfigurationSnapshot& settings)
{
    // The index of a newly imported document takes the text its source had ahead.
    if (!settings && TakeHandedOverText(fileName, text))
        return;
    GetDocumentFileText(fileName, text, noProgress, settings.get());
}

}  // namespace

void InstallTextExtractionHooks()
{
    TDocFileHooks& hooks = DocFileHooks();
    hooks.GetDocumentFileText = &getDocumentFileText;
    hooks.CountTextWords = &CountTextWords;
    hooks.ConvertedFileInfo = &ConvertedFileInfo;
    hooks.SetSaveWordCount = &SetConvertedFileSaveWordCount;
    hooks.GetDocumentPageCount = &GetDocumentPageCount;
    hooks.RtfToPlainTextList = &RtfToPlainTextList;
    hooks.PdfApi.ContainsJBig2Image = &PdfApi::ContainsJBig2Image;
    hooks.PdfApi.GetDocumentProperties = &PdfApi::GetDocumentProperties;
}

}  // namespace zv
