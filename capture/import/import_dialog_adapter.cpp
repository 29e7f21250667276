#include "capture/import/import_dialog_adapter.h"

#include <array>

#include <QPushButton>
#include <QScopeGuard>

#include "capture/import/import_profiles.h"
#include "forms/form_db_edit.h"
#include "foundation/settings/configuration.h"

namespace zv {

namespace {

// Incoming faxes may be skipped or cancelled only as the fax setting allows; the administrator
// always may. Every other item may.
bool mayBeCancelled(TImpSource source, const TCustomImportSetting* setting)
{
    if (source != ipsFax)
        return true;
    const auto* fax = dynamic_cast<const TImportFaxSetting*>(setting);
    return AdminActive || (fax && fax->AllowCancel());
}

} // namespace

TFormDBEditImportDialog::TFormDBEditImportDialog(TFormDBEdit& form)
    : QObject(&form)
    , m_form(form)
{
}

TFormDBEditImportDialog::~TFormDBEditImportDialog()
{
    if (ImportDocumentDialog() == this)
        InstallImportDocumentDialog(nullptr);
}

int TFormDBEditImportDialog::ShowForImport(TImportDialogRequest& request)
{
    TFormDBEdit& form = m_form;
    TImporterAccess* const formImporter = form.pImporter;
    const std::array<QPushButton*, 2> cancelButtons { form.BtnImportNo, form.BtnImpCancelAll };
    const std::array<bool, 2> cancelEnabled { form.BtnImportNo->isEnabled(),
        form.BtnImpCancelAll->isEnabled() };
    // The dialog stays for the next caller as it was found: unbound from the query the item is
    // about to post or cancel, and without the item's profile, which may die with the item.
    const auto putBack = qScopeGuard([&] {
        form.DBEditDataSource.SetDataSet(nullptr);
        form.ImportSource = ipsNone;
        form.ImportSetting = nullptr;
        form.pImporter = formImporter;
        for (std::size_t i = 0; i < cancelButtons.size(); ++i)
            cancelButtons[i]->setEnabled(cancelEnabled[i]);
    });

    form.DBEditMode = request.mode;
    form.ImportSource = request.importSource;
    form.ImportSourceFile = request.importSourceFile;
    form.ImportSetting = request.importSetting;
    // "A&lle OK" hands the changed fields to the importer that runs the item (a folder import
    // runs its own).
    if (request.importer)
        form.pImporter = request.importer;
    const bool mayCancel = mayBeCancelled(request.importSource, request.importSetting);
    for (QPushButton* button : cancelButtons)
        button->setEnabled(mayCancel);
    form.DBEditDataSource.SetDataSet(request.dataSet);
    form.SetImpFileOperation(request.fileOperation);

    const int result = form.ShowModal();
    request.fileOperation = form.GetImpFileOperation();
    return result;
}

bool TFormDBEditImportDialog::ImportPathIgnorePflichtfeld() const
{
    return m_form.ImportPathIgnorePflichtfeld;
}

void TFormDBEditImportDialog::SetImportPathIgnorePflichtfeld(bool ignore)
{
    m_form.ImportPathIgnorePflichtfeld = ignore;
}

TFormDBEditImportDialog* InstallFormDBEditImportDialog()
{
    TFormDBEdit* form = FormDBEdit();
    if (!form)
        return nullptr;
    auto* adapter = form->findChild<TFormDBEditImportDialog*>(QString(), Qt::FindDirectChildrenOnly);
    if (!adapter)
        adapter = new TFormDBEditImportDialog(*form);
    InstallImportDocumentDialog(adapter);
    return adapter;
}

} // namespace zv
