/*
 * Builds the main window, brings it into its starting state and answers the calls other modules
 * make to it. The constructor first creates all widgets, then registers the window with its hooks,
 * then runs FormCreate, which applies the configuration; later steps rely on objects the earlier
 * ones made. Tabs, view commands and links in the information line all lead to SetMainDatasource,
 * whose steps reach the widgets through DatasourceTargets. The current source, the action list and
 * the grid objects are the state these paths share. ProtectActions derives the visibility of
 * panels, pages and buttons from that of the actions.
 */
#include "mainwindow/shell/form_ze_main.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "archive/archive_db.h"
#include "archive/contact_db.h"
#include "capture/import/import_profiles.h"
#include "database/adaptable_database.h"
#include "database/dmodul.h"
#include "database/module_hooks.h"
#include "database/module_links.h"
#include "database/search_to_sql.h"
#include "forms/form_db_edit.h"
#include "forms/layout_panel.h"
#include "forms/preview_frame.h"
#include "forms/ze_action.h"
#include "forms/ze_application.h"
#include "foundation/exit_step.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/cfg_params.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/task_message_dlg.h"
#include "foundation/ui/backstage_view.h"
#include "foundation/ui/bar_manager.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui/info_form.h"
#include "foundation/ui/menu_layout.h"
#include "foundation/ui/ribbon.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"
#include "mainwindow/databases/grid_columns.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "mainwindow/search/grid_tab_bar.h"
#include "mainwindow/search/main_datasource.h"
#include "mainwindow/shell/form_create_rules.h"
#include "mainwindow/shell/main_actions.h"
#include "mainwindow/shell/main_hooks.h"
#include "mainwindow/shell/protect_actions.h"

namespace zv {

bool CurrDocEditPending = false;
// -1 means that no start is recorded; FormCreate resets this together with CurrDocEditPending.
qint64 CurrDocEditStartedAt = -1;
int DocumentClipboardFormat = 0;

namespace {

// Returned by reference so that install and uninstall can assign the pointer through the same
// function that FormZeMain() reads it with.
TFormZeMain*& mainFormInstance()
{
    static TFormZeMain* instance = nullptr;
    return instance;
}

// Names are decoded as Latin-1 and captions as UTF-8 in buildRibbon, so umlauts belong in the
// caption only.
struct TRibbonTabDef {
    const char* name;
    const char* caption;
    bool contextual;
};

// The tabs are added in this order and before any group. Every `tab` in kRibbonGroups must be
// named here, because buildRibbon uses the tab it looks up without a null check.
constexpr TRibbonTabDef kRibbonTabs[] = {
    {"RibbonTabStart", "Start", false},
    {"RibbonTabCreate", "Erstellen", false},
    {"RibbonTabEdit", "Bearbeiten", false},
    {"RibbonTabCAD", "CAD", false},
    {"RibbonTabView", "Ansicht", false},
    {"RibbonTabHelp", "Hilfe", false},
    {"RibbonTabAdmin", "Administrator", true},
    {"RibbonTabContact", "Kontakt", true},
    {"RibbonTabTodo", "Aufgabe", true},
    {"RibbonTabNavigator", "Navigator", true},
    {"RibbonTabDocking", "Docking", true},
};

// A ribbon group: the tool bar named after its tab and group, or its designed component name;
// its caption is the group's part of the name unless given.
struct TRibbonGroupDef {
    const char* tab;
    const char* name;
    // Null makes `name` the tool bar's object name as well. "Start-Verwenden" is such a case, and
    // buildMainGrid finds the bar under exactly that name.
    const char* component;
    const char* caption = nullptr;
};

// Order and names matter beyond the display. buildRibbon puts the language and layout boxes into
// the last group of RibbonTabView, so a view group added after "Ansicht-Anpassen" would receive
// them instead. buildMainGrid and FormCreate look up several bars by their component names and use
// the result unchecked, so a rename has to be made there too.
constexpr TRibbonGroupDef kRibbonGroups[] = {
    {"RibbonTabStart", "Start-Suchen", "ToolbarStartSearch_Ribbon"},
    {"RibbonTabStart", "Start-Verwenden", nullptr},
    {"RibbonTabCreate", "Erstellen-Neu", nullptr},
    {"RibbonTabCreate", "Erstellen-Scannen", nullptr},
    {"RibbonTabCreate", "Erstellen-Importieren", nullptr},
    {"RibbonTabEdit", "Bearbeiten-Dokument", nullptr},
    {"RibbonTabEdit", "Bearbeiten-Zwischenablage", nullptr},
    {"RibbonTabCAD", "CAD-AutoCAD", "ToolbarAutoCAD_Ribbon"},
    {"RibbonTabCAD", "CAD-MegaCAD", "ToolbarMegaCAD_Ribbon"},
    {"RibbonTabView", "Ansicht-Anzeigen", nullptr},
    {"RibbonTabView", "Ansicht-Tabelle", nullptr},
    {"RibbonTabView", "Ansicht-Anpassen", nullptr},
    {"RibbonTabHelp", "Hilfe-Kurzhilfe", nullptr},
    {"RibbonTabHelp", "Hilfe-Dokumentation", "ToolbarHelpDocu_Ribbon"},
    {"RibbonTabHelp", "Hilfe-Internet", nullptr},
    {"RibbonTabAdmin", "Administrator-Administration", nullptr},
    {"RibbonTabAdmin", "Administrator-Skript", nullptr},
    {"RibbonTabAdmin", "Administrator-Debug", "ToolbarAdminDebug_Ribbon"},
    {"RibbonTabTodo", "Aufgabe-Erstellen", nullptr},
    {"RibbonTabTodo", "Aufgabe-Bearbeiten", nullptr},
    {"RibbonTabTodo", "Aufgabe-Suchen", nullptr},
    {"RibbonTabNavigator", "Navigator-Ansicht", nullptr},
    {"RibbonTabNavigator", "Navigator-Bearbeiten", nullptr},
    {"RibbonTabContact", "Kontakt-Erstellen", nullptr},
    {"RibbonTabContact", "Kontakt-Bearbeiten", nullptr},
    {"RibbonTabContact", "Kontakt-Suchen", nullptr},
    {"RibbonTabTodo", "Aufgabe-Navigation", "ToolbarTodoNavigation", "Navigieren"},
    {"RibbonTabTodo", "Aufgabe-Anordnen", "ToolbarTodoArrange"},
    {"RibbonTabTodo", "Aufgabe-Ansicht", "ToolbarTodoView"},
    {"RibbonTabDocking", "Bereiche positionieren", nullptr},
};

// The backstage database page's three drop-down buttons and the commands of their menus.
struct TBackstageButtonDef {
    const char* name;
    const char* caption;
    // An initializer_list only refers to its elements. The arrays behind these live as long as the
    // namespace-scope table does; an entry built from a local list must not outlive that list.
    std::initializer_list<const char*> actions;
};

// A command name that MainActionList does not know is left out of its menu without a message. The
// entry "BackstgDBCustom" has to stay: buildRibbon recognises it by name to set the two pointers
// that ProtectActions uses.
const TBackstageButtonDef kBackstageDatabaseButtons[] = {
    {"BackstgDBExchange", "Daten- austausch",
     {"ActFileDbImport", "ActFileDbExport", "ActFileDbMatch", "ActFileDbExportHtml", "ActFileDbReport",
      "ActFileSendToAccountant", "ActFileDBSyncDatev", "ActFileDBSyncLxBuchhalter"}},
    {"BackstgDBCustom", "Anpassen", {"ActFileDBFields", "ActFileDbProperties", "ActFileDbChangeFilePath"}},
    {"BackstgDBRepair", "Pflege",
     {"ActFileDbCheckFiles", "ActFileDbRepair", "ActFileDbSearchDuplicate", "ActFileCheckAuditProof"}},
};

constexpr int kMinDockSize = 40;

// The time of day of a start-log line.
QString timeOfDay()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
}

void addStartLogLine(const QString& text)
{
    // StartLogList is kept in addition to the log of WriteStartLog; FormCreate puts its timings
    // here and its numbered steps there.
    StartLogList.append(text);
}

// The archive is connected and was opened read-only.
bool archiveReadOnly()
{
    // Without a module, an archive or a connection the answer is false, so "not read-only" does
    // not imply that an archive is open. The order of the tests also keeps Database() from being
    // called on a null archive.
    const TDModul* module = DModul();
    IModuleArchive* archive = module ? module->DocArchive() : nullptr;
    return archive && archive->Database().GetConnected() && archive->Database().ReadOnlyMode();
}

// Takes over a `content` created without a parent: setWidget makes it a child of the dock, and the
// dock belongs to `site`. The object name is also the key by which QMainWindow saves and restores
// a dock's place, so changing it loses stored positions.
QDockWidget* makeDock(QMainWindow* site, const QString& name, const QString& caption, QWidget* content,
                      Qt::DockWidgetArea area)
{
    auto* dock = new QDockWidget(caption, site);
    dock->setObjectName(name);
    dock->setWidget(content);
    site->addDockWidget(area, dock);
    return dock;
}

}  // namespace

QString TMainFileDialog::QtFilter() const
{
    // The dialog keeps its filter in the "text|*.ext" form and converts it on each call, so
    // `filter` may be assigned at any time.
    return toQtFileFilter(filter);
}

// Null until install has run, which includes the whole of buildWindow, and null again after
// uninstall. Code that may run during construction or shutdown has to check the result.
TFormZeMain* FormZeMain()
{
    return mainFormInstance();
}

// The window is registered before FormCreate, so whatever that calls can already reach it. When
// FormCreate throws, C++ does not run this class's destructor, and the catch block must withdraw
// the registrations itself; otherwise the hooks would keep pointing to a destroyed window.
TFormZeMain::TFormZeMain(QWidget* parent) : QMainWindow(parent)
{
    buildWindow();
    install();
    try {
        FormCreate();
    } catch (...) {
        uninstall();
        throw;
    }
}

TFormZeMain::~TFormZeMain()
{
    uninstall();
}

void TFormZeMain::install()
{
    mainFormInstance() = this;
    InstallMainWindowOps(this);
    InstallFormDBEditMainWindow(this);
    InstallImportMainWindow(this);
    m_installed = true;
}

// May be called more than once: m_installed lets only the first call after install through. Each
// hook is cleared only while it still points to this window. If window B was installed after
// window A, destroying A leaves B's registrations in place.
void TFormZeMain::uninstall()
{
    if (!m_installed)
        return;
    m_installed = false;
    if (MainWindowOps() == this)
        InstallMainWindowOps(nullptr);
    if (FormDBEditMainWindow() == this)
        InstallFormDBEditMainWindow(nullptr);
    if (ImportMainWindow() == this)
        InstallImportMainWindow(nullptr);
    if (mainFormInstance() == this)
        mainFormInstance() = nullptr;
}

// ---------------------------------------------------------------- composition

void TFormZeMain::buildWindow()
{
    setObjectName(QStringLiteral("FormZeMain"));
    setWindowTitle(QStringLiteral("Zevara"));
    resize(1024, 700);

    // The action list comes first because the ribbon's backstage menus, the search button and the
    // view commands all look up their actions in it while they are built.
    MainActionList = new TMainActionList(this);
    MainActionList->CreateDesignedActions();
    MainActionList->OnExecute = [this](TZeAction& action) { return MainActionListExecute(action); };

    // The ribbon has to exist before the work area: buildMainGrid, called from there, adds its
    // menus and buttons to two of the ribbon's tool bars.
    buildRibbon();
    buildStatusBar();
    buildWorkArea();
    wireLayoutPanels();
    wireDatabaseCommands();
    AttachActionUpdateHandlers();
    wireDocOpenCommands();
    wireEditCommands();
    wireGridEvents();
    wireDocNewCommands();
    wireSysInfoAndDbProps();

    MDocOpenLast = new QMenu(LoadResString(rsMainDocOpenLast), this);
    MDocOpenLast->setObjectName(QStringLiteral("MDocOpenLast"));
    MDocOpenLast->setEnabled(false);

    TimerSearch = new QTimer(this);
    TimerSearch->setObjectName(QStringLiteral("TimerSearch"));
    // Each start of the timer gives one timeout; a start while it is running begins the wait anew,
    // so quick successive starts end in a single timeout. FormCreate sets the interval.
    TimerSearch->setSingleShot(true);

    SaveDlgSendTo.title = LoadResString(rsMainSendToTitle);
    OpenDialogMacro.title = LoadResString(rsMainMacroTitle);

    // Comes last so that the captured design includes every bar and button built above. FormCreate
    // later loads the saved layout over it and resets the status tool bar to this state.
    BarManager = new TBarManager(this);
    BarManager->CaptureDesign();
}

void TFormZeMain::buildRibbon()
{
    Ribbon = new TRibbon(this);
    Ribbon->setObjectName(QStringLiteral("Ribbon"));
    // The ribbon takes the place QMainWindow reserves for a menu bar, above all tool bars and
    // docks.
    setMenuWidget(Ribbon);
    for (const TRibbonTabDef& tab : kRibbonTabs)
        Ribbon->AddTab(QString::fromLatin1(tab.name), QString::fromUtf8(tab.caption), tab.contextual);
    for (const TRibbonGroupDef& group : kRibbonGroups) {
        const QString name = QString::fromUtf8(group.name);
        auto* toolBar = new QToolBar(this);
        toolBar->setObjectName(group.component ? QString::fromLatin1(group.component) : name);
        // Without a caption the part after the first hyphen is used: "Start-Suchen" becomes
        // "Suchen". "Bereiche positionieren" has no hyphen, so indexOf gives -1, mid starts at 0
        // and the whole name remains.
        toolBar->setWindowTitle(group.caption ? QString::fromUtf8(group.caption) : name.mid(name.indexOf(u'-') + 1));
        Ribbon->Tab(QString::fromLatin1(group.tab))->AddGroup(toolBar);
    }

    MainMenuAdmin = new QMenu(LoadResString(rsMainAdminMenu), this);
    MainMenuAdmin->setObjectName(QStringLiteral("MainMenuAdmin"));
    // The menu is reached through its action, and ProtectActions shows or hides that action
    // according to AdminActive.
    Ribbon->TabAreaToolBar()->addAction(MainMenuAdmin->menuAction());

    TRibbonSearchBox* search = Ribbon->SearchBox();
    // The search box receives a function and not a list, so a search sees the actions as they are
    // at that moment, including ones added after this point.
    search->SetActions([this] { return MainActionList->Actions(); });
    search->OnPopulate = [this](QMenu* results, const QString& text) { filterCommandSearch(results, text); };

    MDocAssociatedSubMenu = new QMenu(LoadResString(rsMainDocAssociatedSubMenu), this);
    MDocAssociatedSubMenu->setObjectName(QStringLiteral("MDocAssociatedSubMenu"));
    // These actions are created outside MainActionList, so a lookup by name there does not find
    // them; code reaches them through the members assigned below.
    const auto makeButton = [this](const char* name, bool checkable) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setCheckable(checkable);
        return action;
    };
    MDocNewScanSceye = makeButton("MDocNewScanSceye", false);
    MDevViewClpbrd = makeButton("MDevViewClpbrd", true);
    MDevStepMacro = makeButton("MDevStepMacro", true);
    MSearchAutoComplete = makeButton("MSearchAutoComplete", true);
    MViewSelectLanguage = new QComboBox(this);
    MViewSelectLanguage->setObjectName(QStringLiteral("MViewSelectLanguage"));
    Ribbon->Tab(QStringLiteral("RibbonTabView"))->Groups().constLast()->addWidget(MViewSelectLanguage);
    MViewSelectLayout = new QComboBox(this);
    MViewSelectLayout->setObjectName(QStringLiteral("MViewSelectLayout"));
    Ribbon->Tab(QStringLiteral("RibbonTabView"))->Groups().constLast()->addWidget(MViewSelectLayout);

    TBackstageView* backstage = Ribbon->Backstage();
    backstage->setObjectName(QStringLiteral("RibbonBackstageView"));
    QWidget* recent = backstage->AddPage(QStringLiteral("BackstageTabRecent"), QStringLiteral("Zuletzt verwendet"));
    // The frame is an empty container inside its page; the layout made next belongs to the page
    // and stretches the frame over it.
    BackstageTabRecentFrame = new QWidget(recent);
    BackstageTabRecentFrame->setObjectName(QStringLiteral("BackstageTabRecentFrame"));
    (new QVBoxLayout(recent))->addWidget(BackstageTabRecentFrame);

    QWidget* database = backstage->AddPage(QStringLiteral("BackstageTabDatabase"), QStringLiteral("Datenbank"));
    auto* databaseLayout = new QVBoxLayout(database);
    for (const TBackstageButtonDef& def : kBackstageDatabaseButtons) {
        auto* button = new QToolButton(database);
        button->setObjectName(QString::fromLatin1(def.name));
        button->setText(QString::fromUtf8(def.caption));
        // A click anywhere on the button opens the menu, since the button has no action of its
        // own.
        button->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(button);
        // Menus share the QAction objects with the rest of the window: hiding or disabling an
        // action changes its menu entry too, which ProtectActions relies on when it counts the
        // visible entries of BackstgDBCustomMenu.
        for (const char* actionName : def.actions)
            if (QAction* action = MainActionList->Find(QString::fromLatin1(actionName)))
                menu->addAction(action);
        button->setMenu(menu);
        databaseLayout->addWidget(button);
        // Both pointers are kept because ProtectActions enables the button according to the menu's
        // content.
        if (button->objectName() == QLatin1String("BackstgDBCustom")) {
            BackstgDBCustom = button;
            BackstgDBCustomMenu = menu;
        }
    }
    databaseLayout->addStretch();

    QWidget* mobile = backstage->AddPage(QStringLiteral("BackstageTabMobile"), QStringLiteral("Mobile Server"));
    BackstageMobileServerFrame = new QWidget(mobile);
    BackstageMobileServerFrame->setObjectName(QStringLiteral("BackstageMobileServerFrame"));
    (new QVBoxLayout(mobile))->addWidget(BackstageMobileServerFrame);
    QWidget* options = backstage->AddPage(QStringLiteral("BackstageTabOptions"), QStringLiteral("Optionen"));
    BackstageOptionsFrame = new QWidget(options);
    BackstageOptionsFrame->setObjectName(QStringLiteral("BackstageOptionsFrame"));
    (new QVBoxLayout(options))->addWidget(BackstageOptionsFrame);
    backstage->AddPage(QStringLiteral("BackstageTabHelp"), QStringLiteral("Hilfe"));
}

void TFormZeMain::buildStatusBar()
{
    StatusBarMain = new QStatusBar(this);
    StatusBarMain->setObjectName(QStringLiteral("StatusBarMain"));
    setStatusBar(StatusBarMain);
    ThreadProgressBar = new QProgressBar(StatusBarMain);
    ThreadProgressBar->setObjectName(QStringLiteral("ThreadProgressBar"));
    ThreadProgressBar->setMaximumWidth(150);
    StatusBarMain->addWidget(ThreadProgressBar);
    StatusMessagePanel = new QLabel(StatusBarMain);
    StatusMessagePanel->setObjectName(QStringLiteral("StatusMessagePanel"));
    // Messages may contain characters such as "<", for instance in file names; plain text shows
    // them as they are, where automatic detection could take them for markup.
    StatusMessagePanel->setTextFormat(Qt::PlainText);
    // The stretch of 1 gives the message the width left over by the progress bar and the tool bar.
    StatusBarMain->addWidget(StatusMessagePanel, 1);
    ToolbarStatusbar = new QToolBar(QStringLiteral("Statusbar"), StatusBarMain);
    ToolbarStatusbar->setObjectName(QStringLiteral("ToolbarStatusbar"));
    // A permanent widget stays at the right edge and is not covered by the status bar's temporary
    // messages.
    StatusBarMain->addPermanentWidget(ToolbarStatusbar);
    const auto statusItem = [this](const char* name, const char* caption) {
        QAction* item = ToolbarStatusbar->addAction(QString::fromUtf8(caption));
        item->setObjectName(QString::fromLatin1(name));
        // The entries start disabled; they show a state and must not be clickable before something
        // sets one.
        item->setEnabled(false);
        return item;
    };
    MStatusbarSysTask = statusItem("MStatusbarSysTask", "Systemaufgaben");
    MStatusbarGoBD = statusItem("MStatusbarGoBD", "GoBD-Modus");
    MStatusbarDocFile = statusItem("MStatusbarDocFile", "Dokumentdatei");
}

void TFormZeMain::buildWorkArea()
{
    // Holds two pages, the empty background and PanelMain. The first page added becomes the
    // current one, so the empty background is on top until ShowStartPanel or a later step decides.
    WorkArea = new QStackedWidget(this);
    WorkArea->setObjectName(QStringLiteral("WorkArea"));
    setCentralWidget(WorkArea);

    PanelEmptyBackground = new QWidget(WorkArea);
    PanelEmptyBackground->setObjectName(QStringLiteral("PanelEmptyBackground"));
    auto* emptyLayout = new QHBoxLayout(PanelEmptyBackground);
    ImageEmptyBackground = new QLabel(PanelEmptyBackground);
    ImageEmptyBackground->setObjectName(QStringLiteral("ImageEmptyBackground"));
    LinkLabelEmptyBackground = new QLabel(PanelEmptyBackground);
    LinkLabelEmptyBackground->setObjectName(QStringLiteral("LinkLabelEmptyBackground"));
    // Rich text is needed for the links whose activation is connected below.
    LinkLabelEmptyBackground->setTextFormat(Qt::RichText);
    LinkLabelEmptyBackground->hide();
    emptyLayout->addWidget(ImageEmptyBackground, 0, Qt::AlignTop);
    emptyLayout->addWidget(LinkLabelEmptyBackground, 1);
    connect(LinkLabelEmptyBackground, &QLabel::linkActivated, this, &TFormZeMain::LinkLabelHelpLinkClick);
    WorkArea->addWidget(PanelEmptyBackground);

    PanelMain = new QWidget(WorkArea);
    PanelMain->setObjectName(QStringLiteral("PanelMain"));
    auto* mainLayout = new QVBoxLayout(PanelMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    // A second QMainWindow serves as the dock area inside the page, apart from the outer window's
    // ribbon and status bar. Its constructor marks it as a window of its own even with a parent;
    // setting the flags to Qt::Widget turns it into an embedded child, without which it would open
    // separately.
    DockSiteMain = new QMainWindow(PanelMain);
    DockSiteMain->setObjectName(QStringLiteral("DockSiteMain"));
    DockSiteMain->setWindowFlags(Qt::Widget);
    mainLayout->addWidget(DockSiteMain);
    WorkArea->addWidget(PanelMain);

    // Navigator: the archive quick-select box and the project tree.
    auto* navigator = new QWidget;
    auto* navLayout = new QVBoxLayout(navigator);
    auto* navLabel = new QLabel(QStringLiteral("Archiv-Schnellauswahl"), navigator);
    CmBxDBSelect = new QComboBox(navigator);
    CmBxDBSelect->setObjectName(QStringLiteral("CmBxDBSelect"));
    CmBxDBSelect->setToolTip(QStringLiteral("Archiv-Schnellauswahl"));
    ProjectNavigator = new QTreeWidget(navigator);
    ProjectNavigator->setObjectName(QStringLiteral("ProjectNavigator"));
    ProjectNavigator->setHeaderHidden(true);
    navLayout->addWidget(navLabel);
    navLayout->addWidget(CmBxDBSelect);
    navLayout->addWidget(ProjectNavigator, 1);
    DockPanelProjectNav = makeDock(DockSiteMain, QStringLiteral("DockPanelProjectNav"), QStringLiteral("Navigator"),
                                   navigator, Qt::LeftDockWidgetArea);

    // Search fields: the document panel with the full-text edit, the contact panel and the
    // scheduler's date navigator.
    auto* search = new QWidget;
    auto* searchLayout = new QVBoxLayout(search);
    LayoutPanelSearchFields = new TLayoutPanel(search);
    LayoutPanelSearchFields->setObjectName(QStringLiteral("LayoutPanelSearchFields"));
    // The three layout panels have different section names, which keeps their stored settings
    // apart.
    LayoutPanelSearchFields->IniSection = QStringLiteral("FormMain.PanelSearchFields");
    auto* ftiRow = new QHBoxLayout;
    LabelFTI = new QLabel(LoadResString(rsMainFullText), search);
    LabelFTI->setObjectName(QStringLiteral("LabelFTI"));
    EditFTI = new QLineEdit(search);
    EditFTI->setObjectName(QStringLiteral("EditFTI"));
    auto* searchButton = new QToolButton(search);
    searchButton->setObjectName(QStringLiteral("ButtonSearchExecute"));
    // As its default action, ActSearchExecute gives the button its text, icon, enabled state and
    // click, so no separate connection is needed.
    searchButton->setDefaultAction(MainActionList->Find(QStringLiteral("ActSearchExecute")));
    ftiRow->addWidget(LabelFTI);
    ftiRow->addWidget(EditFTI, 1);
    ftiRow->addWidget(searchButton);
    LayoutPanelSearchContact = new TLayoutPanel(search);
    LayoutPanelSearchContact->setObjectName(QStringLiteral("LayoutPanelSearchContact"));
    LayoutPanelSearchContact->IniSection = QStringLiteral("FormMain.PanelSearchContact");
    LayoutPanelSearchContact->LayoutDataSource = ldsContact;
    // The contact panel, the scheduler panel and the date navigator start hidden, leaving the
    // document fields and the full-text row. The steps of a source switch receive the three panels
    // through DatasourceTargets.
    LayoutPanelSearchContact->hide();
    PanelSearchScheduler = new QWidget(search);
    PanelSearchScheduler->setObjectName(QStringLiteral("PanelSearchScheduler"));
    PanelSearchScheduler->hide();
    DateNavigator = new QCalendarWidget(search);
    DateNavigator->setObjectName(QStringLiteral("DateNavigator"));
    DateNavigator->hide();
    searchLayout->addWidget(LayoutPanelSearchFields);
    searchLayout->addLayout(ftiRow);
    searchLayout->addWidget(LayoutPanelSearchContact);
    searchLayout->addWidget(DateNavigator);
    searchLayout->addWidget(PanelSearchScheduler);
    searchLayout->addStretch();
    DockPanelSearchFields = makeDock(DockSiteMain, QStringLiteral("DockPanelSearchFields"),
                                     QStringLiteral("Primäre Suchfelder"), search, Qt::LeftDockWidgetArea);

    // Grid: the information line, the tab row, the grid and the scheduler.
    auto* grid = new QWidget;
    auto* gridLayout = new QVBoxLayout(grid);
    PanelTableInfo = new QWidget(grid);
    PanelTableInfo->setObjectName(QStringLiteral("PanelTableInfo"));
    auto* infoLayout = new QHBoxLayout(PanelTableInfo);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    IconImage = new QLabel(PanelTableInfo);
    IconImage->setObjectName(QStringLiteral("IconImage"));
    LinkLabelTableInfo = new QLabel(PanelTableInfo);
    LinkLabelTableInfo->setObjectName(QStringLiteral("LinkLabelTableInfo"));
    LinkLabelTableInfo->setTextFormat(Qt::RichText);
    infoLayout->addWidget(IconImage);
    infoLayout->addWidget(LinkLabelTableInfo, 1);
    TabControlGrid = new TGridTabBar(grid);
    TabControlGrid->setObjectName(QStringLiteral("TabControlGrid"));
    // The position of a tab is its meaning: TabIndexDatasource translates the index into a source,
    // and FormCreate hides index 3, "Aufgaben", in auditor mode. Inserting or moving a caption
    // requires both to follow.
    for (const char* caption : {"Aktive Dokumente", "Archivierte Dokumente", "Kontakte", "Aufgaben", "Papierkorb"})
        TabControlGrid->addTab(QString::fromUtf8(caption));
    // Has to stand between the tabs and the layout. It connects to TabControlGrid and
    // LinkLabelTableInfo, which must exist, and it sets cxDBGridDoc, which is added to the layout
    // below.
    buildMainGrid(grid);
    Scheduler = new QWidget(grid);
    Scheduler->setObjectName(QStringLiteral("Scheduler"));
    Scheduler->hide();
    gridLayout->addWidget(PanelTableInfo);
    gridLayout->addWidget(TabControlGrid);
    // Grid and scheduler have the same stretch and take the same space; with the scheduler hidden,
    // the grid gets all of it.
    gridLayout->addWidget(cxDBGridDoc, 1);
    gridLayout->addWidget(Scheduler, 1);
    DockPanelGrid = makeDock(DockSiteMain, QStringLiteral("DockPanelGrid"), QStringLiteral("Tabelle"), grid,
                             Qt::RightDockWidgetArea);

    // Preview: the preview frame above the record panel.
    SplitterPreview = new QSplitter(Qt::Vertical);
    SplitterPreview->setObjectName(QStringLiteral("SplitterPreview"));
    FramePreview = new TFrameZePreview(SplitterPreview);
    FramePreview->setObjectName(QStringLiteral("FramePreview"));
    LayoutPanelPreview = new TLayoutPanel(SplitterPreview);
    LayoutPanelPreview->setObjectName(QStringLiteral("LayoutPanelPreview"));
    LayoutPanelPreview->IniSection = QStringLiteral("FormPreview.LayoutPanelPreview");
    SplitterPreview->addWidget(FramePreview);
    SplitterPreview->addWidget(LayoutPanelPreview);
    DockPanelPreview = makeDock(DockSiteMain, QStringLiteral("DockPanelPreview"), QStringLiteral("Vorschau"),
                                SplitterPreview, Qt::RightDockWidgetArea);
}

void TFormZeMain::buildMainGrid(QWidget* gridDock)
{
    // The columns object is built on the grid object, so this order is fixed. cxDBGridDoc is only
    // a shortcut to the widget that m_mainGrid provides.
    m_mainGrid = std::make_unique<TMainGrid>(gridDock);
    cxDBGridDoc = m_mainGrid->cxDBGridDoc();
    m_gridColumns = std::make_unique<TMainGridColumns>(*m_mainGrid);
    // Passed as a function so that the columns see the source current at the time of asking; a
    // value copied here would stay at the one from construction.
    m_gridColumns->MainDatasource = [this] { return m_currMainDatasource; };
    // Without a data module the three pointers are not set here. With one, dynamic_cast gives null
    // for an absent object or one of another class. That is why the methods below test Archive and
    // ContactDB before each use.
    if (TDModul* module = DModul()) {
        m_gridColumns->Archive = dynamic_cast<TArchiveDB*>(module->DocArchive());
        m_gridColumns->ContactDB = dynamic_cast<TContactDB*>(module->ContactDB());
        m_gridColumns->ApplDB = &module->ApplDatabase();
    }

    QToolBar* searchGroup = findChild<QToolBar*>(QStringLiteral("ToolbarStartSearch_Ribbon"));
    QToolBar* useGroup = findChild<QToolBar*>(QStringLiteral("Start-Verwenden"));
    const auto makeList = [&](const char* name) {
        auto* menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(name));
        // The menu and its action carry the same object name, so either can be found by it; the
        // tool bar holds only the action.
        menu->menuAction()->setObjectName(QString::fromLatin1(name));
        searchGroup->addAction(menu->menuAction());
        return menu;
    };
    MSearchOtherDocFields = makeList("MSearchOtherDocFields");
    MSearchOtherContactFields = makeList("MSearchOtherContactFields");
    m_gridColumns->MSearchOtherDocFields = MSearchOtherDocFields;
    m_gridColumns->MSearchOtherContactFields = MSearchOtherContactFields;
    const auto makeButton = [&](const char* name) {
        // The three buttons are created empty. DatasourceTargets hands them to the source switch,
        // which can fit them to the records shown.
        auto* button = new QToolButton(useGroup);
        button->setObjectName(QString::fromLatin1(name));
        useGroup->addWidget(button);
        return button;
    };
    MDefaultNew = makeButton("MDefaultNew");
    MDefaultEditDB = makeButton("MDefaultEditDB");
    MDatasetDelete = makeButton("MDatasetDelete");

    TabControlGrid->OnDrawTabEx = [this](int index, QFont& font, QColor& color) {
        TabControlGridDrawTabEx(index, font, color);
    };
    // Connected only after the tabs were added: adding the first tab to an empty bar already emits
    // currentChanged, which would start a source switch in the middle of construction.
    connect(TabControlGrid, &QTabBar::currentChanged, this, &TFormZeMain::TabControlGridChange);
    connect(LinkLabelTableInfo, &QLabel::linkActivated, this, [this](const QString& link) {
        // An exception must not leave a slot and travel through Qt's event loop, so it is shown
        // here. TabControlGridChange does the same.
        try {
            LinkLabelTableInfoLinkClick(link);
        } catch (...) {
            ShowCaughtException();
        }
    });
    for (const char* name : {"ActViewDtsDocument", "ActViewDtsDocArchive", "ActViewShowTrash", "ActViewToDo",
                             "ActViewContact"})
        if (TZeAction* action = ZeAction(QString::fromLatin1(name)))
            action->SetHandler([this, action] { ActExecute_SetMainDatasource(action); });
    GroupViewCommands(*MainActionList, this);
}

// Null when the list has no such action, so callers test the result, as the loops over action
// names in this file do.
TZeAction* TFormZeMain::ZeAction(const QString& name) const
{
    return MainActionList->FindZeAction(name);
}

// ---------------------------------------------------------------- creation

void TFormZeMain::FormCreate()
{
    // `config` can be read without a null check because defaults stand in for a configuration that
    // is not loaded. CfgParams may be null; the run then counts as one without auditor mode.
    const TConfiguration& config = ConfigurationOrDefaults();
    const TCfgParams* params = CfgParams();
    const bool auditorMode = params && params->AuditorMode;

    // 1. The grid information stays frozen until start-up ends.
    m_updateCount = 0;
    LockGridInfo();

    // 2.
    WriteStartLog(QStringLiteral("TFormZeMain.FormCreate..."));
    addStartLogLine(timeOfDay() + QStringLiteral(" TFormZeMain.FormCreate..."));
    QElapsedTimer ticks;
    // Never restarted, so the figures written to StartLogList are running totals: "Init" at 120
    // and the preview at 300 mean that the preview took 180 ms.
    ticks.start();

    // 3. The run's fields.
    ExitStep = -1;
    m_scanSnapDefaultProfile = nullptr;
    m_firstShow = true;
    m_firstShowPPI = -1;
    // A copy of the name as it was at start, which keeps its value when the configured style
    // changes during the run.
    m_skinNameOnStartup = config.StyleName;
    m_sceyeClassRegistered = false;
    m_actSearchIsExecuting = false;
    CurrDocEditPending = false;
    CurrDocEditStartedAt = -1;
    DocExecuted = false;
    DocExecutedTime = QDateTime();
    m_rssIsLoading = false;
    m_scanProfileScreenTips.clear();
    m_lastThreadError = 0;

    // 4. Texts, the saved menu layout, the status tool bar as designed.
    WriteStartLog(QStringLiteral("(2)"));
    LocalizeActions();
    InitRibbonMenu();
    // The reset follows InitRibbonMenu so that it overrides what the saved layout made of this
    // bar. indexOf gives -1 when the manager does not hold the bar, and the reset is then left
    // out.
    const qsizetype statusBarIndex = BarManager->Bars().indexOf(ToolbarStatusbar);
    if (statusBarIndex >= 0)
        BarManager->ResetBar(int(statusBarIndex));

    // 5. What the configuration shows of the ribbon and the grid.
    WriteStartLog(QStringLiteral("(3)"));
    Ribbon->SearchBox()->SetDropDownCount(config.DropDownCount);
    // All contextual tabs are hidden before the CAD tab is set, so the order must stay: the other
    // way round, the general call would come after the specific one.
    Ribbon->HideContextualTabs();
    const TRibbonVisibility visibility = RibbonVisibilityFor(config.AutoCAD, config.MegaCAD, auditorMode);
    // The tab needs a CAD program, yet the groups inside follow their own program. With MegaCAD
    // alone the tab shows one group of the two.
    Ribbon->SetContextualTabVisible(Ribbon->Tab(QStringLiteral("RibbonTabCAD")), visibility.cadTab);
    TabControlGrid->setTabVisible(3, visibility.todoGridTab);
    findChild<QToolBar*>(QStringLiteral("ToolbarAdminDebug_Ribbon"))->setVisible(visibility.adminDebugGroup);
    findChild<QToolBar*>(QStringLiteral("ToolbarAutoCAD_Ribbon"))->setVisible(visibility.autoCADGroup);
    findChild<QToolBar*>(QStringLiteral("ToolbarMegaCAD_Ribbon"))->setVisible(visibility.megaCADGroup);

    // 6. Status display, the start panel in place of the working area, the docks' least size.
    WriteStartLog(QStringLiteral("(4)"));
    SetFtiProgress(0, 0);
    SetSysTaskCount(0);
    ShowStartPanel(false, false);
    m_archiveOpening = false;
    ProjectNavigator->setProperty("EmptySearchText", LoadResString(rsSearchEmptyWord));
    // The minimum is set on the content and not on the dock, in pixels for both width and height;
    // a splitter drag cannot make the content smaller than 40 by 40.
    for (QDockWidget* dock : {DockPanelProjectNav, DockPanelSearchFields, DockPanelGrid, DockPanelPreview})
        dock->widget()->setMinimumSize(kMinDockSize, kMinDockSize);

    // 7. The run's lists and the grid's data source.
    WriteStartLog(QStringLiteral("(5)"));
    m_groupFieldValues.clear();
    m_lastOpenedDocs.Clear();
    m_actUpdateExceptions.clear();
    // Starting from zedsNone makes the call below a real change of source, whatever the member
    // held before.
    m_currMainDatasource = zedsNone;
    SetMainDatasource(zedsDoc);

    // 8.
    WriteStartLog(QStringLiteral("(6)"));
    PrepareForm(this);

    // 9. Layouts and the language list.
    WriteStartLog(QStringLiteral("(7)"));
    FillLayoutList();
    {
        // Clearing and filling the box would emit its change signals, as if the user had chosen a
        // language. The blocker lasts to the end of this inner block.
        const QSignalBlocker detached(MViewSelectLanguage);
        MViewSelectLanguage->clear();
        MViewSelectLanguage->addItem(LanguageListEntry(config.CurrLanguage));
        MViewSelectLanguage->setCurrentIndex(0);
    }

    // 10. User menu, optional buttons, the search timer, check marks, the manual.
    WriteStartLog(QStringLiteral("(8)"));
    InitUserMenu();
    // A submenu is shown and hidden through its menu action; hiding the menu object itself would
    // only close the pop-up.
    MDocAssociatedSubMenu->menuAction()->setVisible(config.Inventor);
    MDocNewScanSceye->setVisible(config.SceyeExists);
    TimerSearch->setInterval(config.SearchTimerInterval);
    if (QAction* importRunning = MainActionList->Find(QStringLiteral("ActDevImportRunning"))) {
        importRunning->setCheckable(true);
        importRunning->setChecked(true);
    }
    if (QAction* showHint = MainActionList->Find(QStringLiteral("ActHelpOptionShowHint"))) {
        showHint->setCheckable(true);
        showHint->setChecked(ApplicationShowHint());
    }
    MDevViewClpbrd->setChecked(false);
    MDevStepMacro->setChecked(false);
    m_resetAllMenusAndGrids = false;

    // 11. The fax import by its profile (a broken profile leaves the action as designed), then
    // the commands this installation cannot serve.
    WriteStartLog(QStringLiteral("(9)"));
    try {
        // Reading the fax profile can raise, which is why it stands alone in its try block.
        // Everything needed is read before the action is touched, so a failure there does not
        // leave it half adjusted.
        const TImportFaxSetting& fax = ImportProfiles().FaxItem();
        const TFaxImportAdjustment adjustment = FaxImportAdjustment(fax.Mode(), fax.ShowDlg());
        if (TZeAction* faxImport = ZeAction(QStringLiteral("ActDocNewFaxImport"))) {
            if (adjustment.blocked)
                faxImport->PermissionRules().Blocked = true;
            if (adjustment.captionEllipsis)
                faxImport->setText(faxImport->text() + LoadResString(rsMainDialogEllipsis));
        }
    } catch (...) {
    }
    // Gathers the facts first and leaves the choice to ActionsBlockedAtCreation, which needs no
    // window. A returned name without a matching action is passed over.
    TCreationBlockInputs blockInputs;
    blockInputs.manualExists = QFileInfo::exists(GetManualFileName());
    blockInputs.language = TConfiguration::CurrProgramLanguage();
    blockInputs.testCloud = config.testCloud;
    blockInputs.germanResources = TConfiguration::CurrUsingGermanResources();
    for (const QString& name : ActionsBlockedAtCreation(blockInputs))
        if (TZeAction* action = ZeAction(name))
            action->PermissionRules().Blocked = true;
    EditFTI->setProperty("IncrementalSearch", true);
    MSearchAutoComplete->setChecked(config.EditAutoComplete);
    InstallApplicationHandlers();

    // 12. Navigator options, look and feel, recent files, the dialogs' folders and filters.
    WriteStartLog(QStringLiteral("(10)"));
    SetPrjNavOptions();
    ApplyLookAndFeel();
    AddRecentlyUsedFiles(config.LastOpenedDocDBs, config.DataPathArchives());
    SaveDlgSendTo.initialDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The folder's name is appended directly, so CommonFilesPath has to end with a separator.
    OpenDialogMacro.initialDir = config.CommonFilesPath + QStringLiteral("macro");
    OpenDialogMacro.filter = MacroOpenDialogFilter();
    OpenDialogMailMerge.title = LoadResString(rsMainMailMergeTitle);
    OpenDialogMailMerge.filter = MailMergeOpenDialogFilter();
    OpenDialogMailMerge.initialDir = config.CommonFilesPath + QStringLiteral("Template/MailMerge/");

    // 13. DocumentClipboardFormat stays unset until the grid's drag controller registers the
    // document format.

    // 14. The preview.
    WriteStartLog(QStringLiteral("(11)"));
    addStartLogLine(QStringLiteral("Init: %1 msec").arg(ticks.elapsed()));
    // The line before and the line after bracket this call, so the difference of their figures is
    // the preview's own time.
    FramePreview->InitializeFrame();
    addStartLogLine(QStringLiteral("FramePreview.InitializeFrame: %1 msec").arg(ticks.elapsed()));

    // 15. The creation's script event; its result is not used.
    if (config.AllowEventScripting)
        CallEventScript(QStringLiteral("FormZeMain.AfterCreate"), {});
    // Written even when event scripting is off; the figure then hardly differs from the one
    // before.
    addStartLogLine(QStringLiteral("ExecuteEventScript: %1").arg(ticks.elapsed()));

    // 16.
    addStartLogLine(timeOfDay() + QStringLiteral(" ...TFormZeMain.FormCreate"));
    WriteStartLog(QStringLiteral("...TFormZeMain.FormCreate"));
}

// ---------------------------------------------------------------- protection

bool TFormZeMain::ArchiveReadOnly() const
{
    return archiveReadOnly();
}

// Can be called again whenever rights, admin mode or the archive change. The actions are settled
// first; everything after that reads their visibility, so no part below may move above
// ApplyActionProtection.
void TFormZeMain::ProtectActions()
{
    // Two views of the same settings: `settings` is always there for reading, while `config` may
    // be null and is tested before anything is written or saved.
    TConfiguration* config = Configuration();
    const TConfiguration& settings = ConfigurationOrDefaults();
    TActionProtection protection;
    protection.protectedActions = settings.ProtectedActions();
    protection.adminMode = AdminActive;
    protection.readOnlyAccess = ArchiveReadOnly();
    ApplyActionProtection(MainActionList->Actions(), protection);

    MainMenuAdmin->menuAction()->setVisible(AdminActive);

    // An action missing from the list counts as hidden, so a panel that depends on it is hidden as
    // well.
    const auto visible = [this](const char* name) {
        const QAction* action = MainActionList->Find(QString::fromLatin1(name));
        return action && action->isVisible();
    };

    // Loading all records: a hidden command takes the setting back and returns to grid mode.
    if (QAction* loadAll = MainActionList->Find(QStringLiteral("ActOptionsLoadAllRecords"))) {
        if (loadAll->isVisible()) {
            loadAll->setCheckable(true);
            loadAll->setChecked(settings.LoadAllRecords);
        } else if (config && config->LoadAllRecords) {
            // The setting is taken back and saved, as the user no longer has a command to switch
            // it off with. The save happens only when the option was on, so repeated calls do not
            // write again.
            config->LoadAllRecords = false;
            config->SaveUserSettings();
            SetGridLoadAllRecords(false);
        }
    }

    if (const TZeAction* customizing = ZeAction(QStringLiteral("ActOptionsExBarCustomizing"));
        customizing && config && config->MenuCustomizing != customizing->PermissionGranted()) {
        // Reached only when the stored value differs from the permission, which spares the bars a
        // new set-up on every call.
        config->MenuCustomizing = customizing->PermissionGranted();
        ApplyBarManagerSettings(*BarManager);
    }

    // The present value is part of the condition, so this line can withdraw the reset but not
    // grant it. It stands after ApplyBarManagerSettings so that the permission has the last word.
    BarManager->SetAllowReset(BarManager->AllowReset() && visible("ActOptionsExBarReset"));

    // Label and edit field go together: either a disabled full-text index or a hidden command
    // removes both.
    const bool fullText = settings.FtiMode != fcmNone && visible("ActSearchFulltextIndex");
    LabelFTI->setVisible(fullText);
    EditFTI->setVisible(fullText);

    const bool mobileServer = visible("ActHiddenFileMobileServer");
    // The page and its frame receive the same flag, so the frame's own protection cannot disagree
    // with the page's visibility.
    Ribbon->Backstage()->SetPageVisible(QStringLiteral("BackstageTabMobile"), mobileServer);
    MobileServerFrameProtectActions(BackstageMobileServerFrame, mobileServer);

    const QList<QAction*> customItems = BackstgDBCustomMenu->actions();
    // One visible entry is enough to enable the button. An empty menu makes any_of false and
    // disables it, so the button does not open a menu with nothing in it.
    BackstgDBCustom->setEnabled(
        std::any_of(customItems.cbegin(), customItems.cend(), [](const QAction* item) { return item->isVisible(); }));

    OptionsFrameProtectActions(BackstageOptionsFrame);
}

bool TFormZeMain::ActionIsProtected(const QString& actionName)
{
    // The qualifier is required: inside the class the member of the same name hides the free
    // function, and the call would not match the member's single parameter.
    return zv::ActionIsProtected(MainActionList->Actions(), ConfigurationOrDefaults().ProtectedActions(), actionName);
}

void TFormZeMain::filterCommandSearch(QMenu* results, const QString&)
{
    // Seam for the actions' enabling: each kept action is to bring its enabled state up to date
    // here. Empty until the actions have their update handlers.
    FilterCommandSearchResults(*results, AdminActive, [](QAction*) {});
}

// ---------------------------------------------------------------- members completed later

void TFormZeMain::LockGridInfo()
{
    // A counter and not a flag, so locks can nest: with two of them, one release leaves the
    // information still frozen.
    ++m_updateCount;
}

// False means that the switch did not take place. TabControlGridChange depends on this to put the
// tab back; the commands and links ignore it.
bool TFormZeMain::SetMainDatasource(TZeMainDatasource source)
{
    return SetMainDatasourceSteps(*this, source);
}

// ---------------------------------------------------------------- main data sources

void TFormZeMain::TabControlGridChange(int index)
{
    // No tab (-1 when the last one goes) shows no source.
    if (TabIndexDatasource(index) == zedsNone)
        return;
    // A disabled tab bar accepts no click while the switch is running, so a second one cannot
    // begin inside the first. The guard enables it again on every way out, after a refusal or an
    // exception too.
    TabControlGrid->setEnabled(false);
    const auto enable = qScopeGuard([this] { TabControlGrid->setEnabled(true); });
    try {
        if (!SetMainDatasource(TabIndexDatasource(index))) {
            // After a refusal the bar already shows the clicked tab while the old source is still
            // current. The tab is set back with signals blocked, as the change would otherwise
            // call this handler again. A source without settings leads to tab 0.
            const TMainDatasourceSettings* shown = MainDatasourceSettings(m_currMainDatasource);
            const QSignalBlocker quiet(TabControlGrid);
            TabControlGrid->setCurrentIndex(shown ? shown->tabIndex : 0);
        }
    } catch (...) {
        ShowCaughtException();
    }
}

void TFormZeMain::ActExecute_SetMainDatasource(QObject* sender)
{
    const auto* action = qobject_cast<QAction*>(sender);
    // The sender must be the very action the list holds under that name; a different object that
    // merely carries the same name is ignored.
    if (!action || MainActionList->Find(action->objectName()) != action)
        return;
    // Triggering may have checked a command whose switch is refused or changes nothing.
    const auto recheck = qScopeGuard([this] { CheckViewCommand(MainActionList, m_currMainDatasource); });
    if (const TZeMainDatasource source = ViewActionDatasource(action->objectName()); source != zedsNone)
        SetMainDatasource(source);
}

void TFormZeMain::LinkLabelTableInfoLinkClick(const QString& link)
{
    switch (InfoLineLinkKind(link)) {
    case TInfoLineLink::ShowArchived: SetMainDatasource(zedsArch); return;
    case TInfoLineLink::ShowDocuments: SetMainDatasource(zedsDoc); return;
    case TInfoLineLink::Help: ShowHelpContext(kInfoLineHelpContext); return;
    case TInfoLineLink::IgnoreMaxRecords:
        // The search is handed over as a callback, leaving it to LoadAllRecordsOnRequest whether
        // and when it runs. Without an archive the click has no effect.
        if (TArchiveDB* archive = m_gridColumns->Archive)
            LoadAllRecordsOnRequest(*archive, [this] { RefreshDocumentSearch(); });
        return;
    case TInfoLineLink::Unknown: Beep(); return;
    }
}

void TFormZeMain::TabControlGridDrawTabEx(int index, QFont& font, QColor& color)
{
    // `font` and `color` are changed in place, so returning here keeps the normal look the caller
    // passed in.
    if (!TabControlGrid->TabHighlighted(index))
        return;
    font.setBold(true);
    // The scheduler's reminder window comes with the scheduler; until then it is never open.
    const bool reminderWindowOpen = false;
    if (!reminderWindowOpen)
        color = Qt::red;
}

// A source without an entry in the settings table counts as not ready.
bool TFormZeMain::MainFormReady() const
{
    const TMainDatasourceSettings* shown = MainDatasourceSettings(m_currMainDatasource);
    return shown && shown->mainFormReady;
}

bool TFormZeMain::CanSetMainDatasource() const
{
    const TArchiveDB* archive = m_gridColumns->Archive;
    // The window itself must be the active one: while a dialog or another program is in front, the
    // answer is false even with a connected archive.
    return QApplication::activeWindow() == this && archive && archive->GetConnected();
}

void TFormZeMain::SqlSelectAllDocs()
{
    // Any source that shows documents is kept; only from one that does not, such as contacts, is
    // there a switch to the documents first.
    if (!IsDocumentDatasource(m_currMainDatasource))
        SetMainDatasource(zedsDoc);
    if (TArchiveDB* archive = m_gridColumns->Archive)
        archive->SelectAllDocumentsAndFields();
    MainGridInfo.SearchInfoDoc = LoadResString(rsMainDsSearchAll);
}

void TFormZeMain::RefreshDocumentSearch()
{
    // Works on whichever view is active and returns before the wait cursor appears when that view
    // has no data set.
    TGridTableView* view = m_mainGrid->ActiveView();
    TDataSet* dataSet = view ? view->DataSet() : nullptr;
    if (!dataSet)
        return;
    const WaitCursor wait;
    // The selection must be noted while the records are still loaded. Close followed by Open runs
    // the query again, and only then can a row be selected and the information line be brought up
    // to date.
    RememberSelectedDocID();
    dataSet->Close();
    dataSet->Open();
    SelectDocumentByID(-1);
    UpdateMainGridInfo(true);
}

void TFormZeMain::RememberSelectedDocID()
{
    m_mainGrid->RememberSelectedDocID();
}

void TFormZeMain::SelectDocumentByID(int docID)
{
    m_mainGrid->SelectDocumentByID(docID);
}

void TFormZeMain::SelectFocusedIfNone()
{
    m_mainGrid->SelectFocusedIfNone();
}

// Also false when there is no contact database object at all.
bool TFormZeMain::ContactDBConnected() const
{
    const TContactDB* contacts = m_gridColumns->ContactDB;
    return contacts && contacts->GetConnected();
}

// Returns the blocking state from before the call, which the caller should pass back when
// finished; a plain false would end a block set further out. While blocked, the bar emits no
// signal whatever, but OnDrawTabEx still works, being a callback and not a signal.
bool TFormZeMain::DetachTabChange(bool detach)
{
    return TabControlGrid->blockSignals(detach);
}

// Put together anew for each caller, so it reflects the archive of the moment. The pointers stay
// the window's property and are valid only as long as it lives; `archive` can be null.
TMainDatasourceTargets TFormZeMain::DatasourceTargets()
{
    TMainDatasourceTargets t;
    t.grid = m_mainGrid.get();
    t.trashDateColumn = m_gridColumns->FTrashDateColumn();
    t.archive = m_gridColumns->Archive;
    t.tabs = TabControlGrid;
    t.gridWidget = cxDBGridDoc;
    t.scheduler = Scheduler;
    t.panelSearchFields = LayoutPanelSearchFields;
    t.panelSearchContact = LayoutPanelSearchContact;
    t.panelSearchScheduler = PanelSearchScheduler;
    t.ribbon = Ribbon;
    t.actions = MainActionList;
    t.barManager = BarManager;
    t.defaultNew = MDefaultNew;
    t.defaultEditDB = MDefaultEditDB;
    t.datasetDelete = MDatasetDelete;
    // The actions are passed and not the menus, because the tool bar shows the action, and hiding
    // that removes the entry.
    t.searchOtherDocFields = MSearchOtherDocFields->menuAction();
    t.searchOtherContactFields = MSearchOtherContactFields->menuAction();
    t.projectNavigator = ProjectNavigator;
    return t;
}

// The trash pop-up and recover commands, the recently opened documents, the scan profiles,
// editing in the grid and the scheduler's options come with their commands.
void TFormZeMain::SetTrashPopup(bool) {}
void TFormZeMain::SetRecoverButton(TRecoverButton) {}
void TFormZeMain::SetDocOpenLast(TDocOpenLast) {}
void TFormZeMain::SetScanProfileSubEnabled(bool) {}
void TFormZeMain::LeaveGridEditing() {}
void TFormZeMain::FitSearchPanelToScheduler() {}

void TFormZeMain::InitRibbonMenu()
{
    // Needs BarManager with its design captured, so it cannot move from FormCreate into
    // buildWindow ahead of that point.
    LoadMenuSettings(*BarManager);
}

void TFormZeMain::SetGridLoadAllRecords(bool) {}
void TFormZeMain::LocalizeActions() {}
void TFormZeMain::InitUserMenu() {}
void TFormZeMain::SetPrjNavOptions() {}
void TFormZeMain::ApplyLookAndFeel() {}
void TFormZeMain::FillLayoutList() {}
void TFormZeMain::AddRecentlyUsedFiles(const QStringList&, const QString&) {}

// ---------------------------------------------------------------- IMainWindowOps

void TFormZeMain::PickListChanged(TFieldAttr*) {}
void TFormZeMain::LoadApplCoboxItems()
{
    m_gridColumns->LoadApplCoboxItems();
}

void TFormZeMain::DocArchiveChangeDocTableSource(TCustomZeDatabase*, TDocTableSource newSource)
{
    // The database argument is not looked at, and a refused switch is not reported to the caller.
    SetMainDatasource(DocTableDatasource(newSource));
}

int TFormZeMain::ShowDBEditDialog(TFormDBEdit& dialog)
{
    // A runner that has been set replaces the modal display completely and supplies the result
    // itself; otherwise the dialog runs its own modal loop.
    return m_dbEditDialogRunner ? m_dbEditDialogRunner(dialog) : dialog.ShowModal();
}

void TFormZeMain::ClearDocGridSelection()
{
    m_mainGrid->tvDocument().ClearRowSelection();
}

// ---------------------------------------------------------------- IFormDBEditMainWindow

// The layout panels' handlers are in form_ze_main_layouts.cpp.

TMainWindowActionInfo TFormZeMain::ActionInfo(const QString& actionName)
{
    // For an unknown name the struct goes back with its initial values, so the caller gets an
    // answer without having to handle an error.
    TMainWindowActionInfo info;
    if (const QAction* action = MainActionList->Find(actionName)) {
        info.Visible = action->isVisible();
        info.Caption = action->text();
        info.Hint = TBarManager::ItemHint(action);
    }
    return info;
}

void TFormZeMain::ExecuteAction(const QString& actionName)
{
    QAction* action = MainActionList->Find(actionName);
    // An action that protection has hidden or disabled cannot be started by name from outside
    // either; the call then ends without a message.
    if (!action || !action->isVisible() || !action->isEnabled())
        return;
    // A TZeAction is started through its own Execute; a plain QAction only has trigger.
    if (auto* zeAction = qobject_cast<TZeAction*>(action))
        zeAction->Execute();
    else
        action->trigger();
}

void TFormZeMain::SchedulerGridSetGridView(QAbstractItemView*) {}
void TFormZeMain::SchedulerGridSetActive(bool) {}
void TFormZeMain::StoreGridLayout(QAbstractItemView*, const QString&) {}

bool TFormZeMain::RestoreGridLayout(QAbstractItemView*, const QString&)
{
    return false;
}

// ---------------------------------------------------------------- TImportMainWindow

void TFormZeMain::SelectFocusedRecord(bool clearSelection)
{
    m_mainGrid->SelectFocusedRecord(clearSelection);
}

void TFormZeMain::BringToFront()
{
    // A window is disabled while a modal dialog is open, and a disabled one may not take
    // activation. It is enabled just for this moment, then gets its former state back so that the
    // dialog's lock stays in force.
    const bool wasEnabled = isEnabled();
    setEnabled(true);
    raise();
    activateWindow();
    setEnabled(wasEnabled);
}

bool TFormZeMain::IsActiveForm() const
{
    // An open TInfoForm counts as the main window being active. The result is false when another
    // program is in front, since activeWindow is null then.
    const QWidget* active = QApplication::activeWindow();
    return active && (active == this || qobject_cast<const TInfoForm*>(active));
}

void TFormZeMain::ActDocExplorer()
{
    if (QAction* action = MainActionList->Find(QStringLiteral("ActDocExplorer")))
        action->trigger();
}

QString TFormZeMain::ActOptionsLoadAllRecordsCaption() const
{
    const QAction* action = MainActionList->Find(QStringLiteral("ActOptionsLoadAllRecords"));
    // An empty text tells the caller that there is no such action.
    return action ? action->text() : QString();
}

void TFormZeMain::SetDocumentGridAttached(bool attached)
{
    // A grid that showed the documents shows the current archive's documents again, one that
    // showed nothing stays without; nested detaching is undone by the last attach.
    TGridTableView& view = m_mainGrid->tvDocument();
    if (!attached) {
        // Only the step from 0 to 1 records whether a data set was bound and unbinds it. On a
        // deeper call the view is already empty, and recording again would lose the true state.
        if (m_docGridDetached++ == 0) {
            m_docGridWasBound = view.DataSet() != nullptr;
            view.SetDataSet(nullptr);
        }
        return;
    }
    // After two detaches the count is 2: the first attach lowers it to 1 and returns, the second
    // lowers it to 0 and goes on to bind. An attach without a preceding detach finds 0 and does
    // nothing, so the count never becomes negative.
    if (m_docGridDetached == 0 || --m_docGridDetached > 0)
        return;
    // The archive is read now and not remembered at the detach, so the view receives the query of
    // the one in use at this time. Without an archive the view stays unbound.
    TArchiveDB* archive = m_gridColumns ? m_gridColumns->Archive : nullptr;
    if (m_docGridWasBound && archive)
        view.SetDataSet(&archive->QueryDoc());
}

void TFormZeMain::SetGridLoadAllRecords(bool loadAll, bool columnFiltering)
{
    // Applies to the document view only; the other views of the grid keep their loading mode.
    m_mainGrid->tvDocument().SetLoadAllRecords(loadAll, columnFiltering);
}

}  // namespace zv
