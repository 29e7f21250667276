#pragma once

// What the document-type and scanning tests of the properties dialog share: the units they
// install and the user's choice of a type.

#include <QComboBox>
#include <QString>

#include "forms/form_db_edit.h"
#include "forms/form_db_edit_doctype.h"
#include "forms/form_db_edit_extensions.h"
#include "forms/form_db_edit_import.h"

namespace zv::test {

// The type filter, the File tab and the document-type rules.
inline void InstallDocTypeUnits()
{
    InstallFormDBEditImport();
    InstallFormDBEditFileTab();
    InstallFormDBEditDocType();
}

// The user picks the type in the box: the field takes it and the rules run.
inline void ChooseDocType(TFormDBEdit& form, const QString& applName)
{
    form.SetEditFieldValue(QStringLiteral("applname"), applName);
    form.CoboxApplName->setCurrentIndex(form.CoboxApplName->findText(applName));
    DocTypeChanged(form);
}

}  // namespace zv::test
