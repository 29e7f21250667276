#pragma once

// The main window: the ribbon with its tabs, groups, search box and backstage view, the status
// bar, the start panel and the working area with its four dock panels, and the action list that
// holds every command. Its creation (FormCreate) builds the run-time state without touching a
// database; the window installs itself as the main window that the lower folders ask for
// (IMainWindowOps, IFormDBEditMainWindow, TImportMainWindow) and uninstalls itself when it goes.
//
// Thread rule: main thread only.

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include "capture/import/import_hooks.h"
#include "database/main_window_ops.h"
#include "forms/form_db_edit_main_window.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

class QAction;
class QCalendarWidget;
class QComboBox;
class QDockWidget;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QTableView;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;

namespace zv {

class EDBDriverMissing;
class TBarManager;
class TFrameZePreview;
class TLayoutPanel;
class TMainActionList;
class TRibbon;
class TZeAction;

ZV_RESTEXT(rsMainFullText, "Volltext");
ZV_RESTEXT(rsMainAdminMenu, "Ad&ministrator");
ZV_RESTEXT(rsMainDocAssociatedSubMenu, "De&tail-Dokumente");

// Process-wide values of the main window's run.
// A document's properties are being edited in the grid, since the time (ms tick, -1 none).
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
                    public TImportMainWindow {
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
    QToolButton* BackstgDBCustom = nullptr;
    QMenu* BackstgDBCustomMenu = nullptr;
    QWidget* BackstageTabRecentFrame = nullptr;
    QWidget* BackstageMobileServerFrame = nullptr;
    QWidget* BackstageOptionsFrame = nullptr;

    QStatusBar* StatusBarMain = nullptr;
    QProgressBar* ThreadProgressBar = nullptr;
    QLabel* StatusMessagePanel = nullptr;
    QToolBar* ToolbarStatusbar = nullptr;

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
    QTabBar* TabControlGrid = nullptr;
    QTableView* cxDBGridDoc = nullptr;
    QWidget* Scheduler = nullptr;
    QSplitter* SplitterPreview = nullptr;
    TFrameZePreview* FramePreview = nullptr;
    TLayoutPanel* LayoutPanelPreview = nullptr;
    QTimer* TimerSearch = nullptr;

    TMainFileDialog SaveDlgSendTo;
    TMainFileDialog OpenDialogMacro;
    TMainFileDialog OpenDialogMailMerge;

    // The action of that name, when it is a TZeAction.
    TZeAction* ZeAction(const QString& name) const;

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
    // Switches the grid's data source; false when it cannot be shown.
    bool SetMainDatasource(TZeMainDatasource source);
    // Shows the working area, or the start panel instead (filled first when asked).
    void ShowStartPanel(bool showWorkArea, bool fill, const EDBDriverMissing* driverMissing = nullptr);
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

private:
    void buildWindow();
    void buildRibbon();
    void buildStatusBar();
    void buildWorkArea();
    void FormCreate();
    void install();
    void uninstall();
    void filterCommandSearch(QMenu* results, const QString& text);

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
    QStringList m_lastOpenedDocDoc;
    QStringList m_lastOpenedDocArch;
    QStringList m_actUpdateExceptions;
    TZeMainDatasource m_currMainDatasource = zedsNone;
    bool m_resetAllMenusAndGrids = false;
    bool m_installed = false;
};

// The run's main window, or null while there is none (not owned).
TFormZeMain* FormZeMain();

}  // namespace zv
