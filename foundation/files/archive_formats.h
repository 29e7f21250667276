#pragma once

// The packed formats the program reads through the archive library.

struct archive;

namespace zv {

// Lets `reader` read every compression filter and ZIP (also behind a program stub) and, unless
// `zipOnly`, TAR, CAB, 7-Zip and RAR.
void SupportArchiveFormats(archive* reader, bool zipOnly = false);

}  // namespace zv
