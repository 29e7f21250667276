#include "capture/pdf/pdf_hooks.h"

#include "capture/pdf/pdf_protection.h"
#include "capture/pdf/pdf_signing.h"
#include "database/doc_file_attributes.h"
#include "scanning/frames/page_writer.h"

namespace zv {

void InstallPdfProtectionHooks()
{
    TDocFileHooks& hooks = DocFileHooks();
    hooks.GetPdfProtectionState = &GetPdfProtectionState;
    hooks.PdfIsProtected = &PdfIsProtected;
    hooks.ProtectPdfFile = &ProtectPdfFile;
    hooks.SignPdfFile = &SignPdfFile;
    InstallProtectPdfDefault(&ProtectSavedPdf);
}

}  // namespace zv
