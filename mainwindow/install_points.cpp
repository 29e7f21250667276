/*
 * Describes the main window's hooks, objects and process-wide variables as a table of named points
 * and hands it to the registry. RegisterMainWindowInstallPoints is the entry: it has the five
 * other folders register their points first, then adds this folder's table.
 */
#include "mainwindow/install_points.h"

#include <string>

#include "admin/install_points.h"
#include "cad/install_points.h"
#include "capture/install_points.h"
#include "mainwindow/shell/form_ze_main.h"
#include "mainwindow/shell/main_hooks.h"
#include "mainwindow/shell/single_instance.h"
#include "output/disc/disc_install_points.h"
#include "output/templates/template_install_points.h"

namespace zv {

TInstallPointTable MainWindowInstallPoints()
{
    // An entry pairs a name with the means to reach its value: an installer function for a hook, a
    // getter and setter for an owned object, the variable itself for a plain global. The lambdas
    // returning text describe the current value, so DebugMode reads "1" when on and "0" when off,
    // and the window is described by a fingerprint of its pointer.
    return {
        FunctionInstallPoint("ImportPathFromCommandLineHook", &InstallImportPathFromCommandLineHook),
        FunctionInstallPoint("AuditingArchiveClosedHook", &InstallAuditingArchiveClosedHook),
        FunctionInstallPoint("MailMergeFilterHook", &InstallMailMergeFilterHook),
        FunctionInstallPoint("FormDeleteFileDlgFactory", &InstallFormDeleteFileDlgFactory),
        OwnedObjectInstallPoint("FormDeleteFileDlg", &FormDeleteFileDlg, &SetFormDeleteFileDlg),
        FunctionInstallPoint("MobileServerFrameProtectHook", &InstallMobileServerFrameProtectHook),
        FunctionInstallPoint("OptionsFrameProtectHook", &InstallOptionsFrameProtectHook),
        FunctionInstallPoint("WriteUserMenuEntryHook", &InstallWriteUserMenuEntryHook),
        FunctionInstallPoint("SceyeManualFileNameHook", &InstallSceyeManualFileNameHook),
        // The window registers itself while it lives; a test that leaves one alive is named,
        // but the window is not taken back.
        MakeInstallPoint<TFormZeMain*>(
            "FormZeMain", &FormZeMain, [](TFormZeMain*) {}, [](TFormZeMain* form) { return PointerFingerprint(form); }),
        FunctionInstallPoint("PeerUidReader", &InstallPeerUidReader),
        VariableInstallPoint("DebugMode", DebugMode, [](bool on) { return std::to_string(on); }),
        VariableInstallPoint("CurrDocEditPending", CurrDocEditPending, [](bool on) { return std::to_string(on); }),
        VariableInstallPoint("CurrDocEditStartedAt", CurrDocEditStartedAt,
                             [](qint64 at) { return std::to_string(at); }),
        VariableInstallPoint("DocumentClipboardFormat", DocumentClipboardFormat,
                             [](int format) { return std::to_string(format); }),
    };
}

void RegisterMainWindowInstallPoints()
{
    RegisterCaptureInstallPoints();
    RegisterCadInstallPoints();
    RegisterDiscInstallPoints();
    RegisterTemplateInstallPoints();
    RegisterAdminInstallPoints();
    // Passes the function's address and not a finished table, which leaves building the table to
    // the registry.
    RegisterInstallPoints("mainwindow", &MainWindowInstallPoints);
}

}  // namespace zv
