#pragma once

// The document type, its templates and access rights in the properties dialog: the rules a
// type change applies, the access box, the template box with its menu and the document-type
// box's menu. InstallFormDBEditDocType fills the dialog's extensions (DocTypeChanged,
// SetupAccessCombo and the actions by name); the dialog's creation calls it.
//
// Thread rule: main thread only.

#include <functional>

#include <QStringList>

class QWidget;

namespace zv {

class TApplDatabase;
class TFormDBEdit;

// The template dialog, which stands above the forms: shown modally over `owner` on the
// application database's template row in insert or edit state; returns its modal result. The
// program installs it; while none is installed the template commands New and Edit stay
// disabled. Returns the previous one.
using TTemplateEditDialog = std::function<int(QWidget* owner, TApplDatabase& applDB)>;
TTemplateEditDialog InstallTemplateEditDialog(TTemplateEditDialog dialog);

// The names of the current type's template rows.
QStringList TemplateNames(TApplDatabase& applDB);


void DocTypeChanged(TFormDBEdit& form);
void SetupAccessCombo(TFormDBEdit& form);
void FillTemplateList(TFormDBEdit& form);


}  // namespace zv
