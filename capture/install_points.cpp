#include "capture/install_points.h"

#include "capture/automation/automation_object.h"
#include "capture/import/import_hooks.h"
#include "capture/import/import_profiles.h"
#include "capture/import/importable_file.h"
#include "capture/import/importer.h"
#include "capture/outlook/outlook_connect.h"
#include "capture/text/file_converter.h"
#include "forms/preview_install_points.h"

namespace zv {

TInstallPointTable CaptureInstallPoints()
{
    return {
        FunctionInstallPoint("ImportDriveTypeProbe", &InstallImportDriveTypeProbe),
        FunctionInstallPoint("ImportFileTypeRegistrar", &InstallImportFileTypeRegistrar),
        // The program-wide list owns its object, so a saved pointer is never taken back: one
        // that a test replaced has been freed. Putting back none frees the list a test left;
        // putting back another list changes nothing, and the guard names the point.
        MakeInstallPoint<TImportProfiles*>(
            "ImportProfiles", &ExistingImportProfiles,
            [](TImportProfiles* profiles) {
                if (!profiles)
                    SetImportProfiles(nullptr);
            },
            [](TImportProfiles* profiles) { return PointerFingerprint(profiles); }),
        MakeInstallPoint<TConvertedFileInfo>(
            "ConvertedFileInfo", &ConvertedFileInfo, &SetConvertedFileInfo, [](const TConvertedFileInfo& info) {
                return std::to_string(info.SaveWordCount) + '|' + TextFingerprint(info.FileName) + '|' +
                       std::to_string(info.WordCount);
            }),
        // The program-wide importer, kept as the list above.
        MakeInstallPoint<TImporter*>(
            "Importer", &ExistingImporter,
            [](TImporter* importer) {
                if (!importer)
                    SetImporter(nullptr);
            },
            [](TImporter* importer) { return PointerFingerprint(importer); }),
        PointerInstallPoint("ImportMainWindow", &ImportMainWindow, &InstallImportMainWindow),
        PointerInstallPoint("ImportDocumentDialog", &ImportDocumentDialog, &InstallImportDocumentDialog),
        FunctionInstallPoint("ImportChoiceMenuHandler", &InstallImportChoiceMenuHandler),
        FunctionInstallPoint("ImportSoundPlayer", &InstallImportSoundPlayer),
        FunctionInstallPoint("AutoCaptureFactory", &InstallAutoCaptureFactory),
        MakeInstallPoint<TCustomAutoCapture*>("CurrAutoCaptureDocument", &CurrAutoCaptureDocument,
                                              &SetCurrAutoCaptureDocument,
                                              [](TCustomAutoCapture* capture) { return PointerFingerprint(capture); }),
        FunctionInstallPoint("StackScanSplitter", &InstallStackScanSplitter),
        FunctionInstallPoint("AutomationFactory", &InstallAutomationFactory),
        // The program-wide Outlook connection, kept as the importer.
        MakeInstallPoint<TOutlookConnect*>(
            "OutlookConnect", &ExistingOutlookConnect,
            [](TOutlookConnect* connect) {
                if (!connect)
                    SetOutlookConnect(nullptr);
            },
            [](TOutlookConnect* connect) { return PointerFingerprint(connect); }),
    };
}

void RegisterCaptureInstallPoints()
{
    RegisterPreviewInstallPoints();
    RegisterInstallPoints("capture", &CaptureInstallPoints);
}

}  // namespace zv
