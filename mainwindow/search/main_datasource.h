#pragma once

// The switch between the main window's five data sources (active documents, archived documents,
// to-dos, contacts, trash): what each one shows and hides, which search panel and commands
// belong to it, and the switch itself in its steps, run against a small interface of the window
// so that it runs without one. Also the tab row's, the view commands' and the archive's way to a
// source, and the links of the grid information line.
//
// Thread rule: main thread only.

#include <functional>

#include <QString>

#include "database/letter_codes.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

class QAction;
class QObject;
class QTabBar;
class QToolButton;
class QWidget;

namespace zv {

class TArchiveDB;
class TBarManager;
class TGridColumn;
class TMainActionList;
class TMainGrid;
class TRibbon;

ZV_RESTEXT(rsMainDsNoContactDB, "Es ist keine Kontakt-Datenbank geöffnet.");
ZV_RESTEXT(rsMainDsContactTitle, "Kontakt-Verwaltung");
ZV_RESTEXT(rsMainDsSearchHint, "%0:s suchen|Filtert die %0:s anhand der eingegebenen Suchkriterien");
ZV_RESTEXT(rsMainDsTodoSearchHint, "Aufgabenliste aktuaisieren|Fragt die Aufgaben neu aus der Datenbank ab");
ZV_RESTEXT(rsMainDsDocOpenCaption, "&Öffnen");
ZV_RESTEXT(rsMainDsDocOpenHint, "Dokumente öffnen|Die markierten Dokumente öffnen");
ZV_RESTEXT(rsMainDsOpenPattern, "%s öffnen");
ZV_RESTEXT(rsMainDsDocument, "Dokument");
ZV_RESTEXT(rsMainDsTodoOpenHint,
           "Verknüpftes Dokument öffnen|Öffnet das mit der markierten Aufgabe verknüpfte Dokument");
ZV_RESTEXT(rsMainDsLoadAllQuestion, "Möchten Sie alle Datensätze in die Tabelle laden?");
ZV_RESTEXT(rsMainDsLoadAllTitle, "Dokumententabelle");
ZV_RESTEXT(rsMainDsSearchAll, "Suche alle");

// Which view the grid shows; Untouched leaves the grid as it is (the scheduler shows instead).
enum class TGridLevel { Untouched, Document, Contact };
// The search panel shown; the other two are hidden.
enum class TSearchPanel { Fields, Scheduler, Contact };
// The deletion-date column of the document view and the trash pop-up menu: left as they are,
// hidden and unbound without pop-up, or first, shown, bound to "deletedate" with the pop-up.
enum class TTrashView { Untouched, Leave, Show };
// Which of the two recover commands the recover button runs.
enum class TRecoverButton { Untouched, DocRecoverDoc, RecoverFromTrash };
// Which list of recently opened documents enables the sub-menu; Disabled: never.
enum class TDocOpenLast { Disabled, ActiveDocuments, ArchivedDocuments };
// The open command: documents, the to-do's linked document, or disabled.
enum class TDocOpen { Documents, Todo, Disabled };
// The new / properties / delete buttons.
enum class TDefaultButtons { Document, Todo, Contact };
// The list of fields offered for searching that is always shown; the other one only while the
// bars are customised.
enum class TOtherFieldsList { Document, Contact, None };

// The settings of one source.
struct TMainDatasourceSettings {
    TZeMainDatasource source;
    TGridLevel level;
    int tabIndex;
    bool setsDocTableSource;
    TDocTableSource docTableSource;
    bool showScheduler;  // else the grid
    bool mainFormReady;  // the importer runs its queue
    TSearchPanel panel;
    TTrashView trashView;
    int searchHelpContext;
    const ResText* searchHintWord;  // hint A filled with the word; null: the to-do hint
    int clearEditsHelpContext;
    bool contactContext;  // the ribbon context "Kontakt" activated, else hidden
    bool todoContext;     // the ribbon context "Aufgabe" activated, else hidden
    const char* checkedAction;
    TRecoverButton recoverButton;
    TDocOpenLast docOpenLast;
    TDocOpen docOpen;
    TDefaultButtons defaultButtons;
    bool scanProfileSub;
    TOtherFieldsList otherFields;
    bool docTypeCommands;  // the document-type command states are computed again
    bool projectNavigator;
    bool leaveGridEditing;          // in-place editing of the grid ends first
    bool fitSearchPanelToScheduler;  // the search dock grows to the scheduler's options
};

// The settings of a source; null for zedsNone.
const TMainDatasourceSettings* MainDatasourceSettings(TZeMainDatasource source);

// The source of a tab of the tab row (0 to 4); zedsNone for any other index.
TZeMainDatasource TabIndexDatasource(int tabIndex);
// The source of a view command ("ActViewDtsDocument", ...; exact name); zedsNone for any other.
TZeMainDatasource ViewActionDatasource(const QString& actionName);
// The source that shows the archive's table.
TZeMainDatasource DocTableDatasource(TDocTableSource table);
// Whether the source shows the archive's document query (documents, archived documents, trash).
bool IsDocumentDatasource(TZeMainDatasource source);
// The short-and-long hint of the search command for the source.
QString SearchCommandHint(const TMainDatasourceSettings& settings);

// The widgets and objects the settings change; any of them may be null (then nothing of it
// changes).
struct TMainDatasourceTargets {
    TMainGrid* grid = nullptr;
    TGridColumn* trashDateColumn = nullptr;
    TArchiveDB* archive = nullptr;
    QTabBar* tabs = nullptr;
    QWidget* gridWidget = nullptr;
    QWidget* scheduler = nullptr;
    QWidget* panelSearchFields = nullptr;
    QWidget* panelSearchContact = nullptr;
    QWidget* panelSearchScheduler = nullptr;
    TRibbon* ribbon = nullptr;
    TMainActionList* actions = nullptr;
    TBarManager* barManager = nullptr;
    QToolButton* defaultNew = nullptr;
    QToolButton* defaultEditDB = nullptr;
    QToolButton* datasetDelete = nullptr;
    QAction* searchOtherDocFields = nullptr;
    QAction* searchOtherContactFields = nullptr;
    QWidget* projectNavigator = nullptr;
};

// What the switch asks of the main window.
class IMainDatasourceWindow {
public:
    virtual ~IMainDatasourceWindow() = default;

    virtual TZeMainDatasource StoredMainDatasource() const = 0;
    virtual void StoreMainDatasource(TZeMainDatasource source) = 0;
    virtual bool ContactDBConnected() const = 0;
    // Detaches the tab row's change handler (true) or puts it back (false); returns whether it
    // was detached before.
    virtual bool DetachTabChange(bool detach) = 0;
    virtual TMainDatasourceTargets DatasourceTargets() = 0;

    // Entries whose commands come with their own units.
    virtual void SetTrashPopup(bool trash) = 0;
    virtual void SetRecoverButton(TRecoverButton button) = 0;
    virtual void SetDocOpenLast(TDocOpenLast state) = 0;
    virtual void SetScanProfileSubEnabled(bool enabled) = 0;
    virtual void EnableDocTypeCommands() = 0;
    virtual void LeaveGridEditing() = 0;
    virtual void FitSearchPanelToScheduler() = 0;

    virtual void SelectFocusedIfNone() = 0;
    virtual void NewGridRecordSelected() = 0;
    virtual bool WindowVisible() const = 0;
    virtual void SetMainFormCaption() = 0;
    virtual void UpdateMainGridInfo(bool recount) = 0;
};

// Switches the main table to the source in the switch's steps: the tab row's change handler
// detached throughout (and put back on every way out); contacts without a connected contact
// database refused with a warning (false, nothing changed); the source stored before its
// settings are applied, so that the archive's table-source event finds it current; the focused
// row selected when none is; the caption (when visible) and the information line refreshed also
// when the source did not change. What applying the settings raises passes on.
bool SetMainDatasourceSteps(IMainDatasourceWindow& window, TZeMainDatasource source);

// Applies the source's settings to the targets and to the window's later entries, in the order
// grid level, tab, archive table (which reopens the archive's query on the other table with the
// same condition), then the rest. Runs no search and clears no search field.
void ApplyMainDatasourceSettings(IMainDatasourceWindow& window, const TMainDatasourceSettings& settings);

// Puts the view commands of the sources in one exclusive group owned by `owner`, so that
// triggering the checked one leaves it checked.
void GroupViewCommands(const TMainActionList& actions, QObject* owner);
// Checks the view command of the source and unchecks the others (all of them for a source
// without one).
void CheckViewCommand(const TMainActionList* actions, TZeMainDatasource source);

// The links of the grid information line (compared without case).
enum class TInfoLineLink { ShowArchived, ShowDocuments, Help, IgnoreMaxRecords, Unknown };
TInfoLineLink InfoLineLinkKind(const QString& link);
// The help topic of the help link.
inline constexpr int kInfoLineHelpContext = 1927;

// The "IgnoreMaxRecords" link: asks whether every record is to be loaded; on Yes sets the
// archive's IgnoreMaxRecords, runs the reload and clears the flag again, also when the reload
// raises (which passes on). Returns whether the reload ran.
bool LoadAllRecordsOnRequest(TArchiveDB& archive, const std::function<void()>& reload);

}  // namespace zv
