// The main window's selection: what is selected in the shown result set, how it becomes a search
// of its own, the values of one field over the selected documents, and the preview that follows
// the focused record.

#include <QDockWidget>
#include <QFileInfo>
#include <QLineEdit>
#include <QScopeGuard>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "archive/contact_db.h"
#include "database/application/appl_database.h"
#include "database/dataaccess/dataset.h"
#include "forms/preview_frame.h"
#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/bar_manager.h"
#include "foundation/wait_cursor.h"
#include "mainwindow/databases/grid_columns.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "mainwindow/selection/selection_helpers.h"
#include "mainwindow/shell/form_ze_main.h"
#include "mainwindow/shell/main_actions.h"

namespace zv {

ZV_RESTEXT(rsSelSearchResult, "Suchergebnis");
ZV_RESTEXT(rsSelPreviewHint, "Vorschau");
ZV_RESTEXT(rsSelFtiRefresh, "Volltextindex aktualisieren, lese Datei \"%s\"...");

int TFormZeMain::SelectedDocumentCount() const
{
    TArchiveDB* archive = m_gridColumns->Archive;
    if (!IsDocumentDatasource(m_currMainDatasource) || !archive || !archive->QueryDoc().Active())
        return 0;
    return GridSelectedDataRowCount(m_mainGrid->tvDocument());
}

namespace {

// Moves the dataset to the index-th selected data row; the index counts data rows, as
// GridSelectedDataRowCount does: selected group rows of a grouped view are passed over.
bool locateSelectedDataRow(TGridTableView& view, TDataSet& dataSet, int index)
{
    int row = index;
    if (view.GroupingColumnCount() > 0) {
        row = -1;
        for (int i = 0, data = 0; i < view.SelectedRowCount() && row < 0; ++i)
            if (view.SelectedRow(i).IsData && data++ == index)
                row = i;
        if (row < 0)
            return false;
    }
    return GridLocateSelectedRow(view, dataSet, row);
}

}  // namespace

bool TFormZeMain::LocateSelectedDocument(int index)
{
    TArchiveDB* archive = m_gridColumns->Archive;
    if (!IsDocumentDatasource(m_currMainDatasource) || !archive || !archive->QueryDoc().Active() || index < 0)
        return false;
    return locateSelectedDataRow(m_mainGrid->tvDocument(), archive->QueryDoc(), index);
}

bool TFormZeMain::DocumentSelected() const
{
    TArchiveDB* archive = m_gridColumns->Archive;
    if (!IsDocumentDatasource(m_currMainDatasource) || !archive || !archive->QueryDoc().Active())
        return false;
    return GridHasSelectedDataRow(m_mainGrid->tvDocument());
}

int TFormZeMain::SelectedContactCount() const
{
    TContactDB* contacts = m_gridColumns->ContactDB;
    if (m_currMainDatasource != zedsCont || !contacts || !contacts->QueryContact().Active())
        return 0;
    return GridSelectedDataRowCount(m_mainGrid->tvContact());
}

bool TFormZeMain::LocateSelectedContact(int index)
{
    TContactDB* contacts = m_gridColumns->ContactDB;
    if (m_currMainDatasource != zedsCont || !contacts || !contacts->QueryContact().Active() || index < 0)
        return false;
    return locateSelectedDataRow(m_mainGrid->tvContact(), contacts->QueryContact(), index);
}

bool TFormZeMain::ContactSelected() const
{
    TContactDB* contacts = m_gridColumns->ContactDB;
    if (m_currMainDatasource != zedsCont || !contacts || !contacts->QueryContact().Active())
        return false;
    return GridHasSelectedDataRow(m_mainGrid->tvContact());
}

// The scheduler control comes with the to-dos; until then it has no selected events.
int TFormZeMain::SelectedTodoCount() const
{
    return 0;
}

bool TFormZeMain::TodoSelected() const
{
    return SelectedTodoCount() > 0;
}

bool TFormZeMain::DocGridHasSelection() const
{
    TGridTableView* view = m_mainGrid->ActiveView();
    return view && GridHasSelectedDataRow(*view);
}

bool TFormZeMain::SelectionHasOneDocType()
{
    TGridTableView& view = m_mainGrid->tvDocument();
    const int selected = view.SelectedRowCount();
    if (selected <= 1)
        return true;
    const QString field = QStringLiteral("applname");
    QString previous;
    bool first = true;
    bool anyData = false;
    const auto same = [&](const QString& value) {
        anyData = true;
        if (first) {
            first = false;
            previous = value;
            return true;
        }
        return value == previous;
    };
    if (view.GridMode()) {
        TArchiveDB* archive = m_gridColumns->Archive;
        if (!archive)
            return true;
        TDataSet& query = archive->QueryDoc();
        const TGridWalk walk(view, query);
        TField& applname = query.FieldByName(field);
        for (int i = 0; i < selected; ++i)
            if (GridLocateSelectedRow(view, query, i) && !same(applname.AsString()))
                return false;
        return true;
    }
    for (int i = 0; i < selected; ++i) {
        const TGridRowInfo row = view.SelectedRow(i);
        if (row.IsData && !same(GridRowFieldText(view, row, field)))
            return false;
    }
    return anyData;
}

void TFormZeMain::SelectDocumentNodes(const QString& docIds, bool clearSelection)
{
    TGridTableView& view = m_mainGrid->tvDocument();
    view.BeginUpdate();
    const auto endUpdate = qScopeGuard([&view] { view.EndUpdate(); });
    if (clearSelection)
        view.ClearRowSelection();
    const QStringList parts = docIds.split(u',', Qt::SkipEmptyParts);
    QVariantList keys;
    for (auto part = parts.crbegin(); part != parts.crend(); ++part) {
        bool ok = false;
        const int docID = part->trimmed().toInt(&ok);
        if (ok && docID >= 0)
            keys.append(docID);
    }
    // One pass over the rows for all docids: a script may pass thousands.
    for (const QModelIndex& row : view.FindRowsByKeys(keys))
        if (row.isValid())
            view.SelectRow(row);
}

void TFormZeMain::SearchSelectedRecords(bool selectAllAfterSearch)
{
    TGridTableView* view = m_mainGrid->ActiveView();
    const QString info = LoadResString(rsSelSearchResult);
    if (view == &m_mainGrid->tvDocument()) {
        const QString docID = QStringLiteral("docid");
        ExecuteDocumentSearch(BuildSelectionWhereClause(*view, docID, IntegerSelectionValue(QStringLiteral("%s")),
                                                        true, docID),
                              info, false, true, nullptr);
    } else if (view == &m_mainGrid->tvContact() && m_gridColumns->ContactDB) {
        const TContactDB* contacts = m_gridColumns->ContactDB;
        const QString guid = QStringLiteral("contactguid");
        // Only a GUID reaches the SQL text: a contact database from elsewhere may hold anything.
        const TSelectionValueFormat format = [contacts](const QString& value) {
            return contacts->FormatGuidSearchStr(QString(), value);
        };
        ExecuteContactSearch(BuildSelectionWhereClause(*view, guid, format, true, guid), info, false);
    } else {
        return;
    }
    if (selectAllAfterSearch)
        view->SelectAllRows();
}

void TFormZeMain::DocSelectionGetFieldValues(const QString& fieldName, QStringList& list,
                                             const QString& sortedByField)
{
    TArchiveDB* archive = m_gridColumns->Archive;
    if (!archive)
        return;
    SelectionGetFieldValues(m_mainGrid->tvDocument(), archive->QueryDoc(), fieldName, list, sortedByField, true);
}

void TFormZeMain::UpdatePreview(bool force)
{
    if (!DockPanelPreview->isVisible())
        return;
    QAction* previewAction = MainActionList->Find(QStringLiteral("ActDocPreview"));
    const bool previewVisible = previewAction && previewAction->isVisible();
    if (IsDocumentDatasource(m_currMainDatasource)) {
        TArchiveDB* archive = m_gridColumns->Archive;
        if (!m_archiveOpening && archive && archive->GetConnected() && archive->QueryDoc().Active()) {
            TArchiveDocument& doc = archive->CurrDocument();
            const QString id = QString::number(doc.DocID());
            if (force || id != m_previewCurrID) {
                m_previewCurrID = id;
                TApplDatabase* appl = m_gridColumns->ApplDB;
                const TPreviewType type = appl && appl->GetConnected() ? appl->CurrPreviewType() : pvtAuto;
                const TField* state = archive->QueryDoc().FindField(QStringLiteral("state"));
                const bool allowed =
                    previewVisible &&
                    !(state && archive->DocStateLockedFor({QStringLiteral("ActDocPreview")}, state->AsString()));
                FramePreview->DoPreview(doc.FileName(), type, doc.DocType(), allowed, EditFTI->text());
            }
        }
    } else if (m_currMainDatasource == zedsCont) {
        TContactDB* contacts = m_gridColumns->ContactDB;
        if (contacts && contacts->GetConnected() && contacts->QueryContact().Active()) {
            TDataSet& query = contacts->QueryContact();
            const QString id = query.FieldByName(QStringLiteral("contactguid")).AsString();
            if (force || id != m_previewCurrID) {
                m_previewCurrID = id;
                FramePreview->DoPreview(&query, previewVisible, zedsCont);
            }
        }
    } else if (m_currMainDatasource == zedsTodo) {
        TApplDatabase* appl = m_gridColumns->ApplDB;
        if (appl && appl->GetConnected() && appl->QueryScheduler().Active()) {
            // The scheduler selects no event yet: the to-do shown is none, with an empty id.
            const QString id;
            if (force || id != m_previewCurrID)
                FramePreview->ClearPreview();
            m_previewCurrID = id;
        }
    }
    if (previewAction)
        BarManager->SetItemHint(previewAction, LoadResString(rsSelPreviewHint) + u' ' + FramePreview->StatusInfo());
}

void TFormZeMain::RefreshCurrDocFullText()
{
    TArchiveDB* archive = m_gridColumns->Archive;
    if (!archive || !archive->GetConnected())
        return;
    TArchiveDocument& doc = archive->CurrDocument();
    if (doc.DocType() == dctUnknown)
        return;
    const WaitCursor wait(ConfigurationOrDefaults().FtiMode == fcmDbFile);
    const auto clearStatus = qScopeGuard([this] { WriteStatusBar(QString(), false, false, false); });
    WriteStatusBar(SafeFormat(LoadResString(rsSelFtiRefresh), {QFileInfo(doc.FileName()).fileName()}), false, false,
                   true);
    if (doc.ProcessFileIfModified(QString(), adlFileMod, QString()))
        m_previewCurrID.clear();
}

}  // namespace zv
