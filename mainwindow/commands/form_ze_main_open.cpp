// The main window's commands that hand the selected documents to the programs their document
// types name (open, print, the types' own commands), the preview and folder commands beside
// them, and the two methods the macro language calls.

#include <QApplication>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenu>
#include <QPrinter>
#include <QScopeGuard>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/application/appl_database.h"
#include "database/module_hooks.h"
#include "forms/ze_action.h"
#include "forms/ze_application.h"
#include "foundation/confirmations.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/app_event.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/platform/system_info.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/bar_manager.h"
#include "foundation/ui/printer_setup.h"
#include "foundation/ui_seams.h"
#include "mainwindow/commands/doc_open.h"
#include "mainwindow/databases/grid_columns.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "mainwindow/search/main_datasource.h"
#include "mainwindow/selection/selection_helpers.h"
#include "mainwindow/shell/form_ze_main.h"
#include "mainwindow/shell/main_actions.h"

namespace zv {

void TFormZeMain::wireDocOpenCommands()
{
    const auto wire = [this](const char* name, auto handler) {
        if (TZeAction* action = ZeAction(QLatin1String(name)))
            action->SetHandler(handler);
    };
    wire("ActDocOpen", [this] { ActDocOpenExecute(); });
    wire("ActDocPrint", [this] { ActDocPrintExecute(); });
    wire("ActDocPreview", [this] { ActDocPreviewExecute(); });
    wire("ActDocOpenFolder", [this] { ActDocOpenFolderExecute(); });
    // The action is the context of both connections: the window's teardown, which deletes the
    // action list before the grid, then stops them.
    if (QAction* open = MainActionList->Find(QStringLiteral("ActDocOpen"))) {
        connect(open, &QAction::enabledChanged, open, [this] { ActDocOpenHint(); });
        if (m_mainGrid)
            connect(&m_mainGrid->tvDocument(), &TGridTableView::SelectionChanged, open, [this] { ActDocOpenHint(); });
    }

    MDocOtherCmds = new QMenu(LoadResString(rsDocOtherCmds), this);
    MDocOtherCmds->setObjectName(QStringLiteral("MDocOtherCmds"));
    connect(MDocOtherCmds, &QMenu::aboutToShow, this, [this] { MDocOtherCmdsPopup(); });
}

void TFormZeMain::ExecuteSelectedDocuments(TCommandName cmd, const QString& otherCmd, bool fromAPI)
{
    TArchiveDB* archive = m_gridColumns->Archive;
    if (!archive || !archive->Connected() || !archive->QueryDocCheckBrowseState(dsoPost))
        return;
    SelectFocusedIfNone();
    const int count = SelectedDocumentCount();
    const TConfiguration* config = Configuration();
    if (!fromAPI && cmd != cmdtNew && config && count >= config->WarningExecuteCount
        && ConfirmOpenManyDocuments(count) != mrYes)
        return;

    const auto restore = qScopeGuard([this] {
        setEnabled(true);
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    });
    const QString lockName = DocCommandLockName(cmd);
    const bool checkLocks = config && !config->LockedDocuments.isEmpty();
    for (int i = 0; i < count; ++i) {
        if (!LocateSelectedDocument(i))
            continue;
        TArchiveDocument& doc = archive->CurrDocument();
        if (checkLocks && archive->DocStateLockedFor({lockName}, doc.GetFieldValue(QStringLiteral("state")))) {
            if (ConfirmDocumentLocked(count))
                continue;
            break;
        }
        // Saving a file its program changed in a watched folder must not import it again; the
        // preview hands the file to no program.
        if (config && config->DwFileListEx && cmd != cmdtPreview)
            AddDirWatchIgnoreFile(doc.FileName());
        const bool readOnly = !archive->AllowUserToEditCurrDocFile();
        const bool auditProof = archive->HasGoBDMode() && !doc.HasSysTask();
        TZeApplication* runner = ZeApplication();
        switch (cmd) {
        case cmdtOpen:
            if (runner && archive->CurrDocCanExecute(cmdtOpen, QString())) {
                runner->Execute(QStringLiteral("open"), readOnly, auditProof);
                AddToLastOpenedMenu(archive->CurrDocID());
            }
            break;
        case cmdtPrint:
            if (runner && archive->CurrDocCanExecute(cmdtPrint, QString()))
                runner->Execute(QStringLiteral("print"), readOnly, auditProof);
            break;
        case cmdtOther:
            if (runner && archive->CurrDocCanExecute(cmdtOther, otherCmd))
                runner->Execute(otherCmd, readOnly, auditProof);
            break;
        case cmdtUndefined:
        case cmdtNew:
        case cmdtPreview:
            break;
        }
    }
}

void TFormZeMain::ExecuteMacroSelectedDocuments(const QString& macroFileName)
{
    TArchiveDB* archive = m_gridColumns->Archive;
    if (!archive || !archive->Connected() || !archive->QueryDocCheckBrowseState(dsoPost))
        return;
    CheckFileExists(macroFileName);
    SelectFocusedIfNone();
    const int count = SelectedDocumentCount();
    for (int i = 0; i < count; ++i)
        if (LocateSelectedDocument(i))
            ExecuteMacroFile(macroFileName, true);
}

void TFormZeMain::MacroOpenDocument(const QStringList& apiCmds)
{
    TArchiveDB* archive = m_gridColumns->Archive;
    const bool connected = archive && archive->Connected();
    if (connected && !archive->QueryDocCheckBrowseState(dsoNone)) {
        QCoreApplication::postEvent(
            this, new TZeAppEvent(kAppMsgDeferredMessage,
                                  SafeFormat(LoadResString(rsDocCmdNotExecuted), {QStringLiteral("OpenDocument")})));
        return;
    }
    const QString openName = connected ? QFileInfo(archive->DBFileName()).fileName() : QString();
    const TMacroOpenDocumentArgs args =
        ReadMacroOpenDocumentArgs(apiCmds, connected ? archive->CurrDocID() : -1, openName);
    if (apiCmds.size() < 2 && args.ArchiveName.isEmpty())  // no archive named and none open
        return;
    // The name comes from a macro line, which other programs of the user may send: it must not
    // reach outside the archives folder.
    if (!IsPlainArchiveFileName(args.ArchiveName)) {
        WriteErrorLog(SafeFormat(LoadResString(rsDocArchiveNameRefused), {args.ArchiveName}));
        return;
    }
    if (args.ArchiveName.compare(openName, Qt::CaseInsensitive) != 0) {
        const TConfiguration* config = Configuration();
        if (!config || !CanChangeArchive())
            return;
        if (MessageDlgText(this, SafeFormat(LoadResString(rsDocChangeArchive), {args.ArchiveName}),
                           TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0, TMsgDlgBtn::mbYes)
            != mrYes)
            return;
        if (!OpenDocumentDatabase(config->DataPathArchives() + args.ArchiveName, false))
            return;
        archive = m_gridColumns->Archive;
        if (!archive || !archive->Connected())
            return;
    }
    if (args.Mode != 1 || !archive)
        return;
    const QString fileName = LookUpDocumentFileName(archive->Connection(), args.Document);
    if (!fileName.isEmpty())
        ShellOpenDefault(fileName);
}

void TFormZeMain::ActDocOpenExecute()
{
    // On to-dos the linked documents are selected first; that command comes with the contact
    // and to-do commands, until then the to-dos open nothing.
    if (IsDocumentDatasource(m_currMainDatasource))
        ExecuteSelectedDocuments(cmdtOpen, QString(), false);
}

void TFormZeMain::ActDocPrintExecute()
{
    TArchiveDB* archive = m_gridColumns->Archive;
    if (!archive || !archive->Connected() || !archive->QueryDocCheckBrowseState(dsoPost))
        return;
    QPrinter printer;
    const QString before = printer.printerName();
    // Only the printer is taken from the dialog (the document programs print whole documents,
    // once), so it offers no file output, page range, collating or page setup.
    if (!SetupPrinter(printer, this, QAbstractPrintDialog::PrintDialogOptions{}))
        return;
    // The document programs print on the default printer.
    if (!printer.printerName().isEmpty() && printer.printerName() != before)
        MakePrinterDefault(printer.printerName());
    ExecuteSelectedDocuments(cmdtPrint, QString(), false);
}

void TFormZeMain::ActDocPreviewExecute()
{
    if (DockPanelPreview && !DockPanelPreview->isVisible())
        DockPanelPreview->show();
    UpdatePreview(true);
}

void TFormZeMain::ActDocOpenFolderExecute()
{
    TArchiveDB* archive = m_gridColumns->Archive;
    if (!archive || !archive->Connected())
        return;
    const QString fileName = archive->CurrDocument().FileName();
    if (!fileName.isEmpty())
        ShowFileInFolder(fileName);  // names a missing file in a message
}

void TFormZeMain::ActDocOpenHint()
{
    QAction* open = MainActionList->Find(QStringLiteral("ActDocOpen"));
    if (!open || !BarManager)
        return;
    const bool locked = !open->isEnabled() && SelectedDocumentCount() > 0;
    if (locked == m_docOpenHintLocked)
        return;
    m_docOpenHintLocked = locked;
    const QString lockedHint = LoadResString(rsDocOpenLockedHint);
    if (locked) {
        m_docOpenHintBeforeLock = TBarManager::ItemHint(open);
        BarManager->SetItemHint(open, lockedHint);
    } else if (TBarManager::ItemHint(open) == lockedHint) {
        // A hint set while the command was locked (a data-source change sets its own before it
        // enables the command) is the current one and stays.
        BarManager->SetItemHint(open, m_docOpenHintBeforeLock);
    }
}

void TFormZeMain::MDocOtherCmdsPopup()
{
    MDocOtherCmds->clear();
    m_otherCmds.clear();
    if (m_currMainDatasource != zedsDoc && m_currMainDatasource != zedsArch)
        return;
    TArchiveDB* archive = m_gridColumns->Archive;
    TApplDatabase* applDB = archive ? archive->ApplDB() : nullptr;
    if (SelectedDocumentCount() == 0 || !archive || !archive->Connected() || !applDB || !applDB->GetConnected()
        || !archive->ApplDBIsSynchron() || !SelectionHasOneDocType())
        return;
    m_otherCmds = OwnCommandsOfCurrentType(*applDB);
    for (const std::unique_ptr<TZeCommand>& command : m_otherCmds) {
        const QString name = command->Name;
        connect(MDocOtherCmds->addAction(command->Caption), &QAction::triggered, this, [this, name] {
            try {
                ExecuteSelectedDocuments(cmdtOther, name, false);
            } catch (...) {
                ShowCaughtException();
            }
        });
    }
}

}  // namespace zv
