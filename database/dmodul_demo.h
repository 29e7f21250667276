#pragma once

// The central data module's demo and test documents: the sample definition file, and the hooks
// through which the archive subsystem does the work on the archive and the administration shows
// a recordset in its table viewer.

#include <functional>

#include <QString>

#include "foundation/res_text.h"

namespace zv {

class TDModul;
struct TAdoRecordset;

ZV_RESTEXT(rsSaveQuestionTitle, "Speichern?");
ZV_RESTEXT(rsSaveChangesIn, "Änderungen in \"%s\" speichern?");
ZV_RESTEXT(rsBtnSave, "&Speichern");
ZV_RESTEXT(rsBtnDontSave, "&Nicht speichern");

// The sample definition file: the program folder + "Examples/Import_" + the three-letter
// language code + ".xml", or the target of a link of that name with ".lnk" appended.
QString GetDemoImportFileName();

// What the module's ShowDemoData does: the file-not-found notice for a missing definition file;
// else the definitions in the table viewer (none installed: one info-log line, nothing shown)
// and, when the user changed them and agrees to save, a tilde backup and the file saved.
// Raises the reader's error for a file that is no recordset.
void ShowDemoDefinitions();

// The work of InsertDemoData and InsertTestData on the module's archive; the archive subsystem
// installs it. Without it both do nothing.
struct TDemoDocumentsOps {
    std::function<void(TDModul& module)> insertDemoData;
    std::function<void(TDModul& module, int docCount)> insertTestData;
};
// Installs the operations and returns the previous ones.
TDemoDocumentsOps InstallDemoDocumentsOps(TDemoDocumentsOps ops);
const TDemoDocumentsOps& DemoDocumentsOps();

// Shows the recordset in the table viewer, editable, with the caption; true when the user
// changed it. The administration installs it; without one nothing is shown.
using TRecordsetViewer = std::function<bool(TAdoRecordset& data, const QString& caption)>;
TRecordsetViewer InstallRecordsetViewer(TRecordsetViewer viewer);

}  // namespace zv
