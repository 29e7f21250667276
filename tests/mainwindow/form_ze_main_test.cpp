// Covers mainwindow/shell/form_ze_main: the window's composition, its creation's steps and start
// log, the interfaces it installs, and the protection of its actions with the controls that
// follow them.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "capture/import/import_hooks.h"
#include "capture/import/import_profiles.h"
#include "database/main_window_ops.h"
#include "database/module_hooks.h"
#include "forms/form_db_edit_main_window.h"
#include "forms/ze_action.h"
#include "foundation/ui/backstage_view.h"
#include "foundation/ui/bar_manager.h"
#include "foundation/ui/ribbon.h"
#include "mainwindow/shell/form_ze_main.h"
#include "mainwindow/shell/main_actions.h"
#include "mainwindow/shell/main_hooks.h"
#include "tests/mainwindow/mainwindow_support.h"

namespace zv {
namespace {

// Tests set config values, command-line arguments or hooks first, then create a real window and
// read its public controls. Creation applies the configuration, writes the start log and installs
// the global interfaces; ProtectActions, called separately, turns permission rules into visible
// and enabled states. Config, AdminActive and StartLogList live outside the window, so a test that
// loops over cases sets them again on each pass before it creates the next window.
class MainWindow : public test::MainWindowTest {
protected:
    // Looks the action up by name in the window's action list. Callers dereference the result at
    // once, so the name has to exist there; EXPECT_NE records a miss under its name but does not
    // end the test.
    QAction* action(const TFormZeMain& window, const char* name) const
    {
        QAction* found = window.MainActionList->Find(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

TEST_F(MainWindow, CompositionAndInstalledInterfaces)
{
    // Set before creation, because the ribbon's search box takes its drop-down length from here;
    // the same 7 is read back from the box further down.
    config.DropDownCount = 7;
    {
        // The inner block ends the window's life before the last four checks, which need it
        // destroyed.
        const std::unique_ptr<TFormZeMain> window = createWindow();
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Zevara"));
        EXPECT_EQ(FormZeMain(), window.get());
        EXPECT_EQ(MainWindowOps(), window.get());
        EXPECT_EQ(FormDBEditMainWindow(), window.get());
        EXPECT_EQ(ImportMainWindow(), window.get());

        // The eleven tabs, the last five contextual and hidden until their context.
        QStringList captions;
        for (TRibbonTab* tab : window->Ribbon->Tabs()) {
            captions << tab->Caption();
            // A tab is expected to show when it is not contextual, with one exception:
            // RibbonTabCAD stays hidden under this configuration. "Start" is therefore expected
            // shown, "CAD" and "Docking" hidden.
            EXPECT_EQ(window->Ribbon->IsTabShown(tab), !tab->Contextual() && tab->objectName() != "RibbonTabCAD")
                << qPrintable(tab->objectName());
        }
        EXPECT_EQ(captions, (QStringList{"Start", "Erstellen", "Bearbeiten", "CAD", "Ansicht", "Hilfe", "Administrator",
                                         "Kontakt", "Aufgabe", "Navigator", "Docking"}));
        EXPECT_TRUE(window->Ribbon->Tab(QStringLiteral("RibbonTabDocking"))->Contextual());
        EXPECT_FALSE(window->Ribbon->Tab(QStringLiteral("RibbonTabHelp"))->Contextual());
        // The bars by their component names, with the group captions shown (none: not checked).
        const std::pair<const char*, const char*> groups[] = {
            {"ToolbarStartSearch_Ribbon", "Suchen"},   {"Erstellen-Importieren", "Importieren"},
            {"ToolbarAutoCAD_Ribbon", "AutoCAD"},      {"ToolbarHelpDocu_Ribbon", "Dokumentation"},
            {"ToolbarAdminDebug_Ribbon", "Debug"},     {"Kontakt-Suchen", "Suchen"},
            {"ToolbarTodoNavigation", "Navigieren"},   {"ToolbarTodoArrange", "Anordnen"},
            {"ToolbarTodoView", "Ansicht"},            {"Bereiche positionieren", "Bereiche positionieren"},
            {"ToolbarStatusbar", nullptr},             {"Toolbar_QuickAccess_Ribbon", nullptr},
            {"ToolbarTabArea", nullptr},               {"ToolbarTabAreaSearch", nullptr}};
        for (const auto& [group, caption] : groups) {
            const auto* bar = window->findChild<QToolBar*>(QString::fromUtf8(group));
            // ASSERT rather than EXPECT, because the bar is dereferenced right after; a missing
            // bar ends the test with its name instead of crashing.
            ASSERT_NE(bar, nullptr) << group;
            if (caption) {
                EXPECT_EQ(bar->windowTitle(), QString::fromUtf8(caption)) << group;
            }
        }
        EXPECT_EQ(window->Ribbon->SearchBox()->objectName(), QStringLiteral("MTabAreaSearch"));
        EXPECT_EQ(window->Ribbon->SearchBox()->DropDownCount(), 7);
        for (const char* page : {"BackstageTabRecent", "BackstageTabDatabase", "BackstageTabMobile",
                                 "BackstageTabOptions", "BackstageTabHelp"})
            EXPECT_NE(window->Ribbon->Backstage()->Page(QString::fromLatin1(page)), nullptr) << page;

        // The start panel stands in for the working area; the docks keep at least 40 pixels.
        EXPECT_FALSE(window->PanelEmptyBackground->isHidden());
        EXPECT_TRUE(window->PanelMain->isHidden());
        // findChildren searches recursively, so docks nested in other widgets are covered too. An
        // empty result would let this loop pass without checking anything, which the count of 4
        // below rules out.
        for (QDockWidget* dock : window->DockSiteMain->findChildren<QDockWidget*>()) {
            EXPECT_GE(dock->widget()->minimumWidth(), 40) << qPrintable(dock->objectName());
            EXPECT_GE(dock->widget()->minimumHeight(), 40) << qPrintable(dock->objectName());
        }
        EXPECT_EQ(window->DockSiteMain->findChildren<QDockWidget*>().size(), 4);
        EXPECT_EQ(window->TabControlGrid->count(), 5);
        EXPECT_EQ(window->StatusBarMain->objectName(), QStringLiteral("StatusBarMain"));
        EXPECT_TRUE(window->ThreadProgressBar->isHidden());
        EXPECT_EQ(window->CurrentMainDataSource(), zedsDoc);

        // The dialogs read the actions' state through the window.
        const TMainWindowActionInfo info = window->ActionInfo(QStringLiteral("actsearchdefinesql"));
        // The name is given in lower case although the action is ActSearchDefineSQL, so the lookup
        // has to ignore case. An unknown name is answered with Visible false.
        EXPECT_TRUE(info.Visible);
        EXPECT_EQ(info.Caption, QStringLiteral("S&QL-Abfrage..."));
        EXPECT_FALSE(window->ActionInfo(QStringLiteral("ActNoSuchCommand")).Visible);
    }
    // Destroying the window must clear each of the four global accessors, otherwise later callers
    // would hold a pointer to a deleted window.
    EXPECT_EQ(FormZeMain(), nullptr);
    EXPECT_EQ(MainWindowOps(), nullptr);
    EXPECT_EQ(FormDBEditMainWindow(), nullptr);
    EXPECT_EQ(ImportMainWindow(), nullptr);
}

// The start log: the timed lines are always kept, the marks go to the "/startlog=" file only
// when there is one.
TEST_F(MainWindow, StartLogWithAndWithoutFile)
{
    for (const bool withFile : {false, true}) {
        SCOPED_TRACE(withFile);
        // The list is global and keeps growing from window to window; without clearing, the second
        // pass would find 10 lines instead of 5.
        StartLogList.clear();
        const QString logFile = path(QStringLiteral("start.log"));
        // Removed first so that the existence check below speaks only about this pass.
        QFile::remove(logFile);
        setArguments(withFile ? QStringList{QStringLiteral("/startlog=") + logFile} : QStringList{});
        // The returned window is not kept, so it is destroyed at the end of this statement. The
        // log list and the file outlive it and are all the test needs.
        createWindow();

        // ASSERT, because the fixed indexes 0 to 4 below would be out of range in a shorter list.
        ASSERT_EQ(StartLogList.size(), 5);
        // Matches a line such as "08:15:02.123 TFormZeMain.FormCreate...": a time with exactly
        // three digits of milliseconds, one blank, then the step's name with three dots and
        // nothing after them.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} TFormZeMain\\.FormCreate\\.\\.\\.$"))
                        .match(StartLogList.at(0))
                        .hasMatch())
            << qPrintable(StartLogList.at(0));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Init: \\d+ msec$")).match(StartLogList.at(1)).hasMatch());
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^FramePreview\\.InitializeFrame: \\d+ msec$"))
                        .match(StartLogList.at(2))
                        .hasMatch());
        // Unlike the two timed lines before it, this one ends with the bare number and has no
        // "msec".
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^ExecuteEventScript: \\d+$")).match(StartLogList.at(3)).hasMatch());
        EXPECT_TRUE(StartLogList.at(4).endsWith(QStringLiteral(" ...TFormZeMain.FormCreate")));

        EXPECT_EQ(QFile::exists(logFile), withFile);
        if (!withFile)
            continue;
        QFile file(logFile);
        // Opened without the Text flag, so the "\r\n" line ends reach the split below unchanged.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList marks;
        // Only the text after the first "]: " is compared, since what precedes it varies; the 3 is
        // the length of that separator. A line ending in "]: (2)" yields "(2)". SkipEmptyParts
        // drops the empty piece after the final line end.
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            marks << line.mid(line.indexOf(QStringLiteral("]: ")) + 3);
        // The whole list is compared, so a missing, repeated or reordered mark fails. The opening
        // mark takes the place of a "(1)", and the numbers therefore start at 2.
        EXPECT_EQ(marks, (QStringList{"TFormZeMain.FormCreate...", "(2)", "(3)", "(4)", "(5)", "(6)", "(7)", "(8)",
                                      "(9)", "(10)", "(11)", "...TFormZeMain.FormCreate"}));
    }
}

// What the configuration and the command line make of the ribbon, the grid tabs, the buttons,
// the search timer and the commands this installation cannot serve.
TEST_F(MainWindow, ConfigurationShapesTheWindow)
{
    config.AutoCAD = true;
    config.Inventor = true;
    config.SearchTimerInterval = 1234;
    config.EditAutoComplete = false;
    config.CurrLanguage = QStringLiteral("DEU");
    setArguments({QStringLiteral("/audit")});
    const std::unique_ptr<TFormZeMain> window = createWindow();

    EXPECT_FALSE(window->Ribbon->IsTabShown(window->Ribbon->Tab(QStringLiteral("RibbonTabCAD"))));
    // isHidden reads the bar's own flag and does not depend on its parents being shown. That is
    // how the AutoCAD bar can count as not hidden here while the CAD tab stays out of the ribbon.
    EXPECT_FALSE(window->findChild<QToolBar*>(QStringLiteral("ToolbarAutoCAD_Ribbon"))->isHidden());
    EXPECT_TRUE(window->findChild<QToolBar*>(QStringLiteral("ToolbarMegaCAD_Ribbon"))->isHidden());
    EXPECT_TRUE(window->findChild<QToolBar*>(QStringLiteral("ToolbarAdminDebug_Ribbon"))->isHidden());
    EXPECT_FALSE(window->TabControlGrid->isTabVisible(3));
    EXPECT_EQ(window->MViewSelectLanguage->count(), 1);
    EXPECT_EQ(window->MViewSelectLanguage->currentText(), QStringLiteral("Deutsch (Deutschland)"));
    EXPECT_TRUE(window->MDocAssociatedSubMenu->menuAction()->isVisible());
    EXPECT_FALSE(window->MDocNewScanSceye->isVisible());
    EXPECT_EQ(window->TimerSearch->interval(), 1234);
    EXPECT_FALSE(window->MSearchAutoComplete->isChecked());
    EXPECT_TRUE(action(*window, "ActDevImportRunning")->isChecked());

    // No manual file, no testCloud: blocked, and hidden once the protection runs.
    for (const char* name : {"ActHelpUserManual", "ActDocSendToDropboxApp", "ActDocSendToAmazonWS"})
        EXPECT_TRUE(window->ZeAction(QString::fromLatin1(name))->PermissionRules().Blocked) << name;
    EXPECT_FALSE(window->ZeAction(QStringLiteral("ActFileDBSyncDatev"))->PermissionRules().Blocked);
    // Blocked is only a rule on the action until this call turns it into visibility, so the
    // visibility checks have to come after it. ActHelpContents shows that an unblocked help
    // command survives the same call.
    window->ProtectActions();
    EXPECT_FALSE(action(*window, "ActHelpUserManual")->isVisible());
    EXPECT_TRUE(action(*window, "ActHelpContents")->isVisible());

    // The folder name is appended directly, so CommonFilesPath has to end with a separator. The
    // comparison is textual: the macro folder has no slash at its end, the mail merge folder below
    // has one.
    EXPECT_EQ(window->OpenDialogMacro.initialDir, config.CommonFilesPath + QStringLiteral("macro"));
    EXPECT_EQ(window->OpenDialogMacro.QtFilter(),
              QStringLiteral("Skripte (*.zeac *.pas *.zeacen *.pasen);;Zevara-Makro (*.zeac);;Alle Dateien (*.*)"));
    EXPECT_EQ(window->OpenDialogMailMerge.initialDir, config.CommonFilesPath + QStringLiteral("Template/MailMerge/"));
    EXPECT_EQ(window->OpenDialogMailMerge.title, QStringLiteral("Serienbrief-Vorlage"));
}

// The fax command follows the fax profile; a profile that cannot be read leaves it as designed.
TEST_F(MainWindow, FaxImportFollowsItsProfile)
{
    // Mode=1 leaves the command usable, while Mode=2 or no ini at all blocks it. ShowDlgFax=0
    // takes the "..." off the caption. The last row has Mode=2, which would block, but the
    // unreadable import.ini keeps the profile from being applied, so the command stays unblocked
    // with an empty caption.
    const struct {
        const char* adminIni;  // null: none
        bool brokenImportIni;
        bool blocked;
        const char* caption;
    } cases[] = {
        {nullptr, false, true, "..."},  // switched off, with the dialog
        {"[ImportFax]\r\nMode=1\r\n[Import]\r\nShowDlgFax=1\r\n", false, false, "..."},
        {"[ImportFax]\r\nMode=1\r\n[Import]\r\nShowDlgFax=0\r\n", false, false, ""},
        {"[ImportFax]\r\nMode=2\r\n[Import]\r\nShowDlgFax=0\r\n", false, true, ""},
        {"[ImportFax]\r\nMode=2\r\n", true, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.adminIni ? c.adminIni : "<none>") << c.brokenImportIni);
        // Drops the profiles set up for the previous case, so that they cannot stand in for the
        // files written below.
        SetImportProfiles(nullptr);
        QFile::remove(config.CurrAdminIniFileName);
        // An earlier case may have left a directory under this name. QFile::remove deletes only
        // files, so both kinds of removal are needed.
        QDir(config.CommonFilesPath + QStringLiteral("import.ini")).removeRecursively();
        QFile::remove(config.CommonFilesPath + QStringLiteral("import.ini"));
        if (c.adminIni) {
            // The file object lives only in this block; its destructor flushes and closes the file
            // before the window is created and reads it.
            QFile file(config.CurrAdminIniFileName);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.adminIni);
        }
        // A directory in the file's place cannot be opened as a file, which forces the read error
        // without touching access rights.
        if (c.brokenImportIni)
            QDir().mkpath(config.CommonFilesPath + QStringLiteral("import.ini"));
        const std::unique_ptr<TFormZeMain> window = createWindow();
        const TZeAction* fax = window->ZeAction(QStringLiteral("ActDocNewFaxImport"));
        EXPECT_EQ(fax->PermissionRules().Blocked, c.blocked);
        EXPECT_EQ(fax->text(), QString::fromUtf8(c.caption));
    }
}

TEST_F(MainWindow, AfterCreateScriptEvent)
{
    test::RestoreInstallPoints points{"EventScriptCaller"};
    QStringList raised;
    // Records each call as the event name, a slash and the number of parameters, so
    // "FormZeMain.AfterCreate/0" means one call with none. The lambda holds the local list by
    // reference and must not be called once the test has ended.
    InstallEventScriptCaller([&raised](const QString& event, const QVariantList& params) {
        raised << event + QStringLiteral("/%1").arg(params.size());
        return TEventScriptResult{true, false, 0, true};
    });
    for (const bool allowed : {false, true}) {
        raised.clear();
        StartLogList.clear();
        config.AllowEventScripting = allowed;
        createWindow();
        EXPECT_EQ(raised, allowed ? QStringList{"FormZeMain.AfterCreate/0"} : QStringList{});
        // The timing line is logged exactly once in both passes, even when scripting is off and no
        // event is raised.
        EXPECT_EQ(StartLogList.filter(QStringLiteral("ExecuteEventScript: ")).size(), 1);
    }
}

// The protection's effect on the window: the administrator menu, loading all records, menu
// customizing and bar reset, the full-text search box, the backstage pages and buttons.
TEST_F(MainWindow, ProtectActionsUpdatesTheControls)
{
    test::RestoreInstallPoints points{"MobileServerFrameProtectHook", "OptionsFrameProtectHook"};
    QStringList frames;
    // The sign after the frame's name keeps the permission passed to the hook: "+" for allowed,
    // "-" for refused. The options hook receives no such flag and records the name alone.
    InstallMobileServerFrameProtectHook([&frames](QWidget* frame, bool allowed) {
        frames << frame->objectName() + (allowed ? QStringLiteral("+") : QStringLiteral("-"));
    });
    InstallOptionsFrameProtectHook([&frames](QWidget* frame) { frames << frame->objectName(); });
    // Each entry pairs an action with a role. "(Nobody)" refuses even the administrator, while
    // "(zeAdmin)" lets the administrator through, so the mobile page is the only permission that
    // differs between the last two cases. The lower-case entry relies on names being matched
    // without regard to case.
    const QStringList hiding{
        "ActSearchFulltextIndex=(Nobody)", "ActHiddenFileMobileServer=(zeAdmin)", "ActFileDBFields=(Nobody)",
        "actfiledbproperties=(Nobody)",    "ActFileDbChangeFilePath=(Nobody)",   "ActOptionsLoadAllRecords=(Nobody)",
        "ActOptionsExBarCustomizing=(Nobody)", "ActOptionsExBarReset=(Nobody)",  "ActDocDelete=(Nobody)"};
    const struct {
        QStringList list;
        bool admin;
        TFtiCreateMode fti;
        bool fullText, mobile, custom, loadAll, customizing, barReset, deleteProtected;
    } cases[] = {
        {{}, false, fcmDbFile, true, true, true, true, true, true, false},
        {{}, false, fcmNone, false, true, true, true, true, true, false},
        {hiding, false, fcmDbFile, false, false, false, false, false, false, true},
        {hiding, true, fcmDbFile, false, true, false, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.list.size() << " admin " << c.admin << " fti " << c.fti);
        frames.clear();
        config.generalProtectedActions = c.list;
        // These two settings are input and result at once: they are switched off when their action
        // is refused. They must be set to true again for each case, or a refusal would carry over
        // into the next.
        config.LoadAllRecords = true;
        config.MenuCustomizing = true;
        config.FtiMode = c.fti;
        AdminActive = c.admin;
        QFile::remove(config.FUserSettingsPath + QStringLiteral("Settings.ini"));
        const std::unique_ptr<TFormZeMain> window = createWindow();
        window->ProtectActions();

        EXPECT_EQ(window->MainMenuAdmin->menuAction()->isVisible(), c.admin);
        EXPECT_EQ(!window->LabelFTI->isHidden(), c.fullText);
        EXPECT_EQ(!window->EditFTI->isHidden(), c.fullText);
        EXPECT_EQ(window->Ribbon->Backstage()->IsPageVisible(QStringLiteral("BackstageTabMobile")), c.mobile);
        EXPECT_EQ(window->BackstgDBCustom->isEnabled(), c.custom);
        EXPECT_EQ(config.LoadAllRecords, c.loadAll);
        // The settings file was deleted before creation, so its presence shows that withdrawing
        // LoadAllRecords was also written to disk. Where the permission stands, nothing may be
        // written.
        EXPECT_EQ(QFile::exists(config.FUserSettingsPath + QStringLiteral("Settings.ini")), !c.loadAll);
        if (c.loadAll) {
            EXPECT_TRUE(action(*window, "ActOptionsLoadAllRecords")->isChecked());
        }
        EXPECT_EQ(config.MenuCustomizing, c.customizing);
        EXPECT_EQ(window->BarManager->AllowCustomizing(), c.customizing);
        EXPECT_EQ(window->BarManager->AllowReset(), c.barReset);
        EXPECT_EQ(MainWindowOps()->ActionIsProtected(QStringLiteral("actdocdelete")), c.deleteProtected);
        // The list was cleared before the window was created, so the exact match means that
        // creation and one ProtectActions call together reach each hook once, the mobile server
        // frame first.
        EXPECT_EQ(frames, (QStringList{QStringLiteral("BackstageMobileServerFrame") + (c.mobile ? "+" : "-"),
                                       "BackstageOptionsFrame"}));
    }
}

// With the archive read-only, actions that need more than reading are hidden; those that read or
// need no role stay.
TEST_F(MainWindow, ReadOnlyArchiveHidesChangingActions)
{
    // Replaces the archive state with a switch, so no real archive is needed. C++ does not
    // dispatch to this override while the base constructor runs, so the flag takes effect only in
    // calls made after construction, here ProtectActions.
    struct ArchiveWindow : TFormZeMain {
        bool readOnly = false;
        bool ArchiveReadOnly() const override { return readOnly; }
    };
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "writable");
        ArchiveWindow window;
        window.readOnly = readOnly;
        window.ProtectActions();
        EXPECT_EQ(action(window, "ActDocDelete")->isVisible(), !readOnly);
        EXPECT_EQ(action(window, "ActFileDBFields")->isVisible(), !readOnly);
        EXPECT_TRUE(action(window, "ActFileDbClose")->isVisible());
        EXPECT_TRUE(action(window, "ActDocOpen")->isVisible());
    }
}

// The command search box offers no administrator command outside administrator mode.
TEST_F(MainWindow, CommandSearchKeepsAdministratorCommandsForTheAdministrator)
{
    const std::unique_ptr<TFormZeMain> window = createWindow();
    window->ProtectActions();
    TRibbonSearchBox* search = window->Ribbon->SearchBox();
    for (const bool admin : {false, true}) {
        // Switched after ProtectActions has run and without calling it again, so the search itself
        // has to respect the current mode.
        AdminActive = admin;
        search->Search(QStringLiteral("sql"));
        QStringList found;
        for (const QAction* entry : search->ResultMenu()->actions())
            found << entry->objectName();
        // The second pass proves that "sql" does find this command, so its absence in the first
        // pass comes from the mode and not from a query without a match.
        EXPECT_EQ(found.contains(QStringLiteral("ActSearchDefineSQL")), admin) << qPrintable(found.join(u','));
    }
}

}  // namespace
}  // namespace zv
