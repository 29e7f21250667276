#pragma once

// The page "Allgemein" of the system information report: the program, its settings, its
// folders and the switches of this run.
//
// Thread rule: main thread only.

#include <QStringList>

#include "database/audit_types.h"

namespace zv {

class TConfiguration;
class TSysInfoReport;

// Writes the page from the configuration, the open archive's write-once mode (wormUnknown
// without an archive), the command line's switches and the process. Errors while the document
// paths are expanded end that group silently; any other error passes on.
void ShowGeneralInfo(TSysInfoReport& report, const TConfiguration& config, TWormMode archiveWormMode);

// The arguments as one command line by the double-quote rule the program splits command lines
// by: an argument that is empty or holds a blank, a tab or a quote is set in quotes, each quote in
// it written three times.
QString CommandLineText(const QStringList& arguments);

}  // namespace zv
