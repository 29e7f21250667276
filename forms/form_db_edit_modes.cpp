#include "forms/form_db_edit_modes.h"

namespace zv {

namespace {

using B = TDBEditButton;
using T = TDBEditTab;

// The tabs of a mode that depend on nothing, and those shown when their panels hold controls.
TDBEditTabs fieldPanelTabs(const TDBEditTabFacts& facts)
{
    TDBEditTabs tabs{T::File, T::Note};
    if (facts.drawingFilled)
        tabs.insert(T::Drawing);
    if (facts.otherFilled)
        tabs.insert(T::Other);
    return tabs;
}

}  // namespace

TDBEditModeSetup DBEditModeSetup(TDBEditMode mode)
{
    switch (mode) {
    case demEdit:
        return {TOkDefault::Yes, nullptr, 1006, std::nullopt, true, true, true};
    case demInsert:
        return {TOkDefault::Yes, &rsDBEditCaptionInsert, 1000, T::File, true, true, true};
    case demImport:
        return {TOkDefault::Unchanged, nullptr, 0, std::nullopt, false, false, true};
    case demTwainScan:
        return {TOkDefault::No, &rsDBEditCaptionTwainScan, 1022, T::Scan, false, false, true};
    case demSceyeScan:
        return {TOkDefault::No, &rsDBEditCaptionSceyeScan, 9200, T::Scan, false, false, true};
    case demReplaceValues:
        return {TOkDefault::Yes, &rsDBEditCaptionReplaceValues, 320, std::nullopt, true, false, true};
    case demSearchEx:
        return {TOkDefault::Yes, &rsDBEditCaptionSearchEx, 1552, std::nullopt, true, false, false};
    case demLayDesign:
        return {TOkDefault::Unchanged, &rsDBEditCaptionLayDesign, 5062, std::nullopt, std::nullopt, false, true};
    case demMailMerge:
        return {TOkDefault::Yes, &rsDBEditCaptionMailMerge, 1000, T::File, false, false, true};
    }
    return {};
}

TDBEditButtons DBEditModeButtons(TDBEditMode mode, int waitingImportItems, bool sqlSearchAllowed)
{
    switch (mode) {
    case demEdit:
    case demInsert:
    case demTwainScan:
    case demSceyeScan:
    case demMailMerge:
        return {B::Ok, B::Cancel};
    case demImport:
        if (waitingImportItems < 2)
            return {B::Ok, B::ImportNo};
        return {B::Ok, B::ImportNo, B::ImportAll, B::ImpCancelAll};
    case demReplaceValues:
        return {B::Ok, B::Cancel, B::ClearEdits};
    case demSearchEx:
        if (sqlSearchAllowed)
            return {B::Ok, B::Cancel, B::ClearEdits, B::MakeSQL};
        return {B::Ok, B::Cancel, B::ClearEdits};
    case demLayDesign:
        return {};
    }
    return {};
}

TDBEditTabs DBEditModeTabs(TDBEditMode mode, const TDBEditTabFacts& facts)
{
    TDBEditTabs tabs = fieldPanelTabs(facts);
    switch (mode) {
    case demEdit:
        tabs.insert(T::Protocol);
        if (facts.docType == dctFile || facts.docType == dctUrl)
            tabs.insert(T::DocVers);
        if (facts.combined)
            tabs.insert(T::Combine);
        if (facts.applDBConnected)
            tabs.insert(T::ToDo);
        if (facts.docFileExists)
            tabs.insert(T::Preview);
        break;
    case demImport:
        if (facts.docFileExists || facts.importFileExists)
            tabs.insert(T::Preview);
        break;
    case demTwainScan:
    case demSceyeScan:
        tabs.insert(T::Scan);
        break;
    case demReplaceValues:
    case demSearchEx:
        tabs.insert(T::Protocol);
        break;
    case demLayDesign:
        tabs.insert(T::Drawing).insert(T::Other);
        break;
    case demInsert:
    case demMailMerge:
        break;
    }
    return tabs;
}

}  // namespace zv
