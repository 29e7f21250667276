/*
 * Owns the one callback table that the dialog and its units share, and turns such a table into
 * text so that two states of it can be compared.
 */
#include "forms/form_db_edit_extensions.h"

#include "foundation/install_points.h"

namespace zv {

TFormDBEditExtensions& FormDBEditExtensions()
{
    // Built on the first call and returned by reference, so a unit that installs its members early
    // writes to the same table the dialog reads later.
    static TFormDBEditExtensions extensions;
    return extensions;
}

std::string FormDBEditExtensionsFingerprint(const TFormDBEditExtensions& e)
{
    std::string text;
    const auto add = [&text](const auto& function) { text += FunctionFingerprint(function) + ';'; };
    // Entries carry no member name, so their fixed order tells them apart; a new member needs a
    // line here or its changes go unnoticed.
    add(e.BuildDocNumberMenu);
    add(e.SyncReadOnlyFromFields);
    add(e.UpdateFieldControls);
    add(e.HookExitEvents);
    add(e.UpdateHighlightColor);
    add(e.UpdateFileControls);
    add(e.ApplyFileAttributes);
    add(e.DropFiles);
    add(e.FilterDocTypeList);
    add(e.GetValidImageFormats);
    add(e.SetupAccessCombo);
    add(e.DocTypeChanged);
    add(e.SetupImport);
    add(e.ImportCloseQuery);
    add(e.InitScanFrames);
    add(e.CreateSceyeFrame);
    add(e.SetPageListGoBDMode);
    add(e.SetScannerFrameEnabled);
    add(e.SetupScan);
    add(e.UpdateImageFormatVisible);
    add(e.ScanPageCount);
    add(e.ScanOK);
    add(e.FocusScanButton);
    add(e.TabShScanShow);
    add(e.ClearScanFrames);
    add(e.FinalizeScanFrames);
    add(e.FinalizeSceyeFrame);
    add(e.ReplaceFieldValues);
    add(e.InitCombineFrame);
    add(e.InfoTabShow);
    add(e.CloseCombineData);
    add(e.FinalizeCombineFrame);
    add(e.RetentionInfoLinkClick);
    // The map iterates in key order, so the text does not depend on the order of registration.
    for (const auto& [name, handler] : e.Actions)
        text += name.toStdString() + '=' + FunctionFingerprint(handler) + ';';
    return text;
}

}  // namespace zv
