#include "capture/import/import_stack_split.h"

#include <memory>
#include <utility>
#include <vector>

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include "capture/import/import_item.h"
#include "capture/import/import_profiles.h"
#include "capture/import/import_scan_profile.h"
#include "capture/pdf/pdf_stack_split.h"
#include "database/custom_import_setting.h"
#include "foundation/comma_text.h"
#include "foundation/confirmations.h"
#include "foundation/files/file_kinds.h"
#include "foundation/platform/app_event.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "scanning/scanners/scan_profile.h"

namespace zv {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

TStackSplitServices*& installedServices()
{
    static TStackSplitServices* services = nullptr;
    return services;
}

TStackSplitServices& services()
{
    static TStackSplitServices defaults;
    TStackSplitServices* installed = installedServices();
    return installed ? *installed : defaults;
}

// The balloon over the main window's status bar about a stack that stays locked.
QString lockedMessage(const QString& fileName)
{
    return QStringLiteral("{title:") + UpperFirstChar(LoadResString(rsLocked)) + QStringLiteral("}{icon:2}")
        + LoadResString(rsDocLockedText) + kCrLf + QFileInfo(fileName).fileName() + kCrLf
        + LoadResString(rsCloseFileIfOpen);
}

// Whether the source may be split now: a locked one is given one more chance after the pause.
bool unlockedAfterWaiting(const QString& fileName)
{
    if (!IsFileLocked(fileName, false))
        return true;
    // The run's open batch does not hold the archive while another program is waited for.
    NotifyBeforeUserWait();
    services().Pause(kStackSplitLockWaitMs);
    if (!IsFileLocked(fileName, false))
        return true;
    PostAppEvent(kAppMsgDeferredMessage, lockedMessage(fileName));
    return false;
}

bool splitByBarcode(const QString& fileName, const QString& barcode, bool deleteSrc, QStringList& parts)
{
    const QStringList values = SplitStrictCommaText(barcode);
    if (values.size() < 2 || values.size() > 3)
        throw EZeError(LoadResString(rsImpStackBarcodeSplit) + QStringLiteral(": ")
                       + SafeFormat(LoadResString(rsImpStackParamCount), {QStringLiteral("Barcode")}) + kCrLf
                       + SafeFormat(LoadResString(rsImpStackSeeAlso), {LoadResString(rsImpStackProfilesTopic)}));
    const int renderAlways = values.size() > 2 ? StrToInt(values.at(2)) : 0;
    return services().SplitPdfByBarcode(fileName, values.at(0), values.at(1), kStackSplitBarcodeRect, renderAlways,
                                        deleteSrc, parts);
}

// The item for one part, marked as a part.
std::unique_ptr<TCustomImportItem> partItem(TCustomImportItem& item, const QString& part)
{
    std::unique_ptr<TCustomImportItem> result;
    if (dynamic_cast<const TImportScanProfile*>(&item)) {
        // Every scanned part owns its profile, as every scanned file does.
        std::unique_ptr<TCustomImportSetting> copy;
        if (const auto* profile = dynamic_cast<const TScanProfile*>(item.ImpSetting()))
            copy = std::make_unique<TScanProfile>(profile->IniFileName(), profile->ProfileName());
        result = std::make_unique<TImportScanProfile>(item.Owner(), part, &item.FieldValues(), std::move(copy));
    } else {
        result = std::make_unique<TImportFile>(item.Owner(), part, item.ImpSource(), item.ImpSetting(),
                                               &item.FieldValues(), item.DocType());
    }
    result->SetIsSplitted(true);
    return result;
}

}  // namespace

bool TStackSplitServices::SplitPdfByPageCount(const QString& fileName, int pageCount, bool deleteSrc,
                                              QStringList& dstFiles)
{
    return zv::SplitPdfByPageCount(fileName, pageCount, deleteSrc, dstFiles);
}

bool TStackSplitServices::SplitPdfByBarcode(const QString& fileName, const QString& barcodeType,
                                            const QString& barcodeText, const TRect& rectPercent, int renderAlways,
                                            bool deleteSrc, QStringList& dstFiles)
{
    return zv::SplitPdfByBarcode(fileName, barcodeType, barcodeText, rectPercent, renderAlways, deleteSrc, dstFiles);
}

bool TStackSplitServices::SplitPdfByMacroText(const QString& fileName, const QString& macroText,
                                              const QString& macroResult, int renderAlways, bool deleteSrc,
                                              QStringList& dstFiles)
{
    return zv::SplitPdfByMacroText(fileName, macroText, macroResult, renderAlways, deleteSrc, dstFiles);
}

bool TStackSplitServices::SplitPdfManually(const QString& fileName, bool deleteSrc, bool pdfA, QStringList& dstFiles,
                                           int minPageCount)
{
    return zv::SplitPdfManually(fileName, deleteSrc, pdfA, dstFiles, minPageCount);
}

void TStackSplitServices::Pause(int ms)
{
    QEventLoop pause;
    QTimer::singleShot(ms, &pause, &QEventLoop::quit);
    pause.exec(QEventLoop::ExcludeUserInputEvents);
}

TStackSplitServices* InstalledStackSplitServices()
{
    return installedServices();
}

TStackSplitServices* InstallStackSplitServices(TStackSplitServices* services)
{
    return std::exchange(installedServices(), services);
}

bool SplitImportItemStack(TCustomImportItem& item)
{
    const TCustomImportSetting* profile = item.ImpSetting();
    const QString source = item.SourceName();
    if (item.IsSplitted() || !profile || !profile->StackScan.HasActiveStackMode() || !IsPdfFile(source))
        return false;
    const TConfiguration& config = ImportConfiguration();
    const bool pdfA = config.ScanCreatePDFA && dynamic_cast<const TImportScanProfile*>(&item);
    if (!unlockedAfterWaiting(source))
        return false;
    // A file that already belongs to the archive is never deleted.
    const bool deleteSrc = !config.FileIsInDocumentOrDocarchPath(source);

    const TStackScanSettings& stack = profile->StackScan;
    QStringList parts;
    bool split = false;
    switch (stack.Mode) {
    case stscNone:
        return false;
    case stscPageCount:
        split = services().SplitPdfByPageCount(source, stack.PageCount, deleteSrc, parts);
        break;
    case stscBarcode:
        split = splitByBarcode(source, stack.Barcode, deleteSrc, parts);
        break;
    case stscManually:
        // The page window waits for the user: the run's open batch is committed first.
        NotifyBeforeUserWait();
        split = services().SplitPdfManually(source, deleteSrc, pdfA, parts, stack.PageCount);
        break;
    case stscMacro:
        split = services().SplitPdfByMacroText(source, stack.Macro, stack.MacroRes, 0, deleteSrc, parts);
        break;
    }
    if (!split)
        return false;

    std::vector<std::unique_ptr<TCustomImportItem>> partItems;
    for (const QString& part : parts)
        partItems.push_back(partItem(item, part));
    for (std::unique_ptr<TCustomImportItem>& part : partItems)
        item.Owner().AppendItem(std::move(part));
    return true;
}

}  // namespace zv
