#pragma once

// The main window: the ribbon with its tabs, groups, search box and backstage view, the status
// bar, the start panel and the working area with its four dock panels, and the action list that
// holds every command. Its creation (FormCreate) builds the run-time state without touching a
// database; the window installs itself as the main window that the lower folders ask for
// (IMainWindowOps, IFormDBEditMainWindow, TImportMainWindow) and uninstalls itself when it goes.
//
// Thread rule: main thread only.

#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "capture/import/import_hooks.h"
#include "database/main_window_ops.h"
#include "forms/form_db_edit_main_window.h"
#include "foundation/ixa_types.h"
#include "forms/layout_panel_core.h"
#include "foundation/res_text.h"
#include "mainwindow/search/document_search.h"
#include "mainwindow/search/grid_tab_bar.h"
#include "mainwindow/search/main_datasource.h"
#include "foundation/text_helpers.h"
#include "mainwindow/databases/db_status_file.h"
#include "mainwindow/shell/app_events.h"
#include "mainwindow/shell/main_grid_info.h"

class QAbstractItemView;
class QAction;
class QCalendarWidget;
class QCloseEvent;
class QColor;
class QComboBox;
class QDockWidget;
class QElapsedTimer;
class QFont;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPainter;
class QRect;
class QStyleOptionViewItem;
class QMenu;
class QProgressBar;
class QShowEvent;
class QSplitter;
class QStackedWidget;
class QStringListModel;
class QTabBar;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;

namespace zv {

class EDBDriverMissing;
class TBalloonHint;
class TBarManager;
class TDataSet;
class TMainAppEvents;
class TFormDBEdit;
class TFrameZePreview;
class TLayoutPanel;
class TMainActionList;
class TMainGrid;
class TMainGridColumns;
class TGridTableView;
class TRibbon;
struct TScreenTip;
class TZeAction;
class TZeAppEvent;
class TZeCommand;
struct TProjectTexts;

ZV_RESTEXT(rsMainFullText, "Volltext");
ZV_RESTEXT(rsMainAdminMenu, "Ad&ministrator");
ZV_RESTEXT(rsMainDocAssociatedSubMenu, "De&tail-Dokumente");
ZV_RESTEXT(rsMainDocOpenLast, "&Erneut öffnen");

// Process-wide values of the main window's run.
// A document's file properties are being edited, since the time (ms since the epoch, -1 none).
extern bool CurrDocEditPending;
extern qint64 CurrDocEditStartedAt;
// The clipboard format of dragged documents, 0 while the drag controller registered none.
extern int DocumentClipboardFormat;

// A file dialog as the window prepares it; the filter stays in the "text|*.ext" form until
// the dialog is shown (QtFilter()).
struct TMainFileDialog {
    QString title;
    QString initialDir;
    QString filter;
    QString QtFilter() const;
};

class TFormZeMain : public QMainWindow,
                    public IMainWindowOps,
                    public IFormDBEditMainWindow,
                    public TImportMainWindow,
                    public IMainDatasourceWindow,
                    public IMainAppEventsOwner,
                    public IDocumentSearchWindow {
    Q_OBJECT
public:
    // Builds the window and runs FormCreate; becomes the run's main window. Raises what a step
    // of the creation raises (the window is then gone and uninstalled).
    explicit TFormZeMain(QWidget* parent = nullptr);
    ~TFormZeMain() override;

    // ---- composition (the designed names are the object names)

    TRibbon* Ribbon = nullptr;
    TBarManager* BarManager = nullptr;
    TMainActionList* MainActionList = nullptr;
    QMenu* MainMenuAdmin = nullptr;
    QMenu* MDocAssociatedSubMenu = nullptr;
    QAction* MDocNewScanSceye = nullptr;
    QAction* MDevViewClpbrd = nullptr;
    QAction* MDevStepMacro = nullptr;
    QAction* MSearchAutoComplete = nullptr;
    QComboBox* MViewSelectLanguage = nullptr;
    QComboBox* MViewSelectLayout = nullptr;
    QToolButton* BackstgDBCustom = nullptr;
    QMenu* BackstgDBCustomMenu = nullptr;
    QWidget* BackstageTabRecentFrame = nullptr;
    QWidget* BackstageMobileServerFrame = nullptr;
    QWidget* BackstageOptionsFrame = nullptr;

    QStatusBar* StatusBarMain = nullptr;
    QProgressBar* ThreadProgressBar = nullptr;
    QLabel* StatusMessagePanel = nullptr;
    QToolBar* ToolbarStatusbar = nullptr;
    QAction* MStatusbarSysTask = nullptr;
    QAction* MStatusbarGoBD = nullptr;
    QAction* MStatusbarDocFile = nullptr;

    QStackedWidget* WorkArea = nullptr;
    QWidget* PanelEmptyBackground = nullptr;
    QLabel* ImageEmptyBackground = nullptr;
    QLabel* LinkLabelEmptyBackground = nullptr;
    QWidget* PanelMain = nullptr;
    QMainWindow* DockSiteMain = nullptr;
    QDockWidget* DockPanelProjectNav = nullptr;
    QDockWidget* DockPanelSearchFields = nullptr;
    QDockWidget* DockPanelGrid = nullptr;
    QDockWidget* DockPanelPreview = nullptr;
    QComboBox* CmBxDBSelect = nullptr;
    QTreeWidget* ProjectNavigator = nullptr;
    TLayoutPanel* LayoutPanelSearchFields = nullptr;
    TLayoutPanel* LayoutPanelSearchContact = nullptr;
    QLabel* LabelFTI = nullptr;
    QLineEdit* EditFTI = nullptr;
    QCalendarWidget* DateNavigator = nullptr;
    QWidget* PanelTableInfo = nullptr;
    QLabel* IconImage = nullptr;
    QLabel* LinkLabelTableInfo = nullptr;
    TGridTabBar* TabControlGrid = nullptr;
    // The grid with the views tvDocument and tvContact.
    QWidget* cxDBGridDoc = nullptr;
    QWidget* Scheduler = nullptr;
    // Stands in for the scheduler's search panel (date range and resource).
    QWidget* PanelSearchScheduler = nullptr;
    // The ribbon's lists of further fields to search by, and the new / properties / delete
    // buttons whose commands follow the data source.
    QMenu* MSearchOtherDocFields = nullptr;
    QMenu* MSearchOtherContactFields = nullptr;
    QToolButton* MDefaultNew = nullptr;
    QToolButton* MDefaultEditDB = nullptr;
    QToolButton* MDatasetDelete = nullptr;
    QSplitter* SplitterPreview = nullptr;
    TFrameZePreview* FramePreview = nullptr;
    TLayoutPanel* LayoutPanelPreview = nullptr;
    QTimer* TimerSearch = nullptr;

    TMainFileDialog OpenDialogDB;
    TMainFileDialog SaveDlgSendTo;
    TMainFileDialog OpenDialogMacro;
    TMainFileDialog OpenDialogMailMerge;

    // The action of that name, when it is a TZeAction.
    TZeAction* ZeAction(const QString& name) const;

    // The grid and its columns (which also hold the databases the grid shows).
    TMainGrid& MainGrid() const { return *m_mainGrid; }
    TMainGridColumns& GridColumns() const { return *m_gridColumns; }

    // ---- protection of the actions

    // Applies the protected-actions list, administrator mode and the archive's read-only state
    // to every action and to the controls that follow them.
    void ProtectActions();
    // Whether the archive is open and read-only (connected and in read-only mode), as
    // ProtectActions reads it; a test window may answer in its place.
    virtual bool ArchiveReadOnly() const;
    // Whether the named action is hidden for the current user by the protected-actions list.
    bool ActionIsProtected(const QString& actionName) override;

    // ---- members completed by the units of their commands

    // Freezes the grid information line (one level more).
    void LockGridInfo();
    // The full-text progress: a maximum (0 hides the display, -1 keeps it) and a position (-1
    // keeps it).
    void SetFtiProgress(int maximum, int position);
    // The number of waiting system tasks in the status bar.
    void SetSysTaskCount(int count);
    // Switches the grid's data source; false when it cannot be shown (contacts without an open
    // contact database, after a warning).
    bool SetMainDatasource(TZeMainDatasource source);
    // Opens the pick-list editor over the parent form on the archive, contact and application
    // databases, selecting the field's list (none: the first list) of the caller's kind; modal.
    // While ActOptionsChoiceLists is hidden it only reports the editor as locked.
    void OptionsChoiceListsEdit(QWidget* parentForm, const QString& fieldName);

    // ---- main data sources

    // The tab row's change: tabs 0 to 4 select documents, archived documents, contacts, to-dos,
    // trash. The row is disabled during the switch; a refused switch puts the tab back.
    void TabControlGridChange(int index);
    // The view commands' shared handler; any other sender does nothing.
    void ActExecute_SetMainDatasource(QObject* sender);
    // A link of the grid information line (without case): "zedsArch", "zedsDoc",
    // "helpcontext:1927", "IgnoreMaxRecords"; any other beeps.
    void LinkLabelTableInfoLinkClick(const QString& link);
    // A highlighted tab is drawn bold, and red unless the scheduler's reminder window is open.
    void TabControlGridDrawTabEx(int index, QFont& font, QColor& color);
    // The window is the active window and the archive is connected.
    bool CanSetMainDatasource() const;
    // Shows documents (when another source is shown) and has the archive read every row and
    // column of its current table, "Suche alle".
    void SqlSelectAllDocs();
    // Reloads the shown view's dataset with its query unchanged, the focused document selected
    // again and the information line counted again. Raises what the reload raises.
    void RefreshDocumentSearch();
    // The docid of the focused document row (-1 when none) for SelectDocumentByID.
    void RememberSelectedDocID();
    // Focuses and selects the document (-1: the remembered one), else the first row.
    void SelectDocumentByID(int docID);
    // Selects the focused row of the shown view when none is selected.
    void SelectFocusedIfNone() override;
    // The grid's focused-record handling and the document-type command states; completed by
    // their units.
    void NewGridRecordSelected() override;
    void EnableDocTypeCommands() override;
    // Shows the working area, or the start panel instead (filled first when asked: the picture
    // and the links, or with a missing driver its support link).
    void ShowStartPanel(bool showWorkArea, bool fill, const EDBDriverMissing* driverMissing = nullptr);
    // True when another archive may be opened now; otherwise the user has been told why.
    bool CanChangeArchive();

    // ---- database status file and recently opened documents

    // Writes the connected archive's section of the status file (nothing without one).
    void WriteArchiveStatus();
    // Reads the open archive's section: the last document id and the navigator index; fills the
    // full-text box when it is shown.
    void ReadArchiveStatus(int& lastDocID, int& navigatorIndex);
    // Writes the contact database's current contact into its section (nothing while none is
    // connected); the contact stored for it, the null GUID when none.
    void WriteContactStatus();
    QUuid ReadContactStatus() const;
    // Adds the archive's current document (id docID) to the list of its shown table and
    // enables MDocOpenLast; nothing for the trash.
    void AddToLastOpenedMenu(int docID);
    // Empties both lists and disables MDocOpenLast.
    void ClearLastOpenedMenus();
    const TLastOpenedDocs& LastOpenedDocs() const { return m_lastOpenedDocs; }
    // The sub-menu of the recently opened documents.
    QMenu* MDocOpenLast = nullptr;
    // Switches the document and contact views between all records loaded and grid mode.
    void SetGridLoadAllRecords(bool loadAll);
    // The application's exception, message, idle and help handlers.
    void InstallApplicationHandlers();
    // Prepares the ribbon and loads the saved menu layout into the bar manager.
    void InitRibbonMenu();
    void LocalizeActions();
    void InitUserMenu();
    void SetPrjNavOptions();
    void ApplyLookAndFeel();
    void FillLayoutList();
    void AddRecentlyUsedFiles(const QStringList& files, const QString& folder);

    // ---- command dispatch (every action of MainActionList passes MainActionListExecute)

    // Whether the action must not run (true: handled, its handler is skipped).
    bool MainActionListExecute(TZeAction& action);
    // Reports the failure of an update handler once per name and run; raises the report when
    // the administrator asks for update errors to be shown.
    void ActionUpdateError(const QString& name, const std::exception& e);
    // The released-key handler of the grid views, the scheduler and the project navigator.
    void KeyUpExtended(QObject* sender, int key, Qt::KeyboardModifiers modifiers) override;
    // The same for a key released in a cell editor of a grid view.
    void KeyUpExtendedTvEdit(QAbstractItemView* view, int key, Qt::KeyboardModifiers modifiers) override;

    // ---- selection and action enabling

    // The selected data rows of tvDocument while documents, archived documents or the trash are
    // shown with the document query active; 0 / false otherwise. LocateSelectedDocument moves
    // the document query to the index-th of them (false when it cannot).
    int SelectedDocumentCount() const override;
    bool LocateSelectedDocument(int index) override;
    bool DocumentSelected() const;
    // The same for tvContact while contacts are shown with the contact query active.
    int SelectedContactCount() const override;
    bool LocateSelectedContact(int index) override;
    bool ContactSelected() const;
    // The scheduler's selected events while to-dos are shown; the scheduler selects none yet.
    int SelectedTodoCount() const;
    bool TodoSelected() const;
    // The view the grid shows has a selected data row.
    bool DocGridHasSelection() const;
    // At most one row is selected, or every selected document row has the same "applname".
    bool SelectionHasOneDocType();
    // Runs a search whose result is the selected documents (tvDocument) or contacts
    // (tvContact), then selects every row when asked; nothing for any other view.
    void SearchSelectedRecords(bool selectAllAfterSearch);
    // Appends the field's values of the selected documents to the list, in selection order or
    // sorted by the second field. Raises what reading or sorting raises; the list is then
    // unchanged and the grid where it was.
    void DocSelectionGetFieldValues(const QString& fieldName, QStringList& list, const QString& sortedByField = {});
    // Re-reads the focused document's file into the full-text index when it changed since it was
    // indexed; the next preview then shows it again.
    void RefreshCurrDocFullText();
    // Attaches the shared update handlers to their actions (at creation).
    void AttachActionUpdateHandlers();
    // Runs the update handler of that name for the action (the handlers' common frame).
    void RunActionUpdateHandler(const QString& handler, QAction& sender);
    // The check mark of ActViewGroupsAlwaysExpand becomes the setting; saved and applied.
    void ActViewGroupsAlwaysExpandExecute();
    // Puts the item on the toolbar once, at the end or right behind `behind` when that is on it.
    void AddButtonToToolbar(QAction* button, QToolBar* toolbar, QAction* behind = nullptr);

    // ---- messages and application events

    // Handles a message posted to the window (or any object of the main thread); false for the
    // codes that are left to normal dispatch (1167 and unknown ones).
    bool HandleAppEvent(const TZeAppEvent& event) override;
    // An application command key (Qt key code) or mouse button, while the window is active;
    // false when it names no command.
    bool AppCommand(int qtKey) override;
    // A text another program of the user sent: the exit request or one macro line.
    void CopyData(const QString& text);
    // Takes the texts other programs of the user send (CopyData); false when another instance
    // of the user takes them already or the socket cannot be made.
    bool ListenForCopyData();
    // Reports what left an event handler: error log, then the error box.
    void ApplicationException(const std::exception& e) override;
    // The idle work: the view commands' state, the update handlers, the preview at most once a
    // second. Nothing once the application terminates.
    void ApplicationIdle() override;
    // Help for a help command and its data; false when a script cancelled it.
    bool ApplicationHelp(int command, int data);
    // The application became active: the full text of a document whose file properties were
    // being edited is refreshed once its file is free.
    void AppOnActivate() override;
    // The application's current hint goes to the message panel.
    void ApplicationHint() override;
    // Lets activation and hints reach AppOnActivate and ApplicationHint (end of start-up).
    void InstallActivateAndHintHandlers();
    void FormAfterShow();
    // True while the session ends (the session manager asked, or the program was told to end).
    bool WindowsEndSession() const { return m_windowsEndSession; }
    void SetWindowsEndSession(bool on) override { m_windowsEndSession = on; }
    QWidget* AppEventsWindow() override;
    QWidget* AppEventsProgressBar() override;
    QList<QAbstractItemView*> AppEventsGrids() override;
    // The balloon of the last deferred message, while it is shown.
    TBalloonHint* LastThreadError() const;

    // ---- grid info line, caption and status bar

    TMainGridInfo MainGridInfo;

    // Thaws the grid information line one level; rebuilt with counts when it is thawed.
    void UnlockGridInfo();
    // The query of the current data source; null for zedsNone or a missing database.
    TDataSet* GetCurrMainQuery() const;
    QString CurrTableviewTablename() const;
    QString CurrTableviewCaption() const;
    // The key field names of the shown data (a single one when asked).
    QString GetCurrKeyFieldNames(bool singleKey) const;
    void WriteStatusBarFmt(const QString& pattern, const FormatArgs& args, bool writeToErrorLog);
    // The hint popup at (x, y) in screen pixels (x 0: above the status bar's right end), `width`
    // 0 for 200, hidden by the first input after two seconds.
    void ShowHintPopup(const QString& hint, int x, int y, int width, TColor color);
    QLabel* HintWindow() const { return m_hintWindow; }
    // Hides the hint popup once its two seconds are over (called for mouse and key input).
    void HideHintPopupOnInput() override;
    void UpdateStatusBarWormMode();
    void UpdateStatusBarDocFile();
    void ThreadProgressBarMouseEnter() override;
    void PopupTvDocumentCloseUp();
    // ---- opening and closing databases

    // Opens the archive file in its 17 steps (closing the open one first); false when the open
    // archive refuses to close, the driver is missing (the start panel tells) or the document
    // query is not active afterwards. Raises "Die Datenbank "%s" wird derzeit neu erstellt."
    // for a file name beginning with "~" (nothing changed), what the archive's Open raises (the
    // archive closed), and what a later step raises (the archive stays connected).
    bool OpenDocumentDatabase(const QString& fileName, bool startLog);
    // Closes the archive; false when it refuses (busy, after the busy message) or is still
    // connected afterwards. Failures of the steps are logged.
    bool CloseDocumentDatabase(bool checkCanClose);
    void ReloadDocumentDatabase() override;
    // Failures are shown with the stage word and leave the contact database closed.
    void OpenContactDatabase(const QString& fileName);
    void CloseContactDatabase();
    void ReloadContactDatabase();
    // A failure is shown and the previous application database opened again; a failure of
    // that reopening passes on.
    void OpenApplDatabase(const QString& fileName, bool searchTodo);
    // Opens a file of any of the three kinds by its extension; failures are shown.
    void OpenDatabaseFile(const QString& fileName);
    // True while an archive is being opened.
    bool ArchiveOpening() const { return m_archiveOpening; }
    // Re-applies the options to the window; re-reads the scan profiles.
    void ApplyOptions();
    void ReadScanProfiles();
    // The backstage commands: new archive, open, close and exit.
    void ActFileDBNewExecute();
    void ActFileDbOpenExecute();
    void ActFileDbCloseExecute();
    void ActFileExitExecute();
    // The new-database wizard: shown modally; afterwards a created application database,
    // archive or contact database is opened when no database of its kind is open. The new
    // archive command runs it, and so does every other command that creates a database.
    void ExecuteNewDatabaseWizard();
    // Puts the archive (relative to the archives folder) first in the recent-archives list.
    void AddToLastOpenedDocDBs(const QString& fileName);
    // The recent-files frame's choice: opens the archive, or tells that the file is gone.
    void RecentArchiveSelected(const QString& fileName);

    // ---- opening and printing documents (mainwindow/commands/)

    // Runs the command kind on every selected document, in selection order: a locked document
    // asks to skip it or (with several selected) to stop; open, print and own commands go to the
    // document-type runner with the read-only and audit-proof flags; an opened document joins
    // the recently opened list. From WarningExecuteCount documents on the user confirms first,
    // unless a macro or script asks (fromAPI). What the runner raises ends the walk and passes
    // on; the window is enabled and the cursor reset however the walk ends.
    void ExecuteSelectedDocuments(TCommandName cmd, const QString& otherCmd, bool fromAPI);
    // Runs the macro file once per selected document. Raises "Die Datei "%s" wurde nicht
    // gefunden." for a missing file before any document is touched.
    void ExecuteMacroSelectedDocuments(const QString& macroFileName);
    // The macro command "opendocument": item 1 the archive's file name, item 2 a docid or a
    // document GUID in braces, item 3 the mode (only 1 opens). Opens the document's file with its
    // default program, after changing to that archive (in the archives folder) when the user
    // agrees. An archive name that is not a plain file name does nothing but log it; a pending
    // edit that cannot be closed posts a deferred message. Raises EZeError for a mode that is
    // not a number.
    void MacroOpenDocument(const QStringList& apiCmds);
    // The commands' handlers.
    void ActDocOpenExecute();
    void ActDocPrintExecute();
    void ActDocPreviewExecute();
    void ActDocOpenFolderExecute();
    // Replaces the open command's hint by the locked notice while it is disabled and a document
    // is selected, and puts the previous hint back once it is enabled, unless a hint was set
    // meanwhile.
    void ActDocOpenHint();
    // Rebuilds the own commands of the focused document's type (nothing in the trash, for a
    // selection of several types, or while the application database stands on another type).
    void MDocOtherCmdsPopup();
    QMenu* MDocOtherCmds = nullptr;
    // The entries' commands, in menu order.
    const std::vector<std::unique_ptr<TZeCommand>>& OtherCmds() const { return m_otherCmds; }

    // ---- document properties and undo (mainwindow/commands/, mainwindow/selection/)

    // The properties command: for one selected document the dialog edits the document record,
    // which is posted here with its undo entry, history entries and the "AfterEditDBFields" event
    // of its type; for several the dialog edits the user's row of replacement values. The
    // dialog's data source is unbound and the window enabled again however it ends.
    void ActDocEditDBExecute();
    // The screen tip of the properties button for the command it carries; null while the loaded
    // texts are not German or the tips are missing.
    const TScreenTip* MDefaultEditDBGetScreenTip();
    // Writes the "name=value" lines into every selected document ("applname" through the
    // archive's change of the document type) as one undo entry; with `showError` the documents
    // not changed are reported after a complete walk. A row whose change fails is cancelled and
    // left out of the entry; the walk goes on.
    void DocSelectionEditFields(const QStringList& newValues, bool showError);
    // Undoes the entry of the archive's undo list at the index after the user confirmed it; the
    // entry is deleted afterwards, the others stay. What an undo step raises passes on with the
    // entry kept.
    void ExecuteUndo(int index);
    void ActEditUndoExecute() { ExecuteUndo(0); }
    // The undo command's hint: the newest entry's hint, else "Rückgängig".
    void ActEditUndoHint();
    // The undo button's drop-down list: the entries' captions; a click undoes that entry.
    void MEditUndoListGetData();
    void MEditUndoListClick(int index) { ExecuteUndo(index); }
    QToolButton* MEditUndo = nullptr;
    QMenu* PopupEditUndo = nullptr;
    // Selects the project text in the navigator without a search (comes with the navigator).
    void SetProjectNavigator(const QString& project);

    // ---- search and preview layouts

    // Loads everything of the archive's layout file into the window: grid, scheduler, bar and
    // docking layouts, the document search panel and the preview panel. Raises "Die Datei "%s"
    // wurde nicht gefunden." for a missing layout file, and what the panels' loads raise.
    void LoadLayout(const QString& layoutFileName);
    // Sets up and loads the contact search panel for the open contact database.
    void LoadContactSearchLayout();
    // After the search panel's load: finds the project control.
    void LayoutPanelSearchFieldsAfterLoadLayout(TLayoutPanel& sender);
    // The search panel's tree combo box of the field "project"; null when the layout has none.
    QWidget* ProjectSearchField() const { return m_projectSearchField; }
    // The window's layout panels of the data sources, then the properties dialog's.
    QList<TLayoutPanel*> GetLayoutPanels(const QList<TLayoutDataSource>& sources) const;
    // Rewrites the field lines of those panels from the current field definitions.
    void UpdateLayoutSources(const QList<TLayoutDataSource>& sources);
    // Enables the navigator's commands by the project preselection.
    void ApplyProjectPreselect();

    // ---- from search panel to grid

    // The search command and its enabling.
    void ActSearchExecuteExecute(QObject* sender);
    void ActSearchExecuteUpdate();
    void ActSearchDocAndContactUpdate();
    // The condition of a search panel (see zv::BuildSearchWhere).
    QString BuildSearchWhere(const TLayoutPanel& panel);
    // The project condition of the navigator's selection, without "WHERE " and dangling " AND ".
    QString GetProjectNavigatorWhere();
    // The navigator's search text, each selected entry followed by the suffix; empty without a
    // selection.
    QString ProjectNavigatorSearchText(const QString& suffix) const;
    void ExecuteDocumentSearch(const QString& sqlWhere, const QString& infoText, bool addToCurrentSearch,
                               bool storeSearch, const TStoredSearch* jumpPriorNext) override;
    void ExecuteContactSearch(const QString& where, const QString& infoText, bool addToCurrentSearch) override;
    void StoreSearch(const QString& sqlWhere) override;
    // All documents, or all of the preselected project.
    void SearchAllDocuments();
    void RememberFulltextSearchText() override;
    // The grid information's texts of the searches.
    void SetSearchInfoDoc(const QString& text) override { MainGridInfo.SearchInfoDoc = text; }
    QString SearchInfoDoc() const { return MainGridInfo.SearchInfoDoc; }
    void SetSearchInfoContact(const QString& text) { MainGridInfo.SearchInfoContact = text; }
    QString StoredSearchHint() const { return MainGridInfo.StoredSearchHint; }
    // The selection-changed handling of tvDocument.
    void GridTableViewSelectionChanged() override;

    // ---- IDocumentSearchWindow
    bool ActSearchIsExecuting() const override { return m_actSearchIsExecuting; }
    void SetActSearchIsExecuting(bool executing) override { m_actSearchIsExecuting = executing; }
    TZeMainDatasource SearchDatasource() const override { return m_currMainDatasource; }
    bool SearchAddKeyHeld() const override;
    void StopSearchTimer() override;
    QString BuildDocumentSearchWhere() override;
    QString BuildContactSearchWhere() override;
    void SearchScheduler() override;
    TArchiveDB* SearchArchive() override;
    TMainGrid* SearchGrid() override { return m_mainGrid.get(); }
    void ClearPreviewCurrID() override { m_previewCurrID.clear(); }

    // ---- IMainWindowOps
    void ShowHintPopup(const THintPopupRequest& request) override;
    void PickListChanged(TFieldAttr* field) override;
    void LoadApplCoboxItems() override;
    void WriteStatusBar(const QString& text, bool writeToErrorLog, bool important, bool processMessages) override;
    void ShowApplicationHint() override;
    void UpdateMainGridInfo(bool recount) override;
    TZeMainDatasource CurrentMainDataSource() const override { return m_currMainDatasource; }
    void SetCachedContactCount(int count) override;
    void SelectDocumentNodes(const QString& docIds, bool clearSelection) override;
    void UpdatePreview(bool force) override;
    void SetMainFormCaption() override;
    void DocArchiveChangeDocTableSource(TCustomZeDatabase* sender, TDocTableSource newSource) override;
    // The window's own SelectFocusedRecord and SqlSelectAllDocs (same signatures) answer the
    // other two grid steps of the demo and test documents.
    void ClearDocGridSelection() override;

    // ---- The properties dialog of the document commands, shown modally. A runner set here
    // answers it instead (tests); an empty runner shows the dialog.
    using TDBEditDialogRunner = std::function<int(TFormDBEdit& dialog)>;
    void SetDBEditDialogRunner(TDBEditDialogRunner runner) { m_dbEditDialogRunner = std::move(runner); }
    int ShowDBEditDialog(TFormDBEdit& dialog);

    // ---- IFormDBEditMainWindow
    void LayoutPanelGetControlProperties(TLayoutPanelCore& panel, TZeLayControl& control) override;
    void LayoutPanelGetPickList(TLayoutPanel& panel, const QString& fieldName, TPickLines& items, bool& extendedItems,
                                const TSvgImageList*& images) override;
    void LayoutPanelExecuteMacro(TLayoutPanel& panel, const QString& macro, QString& text, int& number) override;
    void LayoutPanelEditList(TLayoutPanelAccess& panel, QWidget* component, const QString& fieldName) override;
    void LayoutPanelRefreshList(TLayoutPanelAccess& panel, QWidget* component, const QString& fieldName) override;
    TMainWindowActionInfo ActionInfo(const QString& actionName) override;
    void ExecuteAction(const QString& actionName) override;
    void LinkLabelHelpLinkClick(const QString& link) override;
    void SchedulerGridSetGridView(QAbstractItemView* view) override;
    void SchedulerGridSetActive(bool on) override;
    void StoreGridLayout(QAbstractItemView* view, const QString& fileName) override;
    bool RestoreGridLayout(QAbstractItemView* view, const QString& fileName) override;

    // ---- TImportMainWindow
    void SelectFocusedRecord(bool clearSelection) override;
    void BringToFront() override;
    bool IsActiveForm() const override;
    bool MainFormReady() const override;
    void ActDocExplorer() override;
    QString ActOptionsLoadAllRecordsCaption() const override;
    void SetDocumentGridAttached(bool attached) override;
    void SetGridLoadAllRecords(bool loadAll, bool columnFiltering) override;

    // ---- IMainDatasourceWindow
    TZeMainDatasource StoredMainDatasource() const override { return m_currMainDatasource; }
    void StoreMainDatasource(TZeMainDatasource source) override { m_currMainDatasource = source; }
    bool ContactDBConnected() const override;
    bool DetachTabChange(bool detach) override;
    TMainDatasourceTargets DatasourceTargets() override;
    void SetTrashPopup(bool trash) override;
    void SetRecoverButton(TRecoverButton button) override;
    void SetDocOpenLast(TDocOpenLast state) override;
    void SetScanProfileSubEnabled(bool enabled) override;
    void LeaveGridEditing() override;
    void FitSearchPanelToScheduler() override;
    bool WindowVisible() const override { return isVisible(); }

    // ---- document grid events (mainwindow/grid/form_ze_main_grid_events.cpp)

    // A double click on a record row (its cells or a group row) of the view; `hit` is the row
    // under the mouse, invalid for headers and empty space, which do nothing.
    void GridTableViewDblClick(TGridTableView& view, const QModelIndex& hit);
    // A character typed in tvDocument: Enter runs the default command of the shown records.
    void GridTableViewKeyPress(QChar key);
    void GridTableViewFocusedRecordChanged(TGridTableView& view);
    // The views' drawing handlers; each detaches itself from the view when the pick-list
    // formatting is switched off or fails.
    bool GridTableViewCustomDrawCell(TGridTableView& view, QPainter& painter, QStyleOptionViewItem& option,
                                     const QModelIndex& index);
    bool GridTableViewCustomDrawIndicatorCell(TGridTableView& view, QPainter& painter, const QRect& bounds,
                                              const QModelIndex& row);
    // The preview panel docked in the main site (auto-hide offered) or floating (not).
    void DockPanelPreviewDock(bool floating);
    // The preview panel's caption buttons: auto-hide and refresh.
    QToolButton* DockPanelPreviewAutoHideButton = nullptr;
    QToolButton* DockPanelPreviewRefreshButton = nullptr;
    // Whether the navigator panel may close now (asks, or refuses under the project preselection).
    bool DockPanelProjectNavCloseQuery();

    // ---- new documents (mainwindow/commands/form_ze_main_new.cpp)

    // Fills the list with the field values of the grid groups that hold the record (a row of
    // tvDocument or tvContact; an invalid index or a row of another model only clears the list).
    void DnDGetTargetFieldValues(QStringList& values, const QModelIndex& record);
    // The group values of the focused document row, the navigator's project when they have none,
    // without "applname" unless keepDocType.
    void GetNewDocFieldValues(QStringList& values, bool keepDocType);
    // The navigator's text for new documents; empty until the navigator link is built.
    QString GetProjectNavigatorText() const;
    // The three steps of every command that creates a document: prepare (false at the first
    // refusal, silently), finish (false when the dialog was cancelled: the record is cancelled
    // too) and open. DocNewOpenDoc re-enables the window, opens help topic 90001 and passes on
    // what its file creation or command raises.
    bool DocNewPrepare();
    bool DocNewFinish(bool canChangeDocType, bool showDlg, const QStringList& fieldTemplates = {});
    void DocNewOpenDoc(const QString& cmdName);
    // Copies or clones the current document; true when a document was created. Raises "Es ist
    // kein Dokument markiert" without a current document.
    bool CopyOrCloneCurrDocument(bool clone, bool showEditDlg, bool openDoc, const QStringList& newFieldValues = {});
    void ActDocNewDefaultExecute();
    void ActDocNewCopyAndCloneExecute(QObject* sender);
    void ActDocNewCopyAndCloneUpdate(QAction& sender);
    // A new document from the template of that caption (nothing for an empty caption).
    void ActDocNewFromTemplateExecute(const QString& caption);
    // Fills the template list (the entries at the top of the sub-menu "V&orlagen") with the
    // open archive's template captions, sorted; empties it while no archive is connected.
    void MDocNewTemplateListGetData();
    QMenu* MDocNewTemplateList = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMainGrid(QWidget* gridDock);
    void wireDatabaseCommands();
    void ApplyProjectTexts(const TProjectTexts& texts);
    void buildWindow();
    void buildRibbon();
    void buildStatusBar();
    void buildWorkArea();
    void FormCreate();
    // The layout panels' fixed settings and the window's answers to their questions.
    void wireLayoutPanels();
    // The grid layout of the document view and the scheduler's layout for the layout file; the
    // file used, empty for none.
    QString restoreDocGridLayout(const QString& dbFileName, const QString& layoutFileName);
    QString restoreSchedulerLayout(const QString& layoutFileName);
    void install();
    void uninstall();
    // The full-text box's earlier search words (its completer's list, made when missing).
    QStringListModel* ftiLookupItems();
    void filterCommandSearch(QMenu* results, const QString& text);
    // Runs the named action when it is enabled.
    void executeIfEnabled(const QString& actionName);

    // Fields of the run, as the creation sets them.
    int m_updateCount = 0;
    bool m_firstShow = true;
    int m_firstShowPPI = -1;
    QString m_skinNameOnStartup;
    QAction* m_scanSnapDefaultProfile = nullptr;
    bool m_sceyeClassRegistered = false;
    bool m_actSearchIsExecuting = false;
    bool m_rssIsLoading = false;
    QHash<QString, QString> m_scanProfileScreenTips;
    int m_lastThreadError = 0;
    bool m_archiveOpening = false;
    QStringList m_groupFieldValues;
    TLastOpenedDocs m_lastOpenedDocs;
    QStringList m_actUpdateExceptions;
    TZeMainDatasource m_currMainDatasource = zedsNone;
    // Opening and printing documents: the own commands' entries and the open command's hint
    // while the locked notice replaces it.
    std::vector<std::unique_ptr<TZeCommand>> m_otherCmds;
    QString m_docOpenHintBeforeLock;
    bool m_docOpenHintLocked = false;
    void wireDocOpenCommands();
    void wireEditCommands();
    void wireGridEvents();
    void wireDocNewCommands();
    // The system information report and the database properties dialog.
    void wireSysInfoAndDbProps();
    // The template list's entry that runs ActDocNewFromTemplate.
    QString m_chosenTemplateCaption;
    // The missing driver of the last failed opening, so that the close command's refill of the
    // start panel keeps its notice; cleared when the next opening starts.
    std::shared_ptr<const EDBDriverMissing> m_lastDriverMissing;
    bool m_resetAllMenusAndGrids = false;
    bool m_installed = false;
    TDBEditDialogRunner m_dbEditDialogRunner;
    std::unique_ptr<TMainGrid> m_mainGrid;
    // SetDocumentGridAttached: how deep the document grid is detached, and whether it showed
    // the documents before.
    int m_docGridDetached = 0;
    bool m_docGridWasBound = false;
    std::unique_ptr<TMainGridColumns> m_gridColumns;

    // Messages, application events and the state display.
    std::unique_ptr<TMainAppEvents> m_appEvents;
    bool m_windowsEndSession = false;
    QPointer<TBalloonHint> m_lastThreadErrorHint;
    QLabel* m_hintWindow = nullptr;
    QTimer* m_timerCloseHint = nullptr;
    qint64 m_prevLastTickCount = 0;
    QPointer<QWidget> m_projectSearchField;
    // The key of the document the preview shows.
    QString m_previewCurrID;

    // ---- finishing start-up and the first-run set-up (form_ze_main_show.cpp)
public:
    // The show event: the first showing restores the placement and the window's settings and
    // records the monitor's pixels per inch; every showing posts 1124 to the window.
    void FormShow();
    // Reads the main window's settings (completed by the unit of the form properties).
    void LoadFormProperties();
    // The pixels per inch of the window's monitor at its first showing; -1 before.
    int FirstShowPPI() const { return m_firstShowPPI; }
    // The first start's set-up, run by FormAfterShow: folders, standard databases, OCR,
    // demonstration documents, settings saved. Raises what a step outside its own guards raises.
    void InitFirstRun();
    // Fills the open archive with the demonstration documents, fits the grid's columns, clears
    // the selection and counts again. Raises what the insertion raises.
    void InsertDemoDocuments();
    // Whether start-up has ended (FormAfterShow ran, normally or by an exception).
    bool StartupFinished() const { return m_startupFinished; }
    // Whether the scheduler's reminders are on: from the end of start-up on, outside auditor mode.
    bool SchedulerRemindersActive() const { return m_schedulerRemindersActive; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Steps 3 to 12 of FormAfterShow; `sinceOpenings` is started once the databases are open.
    void afterShowSteps(QElapsedTimer& sinceOpenings);
    // Opens the chosen databases of a run that is not the first.
    void openStartupDatabases();
    bool m_afterShowStarted = false;
    bool m_startupFinished = false;
    bool m_schedulerRemindersActive = false;
    QString m_macroLine;
};

// The run's main window, or null while there is none (not owned).
TFormZeMain* FormZeMain();

}  // namespace zv
