#pragma once

// The road of one search in the main window: the search command reads the search panel of the
// shown data source, BuildSearchWhere turns its filled controls, the full-text field and the
// project navigator into one condition, and the document search runs it on the archive's shown
// table, puts the previously focused document back under the cursor and records the search in
// the history. The steps run against a small interface of the window, so that they run without
// one.
//
// Thread rule: main thread only.

#include <functional>

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

class QWidget;

namespace zv {

class TArchiveDB;
class TContactDB;
class TLayoutPanel;
class TMainGrid;
struct TStoredSearch;

ZV_RESTEXT(rsSearchFtiStatus, "Suche im Volltextindex nach \"%s\"");
ZV_RESTEXT(rsSearchResult, "Suchergebnis");
ZV_RESTEXT(rsSearchAllOfProject, "Alle Dokumente des Projektes");
ZV_RESTEXT(rsSearchQueryClosed, "Die Suchfelder können nicht ausgewertet werden, weil die Abfrage der Datenbank geschlossen ist.");

// Milliseconds the last document search of the search command took.
extern quint32 statisticActSearchExecuteTime;
// Set at program start; the first search command writes its two timing lines into the start log
// and clears it, also when it fails.
extern bool FirstActSearchExecute;

// What building a panel's condition reads besides the panel.
struct TSearchWhereSources {
    TArchiveDB* archive = nullptr;       // the fields and conditions of ldsDocument panels
    TContactDB* contactDB = nullptr;     // those of ldsContact panels
    // The full-text field (EditFTI), visited before the panel's own controls; null: none.
    QWidget* fullTextEdit = nullptr;
    // The panel is the document search panel without a project control: the navigator's
    // condition is added.
    bool addNavigatorWhere = false;
    std::function<QString()> navigatorWhere;
    QString userName;  // the current user, for a ticked "username" check box
    // The status-bar text while the full-text index is asked.
    std::function<void(const QString& text)> status;
    // The full-text index's messages, trimmed, below the full-text field.
    std::function<void(QWidget* fullTextEdit, const QString& text)> showMessages;
};

// The condition of a search panel: empty, or "WHERE " and the conditions of its filled controls
// joined with AND, in control order: the full-text field's document condition (an index error
// goes to the central error routine and the visit goes on), date pickers (" >= ", or " < " the
// next day for a second picker of the same field; only when checked), check boxes ("username"
// the current user, any other field "T"; only when ticked), any other control's text as the
// database's condition for its field; then the navigator's condition where it applies. Every
// value is written as the engine's literal. Controls whose field the panel's dataset lacks are
// passed over. Raises what the database raises for a text that gives no valid condition (a date
// that does not convert).
QString BuildSearchWhere(const TLayoutPanel& panel, const TSearchWhereSources& sources);

// The archive's condition on "project" for the navigator's search text, without "WHERE " and
// without a dangling " AND "; empty for an empty text or without an open document query.
QString ProjectConditionOf(TArchiveDB* archive, const QString& navigatorText);

// Keeps a text in a list of recent texts: a text already there (without case) moves to the
// top; a new one goes to the top, the last entry dropped first when the list holds dropDownCount
// entries or more. A blank text changes nothing.
void RememberRecentText(QStringList& list, const QString& text, int dropDownCount);

// Whether the search command can run for the shown source: the three document sources with a
// connected archive, to-dos with an active scheduler storage (never with forDocAndContact, the
// rule of the empty-search and recently-added commands), contacts with a connected contact
// database, never without a source.
bool SearchCommandEnabled(TZeMainDatasource source, bool archiveConnected, bool schedulerActive,
                          bool contactConnected, bool forDocAndContact);

// What the search steps ask of the main window.
class IDocumentSearchWindow {
public:
    virtual ~IDocumentSearchWindow() = default;

    virtual bool ActSearchIsExecuting() const = 0;
    virtual void SetActSearchIsExecuting(bool executing) = 0;
    virtual TZeMainDatasource SearchDatasource() const = 0;
    // Shift is held down.
    virtual bool SearchAddKeyHeld() const = 0;
    virtual void StopSearchTimer() = 0;
    virtual void RememberFulltextSearchText() = 0;
    // BuildSearchWhere of the document or the contact search panel.
    virtual QString BuildDocumentSearchWhere() = 0;
    virtual QString BuildContactSearchWhere() = 0;
    virtual void ExecuteDocumentSearch(const QString& sqlWhere, const QString& infoText, bool addToCurrentSearch,
                                       bool storeSearch, const TStoredSearch* jumpPriorNext) = 0;
    virtual void ExecuteContactSearch(const QString& where, const QString& infoText, bool addToCurrentSearch) = 0;
    // The application database reads the scheduler again.
    virtual void SearchScheduler() = 0;

    // ---- what the document search changes
    virtual TArchiveDB* SearchArchive() = 0;
    virtual TMainGrid* SearchGrid() = 0;
    virtual void SetSearchInfoDoc(const QString& text) = 0;
    virtual void GridTableViewSelectionChanged() = 0;
    virtual void NewGridRecordSelected() = 0;
    virtual void StoreSearch(const QString& sqlWhere) = 0;
    virtual void ClearPreviewCurrID() = 0;
};

// The search command: nothing while it runs already; otherwise the timer stopped and the
// search of the shown source run (document and contact searches add to the shown rows when
// Shift is held and the command is not the reset), the first command's timing lines written,
// and the busy flag cleared on every way out. Raises what the search raises.
void ActSearchExecuteSteps(IDocumentSearchWindow& window, bool fromReset);

// The document search in its ten steps: the focused document remembered, a pending edit
// posted, the info text set, the condition (with addToCurrentSearch ORed to the shown WHERE
// clause; a statement without one stays all rows), the archive's search inside an update of
// tvDocument with its focus and selection signals held back (both restored on every way out),
// the document of jumpPriorNext or the remembered one focused again (else the first row), the
// selection and focus handling run once, the search stored when asked, the preview's document
// forgotten. Raises what the archive's search raises; nothing is stored then.
void ExecuteDocumentSearchSteps(IDocumentSearchWindow& window, const QString& sqlWhere, const QString& infoText,
                                bool addToCurrentSearch, bool storeSearch, const TStoredSearch* jumpPriorNext);

}  // namespace zv
