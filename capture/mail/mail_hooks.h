#pragma once

// Hands the reading of mail files to the layers below capture, through the hooks of
// database/doc_file_attributes.h.
//
// Thread rule: main thread, at start-up.

namespace zv {

// Installs ReadMailFileProperties in its display form into DocFileHooks(): the attribute update
// and the duplicate test by Message-ID read mails through it.
void InstallMailFileHooks();

}  // namespace zv
