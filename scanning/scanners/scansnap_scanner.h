#pragma once

// The scanner of the source "ScanSnap direct": ScanSnap Manager scans, this scanner only writes
// the settings of the next scan into the manager's configuration file and asks it to scan. The
// scanned files come back later as a file list that the import reads (scansnap_sdk.h); the
// scanner itself delivers no page images.
//
// Main thread only.

#include <QString>
#include <QStringList>

#include "foundation/res_text.h"
#include "scanning/scanners/custom_scanner.h"
#include "scanning/scanners/scanner_sources.h"

namespace zv {

ZV_RESTEXT(rsScanSnapDevice, "Gerät");

// The administrator's overrides in the common files folder: per profile a section of keys for
// section Scanning.
inline constexpr char kScanSnapOverwriteIni[] = "scansnap-overwrite.ini";

class TScanSnapScanner : public TCustomScanner {
public:
    // Starts an installed manager that does not run; raises EZeError ""ScanSnap direct" wurde
    // nicht gefunden." when it still does not count as running.
    explicit TScanSnapScanner(QWidget* owner = nullptr);

    QString GetPixelTypeString(int pixelType) const override;
    // The scan-mode texts in the order of SupportedResolutions.
    void FillResolutionList(QStringList& items) const;
    void GetScannerInfos(QStringList& infos) override;
    // Writes the configuration file for the next scan; with `showUI` only erases section
    // Scanning. Raises EIniFileError when the file cannot be written and EZeError when the save
    // folder cannot be created; the active profile then stays as it was.
    void SetupScanner(bool showUI, const TScannerSettings& settings, const TScanProfile* profile) override;
    // Asks the manager for a scan with the current duplex setting, showing errors.
    bool ExecuteScan() override;

    // The ten paper-size texts in value order.
    static void GetPageFormats(QStringList& items);
    static void OpenManagerSettings();
};

}  // namespace zv
