#include "capture/install_points.h"

#include "capture/automation/automation_object.h"
#include "capture/import/dir_watch.h"
#include "capture/import/import_hooks.h"
#include "capture/import/import_profiles.h"
#include "capture/import/import_stack_split.h"
#include "capture/import/importable_file.h"
#include "capture/import/importer.h"
#include "capture/outlook/outlook_connect.h"
#include "capture/text/drawing_text.h"
#include "capture/text/file_converter.h"
#include "forms/preview_install_points.h"

namespace zv {

TInstallPointTable CaptureInstallPoints()
{
    return {
        FunctionInstallPoint("ImportDriveTypeProbe", &InstallImportDriveTypeProbe),
        FunctionInstallPoint("ImportFileTypeRegistrar", &InstallImportFileTypeRegistrar),
        FunctionInstallPoint("DirWatchPollingProbe", &InstallDirWatchPollingProbe),
        OwnedObjectInstallPoint("ImportProfiles", &ExistingImportProfiles, &SetImportProfiles),
        MakeInstallPoint<TConvertedFileInfo>(
            "ConvertedFileInfo", &ConvertedFileInfo, &SetConvertedFileInfo, [](const TConvertedFileInfo& info) {
                return std::to_string(info.SaveWordCount) + '|' + TextFingerprint(info.FileName) + '|' +
                       std::to_string(info.WordCount);
            }),
        OwnedObjectInstallPoint("Importer", &ExistingImporter, &SetImporter),
        PointerInstallPoint("ImportMainWindow", &ImportMainWindow, &InstallImportMainWindow),
        PointerInstallPoint("ImportDocumentDialog", &ImportDocumentDialog, &InstallImportDocumentDialog),
        FunctionInstallPoint("ImportChoiceMenuHandler", &InstallImportChoiceMenuHandler),
        FunctionInstallPoint("ImportSoundPlayer", &InstallImportSoundPlayer),
        FunctionInstallPoint("AutoCaptureFactory", &InstallAutoCaptureFactory),
        FunctionInstallPoint("ShowOptionsDialogHook", &InstallShowOptionsDialogHook),
        OwnedObjectInstallPoint("CurrAutoCaptureDocument", &CurrAutoCaptureDocument, &SetCurrAutoCaptureDocument),
        PointerInstallPoint("StackSplitServices", &InstalledStackSplitServices, &InstallStackSplitServices),
        FunctionInstallPoint("AutomationFactory", &InstallAutomationFactory),
        MakeInstallPoint<QString>("AcadComName", &RememberedAcadComName, &SetRememberedAcadComName, &TextFingerprint),
        OwnedObjectInstallPoint("OutlookConnect", &ExistingOutlookConnect, &SetOutlookConnect),
    };
}

void RegisterCaptureInstallPoints()
{
    RegisterPreviewInstallPoints();
    RegisterInstallPoints("capture", &CaptureInstallPoints);
}

}  // namespace zv
