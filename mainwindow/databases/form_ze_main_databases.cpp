// The main window's opening and closing of the archive, the contact database and the
// application database, the backstage commands that open, close and leave, the recent archives
// and the backstage's help links.

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QTime>
#include <QTreeWidget>

#include "archive/archive_db.h"
#include "archive/contact_db.h"
#include "capture/import/importer.h"
#include "database/application/appl_database.h"
#include "database/db_engines.h"
#include "database/dmodul.h"
#include "database/dmodul_services.h"
#include "database/field_attrs.h"
#include "database/module_hooks.h"
#include "database/record_routines.h"
#include "forms/form_contact_edit.h"
#include "forms/form_db_edit.h"
#include "forms/layout_designer.h"
#include "forms/layout_panel.h"
#include "forms/preview_frame.h"
#include "forms/ze_action.h"
#include "foundation/confirmations.h"
#include "foundation/date_text.h"
#include "foundation/exceptions.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/task_message_dlg.h"
#include "foundation/ui/bar_manager.h"
#include "foundation/ui/ribbon.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"
#include "mainwindow/databases/grid_columns.h"
#include "mainwindow/databases/open_databases.h"
#include "mainwindow/selection/start_panel.h"
#include "mainwindow/grid/grid_column.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "mainwindow/shell/app_events.h"
#include "mainwindow/shell/form_ze_main.h"
#include "mainwindow/shell/main_hooks.h"

namespace zv {

namespace {

constexpr QLatin1String kDefaultDBExt("rir");

QString shortName(const QString& fileName)
{
    return QFileInfo(fileName).fileName();
}

void setChecked(TFormZeMain& window, const char* actionName, bool checked)
{
    // An action name the window does not know is skipped silently, so callers need no check of
    // their own.
    if (TZeAction* action = window.ZeAction(QLatin1String(actionName)))
        action->setChecked(checked);
}

bool isChecked(const TFormZeMain& window, const char* actionName)
{
    const TZeAction* action = window.ZeAction(QLatin1String(actionName));
    // A missing action counts as unchecked.
    return action && action->isChecked();
}

}  // namespace

// ---------------------------------------------------------------- the archive

bool TFormZeMain::OpenDocumentDatabase(const QString& fileName, bool startLog)
{
    // 1.
    QElapsedTimer ticks;
    ticks.start();
    const auto logLine = [startLog](const QString& text) {
        if (startLog)
            StartLogList.append(text);
    };
    logLine(TimeToText(QTime::currentTime()) + QStringLiteral(" TFormZeMain.OpenDocumentDatabase..."));
    // 2., 3.
    m_previewCurrID.clear();
    // These checks come before the guards and before the old archive is closed, so a file that is
    // being rebuilt raises while the open archive is still connected.
    if (DatabaseIsBeingRebuilt(fileName))
        throw EZeError(SafeFormat(LoadResString(rsOdbRebuilding), {shortName(fileName)}));
    TArchiveDB* archive = m_gridColumns->Archive;
    if (!archive)
        return false;

    // 4.
    const auto setMainFormReady = [](bool ready) {
        if (TImporter* importer = ExistingImporter())
            importer->SetMainFormReady(ready);
    };
    setMainFormReady(false);
    // From here on every exit, by return or by exception, must undo these three settings. The
    // guard below does it, so new early returns can be added after it without extra cleanup.
    m_archiveOpening = true;
    PanelEmptyBackground->setEnabled(false);
    const auto finalSteps = qScopeGuard([this, setMainFormReady] {
        m_archiveOpening = false;
        setMainFormReady(true);
        PanelEmptyBackground->setEnabled(true);
        UpdateStatusBarWormMode();
    });

    // 5.
    if (archive->GetConnected()) {
        WriteStatusBar(LoadResString(rsOdbClosing), false, false, false);
        // A refused close ends the opening with the old archive still connected;
        // CloseDocumentDatabase has by then told the user why, unless the application is
        // terminating.
        if (!CloseDocumentDatabase(true))
            return false;
    }

    // 6.
    WriteStatusBar(SafeFormat(LoadResString(rsOdbOpening), {shortName(fileName)}), false, false, false);
    setChecked(*this, "ActSearchExecute", false);
    // This has to follow the closing step, because CloseDocumentDatabase sets m_currMainDatasource
    // to zedsNone.
    SetMainDatasource(zedsDoc);
    TDataSet& query = archive->QueryDoc();
    // DisableControls and EnableControls must stay paired. Until step 14 the guard below supplies
    // the second call; there it is dismissed and the call is made by hand.
    query.DisableControls();
    logLine(QStringLiteral("Init: ") + QString::number(ticks.elapsed()));
    auto cursor = std::make_unique<WaitCursor>();
    // The guard captures cursor and query by reference. cursor is declared before it and so
    // outlives it, which lets the guard end the wait cursor on an early exit.
    auto restoreControls = qScopeGuard([&cursor, &query] {
        cursor.reset();
        query.EnableControls();
    });

    // 7.
    m_lastDriverMissing.reset();
    // Three results are possible: success goes on to step 8, a missing driver returns false
    // without an exception, and any other failure is rethrown after the archive is closed and the
    // start panel is shown.
    try {
        archive->SetDatabaseName(fileName);
        QElapsedTimer openTicks;
        openTicks.start();
        archive->Open();
        logLine(QStringLiteral("Open: ") + QString::number(openTicks.elapsed()));
        if (archive->HasArchiveSpecificCfg())
            ApplyOptions();
        else
            ReadScanProfiles();
        // The quick-select box selects the open archive by itself once it is filled.
        const QString archivesFolder = ConfigurationOrDefaults().DataPathArchives();
        // The recent list gets the bare file name, so only archives from that folder may enter it:
        // RecentArchiveSelected puts DataPathArchives() in front of a relative name.
        if (IsInArchivesFolder(fileName, archivesFolder))
            AddToLastOpenedDocDBs(shortName(fileName));
    } catch (const EDBDriverMissing& e) {
        archive->Close();
        // The exception is copied because it has to outlive this handler: ActFileDbCloseExecute
        // passes it to the start panel again later. It is reset before each attempt, so the notice
        // belongs to the latest one.
        m_lastDriverMissing = std::make_shared<EDBDriverMissing>(e);
        ShowStartPanel(false, true, m_lastDriverMissing.get());
        return false;
    } catch (...) {
        archive->Close();
        ShowStartPanel(false, true);
        throw;
    }

    // 8.
    if (!query.Active()) {
        // Open can return without an exception and still leave the query inactive. That counts as
        // a failed opening, and the columns are not built.
        archive->Close();
        ShowStartPanel(false, true);
        return false;
    }

    // 9.
    WriteStatusBar(LoadResString(rsOdbCreateColumns), false, false, false);
    m_gridColumns->CreateDocGridColumns();

    // 10.
    const TFieldAttrs* attrs = archive->FieldAttrs();
    // Without field attributes the plain field name "project" stands in for the caption.
    const QString projectCaption =
        attrs ? attrs->GetDBFieldCaption(QStringLiteral("project")) : QStringLiteral("project");
    ApplyProjectTexts(ProjectTexts(projectCaption));

    // 11.
    int lastDocID = -1;
    // The starting values, -1 for no document and 0 for the first navigator node, equal the
    // defaults of TArchiveStatus.
    int projectIndex = 0;
    ReadArchiveStatus(lastDocID, projectIndex);

    // 12. The navigator's entries come with the navigator; its node is selected by index.
    WriteStatusBar(SafeFormat(LoadResString(rsOdbLoadNavigator), {QStringLiteral("Projektnavigator")}), false, false,
                   false);
    if (DockPanelProjectNav->isVisible()) {
        try {
            // An index beyond the present tree gives null, and the current item then stays as it
            // is. The handler below covers exceptions only.
            if (QTreeWidgetItem* node = NavigatorNodeAt(*ProjectNavigator, projectIndex))
                ProjectNavigator->setCurrentItem(node);
        } catch (const std::exception&) {
            if (QTreeWidgetItem* first = NavigatorNodeAt(*ProjectNavigator, 0))
                ProjectNavigator->setCurrentItem(first);
        }
    }

    // 13. A missing layout file raises here and leaves the archive connected.
    const QString layoutFile = archive->LayoutFileName();
    WriteStatusBar(SafeFormat(LoadResString(rsOdbLoadLayout), {layoutFile}), false, false, false);
    LoadLayout(layoutFile);
    if (TFormDBEdit* dbEdit = FormDBEdit())
        dbEdit->LoadLayout(layoutFile);

    // 14.
    WriteStatusBar(LoadResString(rsOdbDataConnection) + QStringLiteral("..."), false, false, false);
    // Dismissing first is essential: otherwise the guard would call EnableControls a second time
    // at return. Columns and layouts are in place by now, so the controls attach to their final
    // form.
    restoreControls.dismiss();
    cursor.reset();
    query.EnableControls();
    // Pending events run here in the middle of the opening. Handlers called from it still find
    // m_archiveOpening true and the start panel's background disabled, because finalSteps runs at
    // return.
    QCoreApplication::processEvents();

    // 15.
    WriteStatusBar(LoadResString(rsSearchingDatabase), false, false, false);
    const TConfiguration& config = ConfigurationOrDefaults();
    // With the search enabled all documents, or those of the locked search, are fetched and the
    // last one is located among them. Otherwise just that one document is looked up, and a stored
    // id of -1 or 0 skips even this.
    if (config.SearchAfterOpen && !config.TerminalServerMode) {
        if (isChecked(*this, "ActSearchLock"))
            ActSearchExecuteExecute(ZeAction(QStringLiteral("ActSearchExecute")));
        else
            SearchAllDocuments();
        // Failing to return to the last document is logged and does not fail the opening.
        try {
            query.Locate(QStringLiteral("docid"), lastDocID);
            SelectFocusedRecord(false);
        } catch (const std::exception&) {
            WriteErrorLog(LoadResString(rsOdbLocateFailed));
        }
    } else if (lastDocID > 0) {
        archive->FindDocByID(lastDocID, false);
    }

    // 16.
    setChecked(*this, "ActSearchExecute", isChecked(*this, "ActSearchLock"));
    ShowStartPanel(archive->GetConnected(), false);
    EnableDocTypeCommands();
    // Configuration() may give null, in which case nothing is recorded; reading goes through
    // ConfigurationOrDefaults() instead. The name is stored this late so that an opening that
    // failed on the way leaves the former entry.
    if (TConfiguration* writable = Configuration())
        writable->LastOpenedDocDB = archive->DBFileName();

    // 17.
    logLine(TimeToText(QTime::currentTime()) + QStringLiteral(" ...TFormZeMain.OpenDocumentDatabase"));
    return true;
}

// Returns true when no archive is connected at the end, including when none was connected at the
// start. Failures inside the guarded steps are logged and do not stop the later ones, so callers
// must judge by the result and not wait for an exception.
bool TFormZeMain::CloseDocumentDatabase(bool checkCanClose)
{
    // 1., 2.
    AuditingArchiveClosed();
    TArchiveDB* archive = m_gridColumns->Archive;
    if (!archive || !archive->GetConnected())
        return true;

    // 3.
    if (checkCanClose && !archive->CanClose()) {
        // Events handled here may start the termination of the application, so the flag is asked
        // afterwards and the busy message is left out in that case.
        QCoreApplication::processEvents();
        if (!ApplicationTerminating())
            ShowFtiUpdateBusy(this, false);
        return false;
    }

    const auto logFailure = [](const std::exception& e) {
        WriteErrorLog(LoadResString(rsOdbCloseFailedLog) + ErrorMessageOf(e));
    };
    // Declared outside the try block and read while the archive is still connected, because the
    // cleanup after Close needs the answer.
    bool hadOwnSettings = false;
    // 4.1 to 4.8.
    try {
        if (DockPanelPreview->isVisible())
            FramePreview->ClearPreview();
        hadOwnSettings = archive->HasArchiveSpecificCfg();
        setChecked(*this, "ActViewDtsDocArchive", false);
        m_currMainDatasource = zedsNone;
        // The status is written while the archive is connected and before the navigator is emptied
        // below; on an empty tree FirstSelectedNavigatorIndex gives 0, whatever was selected
        // before.
        WriteArchiveStatus();
        // The document grid's layout file is stored by the grid layout unit once it exists.
        if (TConfiguration* config = Configuration())
            config->UserOptionsExists = true;
        ShowStartPanel(false, false);
        // Blocked signals keep clear() from telling the selection handlers about nodes that are
        // going away. The former state is put back instead of a plain false, so a block set by a
        // caller survives.
        const bool wasBlocked = ProjectNavigator->blockSignals(true);
        ProjectNavigator->setUpdatesEnabled(false);
        const auto restore = qScopeGuard([this, wasBlocked] {
            ProjectNavigator->setUpdatesEnabled(true);
            ProjectNavigator->blockSignals(wasBlocked);
        });
        ProjectNavigator->clear();
    } catch (const std::exception& e) {
        logFailure(e);
    }

    // 4.9 runs however the steps before ended: an archive left connected would refuse the
    // next file name.
    try {
        archive->Close();
    } catch (const std::exception& e) {
        logFailure(e);
    }
    // Only a closed archive takes a new name. Once it is emptied, DBFileName() no longer tells
    // which archive was open, so a caller that wants to reopen it must copy the name beforehand.
    if (!archive->GetConnected()) {
        try {
            archive->SetDatabaseName({});
        } catch (const std::exception& e) {
            logFailure(e);
        }
    }

    // 4.10 to 4.12 only for an archive that is closed now: one still connected keeps its
    // layouts, columns and lists. 4.13 either way.
    try {
        if (!archive->GetConnected()) {
            if (hadOwnSettings)
                ApplyOptions();
            EnableDocTypeCommands();
            ClearLastOpenedMenus();
            LayoutPanelSearchFields->DestroyLayout();
            // Reset together with the search layout, so that the member does not go on pointing at
            // a field of a destroyed layout.
            m_projectSearchField = nullptr;
            LayoutPanelPreview->DestroyLayout();
            m_gridColumns->ClearDocGridColumns();
            if (TFormDBEdit* dbEdit = FormDBEdit())
                dbEdit->DestroyLayout();
        }
        UpdateStatusBarWormMode();
    } catch (const std::exception& e) {
        logFailure(e);
    }
    return !archive->GetConnected();
}

void TFormZeMain::ReloadDocumentDatabase()
{
    TArchiveDB* archive = m_gridColumns->Archive;
    if (!archive)
        return;
    // Asked here ahead of CloseDocumentDatabase so that the user reads the text about reloading
    // and not the general one. The close repeats the check, as the state may change in between.
    if (!archive->CanClose()) {
        ShowFtiUpdateBusy(this, false, LoadResString(rsOdbBusyReload));
        return;
    }
    // A copy taken before the close, which empties the archive's database name.
    const QString name = archive->DBFileName();
    if (CloseDocumentDatabase(true))
        OpenDocumentDatabase(name, false);
}

// ---------------------------------------------------------------- the contact database

void TFormZeMain::OpenContactDatabase(const QString& fileName)
{
    TContactDB* contacts = m_gridColumns->ContactDB;
    if (!contacts)
        return;
    // Moved forward just before each group of steps, so the handler can name the phase that
    // failed: an exception from contacts->Open() is reported with the word for Open, one from
    // LoadContactSearchLayout() with the word for Layout.
    TContactOpenStage stage = TContactOpenStage::Close;
    try {
        // 1.
        m_previewCurrID.clear();
        if (contacts->GetConnected())
            CloseContactDatabase();
        // 2.
        stage = TContactOpenStage::Open;
        WriteStatusBar(SafeFormat(LoadResString(rsOdbOpening), {shortName(fileName)}), false, false, false);
        if (TConfiguration* config = Configuration())
            config->LastOpenedContactDB = fileName;
        contacts->SetDatabaseName(fileName);
        contacts->Open();
        // 3.
        stage = TContactOpenStage::GUI;
        EnableDocTypeCommands();
        WriteStatusBar(LoadResString(rsOdbCreateContactColumns), false, false, false);
        m_gridColumns->CreateContactGridColumns();
        // 4. The contact grid's layout file is restored by the grid layout unit once it exists.
        const TConfiguration& config = ConfigurationOrDefaults();
        WriteStatusBar(SafeFormat(LoadResString(rsOdbLoadLayout), {contacts->LayoutFileName()}), false, false, false);
        const QString gridLayoutFile;
        TGridTableView& view = m_mainGrid->tvContact();
        if (!config.LoadAllRecords && view.GroupingColumnCount() > 0)
            view.UngroupAll();
        // 5.
        stage = TContactOpenStage::Layout;
        if (TFormContactEdit* contactEdit = FormContactEdit())
            contactEdit->LoadLayout();
        LoadContactSearchLayout();
        // The script runs after both contact layouts have been loaded, and only where the
        // configuration allows event scripts.
        if (config.AllowEventScripting)
            CallEventScript(QStringLiteral("FormZeMain.AfterLoadLayout"), {});
        // 6.
        WriteStatusBar(LoadResString(rsSearchingDatabase) + QStringLiteral(" (") + LoadResString(rsOdbContacts)
                           + QLatin1Char(')'),
                       false, false, false);
        // The stored contact matters only when no search follows the opening. Then it alone is
        // looked up, and the null GUID, which stands for no stored contact, skips the lookup.
        const QUuid lastContact = ReadContactStatus();
        // 7.
        if (config.SearchAfterOpen && !config.TerminalServerMode)
            contacts->SearchContacts({});
        else if (!lastContact.isNull())
            contacts->FindContactByGuid(lastContact, false);
        // 8.
        if (gridLayoutFile.isEmpty()) {
            view.HideColumnOfField(QStringLiteral("contactguid"));
            // Fitting comes after the search because the widths depend on the records shown; with
            // none there is nothing to fit.
            if (view.RecordCount() > 0)
                view.FitColumnWidths();
        }
        // 9.
        WriteStatusBar({}, false, false, false);
    } catch (const std::exception& e) {
        // Closing has its own try block so that a second failure is logged and the message below
        // still reports the first.
        try {
            contacts->Close();
        } catch (const std::exception& closeError) {
            WriteErrorLog(ErrorMessageOf(closeError));
        }
        // The cast yields null for every other exception type, so only a missing driver passes
        // without a message. No exception leaves for the caller either way, and the caption below
        // is set after success and failure alike.
        if (!dynamic_cast<const EDBDriverMissing*>(&e))
            ShowErrorMessage(DatabaseOpenFailedText(fileName, ErrorMessageOf(e), ContactOpenStageWord(stage)));
    }
    SetMainFormCaption();
}

// Unlike CloseDocumentDatabase this lets exceptions through and returns nothing.
// OpenContactDatabase reports them under the stage Close, and closeEvent logs them. The contact
// status is written before Close, while the database is still connected.
void TFormZeMain::CloseContactDatabase()
{
    TContactDB* contacts = m_gridColumns->ContactDB;
    if (!contacts || !contacts->GetConnected())
        return;
    // 1. The contact grid's layout file is stored by the grid layout unit once it exists.
    // 2.
    WriteContactStatus();
    // 3.
    contacts->Close();
    // A window showing the contacts would be left on a closed database, so it switches to the
    // documents. Any other view stays.
    if (m_currMainDatasource == zedsCont)
        SetMainDatasource(zedsDoc);
    LayoutPanelSearchContact->DestroyLayout();
    if (TFormContactEdit* contactEdit = FormContactEdit())
        contactEdit->DestroyLayout();
    m_gridColumns->ClearContactGridColumns();
    EnableDocTypeCommands();
}

void TFormZeMain::ReloadContactDatabase()
{
    const TContactDB* contacts = m_gridColumns->ContactDB;
    if (!contacts)
        return;
    // The name is kept in a local copy for the reopening. With no contact database connected the
    // close returns at once and the opening is still tried with that name.
    const QString name = contacts->DBFileName();
    CloseContactDatabase();
    OpenContactDatabase(name);
}

// ---------------------------------------------------------------- the application database

void TFormZeMain::OpenApplDatabase(const QString& fileName, bool searchTodo)
{
    TApplDatabase* appl = m_gridColumns->ApplDB;
    if (!appl)
        return;
    // Filled only if a database was connected when the call began. Empty therefore means that
    // there is nothing to fall back to after a failure.
    QString previous;
    try {
        // 1.
        m_previewCurrID.clear();
        WriteStatusBar(SafeFormat(LoadResString(rsOdbOpening), {shortName(fileName)}), false, false, false);
        // 2.
        if (appl->GetConnected()) {
            // The old database must be closed before the new one is tried, so the handler has to
            // reopen it by name.
            previous = appl->DBFileName();
            appl->Close();
        }
        // 3.
        appl->SetDatabaseName(fileName);
        appl->Open();
        if (TConfiguration* config = Configuration())
            config->LastOpenedApplDB = appl->DBFileName();
        EnableDocTypeCommands();
        WriteStatusBar({}, false, false, false);
    } catch (const std::exception& e) {
        // 4. A failure of reopening the previous one passes on.
        appl->Close();
        if (!dynamic_cast<const EDBDriverMissing*>(&e))
            ShowErrorMessage(DatabaseOpenFailedText(fileName, ErrorMessageOf(e)));
        // Say A is open and opening B fails: B's error is shown first, unless its driver is
        // missing, then a notice about A, and A is opened again. If A's file has gone meanwhile,
        // no database stays open.
        if (!previous.isEmpty() && QFile::exists(previous)) {
            MessageDlgText(this, SafeFormat(LoadResString(rsOdbReopening), {previous}), TMsgDlgType::mtInformation,
                           TMsgDlgButtons{TMsgDlgBtn::mbOK});
            WriteStatusBar(SafeFormat(LoadResString(rsOdbOpening), {shortName(previous)}), false, false, false);
            appl->SetDatabaseName(previous);
            appl->Open();
        }
    }
    // 5.
    if (appl->DBFileName() != previous)
        m_gridColumns->LoadApplCoboxItems();
    // 6. The scheduler's resources and its month view come with the scheduler.
    if (searchTodo && appl->GetConnected())
        appl->SearchScheduler();
}

// The three name tests are made in this order and the first match wins; a name that matches none
// is ignored without a message. What reaches the handler is what the openers let through, such as
// an archive that failed to open or a previous application database that could not be reopened.
void TFormZeMain::OpenDatabaseFile(const QString& fileName)
{
    try {
        if (IsApplDBFileName(fileName))
            OpenApplDatabase(fileName, true);
        else if (IsContactDBFileName(fileName))
            OpenContactDatabase(fileName);
        else if (IsArchiveFileName(fileName))
            OpenDocumentDatabase(fileName, false);
    } catch (const std::exception& e) {
        ShowErrorMessage(DatabaseOpenFailedText(fileName, ErrorMessageOf(e)));
    }
}

// The options and the scan profiles are applied by their own units once they exist.
void TFormZeMain::ApplyOptions() {}
void TFormZeMain::ReadScanProfiles() {}

// The navigator's first nodes, its context menu's project sub-menu (caption, and the hint of its
// "Neu" sub-menu) and the caption of the ribbon's project tab have no control yet: the navigator
// takes those texts from ProjectTexts when it builds them.
void TFormZeMain::ApplyProjectTexts(const TProjectTexts& texts)
{
    DockPanelProjectNav->setWindowTitle(texts.navigatorLabel);
    const struct {
        const char* action;
        QString hint;
    } hints[] = {
        {"ActProjectNewSub", texts.newSubEntryHint},
        {"ActProjectSearchPrj", texts.searchHint},
        {"ActProjectEdit", texts.editHint},
    };
    // Actions the window lacks are skipped, so an entry in the table needs no matching control.
    for (const auto& h : hints)
        if (TZeAction* action = ZeAction(QLatin1String(h.action)))
            BarManager->SetItemHint(action, h.hint);
}

// ---------------------------------------------------------------- the backstage commands

void TFormZeMain::wireDatabaseCommands()
{
    // Each handler captures this window, so the actions must not fire after it is gone. Names
    // without an action stay unwired.
    const auto wire = [this](const char* name, auto handler) {
        if (TZeAction* action = ZeAction(QLatin1String(name)))
            action->SetHandler(handler);
    };
    wire("ActFileDBNew", [this] { ActFileDBNewExecute(); });
    wire("ActFileDbOpen", [this] { ActFileDbOpenExecute(); });
    wire("ActFileDbClose", [this] { ActFileDbCloseExecute(); });
    wire("ActFileExit", [this] { ActFileExitExecute(); });
}

void TFormZeMain::ActFileDBNewExecute()
{
    ExecuteNewDatabaseWizard();
}

void TFormZeMain::ActFileDbOpenExecute()
{
    // Asked before anything is posted or shown, so a refusal changes nothing. Further down, a
    // pending edit is posted before the dialog appears, and that holds even if the user then
    // cancels.
    if (!CanChangeArchive())
        return;
    TArchiveDB* archive = m_gridColumns->Archive;
    // 1.
    if (archive && archive->GetConnected())
        FinishDataSetEdit(&archive->QueryDoc(), dsoPost);
    // 2.
    if (OpenDialogDB.title.isEmpty()) {
        // An empty title marks the first use. Later calls skip this block, which is why the folder
        // of the last chosen file survives from one dialog to the next.
        OpenDialogDB.title = LoadResString(rsOdbOpenDialogTitle);
        OpenDialogDB.initialDir = ConfigurationOrDefaults().DataPathArchives();
        OpenDialogDB.filter = BuildDatabaseFileFilter();
    }
    TOpenFileDialogRequest request;
    request.owner = this;
    request.title = OpenDialogDB.title;
    request.filter = OpenDialogDB.filter;
    request.initialDir = OpenDialogDB.initialDir;
    request.fileMustExist = true;
    request.helpContext = kHelpContextOpenArchive;
    request.defaultSuffix = kDefaultDBExt;
    const QString chosen = ExecuteOpenFileDialog(request);
    // 3.
    if (!chosen.isEmpty()) {
        // Redraws at once, since the opening that follows can keep the event loop waiting.
        repaint();
        // absolutePath() gives the folder without a closing slash, so "C:/arch/a.rir" becomes
        // "C:/arch/".
        OpenDialogDB.initialDir = QFileInfo(chosen).absolutePath() + QLatin1Char('/');
        // The result is not returned here; step 4 looks at the connection itself. It also runs
        // after a cancelled dialog, and with no archive connected it lets the close command bring
        // back the start panel if a document view is current.
        OpenDatabaseFile(chosen);
    }
    // 4.
    if (!archive || !archive->GetConnected())
        ActFileDbCloseExecute();
}

void TFormZeMain::ActFileDbCloseExecute()
{
    if (LayoutDesignerActive()) {
        ShowLayoutDesignerOpenRefused(this);
        return;
    }
    // The current view decides what is closed. Documents, archive and trash are all views of the
    // one archive; with no view or the to-do view nothing is closed, the application database
    // included.
    switch (m_currMainDatasource) {
    case zedsDoc:
    case zedsArch:
    case zedsTrash: {
        // With no archive connected, the panel may still carry the notice of a missing driver.
        const TArchiveDB* archive = m_gridColumns->Archive;
        // Read before the close, which would make the answer false in any case. If an archive was
        // connected, an older driver notice has no bearing and null is passed; after an opening
        // that failed on its driver, the notice is shown again.
        const bool wasConnected = archive && archive->GetConnected();
        if (CloseDocumentDatabase(true))
            ShowStartPanel(false, true, wasConnected ? nullptr : m_lastDriverMissing.get());
        break;
    }
    case zedsCont:
        CloseContactDatabase();
        break;
    case zedsNone:
    case zedsTodo:
        break;
    }
}

void TFormZeMain::ActFileExitExecute()
{
    // Takes the normal way through closeEvent, so leaving by command and closing the window do the
    // same work.
    close();
}

void TFormZeMain::AddToLastOpenedDocDBs(const QString& fileName)
{
    if (TConfiguration* config = Configuration())
        config->LastOpenedDocDBs = AddToLastOpenedDocList(config->LastOpenedDocDBs, fileName);
    // Runs even without a writable configuration. The folder goes along because the name itself
    // carries none.
    AddRecentlyUsedFiles({fileName}, ConfigurationOrDefaults().DataPathArchives());
}

void TFormZeMain::RecentArchiveSelected(const QString& fileName)
{
    Ribbon->HideBackstage();
    if (!CanChangeArchive())
        return;
    // Names in the archives folder are listed without a path: "a.rir" becomes DataPathArchives() +
    // "a.rir", while an absolute name is used as it is.
    const QString file = QFileInfo(fileName).isRelative()
                             ? ConfigurationOrDefaults().DataPathArchives() + fileName
                             : fileName;
    if (!QFile::exists(file)) {
        ShowFileNotFound(file);
        return;
    }
    // Posts a pending edit of the open archive before the opening below closes it.
    if (TArchiveDB* archive = m_gridColumns->Archive; archive && archive->GetConnected())
        FinishDataSetEdit(&archive->QueryDoc(), dsoPost);
    OpenDocumentDatabase(file, false);
}

void TFormZeMain::LinkLabelHelpLinkClick(const QString& link)
{
    const THelpLinkTarget target = ParseHelpLink(link);
    switch (target.kind) {
    case THelpLinkTarget::HelpContext:
        ShowHelpContext(target.helpContext);
        return;
    case THelpLinkTarget::Action:
        // A link with an empty or unknown action name does nothing.
        if (!target.action.isEmpty())
            if (TZeAction* action = ZeAction(target.action))
                action->Execute();
        return;
    case THelpLinkTarget::Address:
        ShellOpenFile(link, true);
        return;
    }
}

// Until the shutdown with its close query is built, closing the window closes the archive and
// the contact database here, so that the status file gets their last positions.
void TFormZeMain::closeEvent(QCloseEvent* event)
{
    // Passing false skips the CanClose check, so a running update cannot hold the window open, and
    // the result is not needed. No try block is used here since the method logs its step failures
    // itself, while CloseContactDatabase does not.
    CloseDocumentDatabase(false);
    try {
        CloseContactDatabase();
    } catch (const std::exception& e) {
        WriteErrorLog(ErrorMessageOf(e));
    }
    QMainWindow::closeEvent(event);
}

}  // namespace zv
