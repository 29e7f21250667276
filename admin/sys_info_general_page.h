#pragma once

// The page "Allgemein" of the system information report: the program, its settings, its
// folders and the switches of this run.
//
// Thread rule: main thread only.

#include "database/audit_types.h"

namespace zv {

class TConfiguration;
class TSysInfoReport;

// Writes the page from the configuration, the open archive's write-once mode (wormUnknown
// without an archive), the command line's switches and the process. Errors while the document
// paths are expanded end that group silently; any other error passes on.
void ShowGeneralInfo(TSysInfoReport& report, const TConfiguration& config, TWormMode archiveWormMode);

// The Windows class name of the main window, whose top-level windows count the running
// instances.
inline constexpr char kMainWindowClassName[] = "TFormZeMain";

}  // namespace zv
