// The main window's undo command: the undo action with its hint, the drop-down list of the undo
// button, and the execution of one entry of the open archive's undo list.

#include <QAction>
#include <QMenu>

#include "archive/archive_db.h"
#include "archive/operation_undo.h"
#include "database/custom_create_doc_setting.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/letter_codes.h"
#include "forms/layout_panel.h"
#include "foundation/confirmations.h"
#include "foundation/exceptions.h"
#include "foundation/res_text.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/bar_manager.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "mainwindow/databases/grid_columns.h"
#include "mainwindow/shell/form_ze_main.h"
#include "mainwindow/shell/main_actions.h"
#include "mainwindow/shell/main_grid_info.h"

namespace zv {

ZV_RESTEXT(rsUndoSwitchView, "Zur Ansicht \"%s\" wechseln?");

namespace {

TOperationUndoList* undoListOf(TArchiveDB* archive)
{
    return archive ? archive->OperationUndoList() : nullptr;
}

// Writes the recorded old values back into each document of the entry that can be found and may
// be edited; the number of documents left unchanged. A document leaves the entry once its old
// values are stored, so after a failure the entry holds only the documents not yet restored.
int undoDatasetEdit(TArchiveDB& archive, TEditDatasetOperationUndo& undo)
{
    TDataSet& query = archive.QueryDoc();
    int notChanged = 0;
    for (int docID : undo.DocIDs()) {
        if (!archive.FindDocByID(docID, true) || !archive.AllowUserToEditCurrDocAttr()) {
            ++notChanged;
            continue;
        }
        query.Edit();
        try {
            undo.CopyOldValuesToDataset(docID, query);
            query.Post();
        } catch (...) {
            if (query.State() == dsEdit)
                query.Cancel();
            throw;
        }
        undo.RemoveDoc(docID);
    }
    return notChanged;
}

// Moves each document of the entry that is still in the trash back; one deleted for good since
// is left where it is. A recovered document leaves the entry at once, so after a failure the
// entry holds only the documents still in the trash.
void undoRecycle(TArchiveDB& archive, TRecycleDocOperationUndo& undo)
{
    const QList<int> docIDs = undo.DocIDs();
    for (int docID : docIDs) {
        if (archive.DocTableHoldsDocument(dtsDocTrash, docID))
            archive.RecoverDocumentFromTrash(docID);
        undo.RemoveDoc(docID);
    }
}

}  // namespace

void TFormZeMain::ActEditUndoHint()
{
    QAction* undo = MainActionList->Find(QStringLiteral("ActEditUndo"));
    if (!undo || !BarManager)
        return;
    const TOperationUndoList* list = undoListOf(m_gridColumns->Archive);
    BarManager->SetItemHint(undo, list && list->UndoAvailable() ? list->Operation(0).Hint()
                                                                 : LoadResString(rsUndoCaption));
}

void TFormZeMain::MEditUndoListGetData()
{
    PopupEditUndo->clear();
    const TOperationUndoList* list = undoListOf(m_gridColumns->Archive);
    if (!list || !list->UndoAvailable())
        return;
    QStringList items;
    list->FillMenuItems(items);
    for (int i = 0; i < items.size(); ++i)
        PopupEditUndo->addAction(items.at(i), this, [this, i] {
            try {
                MEditUndoListClick(i);
            } catch (const std::exception&) {
                ShowCaughtException();
            }
        });
}

void TFormZeMain::ExecuteUndo(int index)
{
    TArchiveDB* archive = m_gridColumns->Archive;
    TOperationUndoList* list = undoListOf(archive);
    if (!list || index < 0 || index >= list->Count() || !archive->QueryDocCheckBrowseState(dsoPost))
        return;
    TCustomOperationUndo& entry = list->Operation(index);
    if (!entry.ConfirmationDlg())
        return;
    if (auto* search = dynamic_cast<TClearSearchFieldsOperationUndo*>(&entry)) {
        SetLayoutPanelValues(*LayoutPanelSearchFields, search->SearchFields());
        SetProjectNavigator(ValueOfName(search->SearchFields(), QStringLiteral("ProjectNavigator.Text")));
    } else if (auto* recycle = dynamic_cast<TRecycleDocOperationUndo*>(&entry)) {
        undoRecycle(*archive, *recycle);
        if (m_currMainDatasource == zedsDoc || m_currMainDatasource == zedsTrash) {
            archive->QueryDoc().Refresh();
            UpdateMainGridInfo(true);
        }
    } else if (auto* edit = dynamic_cast<TEditDatasetOperationUndo*>(&entry)) {
        if (m_currMainDatasource != zedsDoc) {
            if (MessageDlgText(nullptr, SafeFormat(LoadResString(rsUndoSwitchView), {LoadResString(rsDatasourceDoc)}),
                               TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0,
                               TMsgDlgBtn::mbYes) != mrYes)
                return;
            SetMainDatasource(zedsDoc);
        }
        const qsizetype total = edit->Data().size();
        const int notChanged = undoDatasetEdit(*archive, *edit);
        if (notChanged > 0)
            MessageDlgTitled(nullptr, LoadResString(rsUndoCaption),
                             SafeFormat(LoadResString(rsNotChangedOther), {notChanged, total}),
                             TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kUndoHelpContext);
        if (m_currMainDatasource == zedsDoc || m_currMainDatasource == zedsTrash)
            archive->QueryDoc().Refresh();
    } else {
        throw EZeError(QStringLiteral("TFormZeMain.ExecuteUndo, unknown Undo type"));
    }
    list->Delete(index);
}

// The navigator's selection by a project text comes with the navigator's commands.
void TFormZeMain::SetProjectNavigator(const QString&) {}

}  // namespace zv
