#pragma once

// The page "Betriebssystem" of the system information report.
//
// Thread rule: main thread only.

namespace zv {

class TConfiguration;
class TSysInfoReport;

// The system's version, folders, user, computer, addresses, processor, screen and clock; with
// retention periods on, the time the configured time server reports, or the failed connection.
void ShowOperatingSystemInfo(TSysInfoReport& report, const TConfiguration& config, int screenDpi);

}  // namespace zv
