// The scanner of a source name: kept apart from the scanner base, which the scanner kinds derive
// from, so that the base does not include its kinds.

#include <iterator>

#include "foundation/files/file_security.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"
#include "scanning/scanners/custom_scanner.h"
#include "scanning/scanners/sane_scanner.h"
#include "scanning/scanners/scanner_sources.h"
#include "scanning/scanners/scansnap_scanner.h"

namespace zv {

std::unique_ptr<TCustomScanner> TCustomScanner::CreateScanner(const QString& zeSourceName,
                                                              TScanProgressEvent onProgress, QWidget* owner)
{
    switch (ScannerTypeByName(zeSourceName)) {
    case sctTwain: return std::make_unique<TSaneScanner>(zeSourceName, std::move(onProgress), owner);
    case sctWIA:
        throw EZeError(SafeFormat(LoadResString(rsNotFoundQuoted),
                                  {zeSourceName.mid(int(std::size(kWiaSourcePrefix)) - 1)}));
    case sctScanSnap: return std::make_unique<TScanSnapScanner>(owner);
    }
    return nullptr;
}

}  // namespace zv
