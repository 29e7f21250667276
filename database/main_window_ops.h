#pragma once

#include <optional>

#include <QPoint>
#include <QString>

#include "database/letter_codes.h"
#include "foundation/colour_text.h"
#include "foundation/ixa_types.h"

namespace zv {

class TCustomZeDatabase;
class TFieldAttr;

// A hint balloon near the main window's table information panel.
struct THintPopupRequest {
    QString text;
    QPoint offset{20, 20};                           // from the panel's top-left corner
    int width = 300;
    TColor backgroundColor = clInfoBk;
    int hideAfterMs = 2000;
    // Where the balloon's top-left corner goes on the screen, in place of the offset.
    std::optional<QPoint> screenPosition{};
};

// The bar of the ribbon tab "CAD" that a drawing program's set-up shows.
enum class TCadToolbar { AutoCAD, MegaCAD };

// What the central data module's event handlers ask of the main window. The main window
// installs itself at start-up and uninstalls itself before it is destroyed; while none is
// installed every handler that needs it does nothing. Main thread only.
class IMainWindowOps {
public:
    virtual ~IMainWindowOps() = default;

    // Whether the named action is in the protected actions of the current user.
    virtual bool ActionIsProtected(const QString& actionName) = 0;
    virtual void ShowHintPopup(const THintPopupRequest& request) = 0;
    // Reloads the project navigator (field "project") and the combo boxes showing the field's
    // pick list.
    virtual void PickListChanged(TFieldAttr* field) = 0;
    // Reloads the document-type combo boxes.
    virtual void LoadApplCoboxItems() = 0;
    // The status text panel; `important` emphasises it, `processMessages` shows it at once.
    virtual void WriteStatusBar(const QString& text, bool writeToErrorLog, bool important,
                                bool processMessages) = 0;
    // The status text panel shows the application's current hint text again.
    virtual void ShowApplicationHint() = 0;
    // The information line of the main grid; `recount` counts the rows again.
    virtual void UpdateMainGridInfo(bool recount) = 0;
    // The data source the main grid shows.
    virtual TZeMainDatasource CurrentMainDataSource() const = 0;
    // The contact count shown in the grid information when the contact view is next active.
    virtual void SetCachedContactCount(int count) = 0;
    // Selects exactly the rows of the comma-separated document ids (the old selection cleared
    // first when `clearSelection`).
    virtual void SelectDocumentNodes(const QString& docIds, bool clearSelection) = 0;
    // Refreshes the preview; without `force` only when the focused document changed.
    virtual void UpdatePreview(bool force) = 0;
    // The window title from user, archive caption or path and the synchronous-archive marker.
    virtual void SetMainFormCaption() = 0;
    // Switches the main data source between documents, archive and trash.
    virtual void DocArchiveChangeDocTableSource(TCustomZeDatabase* sender, TDocTableSource newSource) = 0;

    // The document grid's selection, for the demo and test documents. A window without a
    // document grid does nothing.
    // Clears the selection of the document grid.
    virtual void ClearDocGridSelection() {}
    // Selects the focused row of the shown grid view (the old selection cleared first when asked).
    virtual void SelectFocusedRecord(bool clearSelection) { (void)clearSelection; }
    // Shows documents and has the archive read every row of its current table.
    virtual void SqlSelectAllDocs() {}

    // Closes and opens the current archive again. A window without an archive does nothing.
    virtual void ReloadDocumentDatabase() {}
    // Makes the ribbon tab "CAD" and its bar of the drawing program visible. A window without
    // the tab does nothing.
    virtual void ShowCadToolbar(TCadToolbar toolbar) { (void)toolbar; }
};

// The installed main window, or null.
IMainWindowOps* MainWindowOps();
// Installs the main window (not owned; null uninstalls) and returns the previous one.
IMainWindowOps* InstallMainWindowOps(IMainWindowOps* ops);

}  // namespace zv
