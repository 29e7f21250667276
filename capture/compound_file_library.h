#pragma once

// libgsf, which reads and writes OLE compound files (property sets of Office files, Outlook
// message files). Its type system is set up once per process: start-up calls
// InitCompoundFileLibrary on the main thread before any worker runs; later calls do nothing, so
// readers may call it too (tests do).

namespace zv {

void InitCompoundFileLibrary();

}  // namespace zv
