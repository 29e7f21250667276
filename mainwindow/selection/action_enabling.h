#pragma once

// The rules that decide whether the main window's commands can be chosen right now: the shared
// rules of the update handlers that idle time runs (one rule serves many actions), the delete
// rule, the grid-editing rule with the grid's hint, and the document-type commands that are set
// at selection changes rather than on every idle cycle. The rules read the window's state through
// IEnablingInputs, asked only for what a rule needs, so that a handler costs a few reads.
//
// Thread rule: main thread only.

#include <exception>
#include <functional>
#include <optional>

#include <QString>

class QAction;

#include "archive/archive_db.h"
#include "foundation/ixa_types.h"
#include "mainwindow/search/main_datasource.h"

namespace zv {

// The state the update rules read.
class IEnablingInputs {
public:
    virtual ~IEnablingInputs() = default;
    virtual TZeMainDatasource Source() const = 0;
    virtual bool ArchiveConnected() const = 0;
    virtual bool ApplConnected() const = 0;
    virtual bool ContactConnected() const = 0;
    // The archive runs in audit-proof mode (asked without a message).
    virtual bool GobdMode() const = 0;
    // The archive may close now and the layout designer is not open.
    virtual bool ArchiveCanClose() const = 0;
    virtual bool DocQueryActive() const = 0;
    virtual bool ContactQueryActive() const = 0;
    virtual bool SchedulerQueryActive() const = 0;
    // A data row of the document view is selected while documents are shown.
    virtual bool DocumentSelected() const = 0;
    virtual int SelectedDocumentCount() const = 0;
    // The view the grid shows has a selected data row.
    virtual bool ShownViewHasSelectedDataRow() const = 0;
    // The current document's file exists (may raise).
    virtual bool CurrDocFileExists() const = 0;
    virtual bool CanAppendNewDocument() const = 0;
    // The delete command is hidden for the user.
    virtual bool DeleteActionHidden() const = 0;
    // The archive's permission to delete the focused document.
    virtual TDocDeleteMode CurrDocDeleteMode() const = 0;
    virtual bool RetentionPeriod() const = 0;
    virtual bool AllowDeletePermanently() const = 0;
    virtual bool AdminLoggedIn() const = 0;
    // The user may change the focused document's attributes.
    virtual bool MayEditCurrDocAttr() const = 0;
    virtual bool TodoEditVisible() const = 0;
    virtual bool ContactEditVisible() const = 0;
    // The archive is connected and read-only.
    virtual bool ArchiveReadOnly() const = 0;
    // The open archive's undo list has an entry.
    virtual bool UndoAvailable() const = 0;
};

// The shared rules of the update handlers.
enum class TUpdateRule {
    DocDBConnected,
    ApplDBConnected,
    GobdMode,
    MainDatasourceDocument,
    MainDatasourceDocumentOrContact,
    ArchiveCanClose,
    CurrQueryActive,
    DocQueryActive,
    DocQueryActiveDtsDocument,
    DocumentSelected,
    GridRecordSelected,
    CurrDocFileExists,
    DocNew,
    DocDelete,
    ViewGridEditing,
    DocPreview,
    DocEditDB,
    EditUndo,
};

// When a handler runs: only while the window is visible and the program goes on (the usual
// frame), always, or whenever the window is visible.
enum class TUpdateFrame { VisibleAndRunning, Always, Visible };

// One update handler: its name, the name its failures are reported under (empty: a failure
// disables the action instead), its rule and frame, and its actions, separated by blanks.
struct TUpdateHandlerInfo {
    const char* handler;
    const char* errorName;
    TUpdateRule rule;
    TUpdateFrame frame;
    const char* actions;
};

// Every update handler of these rules, in a fixed order.
const TUpdateHandlerInfo* UpdateHandlers(int& count);
// The handler of that name, or null.
const TUpdateHandlerInfo* FindUpdateHandler(const QString& handler);

// Whether the rule enables its actions; nullopt leaves them as they are (the current query of
// no source). DocDelete follows DocDeleteEnabled; ViewGridEditing is not decided here (see
// GridEditingRule). Raises what reading the inputs raises.
std::optional<bool> UpdateRuleEnabled(TUpdateRule rule, const IEnablingInputs& in);

// The common frame of an update handler once its frame lets it run: sets the sender's Enabled
// from the handler's rule (left alone when the rule says so); the grid-editing rule is handed to
// `gridEditing`. A failure goes to `report` with the handler's error name, or, for the handler
// without one, disables the sender; the sender otherwise keeps its state.
using TUpdateErrorReport = std::function<void(const QString& errorName, const std::exception& error)>;
void ApplyUpdateHandler(const TUpdateHandlerInfo& info, QAction& sender, const IEnablingInputs& in,
                        const TUpdateErrorReport& report, const std::function<void(QAction&)>& gridEditing);

// The delete command's rule.
bool DocDeleteEnabled(const IEnablingInputs& in);

// The grid-editing command's state: enabled, checked and the grid's hint (nullopt: unchanged).
struct TGridEditingState {
    std::optional<bool> enabled;
    std::optional<bool> checked;
    std::optional<QString> hint;
};
// `checked` is the command's check mark, `viewEditing` the shown view's editing option (for
// to-dos the scheduler's in-place editing, nullopt while there is none), `actionHint` the
// command's own hint. Without a connected archive only `enabled` (false) is set; without a
// source the enabled state and the hint stay.
TGridEditingState GridEditingRule(const IEnablingInputs& in, bool checked, std::optional<bool> viewEditing,
                                  const QString& actionHint);

// What the document-type commands are set from.
struct TDocTypeCommandInputs {
    TZeMainDatasource source = zedsNone;
    // Archive and application database connected, the application database on the focused
    // document's type, and one type among the selected documents.
    bool typeRule = false;
    bool selected = false;
    int selectedCount = 0;
    // The focused row is itself selected.
    bool focusedSelected = false;
    // The focused document's type offers open / print; its kind; the associated-files sub-menu
    // is set to be always visible and the type's visible commands hold "L"; its file holds
    // attachments / is a PDF file.
    bool canOpen = false;
    bool canPrint = false;
    TDocType docType = dctUnknown;
    bool associatedAlwaysVisible = false;
    bool visibleCmdsL = false;
    bool container = false;
    bool pdf = false;
};

// The states of ActDocOpen (nullopt: left to its own handler), ActDocPrint, MDocOpenwithSub,
// ActDocOpenFolder, MDocAssociatedSubMenu, ActDocOpenAttachments, ActDocExtractAttachments and
// ActEditProtectDoc.
struct TDocTypeCommandStates {
    std::optional<bool> open;
    bool print = false;
    bool openWith = false;
    bool folder = false;
    bool associated = false;
    bool openAttachments = false;
    bool extractAttachments = false;
    bool protect = false;
};

// Whether the type's details are asked at all (the rest of the inputs is read only then).
bool DocTypeCommandsNeedType(TZeMainDatasource source);
TDocTypeCommandStates DocTypeCommandStates(const TDocTypeCommandInputs& in);

// The grid's hint by source while grid editing is off.
QString GridHintOf(TZeMainDatasource source);

}  // namespace zv
