#pragma once

// The rules of the properties dialog's field editors, without widgets: which editors a rule
// reaches, their read-only and enabled state and list style per mode, the project lock of new
// documents, where the document-number menu and the unlock through the state attach, and the
// document-number menu's decisions. The dialog applies them (form_db_edit_fields.cpp).
//
// Thread rule: none (no state).

#include <optional>

#include <QString>

#include "database/field_attr.h"
#include "foundation/ixa_types.h"
#include "forms/layout_controls.h"

namespace zv {

// The class of an editor as the rules tell editors apart. The layout panel's tree combo boxes
// are bound edits, its lookup boxes bound lookups, its field check boxes bound check boxes; its
// other editors are of no class the rules reach (only the project rule reaches them).
enum class TFieldControlClass { None, TreeCombo, Edit, ComboBox, Lookup, CheckBox, Memo, Image };

// The class of a layout panel's control by its kind.
TFieldControlClass FieldControlClassOfKind(TLayoutControlKind kind);

// The layout editors that carry the document-number menu (the text edits and combo boxes of
// fields) or the unlock through the state (the combo boxes); a tree combo box carries neither.
bool CarriesDocNumberMenu(TLayoutControlKind kind);
bool CarriesStateChange(TLayoutControlKind kind);

// What the rules need to know of the dialog and the configuration.
struct TFieldRuleContext {
    TDBEditMode mode = demEdit;
    bool addNewDocidToSqlWhere = true;
    bool projectPreselect = false;
    bool allowAllProjects = true;
    bool projectEmpty = true;  // the record's "project" is empty
};

// What the rules make of one editor with a field definition.
struct TFieldControlState {
    bool readOnly = false;
    // The enabled state; none: left as it is.
    std::optional<bool> enabled;
    // The editor's text turns to the definition's case; none: left as it is.
    std::optional<TEditCharCase> charCase;
    // Choice from the list only (true) or free text with the list (false); none: left as it is.
    std::optional<bool> listOnly;
};

// Whether the editor of a field is read-only in the mode: never in the extended search, else
// for a read-only definition and for "filename" (edited on the File tab only).
bool FieldRuleReadOnly(TDBEditMode mode, const QString& fieldName, bool definitionReadOnly);

// The state of an editor of `controlClass` with layout tag `tag` whose field has the definition
// (read-only flag, character case); `enabledNow` is the editor's enabled state before the rules.
// The project rule is applied last.
TFieldControlState FieldControlState(const TFieldRuleContext& context, TFieldControlClass controlClass, int tag,
                                     const QString& fieldName, bool definitionReadOnly, TEditCharCase charCase,
                                     bool enabledNow);

// The project rule: an editor of "project" that is enabled now stays so unless both options
// are set, the mode creates a document (insert, import, scan) and not (the project is empty and
// every project is allowed).
bool ProjectEditorStaysEnabled(const TFieldRuleContext& context, bool enabledNow);

// The modes in which the "docno" editor carries the document-number menu: editing to the
// document camera; no context menu in the other modes.
bool DocNumberMenuInMode(TDBEditMode mode);

// What choosing a document-number item does.
enum class TDocNumberStep {
    Nothing,         // no number editor
    AlreadyCreated,  // a number was created in this showing: the message only
    AskToPost,       // the record must be posted first for its document id: ask, then set
    SetNumber,       // "docno" := the expanded macro line
};
TDocNumberStep DocNumberStep(bool hasNumberEditor, bool createdInShowing, const QString& macroLine,
                             bool recordInserted);

// The name of the file of the number menu: a name without folder lies in the common files
// folder; empty: no menu.
QString DocNumberMenuFile(const QString& configured, const QString& commonFilesPath);

}  // namespace zv
