#pragma once

// Importing through the document properties dialog: the set-up of the import mode, the file
// operation and the system context menu of the import file on the File tab, "A&lle OK",
// "&Abbrechen" and the list of waiting files, the close query of fax and watched-folder imports,
// and the filter of the document-type list in every mode. The rules are in
// form_db_edit_import_rules.h; the apply-to-all question in form_doc_edit_imp_all.h.
//
// Thread rule: main thread only.

namespace zv {

class TFormDBEdit;

// Restricts the document-type list by the mode (unfiltered while "Alle zeigen" is checked);
// any error leaves the list unfiltered.
void FilterDocTypeList(TFormDBEdit& form);

}  // namespace zv
