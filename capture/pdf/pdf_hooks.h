#pragma once

// Hands the PDF protection and signature of capture to the layers below it: the hooks of
// database/doc_file_attributes.h and the page writer's default protection.
//
// Thread rule: main thread, at start-up.

namespace zv {

// Installs GetPdfProtectionState, PdfIsProtected, ProtectPdfFile and SignPdfFile into
// DocFileHooks(), and ProtectSavedPdf as the page writer's ProtectPdfDefault.
void InstallPdfProtectionHooks();

}  // namespace zv
