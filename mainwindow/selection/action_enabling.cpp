/*
 * Decides from the window's state, read through IEnablingInputs, whether commands can be chosen. A
 * constant table ties handler names to a rule, a frame, an error name and a list of actions;
 * FindUpdateHandler gets a row by name, and ApplyUpdateHandler evaluates its rule through
 * UpdateRuleEnabled and writes the answer to the sender. The frame is not tested here, so the
 * caller has to do that first. The delete, grid-editing and document-type rules only compute a
 * result and keep no state between calls.
 */
#include "mainwindow/selection/action_enabling.h"

#include <iterator>

#include <QAction>

#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsGridHintDocuments, "Suchergebnis, Doppelklick öffnet das Dokument");
ZV_RESTEXT(rsGridHintTodos, "Suchergebnis, Doppelklick zum Bearbeiten der Aufgabe");
ZV_RESTEXT(rsGridHintContacts, "Suchergebnis, Doppelklick zum Bearbeiten des Kontakts");
ZV_RESTEXT(rsGridHintTrash, "Doppelklick stellt Dokument wieder her");

namespace {

using R = TUpdateRule;
using F = TUpdateFrame;

// The error names are spelled as they have always been reported, the short one included.
constexpr TUpdateHandlerInfo kHandlers[] = {
    {"ActDocDBConnectedUpdate", "ActDocDBConnectedUpdate", R::DocDBConnected, F::VisibleAndRunning,
     "ActSearchLock ActSearchClearEdits ActSearchReset ActOptionsChoiceLists ActAdminInfoFTI ActViewDocking "
     "ActViewResetDocking ActProjectNew ActProjectNavRefresh ActProjectSearchPrj"},
    {"ActApplDBConnectedUpdate", "ActApplDBConnectedUpdate", R::ApplDBConnected, F::VisibleAndRunning,
     "ActOptionsApplication ActOptionsAssist"},
    {"ActUpdateGobdMode", "ActUpdateGobdMode", R::GobdMode, F::VisibleAndRunning, "ActHelpGobdDeclaration"},
    {"ActMainDatasourceDocumentUpdate", "ActMainDatasourceDocumentUpdate", R::MainDatasourceDocument, F::Always,
     "ActFileDbCheckFiles ActSearchOthers ActSearchSQLExecute ActFileDbChangeFilePath"},
    {"ActMainDatasourceDocumentOrContactUpdate", "ActMainDatasourceDocumentOrContactUpdate",
     R::MainDatasourceDocumentOrContact, F::Always, "ActSearchDefineSQL"},
    {"ActArchiveCanCloseUpdate", "ActArchiveCanCloseUpdate", R::ArchiveCanClose, F::VisibleAndRunning,
     "ActFileDbRepair"},
    {"ActCurrQueryActiveUpdate", "ActCurrQueryActiveUpdat", R::CurrQueryActive, F::VisibleAndRunning,
     "ActFileDbExport ActFileDbExportHtml"},
    {"ActDocQueryActiveUpdate", "ActDocQueryActiveUpdate", R::DocQueryActive, F::VisibleAndRunning,
     "ActOptDocTemplates ActOptionsExBarReset ActOptionsUpdateLayoutFile ActViewGridColCustomiz "
     "ActFileSendToAccountant"},
    {"ActDocQueryActiveDtsDocument", "ActDocQueryActiveDtsDocument", R::DocQueryActiveDtsDocument,
     F::VisibleAndRunning, "ActFileDbSearchDuplicate"},
    {"ActDocumentSelectedUpdate", "ActDocDbSelectedUpdate", R::DocumentSelected, F::VisibleAndRunning,
     "ActDocSendTo ActDocSendToCD ActDocSendToEMail ActDocSendToZIP ActDocSendToDropboxApp ActDocSendToAmazonWS "
     "ActFileDbReport ActFileCheckAuditProof"},
    {"ActUpdateGridRecordSelected", "ActUpdateGridRecordSelected", R::GridRecordSelected, F::VisibleAndRunning,
     "ActSearchSelection"},
    {"ActDocCurrDocFileExistsUpdate", "", R::CurrDocFileExists, F::Visible,
     "ActDocApiShowPropDlg ActDocInfoAssociatedFiles ActDocShowFileAccessInfo"},
    {"ActDocNewUpdate", "ActDocNewUpdate", R::DocNew, F::VisibleAndRunning,
     "ActDocNewDefault ActDocNewFromTemplate ActDocNewSearchPath"},
    {"ActDocDeleteUpdate", "ActDocDeleteUpdate", R::DocDelete, F::VisibleAndRunning, "ActDocDelete"},
    {"ActViewGridEditingUpdate", "ActEditingAllowedUpdate", R::ViewGridEditing, F::VisibleAndRunning,
     "ActViewGridEditing"},
    {"ActDocPreviewUpdate", "ActDocPreviewUpdate", R::DocPreview, F::Visible, "ActDocPreview"},
    {"ActDocEditDBUpdate", "ActDocEditDBUpdate", R::DocEditDB, F::Visible, "ActDocEditDB"},
    {"ActEditUndoUpdate", "ActEditUndoUpdate", R::EditUndo, F::Visible, "ActEditUndo"},
};

}  // namespace

const TUpdateHandlerInfo* UpdateHandlers(int& count)
{
    count = int(std::size(kHandlers));
    return kHandlers;
}

// Compares case-sensitively with the handler name, not the error name: "ActEditingAllowedUpdate"
// gives null, although the handler "ActViewGridEditingUpdate" reports under it. The row returned
// belongs to the constant table and stays valid.
const TUpdateHandlerInfo* FindUpdateHandler(const QString& handler)
{
    for (const TUpdateHandlerInfo& info : kHandlers)
        if (handler == QLatin1String(info.handler))
            return &info;
    return nullptr;
}

std::optional<bool> UpdateRuleEnabled(TUpdateRule rule, const IEnablingInputs& in)
{
    switch (rule) {
    case R::DocDBConnected:
        return in.ArchiveConnected();
    case R::ApplDBConnected:
        return in.ApplConnected();
    case R::GobdMode:
        return in.ArchiveConnected() && in.GobdMode();
    case R::MainDatasourceDocument:
        return in.ArchiveConnected() && IsDocumentDatasource(in.Source());
    case R::MainDatasourceDocumentOrContact:
        return (in.ArchiveConnected() && IsDocumentDatasource(in.Source())) ||
               (in.ContactConnected() && in.Source() == zedsCont);
    case R::ArchiveCanClose:
        return in.ArchiveConnected() && in.ArchiveCanClose();
    case R::CurrQueryActive:
        // The query asked is the one behind the shown source, so an active document query does not
        // enable the export while contacts are shown.
        switch (in.Source()) {
        case zedsNone:
            return std::nullopt;
        case zedsDoc:
        case zedsArch:
        case zedsTrash:
            return in.DocQueryActive();
        case zedsTodo:
            return in.SchedulerQueryActive();
        case zedsCont:
            return in.ContactQueryActive();
        }
        return std::nullopt;
    case R::DocQueryActive:
        return in.DocQueryActive();
    case R::DocQueryActiveDtsDocument:
        return in.DocQueryActive() && in.Source() == zedsDoc;
    case R::DocumentSelected:
        return in.DocumentSelected();
    case R::GridRecordSelected:
    case R::DocPreview:
        return in.ShownViewHasSelectedDataRow();
    case R::CurrDocFileExists:
        // The file test may raise, so it runs only with an active query. A raise reaches
        // ApplyUpdateHandler, which disables the sender because this handler has no error name.
        return in.DocQueryActive() && in.CurrDocFileExists();
    case R::DocNew:
        return in.Source() == zedsDoc && in.CanAppendNewDocument();
    case R::DocDelete:
        return DocDeleteEnabled(in);
    case R::ViewGridEditing:
        return std::nullopt;
    case R::DocEditDB: {
        // The dialog's replacement of values in several documents is for the active documents
        // of an archive that may be changed.
        const TZeMainDatasource source = in.Source();
        // Three selected documents enable the command with zedsDoc and a writable archive; the
        // same three in the trash are tested for exactly one and disable it.
        if (source == zedsArch || source == zedsTrash || in.ArchiveReadOnly())
            return in.SelectedDocumentCount() == 1;
        return in.SelectedDocumentCount() >= 1;
    }
    case R::EditUndo:
        return in.UndoAvailable();
    }
    return std::nullopt;
}

// A rule is evaluated completely before setEnabled is called, so one that raises has not touched
// the sender. `gridEditing` may be empty; `report` must be callable, as it is invoked without a
// test. Exceptions not derived from std::exception pass on to the caller.
void ApplyUpdateHandler(const TUpdateHandlerInfo& info, QAction& sender, const IEnablingInputs& in,
                        const TUpdateErrorReport& report, const std::function<void(QAction&)>& gridEditing)
{
    try {
        if (info.rule == R::ViewGridEditing) {
            if (gridEditing)
                gridEditing(sender);
            return;
        }
        // An empty answer skips the call; treating it as false would disable the export commands
        // whenever no source is shown.
        if (const std::optional<bool> enabled = UpdateRuleEnabled(info.rule, in))
            sender.setEnabled(*enabled);
    } catch (const std::exception& e) {
        if (*info.errorName == '\0')
            sender.setEnabled(false);
        else
            report(QString::fromLatin1(info.errorName), e);
    }
}

bool DocDeleteEnabled(const IEnablingInputs& in)
{
    if (in.DeleteActionHidden())
        return false;
    const int count = in.SelectedDocumentCount();
    if (count == 0)
        return false;
    const TZeMainDatasource source = in.Source();
    // A single document is judged by its own permission. ddmMoveToTrash enables deleting with
    // zedsDoc or zedsArch, but not with zedsTrash, where the document already is and only
    // ddmPermanently counts.
    if (count == 1) {
        const TDocDeleteMode mode = in.CurrDocDeleteMode();
        return mode == ddmPermanently || (mode == ddmMoveToTrash && source != zedsTrash);
    }
    // For several documents the permission of the single document is not asked; the source and the
    // general settings decide alone.
    switch (source) {
    case zedsDoc:
        return true;
    case zedsArch:
        return in.RetentionPeriod();
    case zedsTrash:
        // Both halves must hold. An administrator in audit-proof mode without RetentionPeriod
        // passes the first and fails the second, so the command is disabled; outside audit-proof
        // mode the same administrator may delete.
        return (in.AllowDeletePermanently() || in.AdminLoggedIn()) && (!in.GobdMode() || in.RetentionPeriod());
    case zedsNone:
    case zedsTodo:
    case zedsCont:
        return false;
    }
    return false;
}

QString GridHintOf(TZeMainDatasource source)
{
    switch (source) {
    case zedsDoc:
    case zedsArch:
        return LoadResString(rsGridHintDocuments);
    case zedsTodo:
        return LoadResString(rsGridHintTodos);
    case zedsCont:
        return LoadResString(rsGridHintContacts);
    case zedsTrash:
        return LoadResString(rsGridHintTrash);
    case zedsNone:
        return {};
    }
    return {};
}

TGridEditingState GridEditingRule(const IEnablingInputs& in, bool checked, std::optional<bool> viewEditing,
                                  const QString& actionHint)
{
    TGridEditingState state;
    if (!in.ArchiveConnected()) {
        state.enabled = false;
        return state;
    }
    const TZeMainDatasource source = in.Source();
    // The view's option wins over the command's mark, and the local `checked` is overwritten too,
    // so that the enabling and the hint below follow the view. With documents shown, a mark of
    // true and a view option of false end as checked = false with the grid's own hint.
    if (viewEditing) {
        state.checked = *viewEditing;
        checked = *viewEditing;
    }
    switch (source) {
    case zedsDoc:
        // While editing is on the command stays enabled, so that it can still be switched off on a
        // document whose attributes the user may not change.
        state.enabled = (in.DocQueryActive() && in.MayEditCurrDocAttr()) || checked;
        break;
    case zedsArch:
    case zedsTrash:
        // Editing can be switched off here but not on: without the mark the command is disabled.
        state.enabled = checked;
        break;
    case zedsTodo:
        state.enabled = (in.SchedulerQueryActive() && in.TodoEditVisible()) || checked;
        break;
    case zedsCont:
        state.enabled = (in.ContactQueryActive() && in.ContactEditVisible()) || checked;
        break;
    case zedsNone:
        return state;
    }
    state.hint = checked ? actionHint : GridHintOf(source);
    return state;
}

bool DocTypeCommandsNeedType(TZeMainDatasource source)
{
    return source == zedsDoc || source == zedsArch;
}

TDocTypeCommandStates DocTypeCommandStates(const TDocTypeCommandInputs& in)
{
    TDocTypeCommandStates s;
    // The early return leaves the other states at their false defaults, so printing, the folder
    // and the rest are off with to-dos, contacts and the trash.
    if (!DocTypeCommandsNeedType(in.source)) {
        // With to-dos, contacts and the trash open keeps the state its own handler gives it.
        if (in.source == zedsNone)
            s.open = false;
        return s;
    }
    // With the type rule each command also depends on the type: a selected dctNote with canOpen
    // set gives open = true, but openWith and folder = false. A dctFile gives true for both of
    // these.
    if (in.typeRule) {
        s.open = in.selected && in.canOpen;
        s.print = in.selected && in.canPrint;
        s.openWith = in.selected && in.docType != dctNote;
        s.folder = in.selected && (in.docType == dctFile || in.docType == dctEMail);
        s.associated = in.selected && in.associatedAlwaysVisible && in.visibleCmdsL;
        s.openAttachments = in.selectedCount == 1 && in.container;
        s.extractAttachments = s.openAttachments;
    } else {
        // Without one known type the selection alone decides these four, and associated files and
        // attachments stay off.
        s.open = in.selected;
        s.print = in.selected;
        s.openWith = in.selected;
        s.folder = in.selected;
    }
    // `pdf` describes the focused document, which need not be among the selected ones;
    // focusedSelected rules that case out.
    s.protect = in.typeRule && in.selected && in.focusedSelected && in.source == zedsDoc && in.pdf;
    return s;
}

}  // namespace zv
