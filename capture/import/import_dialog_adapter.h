#pragma once

// The import's document properties dialog over the program's TFormDBEdit: for each import item
// the dialog is put into the import mode with the item's source, file, profile, importer and
// file operation, bound to the archive's document query, shown modally and put back as it was
// found, whatever happens while it is shown.
//
// Thread rule: main thread only.

#include <QObject>

#include "capture/import/import_hooks.h"

namespace zv {

class TFormDBEdit;

class TFormDBEditImportDialog : public QObject, public TImportDocumentDialog {
    Q_OBJECT
public:
    // The adapter of `form`, which owns it as its child: destroyed with the form, it uninstalls
    // itself when it is the installed dialog, so that the import falls back to no dialog.
    explicit TFormDBEditImportDialog(TFormDBEdit& form);
    ~TFormDBEditImportDialog() override;

    // Sets the form up for the item (mode, source kind, source file, profile, the request's
    // importer in place of the form's one, the offered file operation, the data source on the
    // request's dataset), shows it modally and returns its modal result (1, 12, 7 or 2). The
    // file operation chosen in the form is left in the request. Afterwards the data source is
    // released, the source kind reset, the profile cleared and the form's importer and button
    // states put back, also when an error passes on. A fax item may be skipped ("&Verwerfen")
    // or the run cancelled ("&Abbrechen") only when the fax setting allows cancelling or the
    // administrator mode is on; otherwise both buttons are disabled while it is shown.
    int ShowForImport(TImportDialogRequest& request) override;
    bool ImportPathIgnorePflichtfeld() const override;
    void SetImportPathIgnorePflichtfeld(bool ignore) override;

private:
    TFormDBEdit& m_form;
};

// Installs the adapter of the run's properties dialog (FormDBEdit) as the import's dialog and
// returns it (owned by the form); while the run has no properties dialog nothing is installed
// and null is returned. Called again, it installs the same adapter.
TFormDBEditImportDialog* InstallFormDBEditImportDialog();

} // namespace zv
