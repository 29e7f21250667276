// Writing field values into every selected document as one undoable operation (drops on a group
// or a navigator node, macros).

#include <QScopeGuard>

#include "archive/archive_db.h"
#include "archive/operation_undo.h"
#include "database/custom_create_doc_setting.h"
#include "database/dataaccess/dataset.h"
#include "forms/form_db_edit.h"
#include "foundation/confirmations.h"
#include "foundation/res_text.h"
#include "foundation/text_helpers.h"
#include "foundation/wait_cursor.h"
#include "mainwindow/databases/grid_columns.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "mainwindow/selection/selection_helpers.h"
#include "mainwindow/shell/form_ze_main.h"

namespace zv {

ZV_RESTEXT(rsSelEditUndoCaption, "Eigenschaften von %d Dokumenten ändern");

// Edits and posts each selected row by itself and gathers the posted ones in one undo operation. A
// row that fails is dropped from it and the walk goes on, so the result may be a partly changed
// selection.
void TFormZeMain::DocSelectionEditFields(const QStringList& newValues, bool showError)
{
    TArchiveDB* archive = m_gridColumns->Archive;
    if (newValues.isEmpty() || !archive || !DocumentSelected())
        return;
    bool askRevision = false;
    if (archive->HasGoBDMode())
        for (const QString& line : newValues)
            askRevision = askRevision || TArchiveDB::IsRevisionField(NameOfValueLine(line));

    auto undo = std::make_unique<TEditDatasetOperationUndo>();
    TDataSet& query = archive->QueryDoc();
    TGridTableView& view = m_mainGrid->tvDocument();
    int located = 0;
    int denied = 0;
    int failed = 0;
    int changed = 0;
    bool complete = true;
    // A row that was not stored keeps its old values: nothing of it may be undone.
    const auto dropRow = [&](int docID, const QString& hint) {
        ++failed;
        undo->RemoveDoc(docID);
        undo->SetHint(hint);
        // The failure may have come from Edit itself, so Cancel runs only if the query is in the
        // edit state. An error from Cancel is logged and goes no further, so that the remaining
        // rows are still tried.
        try {
            if (query.State() == dsEdit)
                query.Cancel();
        } catch (const std::exception& cancelError) {
            WriteErrorLog(QString::fromUtf8(cancelError.what()));
        }
    };
    {
        // The changes posted keep their undo entry however the walk ends; handed over after the
        // view is back.
        const auto handOver = qScopeGuard([&] {
            if (undo->IsEmpty())
                return;
            try {
                undo->SetCaption(SafeFormat(LoadResString(rsSelEditUndoCaption), {changed}));
                TCustomOperationUndo::AddToList(std::move(undo), archive->OperationUndoList());
            } catch (const std::exception& e) {
                WriteErrorLog(QString::fromUtf8(e.what()));
            }
        });
        const TGridWalk walk(view, query);
        const WaitCursor wait;
        // Counting down keeps the indices still to come valid should a posted row leave the
        // selection.
        for (int i = view.SelectedRowCount() - 1; i >= 0; --i) {
            if (!GridLocateSelectedRow(view, query, i))
                continue;
            ++located;
            if (!archive->AllowUserToEditCurrDocAttr()) {
                ++denied;
                continue;
            }
            // One confirmation serves all remaining rows. A refusal ends the walk: rows already
            // posted stay changed and keep their undo entry, and the closing message is left out.
            if (askRevision && !archive->DocRecentlyAdded(-1)) {
                if (!ConfirmRevisionFieldChange(nullptr)) {
                    complete = false;
                    break;
                }
                askRevision = false;
            }
            const int docID = archive->CurrDocID();
            // Taken before AddDoc, so that dropRow can put back the hint that stood before this
            // row.
            const QString hint = undo->Hint();
            try {
                query.Edit();
                bool typeSet = true;
                for (const QString& line : newValues) {
                    const QString name = NameOfValueLine(line);
                    // The type goes through CurrDocChangeAppl instead of a plain field assignment.
                    // The call stands left of the && so that it runs even after an earlier
                    // refusal, which still keeps typeSet false.
                    if (name.compare(QLatin1String("applname"), Qt::CaseInsensitive) == 0)
                        typeSet = archive->CurrDocChangeAppl(ValueOfValueLine(line), true) && typeSet;
                    else
                        query.FieldByName(name).SetAsString(ValueOfValueLine(line));
                }
                // An unknown type, or one the user refused, leaves the whole row as it was.
                if (!typeSet) {
                    dropRow(docID, hint);
                    continue;
                }
                // Recorded before the post: if Post raises, dropRow finds the entry and removes
                // it, and no stored change is ever without one.
                undo->AddDoc(docID, query);
                query.Post();
                ++changed;
            } catch (const std::exception& e) {
                WriteErrorLog(QString::fromUtf8(e.what()));
                dropRow(docID, hint);
            }
        }
    }
    // With 5 rows located, 1 denied and 1 failed the message gets 5, 1 and 1. Rows that could not
    // be located are in none of these counts.
    if (complete && showError && denied + failed >= 1)
        ShowDocumentsNotChanged(located, denied, failed);
}

}  // namespace zv
