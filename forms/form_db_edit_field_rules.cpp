/*
 * Decides how a field editor behaves from plain values, so that each answer depends on the
 * arguments alone. The layout kind is first reduced to a rule class; FieldControlState then
 * derives the state from class, tag, mode and definition and lets the project rule have the last
 * word. A member left without a value means that the caller must not touch that property. The
 * document-number functions decide separately where the menu applies, what a chosen item does and
 * which file fills it.
 */
#include "forms/form_db_edit_field_rules.h"

#include <QFileInfo>

namespace zv {

TFieldControlClass FieldControlClassOfKind(TLayoutControlKind kind)
{
    // There is no default branch, so a compiler that checks enum switches can report a new kind
    // that has not been sorted in here.
    switch (kind) {
    case TLayoutControlKind::TreeComboBox:
        return TFieldControlClass::TreeCombo;
    case TLayoutControlKind::LookupComboBox:
        return TFieldControlClass::Lookup;
    case TLayoutControlKind::DBCheckBox:
        return TFieldControlClass::CheckBox;
    // The panel's own editors of other kinds keep what the panel gave them.
    case TLayoutControlKind::Other:
    case TLayoutControlKind::Label:
    case TLayoutControlKind::FieldCaption:
    case TLayoutControlKind::FieldText:
    case TLayoutControlKind::TextEdit:
    case TLayoutControlKind::CalcEdit:
    case TLayoutControlKind::Memo:
    case TLayoutControlKind::ComboBox:
    case TLayoutControlKind::ContactLookup:
    case TLayoutControlKind::CheckBox:
    case TLayoutControlKind::DatePicker:
    case TLayoutControlKind::DateEdit:
    case TLayoutControlKind::TimeEdit:
    case TLayoutControlKind::Image:
    case TLayoutControlKind::Line:
    case TLayoutControlKind::GroupBox:
    case TLayoutControlKind::Picture:
    case TLayoutControlKind::Button:
    case TLayoutControlKind::Edit:
    case TLayoutControlKind::PlainComboBox:
        return TFieldControlClass::None;
    }
    return TFieldControlClass::None;
}

bool CarriesDocNumberMenu(TLayoutControlKind kind)
{
    return kind == TLayoutControlKind::TextEdit || kind == TLayoutControlKind::ComboBox;
}

bool CarriesStateChange(TLayoutControlKind kind)
{
    return kind == TLayoutControlKind::ComboBox;
}

bool FieldRuleReadOnly(TDBEditMode mode, const QString& fieldName, bool definitionReadOnly)
{
    // The search mode is tested first because search terms must be enterable even in fields that
    // are read-only in a record.
    if (mode == demSearchEx)
        return false;
    return definitionReadOnly || fieldName.compare(QLatin1String("filename"), Qt::CaseInsensitive) == 0;
}

bool ProjectEditorStaysEnabled(const TFieldRuleContext& c, bool enabledNow)
{
    const bool creating =
        c.mode == demInsert || c.mode == demImport || c.mode == demTwainScan || c.mode == demSceyeScan;
    // With both options on in insert mode, a record that has a project is locked; with an empty
    // project and all projects allowed it is not, since the user still has to choose one.
    const bool locked = c.addNewDocidToSqlWhere && c.projectPreselect && creating
        && !(c.projectEmpty && c.allowAllProjects);
    return enabledNow && !locked;
}

TFieldControlState FieldControlState(const TFieldRuleContext& context, TFieldControlClass controlClass, int tag,
                                     const QString& fieldName, bool definitionReadOnly, TEditCharCase charCase,
                                     bool enabledNow)
{
    TFieldControlState state;
    const bool ro = FieldRuleReadOnly(context.mode, fieldName, definitionReadOnly);
    // For a tree box just these two tags set the list style; with other tags listOnly stays
    // without a value.
    const bool listTag = tag == 151 || tag == 161;
    switch (controlClass) {
    case TFieldControlClass::TreeCombo:
        state.readOnly = ro;
        state.enabled = !ro;
        state.charCase = charCase;
        if (listTag)
            state.listOnly = context.mode != demSearchEx;
        break;
    case TFieldControlClass::Edit:
        state.readOnly = ro;
        state.charCase = charCase;
        break;
    case TFieldControlClass::CheckBox:
    case TFieldControlClass::Memo:
    case TFieldControlClass::Image:
        state.readOnly = ro;
        break;
    case TFieldControlClass::Lookup:
        state.readOnly = ro;
        state.enabled = !ro;
        break;
    case TFieldControlClass::ComboBox:
        state.readOnly = ro;
        state.enabled = !ro;
        state.charCase = charCase;
        if (tag == 131 || tag == 141)
            state.listOnly = context.mode != demSearchEx;
        break;
    case TFieldControlClass::None:
        break;
    }
    // Runs after the switch because it starts from the class result: a read-only tree box arrives
    // here with false and stays disabled, as this rule can only take the enabled state away.
    if (fieldName.compare(QLatin1String("project"), Qt::CaseInsensitive) == 0)
        state.enabled = ProjectEditorStaysEnabled(context, state.enabled.value_or(enabledNow));
    return state;
}

bool DocNumberMenuInMode(TDBEditMode mode)
{
    // A range test, so it depends on the order of the enumerators in TDBEditMode; a mode inserted
    // between the two bounds gets the menu too.
    return mode >= demEdit && mode <= demSceyeScan;
}

TDocNumberStep DocNumberStep(bool hasNumberEditor, bool createdInShowing, const QString& macroLine,
                             bool recordInserted)
{
    if (!hasNumberEditor)
        return TDocNumberStep::Nothing;
    // Tested before the macro, so that a second choice never asks the user to post.
    if (createdInShowing)
        return TDocNumberStep::AlreadyCreated;
    // Only a record still being inserted needs the post, and only if its macro uses the id; the
    // macro is lowered first, so "{Doc:DocID}" matches as well.
    if (recordInserted && macroLine.toLower().contains(QLatin1String("{doc:docid}")))
        return TDocNumberStep::AskToPost;
    return TDocNumberStep::SetNumber;
}

QString DocNumberMenuFile(const QString& configured, const QString& commonFilesPath)
{
    const QString name = configured.trimmed();
    if (name.isEmpty())
        return {};
    // The two parts are joined without a separator, so the folder must end with one: "/common/"
    // and "number.txt" give "/common/number.txt".
    if (!name.contains(u'/'))
        return commonFilesPath + name;
    return name;
}

}  // namespace zv
