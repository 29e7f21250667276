#pragma once

// The field editors of the document properties dialog: their read-only and enabled state per
// mode, the unlock of a locked document through its state, the script event on leaving an editor,
// the document-number menu and the colour marker of the record. The rules themselves are in
// form_db_edit_field_rules.h; this unit applies them to the dialog's editors.
//
// Thread rule: main thread only.

class QAction;
class QWidget;

namespace zv {

class TFormDBEdit;

// Whether a field editor refuses input (its read-only state, whatever its kind).
bool FieldControlReadOnly(const QWidget* control);

// Change handler of the "state" editor while it carries one: offers to store the changes of a
// locked document that the user may unlock.
void StateChange(TFormDBEdit& form);
// Exit handler of the editors: the script event "FormDBEdit_OnExitFieldEdit" with the field.
void EventScriptControlExit(TFormDBEdit& form, QWidget* control);
// Close-up and exit handler of the document-type box.
void ApplNameChanged(TFormDBEdit& form);
// Click handler of the document-number menu's items.
void DoCreateDocNumber(TFormDBEdit& form, QAction* item);

}  // namespace zv
