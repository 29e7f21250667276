#include "forms/form_db_edit_doctype_rules.h"

#include "database/file_extensions.h"
#include "foundation/common_helpers.h"
#include "foundation/files/file_security.h"
#include "foundation/text_helpers.h"

namespace zv {

namespace {

bool isNewDocumentMode(TDBEditMode mode)
{
    return mode == demInsert || mode == demImport || mode == demTwainScan || mode == demSceyeScan;
}

}  // namespace

TAccessRightsOutcome AccessRightsRules(const TAccessRightsFacts& facts)
{
    TAccessRightsOutcome outcome;
    const bool editRights = facts.applDBConnected && facts.editRights;
    if (facts.applDBConnected) {
        if (isNewDocumentMode(facts.mode)) {
            if (facts.recordRightsEmpty || !facts.setByUserOrDefault || !facts.editRights)
                outcome.newRights = facts.typeRights;
        } else if (facts.mode == demEdit && facts.okEnabled && !facts.editRights && facts.docType != dctNote
                   && facts.recordRights != facts.typeRights) {
            outcome.newRights = facts.typeRights;
            outcome.warningShown = true;
        }
    }
    outcome.boxEnabled = facts.okEnabled && (editRights || !facts.typeFound)
        && (facts.mode != demEdit || facts.docFileExists);
    return outcome;
}

QString AccessRightsWarningHint()
{
    const QString notDefined = Capitalize(LoadResString(rsNotDefined));
    const QString orText = Capitalize(LoadResString(rsDocTypeOr));
    const QString notSet = LoadResString(rsAccessRightsNotSet);
    const QString shortHint = notDefined + QStringLiteral(".\n") + orText + u'\n' + notSet;
    const QString longHint = notDefined + QStringLiteral(". ") + orText + QStringLiteral(": ") + notSet;
    return shortHint + u'|' + longHint;
}

bool AccessRightsSetAtSetup(TDBEditMode mode, bool recordRightsEmpty)
{
    return isNewDocumentMode(mode) ? !recordRightsEmpty : true;
}

std::optional<QString> FileNameForDocType(TDBEditMode mode, const QString& editText, TDocType docType)
{
    if (mode != demEdit && mode != demInsert)
        return std::nullopt;
    if (editText != LoadResString(rsWebAddressStart) && !IsAutomaticMarker(editText, true))
        return std::nullopt;
    switch (docType) {
    case dctFile:
    case dctEMail:
        return LoadResString(rsAutomatic);
    case dctUrl:
        return LoadResString(rsWebAddressStart);
    default:
        return std::nullopt;
    }
}

QStringList TemplateListItems(const QStringList& templateNames)
{
    QStringList items = templateNames;
    items << QString() << LoadResString(rsTemplateOther) << LoadResString(rsTemplateHelpItem);
    return items;
}

TTemplateKeepResult KeepTemplate(const TTemplateKeepFacts& facts, QStringList& items)
{
    TTemplateKeepResult result;
    result.fieldValue = facts.kept;
    bool keep = true;
    if (!facts.kept.isEmpty() && !facts.extensionBelongsToType && !facts.templateRowExists) {
        result.fieldValue.clear();
        keep = false;
    }
    if (keep && !facts.kept.isEmpty()) {
        if (!items.contains(facts.kept))
            items.prepend(facts.kept);
        result.fieldValue = facts.kept;
    }
    if (!facts.kept.isEmpty())
        result.selected = int(items.indexOf(facts.kept));
    return result;
}

bool TemplateBoxEnabled(bool typeSet, TDocType docType, TDBEditMode mode)
{
    return typeSet && docType == dctFile && mode != demEdit;
}

TTemplateMenuState TemplateMenuState(const TTemplateMenuFacts& facts)
{
    TTemplateMenuState state;
    state.clearEnabled = facts.templateSet && facts.applSet;
    state.newVisible = facts.typesCommandVisible;
    state.newEnabled = facts.dialogInstalled && facts.applSet;
    state.editEnabled = facts.dialogInstalled && facts.templateSet && facts.applSet && facts.templateRowExists;
    state.openEnabled = facts.templateSet && facts.applSet;
    state.otherEnabled = facts.applSet;
    return state;
}

QString TemplateFileFilter(const QString& typeFilter)
{
    return typeFilter + u'|' + AllFilesDlgFilter();
}

TDocTypeMenuState DocTypeMenuState(bool applSet, TDBEditMode mode, bool showAllChecked, bool listFiltered)
{
    return {applSet, applSet && mode != demLayDesign, showAllChecked || listFiltered};
}

int ImageFormatForType(const QStringList& captions, int current, const QString& mainExtension,
                       const std::function<QString(const QString& caption)>& extensionOf,
                       const std::function<bool(const QString& extension)>& typeOwns)
{
    const auto owned = [&](const QString& caption) {
        const QString extension = extensionOf(caption);
        return !extension.isEmpty() && typeOwns(extension);
    };
    if (current >= 0 && current < captions.size() && owned(captions[current]))
        return current;
    if (!mainExtension.isEmpty()) {
        const QString pattern = QStringLiteral("(*.") + StripLeadingDot(mainExtension) + u')';
        for (int i = 0; i < captions.size(); ++i)
            if (captions[i].contains(pattern, Qt::CaseInsensitive))
                return i;
    }
    for (int i = 0; i < captions.size(); ++i)
        if (owned(captions[i]))
            return i;
    return -1;
}

std::optional<TScanTarget> ScanTarget(bool pdfType, const QString& itemExtension)
{
    if (pdfType)
        return TScanTarget{QStringLiteral(".pdf"), QString()};
    const QString bare = StripLeadingDot(itemExtension.trimmed());
    if (bare.isEmpty())
        return std::nullopt;
    return TScanTarget{u'.' + bare, itemExtension};
}

}  // namespace zv
