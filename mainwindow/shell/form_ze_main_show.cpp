// The main window's first showing and the second half of start-up: the choice and opening of
// the three databases, or the first-run set-up in their place, then the command line's folder
// import and macro line, the background import and the handlers of a running program.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QTime>
#include <QTreeWidget>

#include "archive/archive_db.h"
#include "archive/contact_db.h"
#include "capture/import/importer.h"
#include "database/application/appl_database.h"
#include "database/dmodul.h"
#include "database/dmodul_demo.h"
#include "database/dmodul_update.h"
#include "database/module_links.h"
#include "forms/ze_action.h"
#include "foundation/date_text.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/app_event.h"
#include "foundation/settings/cfg_params.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/settings/ze_registry.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/bar_manager.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "mainwindow/databases/grid_columns.h"
#include "mainwindow/databases/open_databases.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "mainwindow/shell/first_run.h"
#include "mainwindow/shell/form_ze_main.h"
#include "mainwindow/shell/main_hooks.h"
#include "scanning/ocr/ocr_setup.h"
#include "scanning/scanners/scan_profile.h"

namespace zv {

namespace {

// The least height of the grid information panel.
constexpr int kTableInfoMinHeight = 32;

QString initText(const QString& rest)
{
    return LoadResString(rsFirstRunInit) + rest;
}

// Runs one opening of start-up: a missing driver ends it quietly (the start panel tells), any
// other failure is shown with the file's name, and start-up goes on either way.
void openReported(const QString& fileName, const std::function<void()>& open)
{
    // The narrower handler comes first so that a missing driver stays silent. A return inside the
    // passed function ends just that one opening, not start-up. Exceptions not derived from
    // std::exception pass through to the caller.
    try {
        open();
    } catch (const EDBDriverMissing&) {
    } catch (const std::exception& e) {
        ShowErrorMessage(DatabaseOpenFailedText(fileName, ErrorMessageOf(e)));
    }
}

// Gives the focus to the first control of the window's tab order that takes it.
void focusFirstControl(QWidget* window)
{
    // The focus chain is a ring, so the walk ends when it comes back to the window. If no control
    // qualifies, the focus stays where it is.
    for (QWidget* widget = window->nextInFocusChain(); widget && widget != window;
         widget = widget->nextInFocusChain()) {
        // Testing the TabFocus bit leaves out labels and controls that take the focus by mouse
        // click only.
        if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- showing

void TFormZeMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Only a showing asked for by the program runs FormShow.
    if (!event->spontaneous())
        FormShow();
}

void TFormZeMain::FormShow()
{
    WriteStartLog(QStringLiteral("TFormZeMain.FormShow..."));
    // The settings are loaded once; showing the window again later must not put back the stored
    // state over what the user has changed since.
    if (m_firstShow) {
        m_firstShow = false;
        LoadFormSettingsSafe(this);
        LoadFormProperties();
        // Without a screen the usual 96 dots per inch are assumed.
        m_firstShowPPI = screen() ? qRound(screen()->logicalDotsPerInch()) : 96;
        // The scheduler's option panel is sized by the scheduler, which brings it along.
        PanelTableInfo->setMinimumHeight(std::max(PanelTableInfo->minimumHeight(), kTableInfoMinHeight));
    }
    // Posted rather than called, so that the showing can finish first; the event loop then brings
    // it back through HandleAppEvent to FormAfterShow. Qt takes ownership of the event. Each
    // showing posts one, and FormAfterShow ignores the repeats.
    QCoreApplication::postEvent(this, new TZeAppEvent(kAppMsgFormAfterShow, {}, 0));
}

// The window's settings file is read by the unit of the form properties once it exists.
void TFormZeMain::LoadFormProperties() {}

// ---------------------------------------------------------------- after the first showing

void TFormZeMain::FormAfterShow()
{
    // A second showing, or 1124 from outside, would open the databases and start the import
    // threads again: start-up runs once.
    if (m_afterShowStarted)
        return;
    // Set before any step runs, because afterShowSteps handles waiting events and one of them
    // could be the same message again.
    m_afterShowStarted = true;
    // The guard sets m_startupFinished on leaving in any way, also when a step throws.
    const auto finished = qScopeGuard([this] { m_startupFinished = true; });

    // 1., 2.
    StartLogList.append(TimeToText(QTime::currentTime()) + QStringLiteral(" TFormZeMain.FormAfterShow..."));
    DockSiteMain->hide();
    // Started inside afterShowSteps after the databases are dealt with, so the "Init" figure in
    // the log leaves out the time of the openings.
    QElapsedTimer ticks;
    // Ending the lock recounts the grid, which may raise as well (a server archive gone): that
    // error is shown like any other, but never in place of the steps' own, which only the log
    // then tells about.
    const auto showAgain = [this] {
        // The dock site comes back whether or not the unlocking throws; without the handler, an
        // error would leave it hidden.
        try {
            UnlockGridInfo();
        } catch (...) {
            DockSiteMain->show();
            throw;
        }
        DockSiteMain->show();
    };
    try {
        afterShowSteps(ticks);
    } catch (...) {
        try {
            showAgain();
        } catch (const std::exception& e) {
            WriteErrorLog(ErrorMessageOf(e));
        } catch (...) {
        }
        // The inner handlers have finished by now, so this rethrows the error of the steps, not
        // the one from showAgain.
        throw;
    }
    // An error from here goes to the caller and skips the rest of the method.
    showAgain();

    // 13. Start-up's changes are not the user's customisation.
    BarManager->SetModified(false);
    SearchScheduler();
    const TCfgParams* params = CfgParams();
    // Reminders stay off in auditor mode only; without parameters they are active.
    m_schedulerRemindersActive = !(params && params->AuditorMode);

    // 14.
    StartLogList.append(QStringLiteral("Init: %1").arg(ticks.elapsed()));
    StartLogList.append(TimeToText(QTime::currentTime()) + QStringLiteral(" ...TFormZeMain.FormAfterShow"));
}

// Runs the numbered steps in order: set-up or openings, then the state of the window, then
// whatever needs the databases. The caller owns the timer, and this method starts it.
void TFormZeMain::afterShowSteps(QElapsedTimer& sinceOpenings)
{
    // 3.
    WriteStartLog(QStringLiteral("TFormZeMain.FormAfterShow..."));
    m_macroLine.clear();
    // Lets the window draw itself before the openings keep this thread busy.
    QCoreApplication::processEvents();

    const TCfgParams* params = CfgParams();
    const QStringList arguments = params ? params->Params : QStringList();
    TConfiguration* config = Configuration();

    // 4. to 8.
    if (config && config->FirstRun) {
        WriteStartLog(QStringLiteral("FirstRun..."));
        WriteStatusBar(QStringLiteral("Erster Programmstart, ") + initText(QStringLiteral("...")), true, false, false);
        InitFirstRun();
        // Must stay after the call: InitFirstRun saves the settings only while the flag is still
        // true, so clearing it earlier would skip the saving.
        config->FirstRun = false;
    } else if (config) {
        openStartupDatabases();
    }

    // 9.
    sinceOpenings.start();
    WriteStatusBar({}, false, false, false);

    // 10.
    const TArchiveDB* archive = m_gridColumns->Archive;
    // This is where a failed, skipped or driverless opening of the archive shows up: the start
    // panel takes the place of the documents.
    if (!(archive && archive->GetConnected()) && PanelMain->isVisible())
        ShowStartPanel(false, true);
    ProtectActions();
    // The command's check mark is taken from the grid, whose group box may already be shown or
    // hidden at this point.
    if (TZeAction* groupPanel = ZeAction(QStringLiteral("ActViewShowGroupPanel")))
        groupPanel->setChecked(m_mainGrid->tvDocument().GroupBoxVisible());
    IconImage->setVisible(ConfigurationOrDefaults().OptimizeShowIcon);
    // The progress windows of the set-up may have taken the activation with them.
    activateWindow();
    focusFirstControl(this);

    // 11. A closed archive has no documents to show: the import dialog opens all the same.
    if (params && !params->ImportPath.isEmpty()) {
        if (archive && archive->GetConnected())
            SqlSelectAllDocs();
        ImportPathFromCommandLine(params->ImportPath);
    }
    ReadScanProfiles();

    // 12.
    if (params && params->HasMacroParam) {
        // Runs after the openings and the folder import, so the macro finds the databases as
        // start-up leaves them. A macro parameter without any text runs nothing.
        m_macroLine = CollectMacroLine(arguments);
        if (!m_macroLine.isEmpty())
            ExecuteZeMacroLine(m_macroLine);
    }
    WriteStartLog(QStringLiteral("BackgrdImpStart..."));
    Importer().BackgrdImpStart();
    // Switched on last, so that the activateWindow() above doesn't set off the work of
    // AppOnActivate in the middle of start-up.
    InstallActivateAndHintHandlers();
}

void TFormZeMain::openStartupDatabases()
{
    // Needs an existing configuration; afterShowSteps calls this method only when there is one.
    // The three openings are reported separately, so a failure of one doesn't keep the next from
    // being tried.
    TConfiguration& config = *Configuration();
    const TCfgParams* params = CfgParams();

    // 5.
    QElapsedTimer ticks;
    ticks.start();
    const TStartupFiles files = ChooseStartupFiles(config, params ? params->Params : QStringList());
    StartLogList.append(QStringLiteral("Var Init: %1").arg(ticks.elapsed()));

    // 6.
    openReported(files.ApplDB, [&] {
        WriteStartLog(QStringLiteral("open appldb..."));
        // One timer serves all the openings and is restarted for each, so every log figure covers
        // its own opening.
        ticks.restart();
        OpenApplDatabase(files.ApplDB, false);
        StartLogList.append(QStringLiteral("ApplDatabase.Open: %1").arg(ticks.elapsed()));
        // Reached only when the opening didn't throw, so a file that failed isn't remembered as
        // the last one opened.
        config.LastOpenedApplDB = files.ApplDB;
    });

    // 7.
    if (!files.Archive.isEmpty() && QFileInfo(files.Archive).isFile()) {
        // An archive that isn't named or doesn't exist is neither created nor reported here; the
        // start panel follows in afterShowSteps.
        openReported(files.Archive, [&] {
            WriteStartLog(QStringLiteral("open archive..."));
            ticks.restart();
            OpenDocumentDatabase(files.Archive, true);
            StartLogList.append(QStringLiteral("OpenDocumentDatabase: %1").arg(ticks.elapsed()));
        });
    }

    // 8. A contact database of a folder that exists is made on the spot.
    TContactDB* contacts = m_gridColumns->ContactDB;
    if (!contacts || files.ContactDB.isEmpty())
        return;
    openReported(files.ContactDB, [&] {
        // The name is set before the file is looked for, because the creation below works on this
        // same database object.
        contacts->SetDatabaseName(files.ContactDB);
        const QFileInfo file(files.ContactDB);
        // A missing file in an existing folder is created. If the folder is missing as well, say
        // on a drive that isn't connected, nothing is created and the test further down ends the
        // step without a message.
        if (!file.exists() && file.absoluteDir().exists()) {
            WriteStatusBar(initText(QStringLiteral(": erstelle Kontaktdatenbank...")), true, false, false);
            if (!CreateMissingDatabase(*contacts, files.ContactDB,
                                       [&] { return contacts->CreateNewDatabase(nullptr, true); }))
                return;
        }
        // Asks the file system afresh: the file object above may still hold the answer from before
        // the creation.
        if (!QFileInfo::exists(files.ContactDB))
            return;
        WriteStartLog(QStringLiteral("open contacts..."));
        ticks.restart();
        OpenContactDatabase(files.ContactDB);
        StartLogList.append(QStringLiteral("OpenContactDatabase: %1").arg(ticks.elapsed()));
    });
}

// ---------------------------------------------------------------- the first run

void TFormZeMain::InitFirstRun()
{
    // Like openStartupDatabases, this needs an existing configuration.
    TConfiguration& config = *Configuration();
    const TFirstRunNames names = FirstRunNames(config);
    const auto status = [this](const QString& text) { WriteStatusBar(text, true, false, false); };

    // 1., 2.
    CheckCommonFilesAccess(names, this);
    WriteErrorLog(QStringLiteral("==================== InitFirstRun ======================"));

    // 3. The folder icon file is for Windows clients of the shared folder.
    status(initText(QStringLiteral(": lege Standardverzeichnisse an...")));
    // The folder must exist before its icon file can be placed in it.
    CreateFolderPath(names.CommonFiles);
    // The file name is appended without a separator, so CommonFiles has to end with one.
    if (!QFileInfo::exists(names.CommonFiles + QStringLiteral("desktop.ini"))) {
        const QString programFolder = QCoreApplication::applicationDirPath() + u'/';
        SetFolderIcon(names.CommonFiles, programFolder + QStringLiteral("ixaFolder.ico"),
                      QStringLiteral("Zevara: ") + LoadResString(rsFirstRunCommonFiles),
                      programFolder + QStringLiteral("logocompath.jpg"));
    }
    for (const QString& folder : {names.Archives, names.Layouts, names.Exchange, names.Macros})
        CreateFolderPath(folder);

    // 4.
    config.DefaultDocDatabase = names.Archive;
    // The defaults are set whether or not the databases below can be created.
    config.DefaultApplDatabase = names.ApplDB;
    config.DefaultContactDB = names.ContactDB;

    // 5.
    if (config.SceyeExists) {
        // The menu entry is an extra: an error while it is made is dropped and the set-up goes on.
        try {
            const QString manual = GetSceyeManualFileName();
            if (!manual.isEmpty() && QFileInfo::exists(manual)) {
                TUserMenuEntry entry;
                entry.Section = QStringLiteral("usrMHelpSceyeManual");
                entry.FileMustExists = manual;
                entry.RibbonBar = QStringLiteral("ToolbarHelpDocu_Ribbon");
                entry.Caption = LoadResString(rsFirstRunSceyeManual);
                entry.Hint = LoadResString(rsFirstRunSceyeManualHint);
                // A manual at D:/doc/manual.pdf gives the command
                // {ShellExecute:D:/doc/manual.pdf}.
                entry.MacroCmd = QStringLiteral("{ShellExecute:") + manual + u'}';
                entry.Position = 5;
                entry.Glyph = 68;
                WriteUserMenuEntry(entry);
            }
        } catch (const std::exception&) {
        }
    }

    // 6.
    const QString opening = LoadResString(rsOdbOpening);
    if (TApplDatabase* appl = m_gridColumns->ApplDB) {
        openReported(names.ApplDB, [&] {
            // Both CreateNewDatabase and Open work on the name set here, so it comes before the
            // test for the file.
            appl->SetDatabaseName(names.ApplDB);
            if (!QFileInfo::exists(names.ApplDB)) {
                status(initText(QStringLiteral(": erstelle Anwendungsdatenbank...")));
                // False leaves only this function: the application database stays closed and the
                // contact database is tried next.
                if (!CreateMissingDatabase(*appl, names.ApplDB, [&] { return appl->CreateNewDatabase(false); }))
                    return;
            }
            status(initText(QStringLiteral(": ") + SafeFormat(opening, {names.ApplDB})));
            appl->Open();
            // Reached only if Open() didn't throw, so the lists are never loaded from a database
            // that failed to open.
            m_gridColumns->LoadApplCoboxItems();
        });
    }

    // 7.
    if (TContactDB* contacts = m_gridColumns->ContactDB) {
        openReported(names.ContactDB, [&] {
            // The same course as for the application database: set the name, create the file if it
            // is missing, give up on this one if that fails, then open it.
            contacts->SetDatabaseName(names.ContactDB);
            if (!QFileInfo::exists(names.ContactDB)) {
                status(initText(QStringLiteral(": erstelle Kontaktdatenbank...")));
                if (!CreateMissingDatabase(*contacts, names.ContactDB,
                                           [&] { return contacts->CreateNewDatabase(nullptr, true); }))
                    return;
            }
            status(initText(QStringLiteral(": ") + SafeFormat(opening, {names.ContactDB})));
            OpenContactDatabase(names.ContactDB);
        });
    }

    // 8.
    bool archiveOpen = false;
    // archiveOpen stays false if there is no archive object, if the creation is given up or if the
    // opening throws. The column layout, the assistant and the demonstration documents all depend
    // on it.
    if (TArchiveDB* archive = m_gridColumns->Archive) {
        openReported(names.Archive, [&] {
            if (!QFileInfo::exists(names.Archive)) {
                status(initText(QStringLiteral(": erstelle Dokumentarchiv...")));
                // The name is set here only for the creation; OpenDocumentDatabase is given it as
                // an argument.
                archive->SetDatabaseName(names.Archive);
                if (!CreateMissingDatabase(*archive, names.Archive, [&] { return archive->CreateNewDatabase(nullptr); }))
                    return;
            }
            archiveOpen = OpenDocumentDatabase(names.Archive, false);
        });
    }

    // 9.
    TGridTableView& docView = m_mainGrid->tvDocument();
    status(initText(QStringLiteral("...")));
    if (archiveOpen) {
        // The two columns are hidden before the widths are fitted, so the fitting works on the
        // columns that remain.
        docView.HideColumnOfField(QStringLiteral("docid"));
        docView.HideColumnOfField(QStringLiteral("notes"));
        docView.FitColumnWidths();
    }

    // 10.
    status(initText(QStringLiteral(": suche OCR-Software...")));
    AutoSetupBestOCR(config);
    WriteStatusBar({}, false, false, false);

    // 11. The stored component settings of an earlier installation go.
    try {
        // An error in opening or deleting the key goes to the status bar only and doesn't stop the
        // set-up.
        TZeRegistry registry(HKEY_CURRENT_USER, true);
        registry.DeleteKey(ComponentSettingsKey);
    } catch (const std::exception&) {
        WriteStatusBar(QStringLiteral("Error RegisterFileExtension"), false, false, false);
    }

    // 12.
    if (config.ScanSnapExists)
        config.OcrExecuteTime = 255;

    // 13. The set-up assistant comes with the options; until then its command does nothing.
    if (archiveOpen) {
        ProjectNavigator->expandAll();
        // Guards against both a missing command and a hidden one.
        if (TZeAction* assistant = ZeAction(QStringLiteral("ActOptionsAssist")); assistant && assistant->isVisible())
            assistant->trigger();
    }
    WriteStatusBar({}, false, false, false);

    // 14.
    if (config.ScanSnapExists) {
        status(initText(QStringLiteral(": ScanSnap Scan-Profile...")));
        try {
            // A failure to add the profiles gives a warning with a help button, and the set-up
            // continues after it is closed.
            TScanProfile::AddDefaultScanSnapProfiles(false);
        } catch (const std::exception& e) {
            ShowTaskMessageDlg(this, QStringLiteral("ScanSnap"), ErrorMessageOf(e), {}, {}, TMsgDlgType::mtWarning,
                               {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, {}, TMsgDlgBtn::mbOK, kHelpScanSnapProfiles);
        }
    }

    // 15.
    OpenWelcomeWebsite(true);

    // 16. The demonstration documents are a courtesy: a failure only reaches the log.
    const QString demoFile = GetDemoImportFileName();
    // The documents are inserted only with an open archive, for the first client and if the import
    // file is there.
    if (archiveOpen && config.FirstClient && QFileInfo::exists(demoFile)) {
        status(initText(QStringLiteral(": ") + demoFile));
        try {
            InsertDemoDocuments();
        } catch (const std::exception& e) {
            WriteErrorLog(ErrorMessageOf(e));
        }
    }
    // Runs also when the demonstration documents were left out or failed, so the widths are fitted
    // in those cases too.
    if (archiveOpen)
        docView.FitColumnWidths();

    // 17.
    status(initText(QStringLiteral(": speichere Einstellungen...")));
    if (config.FirstRun) {
        // Cleared ahead of both saves, so that they work from a configuration that no longer
        // counts as a first run.
        config.FirstRun = false;
        config.SaveUserSettings();
        config.SaveLocalCfgToRegistry();
    }

    // 18.
    status(QStringLiteral("================= Ende InitFirstRun ===================="));
    WriteStatusBar({}, false, false, false);
}

void TFormZeMain::InsertDemoDocuments()
{
    // Without the module nothing is inserted, yet the view is still brought up to date. An error
    // from the insertion leaves the method at once, and InitFirstRun writes it to the log.
    if (TDModul* module = DModul())
        module->InsertDemoData();
    TGridTableView& view = m_mainGrid->tvDocument();
    view.FitColumnWidths();
    // Cleared before the grid's information is updated, so that the update finds no row selected.
    view.ClearRowSelection();
    UpdateMainGridInfo(true);
}

}  // namespace zv
