/*
 * Passes both forms of the question to one dialog that lives as long as the adapter, so UseTrash
 * and DeleteFiles read their answers from the same object that the Execute before them ran.
 */
#include "app/delete_file_dlg_adapter.h"

#include <QWidget>
#include <QWindow>

#include "output/forms/form_delete_file_dlg.h"

namespace zv {

TDeleteFileDlgAdapter::TDeleteFileDlgAdapter(QWidget* owner)
    : m_owner(owner), m_form(std::make_unique<TFormDeleteFileDialog>())
{
}

TDeleteFileDlgAdapter::~TDeleteFileDlgAdapter() = default;

void TDeleteFileDlgAdapter::placeOverOwner()
{
    // The guarded pointer reads as null once the owner is destroyed; the dialog then opens without
    // a transient parent.
    QWindow* ownerWindow = m_owner ? m_owner->window()->windowHandle() : nullptr;
    if (!ownerWindow)
        return;
    // Asking for the id makes Qt create the native window; a dialog not yet shown has a null
    // windowHandle() until then.
    m_form->winId();
    if (QWindow* window = m_form->windowHandle())
        window->setTransientParent(ownerWindow);
}

int TDeleteFileDlgAdapter::Execute(const QString& docName, const QString& fileName, TZeMainDatasource source,
                                   bool canUseTrash, bool allowDeletePermanently, const QPixmap* picture)
{
    placeOverOwner();
    return m_form->Execute(docName, fileName, source, canUseTrash, allowDeletePermanently, picture);
}

int TDeleteFileDlgAdapter::Execute(int docCount, TZeMainDatasource source, bool canUseTrash,
                                   bool allowDeletePermanently)
{
    placeOverOwner();
    return m_form->Execute(docCount, source, canUseTrash, allowDeletePermanently);
}

bool TDeleteFileDlgAdapter::UseTrash() const
{
    return m_form->UseTrash();
}

bool TDeleteFileDlgAdapter::DeleteFiles() const
{
    return m_form->DeleteFiles();
}

}  // namespace zv
