#include <optional>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>

#include "archive/archive_db.h"
#include "database/dataaccess/fd_connection.h"
#include "database/module_hooks.h"
#include "forms/ze_application.h"
#include "foundation/addresses.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ui/bar_manager.h"
#include "foundation/ui/form_balloon_hint.h"
#include "foundation/ui/printer_setup.h"
#include "foundation/ui_seams.h"
#include "mainwindow/commands/doc_open.h"
#include "mainwindow/grid/grid_grouping_proxy.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "mainwindow/shell/form_ze_main.h"
#include "mainwindow/shell/main_actions.h"
#include "tests/mainwindow/recording_runner.h"
#include "tests/mainwindow/search_window_support.h"
#include "tests/support/scoped_env.h"

namespace zv {
namespace {

using test::Engine;

using test::RecordingRunner;

class DocOpenWindow : public test::SearchWindowTest {
protected:
    DocOpenWindow() : SearchWindowTest(Engine::SQLite) {}

    void SetUp() override
    {
        ASSERT_TRUE(setUpWindow());
        archive->Connection().ExecSQL(QStringLiteral(
            "INSERT INTO document (docid, applname, doctype, name) VALUES (5, 'Brief', 'O', 'Mahnung')"));
        archive->SearchDocuments(QStringLiteral("ORDER BY docid"));
        runner = std::make_unique<RecordingRunner>(*archive);
        archivePlace.config.WarningExecuteCount = 50;
    }
    void TearDown() override { runner.reset(); }

    // Selects the documents in this order (the first one focused).
    void select(const QList<int>& docIDs)
    {
        TGridTableView& view = window->MainGrid().tvDocument();
        view.ClearRowSelection();
        for (int docID : docIDs) {
            const QModelIndex row = view.FindRowByKey(docID);
            ASSERT_TRUE(row.isValid()) << docID;
            if (docID == docIDs.first())
                view.SetFocusedRow(row);
            view.SelectRow(row);
        }
    }
    void setState(int docID, const char* state)
    {
        archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET state=:parState WHERE docid=:parDocID"),
                                      {QString::fromUtf8(state), docID});
    }
    // The docids of the recently opened list of the document table, in order.
    QStringList recentlyOpened() const { return window->LastOpenedDocs().Doc; }

    std::unique_ptr<RecordingRunner> runner;
};

// Asking before many documents: from WarningExecuteCount on, never from a macro; No stops.
TEST_F(DocOpenWindow, ManyDocumentsAreConfirmedUnlessAMacroAsks)
{
    archivePlace.config.WarningExecuteCount = 5;
    struct Case {
        QList<int> selected;
        bool fromAPI;
        int answer;  // mrNone: no question expected
        int runs;
    };
    const Case cases[] = {
        {{1, 2, 3, 4}, false, mrNone, 4},
        {{1, 2, 3, 4, 5}, false, mrNo, 0},
        {{1, 2, 3, 4, 5}, false, mrYes, 5},
        {{1, 2, 3, 4, 5}, true, mrNone, 5},
    };
    for (const Case& c : cases) {
        select(c.selected);
        runner->runs.clear();
        const size_t dialogs = archivePlace.ui.dialogs().size();
        if (c.answer != mrNone)
            archivePlace.ui.answer(c.answer);
        window->ExecuteSelectedDocuments(cmdtOpen, QString(), c.fromAPI);
        EXPECT_EQ(archivePlace.ui.dialogs().size(), dialogs + (c.answer != mrNone ? 1 : 0)) << c.selected.size();
        EXPECT_EQ(runner->runs.size(), c.runs) << c.selected.size() << c.fromAPI;
    }
    EXPECT_EQ(runner->runs.first(), QStringLiteral("open:1"));
}

// A locked document: OK skips it, Cancel ends the walk; one selected document gets OK only.
TEST_F(DocOpenWindow, LockedDocumentIsSkippedOrEndsTheWalk)
{
    archivePlace.config.LockedDocuments = {QStringLiteral("geprüft=.actdocopen.actdocprint.")};
    setState(2, "Geprüft");
    archive->SearchDocuments(QStringLiteral("ORDER BY docid"));
    struct Case {
        QList<int> selected;
        int answer;
        QStringList runs;
        TMsgDlgButtons buttons;
    };
    const TMsgDlgButtons okCancel{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel};
    const Case cases[] = {
        {{1, 2, 3}, mrOk, {"open:1", "open:3"}, okCancel},
        {{1, 2, 3}, mrCancel, {"open:1"}, okCancel},
        {{2}, mrOk, {}, TMsgDlgButtons{TMsgDlgBtn::mbOK}},
    };
    for (const Case& c : cases) {
        select(c.selected);
        runner->runs.clear();
        archivePlace.ui.answer(c.answer);
        window->ExecuteSelectedDocuments(cmdtOpen, QString(), false);
        EXPECT_EQ(runner->runs, c.runs) << c.selected.size() << c.answer;
        const TaskDialogRequest& dialog = archivePlace.ui.dialogs().back();
        EXPECT_EQ(dialog.title, QStringLiteral("Gesperrt"));
        EXPECT_EQ(dialog.text,
                  QStringLiteral("Das Dokument ist gesperrt, der Befehl darf derzeit nicht ausgeführt werden."));
        EXPECT_TRUE(dialog.expandedText.startsWith(QStringLiteral("Siehe auch "))) << dialog.expandedText.toStdString();
        EXPECT_EQ(dialog.buttons, c.buttons);
        EXPECT_EQ(dialog.defaultButton, TMsgDlgBtn::mbOK);
    }
    // The lock is per command kind: the preview runs nothing, and locks nothing here.
    select({2});
    const size_t dialogs = archivePlace.ui.dialogs().size();
    window->ExecuteSelectedDocuments(cmdtPreview, QString(), false);
    EXPECT_EQ(archivePlace.ui.dialogs().size(), dialogs);
}

// Opening records the documents as recently opened; printing and own commands do not. The flags
// follow the archive; a failing program ends the walk with the window enabled.
TEST_F(DocOpenWindow, OnlyOpeningIsRecordedAndAFailureEndsTheWalk)
{
    archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET filename='/ablage/' || docid || '.txt'"));
    archive->SearchDocuments(QStringLiteral("ORDER BY docid"));
    QStringList ignored;
    const TDirWatchIgnoreFileHook previousHook =
        InstallDirWatchIgnoreFileHook([&](const QString& file) { ignored << file; });
    const auto restoreHook = qScopeGuard([&] { InstallDirWatchIgnoreFileHook(previousHook); });
    archivePlace.config.DwFileListEx = true;

    select({3, 1});
    window->ExecuteSelectedDocuments(cmdtPrint, QString(), false);
    EXPECT_EQ(runner->runs, (QStringList{"print:3", "print:1"}));
    EXPECT_EQ(ignored, (QStringList{"/ablage/3.txt", "/ablage/1.txt"}));
    EXPECT_TRUE(recentlyOpened().isEmpty());
    EXPECT_EQ(runner->flags.first(), std::make_pair(false, false));
    // The preview hands no file to a program, so the folder watch keeps seeing it.
    window->ExecuteSelectedDocuments(cmdtPreview, QString(), false);
    EXPECT_EQ(ignored.size(), 2);
    archivePlace.config.DwFileListEx = false;

    // Without the document type in the application database no own command runs.
    runner->runs.clear();
    window->ExecuteSelectedDocuments(cmdtOther, QStringLiteral("stempeln"), false);
    EXPECT_TRUE(runner->runs.isEmpty());

    window->ExecuteSelectedDocuments(cmdtOpen, QString(), false);
    EXPECT_EQ(runner->runs, (QStringList{"open:3", "open:1"}));
    ASSERT_EQ(recentlyOpened().size(), 2);
    EXPECT_TRUE(recentlyOpened().first().startsWith(QStringLiteral("3:"))) << recentlyOpened().first().toStdString();

    runner->runs.clear();
    runner->failOn = 3;
    window->setEnabled(false);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto noCursor = qScopeGuard([] {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    });
    EXPECT_ANY_THROW(window->ExecuteSelectedDocuments(cmdtOpen, QString(), false));
    EXPECT_EQ(runner->runs, QStringList{"open:3"});
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The own-command list: the type's visible commands other than new, open and print; empty in the
// trash, for a selection of two types, and while the application database stands on another
// type. A click runs the entry's command, which the type offers.
TEST_F(DocOpenWindow, OwnCommandListFollowsTheSelectedType)
{
    archivePlace.openApplDB();
    archivePlace.addDocumentType(QStringLiteral("Brief"), QStringLiteral("txt"), "F");
    archivePlace.addDocumentType(QStringLiteral("Foto"), QStringLiteral("jpg"), "F");
    TApplDatabase& appl = archivePlace.applDB;
    ASSERT_TRUE(appl.AddCmd("Brief", "open", "Öffnen", "xdg-open", "C", true, QString(), nullptr, false));
    ASSERT_TRUE(appl.AddCmd("Brief", "stempeln", "Stempeln", "stamp", "C", true, QString(), nullptr, false));
    ASSERT_TRUE(appl.AddCmd("Brief", "intern", "Intern", "x", "C", false, QString(), nullptr, false));
    ASSERT_TRUE(appl.AddCmd("Brief", "signieren", "Signieren", "sign", "C", true, QString(), nullptr, false));
    ASSERT_TRUE(appl.AddCmd("Foto", "drehen", "Drehen", "rotate", "C", true, QString(), nullptr, false));
    archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET applname='Foto' WHERE docid=4"));
    archive->SearchDocuments(QStringLiteral("ORDER BY docid"));

    const auto entries = [&] {
        window->MDocOtherCmdsPopup();
        QStringList captions;
        for (const QAction* a : window->MDocOtherCmds->actions())
            captions << a->text();
        return captions;
    };
    struct Case {
        const char* name;
        TZeMainDatasource source;
        QList<int> selected;
        const char* applName;  // the type the application database stands on
        QStringList captions;
    };
    const Case cases[] = {
        {"documents", zedsDoc, {1, 3}, "Brief", {"Signieren", "Stempeln"}},
        {"trash", zedsTrash, {1}, "Brief", {}},
        {"mixed types", zedsDoc, {1, 4}, "Brief", {}},
        {"other current type", zedsDoc, {1}, "Foto", {}},
        {"archived documents", zedsArch, {4}, "Foto", {"Drehen"}},
    };
    for (const Case& c : cases) {
        window->StoreMainDatasource(c.source);
        select(c.selected);
        ASSERT_TRUE(appl.LocateApplication(QLatin1String(c.applName)));
        const QStringList got = entries();
        EXPECT_EQ(got, c.captions) << c.name << ": " << got.join(u',').toStdString();
        EXPECT_EQ(window->OtherCmds().size(), size_t(c.captions.size())) << c.name;
    }

    window->StoreMainDatasource(zedsDoc);
    select({1});
    ASSERT_TRUE(appl.LocateApplication(QStringLiteral("Brief")));
    ASSERT_EQ(entries().size(), 2);
    window->MDocOtherCmds->actions().at(1)->trigger();
    EXPECT_EQ(runner->runs, QStringList{"stempeln:1"});
    EXPECT_TRUE(recentlyOpened().isEmpty());
}

// "opendocument": mode 2 nothing; braces look up docguid, a number docid, other text nothing; a
// document only among the archived ones is found there. An archive name that is not a plain file
// name does nothing but log it.
TEST_F(DocOpenWindow, MacroOpenDocumentFindsTheFile)
{
    QStringList opened;
    const DesktopUrlOpener previous =
        InstallDesktopUrlOpener([&](const QUrl& url) { return opened << url.toLocalFile(), true; });
    const auto restore = qScopeGuard([&] { InstallDesktopUrlOpener(previous); });
    const QString guid = QStringLiteral("{5A0E1C2B-3D4F-4A5B-8C6D-7E8F9A0B1C2D}");
    const QString file1 = path(QStringLiteral("eins.txt"));
    const QString file9 = path(QStringLiteral("neun.txt"));
    for (const QString& f : {file1, file9}) {
        QFile out(f);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    TFDConnection& db = archive->Connection();
    db.ExecSQL(QStringLiteral("UPDATE document SET filename=:parFile, docguid=:parGuid WHERE docid=1"), {file1, guid});
    db.ExecSQL(QStringLiteral("INSERT INTO docarch (docid, applname, doctype, name, filename) "
                              "VALUES (9, 'Brief', 'O', 'Alt', :parFile)"),
               {file9});
    const QString archiveName = QStringLiteral("Archiv.zesl");
    struct Case {
        QStringList apiCmds;
        QString opened;
    };
    const Case cases[] = {
        {{"opendocument", archiveName, "1", "2"}, {}},
        {{"opendocument", archiveName, guid}, file1},
        {{"opendocument", archiveName, "1"}, file1},
        {{"opendocument", archiveName, "1 OR 1=1"}, {}},
        {{"opendocument", archiveName, "{x}' OR '1'='1"}, {}},
        {{"opendocument", archiveName, "9", "1"}, file9},
        {{"opendocument", "../Archiv.zesl", "1"}, {}},
    };
    for (const Case& c : cases) {
        opened.clear();
        window->MacroOpenDocument(c.apiCmds);
        EXPECT_EQ(opened, c.opened.isEmpty() ? QStringList() : QStringList{c.opened}) << c.apiCmds.join(u'|').toStdString();
    }
    EXPECT_TRUE(archivePlace.ui.errorLogLines().join(u'\n').contains(QStringLiteral("\"../Archiv.zesl\"")))
        << archivePlace.ui.errorLogLines().join(u'\n').toStdString();
    // An archive item given but empty is no plain name either.
    const qsizetype logLines = archivePlace.ui.errorLogLines().size();
    window->MacroOpenDocument({"opendocument", "", "1"});
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(archivePlace.ui.errorLogLines().size(), logLines + 1);
    EXPECT_TRUE(archivePlace.ui.errorLogLines().back().contains(QStringLiteral("\"\""))) << archivePlace.ui.errorLogLines().back().toStdString();
    EXPECT_ANY_THROW(window->MacroOpenDocument({"opendocument", archiveName, "1", "zwei"}));
}

// An archived document's file may not be changed: its program opens it read-only.
TEST_F(DocOpenWindow, ArchivedDocumentsOpenReadOnly)
{
    archive->Connection().ExecSQL(
        QStringLiteral("INSERT INTO docarch (docid, applname, doctype, name) VALUES (9, 'Brief', 'O', 'Alt')"));
    select({1});
    window->ExecuteSelectedDocuments(cmdtPrint, QString(), false);
    archive->SetDocTableSource(dtsDocArchive);
    archive->SearchDocuments(QStringLiteral("ORDER BY docid"));
    select({9});
    window->ExecuteSelectedDocuments(cmdtPrint, QString(), false);
    EXPECT_EQ(runner->runs, (QStringList{"print:1", "print:9"}));
    EXPECT_EQ(runner->flags, (QList<std::pair<bool, bool>>{{false, false}, {true, false}}));
}

// Audit-proof mode hands the flag on for a document without a queued system task only.
TEST_F(DocOpenWindow, AuditProofFlagFollowsTheModeAndTheSystemTasks)
{
    archive->WriteOption(QStringLiteral("WORM-Mode"), QStringLiteral("AuditProof"));
    archive->Close();
    archive->Open();
    ASSERT_TRUE(archive->HasGoBDMode());
    TFDConnection& db = archive->Connection();
    db.ExecSQL(QStringLiteral("DELETE FROM tmpsystask"));
    db.ExecSQL(QStringLiteral("INSERT INTO tmpsystask (tblguid, docid, tasktype, trycount, ownername) "
                              "VALUES ('{0B6F7C2A-1111-4A5B-8C6D-7E8F9A0B1C2D}', 2, 1100, 0, 'maria')"));
    archive->SearchDocuments(QStringLiteral("ORDER BY docid"));
    select({1, 2});
    window->ExecuteSelectedDocuments(cmdtPrint, QString(), false);
    EXPECT_EQ(runner->runs, (QStringList{"print:1", "print:2"}));
    ASSERT_EQ(runner->flags.size(), 2);
    EXPECT_TRUE(runner->flags.at(0).second);
    EXPECT_FALSE(runner->flags.at(1).second);
}

// Yes to another archive opens it from the archives folder and then the document there.
TEST_F(DocOpenWindow, MacroOpenDocumentChangesToTheNamedArchive)
{
    const QString file1 = path(QStringLiteral("eins.txt"));
    QFile out(file1);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.close();
    archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET filename=:parFile WHERE docid=1"), {file1});
    const QString folder = Configuration()->DataPathArchives();
    QDir().mkpath(folder);
    const QString second = folder + QStringLiteral("Zweites.zesl");
    ASSERT_TRUE(QFile::copy(archivePlace.fileName, second));
    TMemIniFile layout(folder + QStringLiteral("Zweites.lay"));
    layout.WriteString(QStringLiteral("FormMain.PanelSearchFields"), QStringLiteral("ZeLayCompo_SearchFields_10_1"),
                       QStringLiteral("TEdit,10,96,56,150,21,,Doc,name"));
    layout.UpdateFile();

    QStringList opened;
    const DesktopUrlOpener previous =
        InstallDesktopUrlOpener([&](const QUrl& url) { return opened << url.toLocalFile(), true; });
    const auto restore = qScopeGuard([&] { InstallDesktopUrlOpener(previous); });
    archivePlace.ui.answer(mrYes);
    window->MacroOpenDocument({"opendocument", "Zweites.zesl", "1"});
    EXPECT_EQ(archive->DBFileName(), second);
    EXPECT_EQ(opened, QStringList{file1});
}

// The deferred message of an edit that cannot be closed, and the question before another
// archive: No leaves everything as it is.
TEST_F(DocOpenWindow, MacroOpenDocumentStopsBeforeItOpens)
{
    QStringList opened;
    const DesktopUrlOpener previous =
        InstallDesktopUrlOpener([&](const QUrl& url) { return opened << url.toLocalFile(), true; });
    const auto restore = qScopeGuard([&] { InstallDesktopUrlOpener(previous); });

    archive->QueryDoc().Edit();
    archive->QueryDoc().FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("offen"));
    window->MacroOpenDocument({"opendocument", "Archiv.zesl", "1"});
    QCoreApplication::sendPostedEvents(window.get());
    ASSERT_NE(window->LastThreadError(), nullptr);
    EXPECT_EQ(window->LastThreadError()->Text(), QStringLiteral("OpenDocument konnte nicht ausgeführt werden."));
    archive->QueryDoc().Cancel();

    const size_t dialogs = archivePlace.ui.dialogs().size();
    archivePlace.ui.answer(mrNo);
    window->MacroOpenDocument({"opendocument", "Andere.zesl", "1"});
    ASSERT_EQ(archivePlace.ui.dialogs().size(), dialogs + 1);
    EXPECT_EQ(archivePlace.ui.dialogs().back().text, QStringLiteral("Jetzt zum Archiv \"Andere.zesl\" wechseln?"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(QFileInfo(archive->DBFileName()).fileName(), QStringLiteral("Archiv.zesl"));
}

// A macro file per selected document; a missing one raises before any document is touched.
TEST_F(DocOpenWindow, MacroFileRunsOncePerSelectedDocument)
{
    QStringList runs;
    const TMacroFileRunner previous = InstallMacroFileRunner([&](const QString& file, bool) {
        runs << QFileInfo(file).fileName() + u':' + QString::number(archive->CurrDocID());
        return QStringLiteral("verworfen");
    });
    const auto restore = qScopeGuard([&] { InstallMacroFileRunner(previous); });
    select({4, 2});
    EXPECT_EQ(test::errorOf([&] { window->ExecuteMacroSelectedDocuments(path(QStringLiteral("fehlt.zeac"))); }),
              QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(path(QStringLiteral("fehlt.zeac"))));
    EXPECT_TRUE(runs.isEmpty());

    const QString macro = path(QStringLiteral("stempel.zeac"));
    QFile file(macro);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    window->ExecuteMacroSelectedDocuments(macro);
    EXPECT_EQ(runs, (QStringList{"stempel.zeac:4", "stempel.zeac:2"}));
}

// A selected group row of a grouped grid is no document: the walk still reaches every selected
// document.
TEST_F(DocOpenWindow, SelectedGroupRowsAreNoDocuments)
{
    TGridTableView& view = window->MainGrid().tvDocument();
    view.SetLoadAllRecords(true, false);
    archive->SearchDocuments(QStringLiteral("ORDER BY docid"));
    ASSERT_TRUE(view.GroupBy(*view.ColumnByFieldName(QStringLiteral("project"))));
    const auto ungroup = qScopeGuard([&view] { view.UngroupAll(); });
    view.ClearRowSelection();
    view.selectionModel()->select(view.Proxy()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    for (int docID : {4, 2}) {
        const QModelIndex row = view.FindRowByKey(docID);
        ASSERT_TRUE(row.isValid()) << docID;
        view.SelectRow(row);
    }
    ASSERT_EQ(window->SelectedDocumentCount(), 2);
    window->ExecuteSelectedDocuments(cmdtOpen, QString(), true);
    EXPECT_EQ(runner->runs, (QStringList{"open:4", "open:2"}));
}

// The print dialog: Cancel prints nothing, OK prints the selection.
TEST_F(DocOpenWindow, PrintDialogComesFirst)
{
    bool accept = false;
    const PrinterSetupHandler previous =
        InstallPrinterSetupHandler([&](QPrinter&, QWidget*, bool withDialog) { return withDialog && accept; });
    const auto restore = qScopeGuard([&] { InstallPrinterSetupHandler(previous); });
    select({2});
    window->ActDocPrintExecute();
    EXPECT_TRUE(runner->runs.isEmpty());
    accept = true;
    window->ActDocPrintExecute();
    EXPECT_EQ(runner->runs, QStringList{"print:2"});
}

// Only the printer chosen in the print dialog is used, so the dialog offers neither printing to a
// file nor a page range, collating or page setup.
TEST_F(DocOpenWindow, PrintDialogOffersOnlyThePrinter)
{
    select({2});
    std::optional<QAbstractPrintDialog::PrintDialogOptions> options;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        options = dialog->options();
        dialog->reject();
    });
    window->ActDocPrintExecute();
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(*options, QAbstractPrintDialog::PrintDialogOptions{}) << options->toInt();
    EXPECT_TRUE(runner->runs.isEmpty());
}

// The folder command shows the current document's folder; without a file manager on the session
// bus the desktop opens the folder.
TEST_F(DocOpenWindow, FolderCommandOpensTheDocumentsFolder)
{
    const QString file = path(QStringLiteral("Ablage/brief.txt"));
    QDir().mkpath(path(QStringLiteral("Ablage")));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.close();
    archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET filename=:parFile WHERE docid=3"), {file});
    archive->SearchDocuments(QStringLiteral("ORDER BY docid"));
    select({3});
    QStringList opened;
    const DesktopUrlOpener previous =
        InstallDesktopUrlOpener([&](const QUrl& url) { return opened << url.toLocalFile(), true; });
    const auto restore = qScopeGuard([&] { InstallDesktopUrlOpener(previous); });
    const test::ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", QStringLiteral("unix:path=/nonexistent"));
    window->ActDocOpenFolderExecute();
    EXPECT_EQ(opened, QStringList{path(QStringLiteral("Ablage"))});

    // A file that is gone is named in a message; nothing opens, not even the folder.
    opened.clear();
    ASSERT_TRUE(QFile::remove(file));
    const size_t dialogs = archivePlace.ui.dialogs().size();
    window->ActDocOpenFolderExecute();
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(archivePlace.ui.dialogs().size(), dialogs + 1);
    EXPECT_EQ(archivePlace.ui.dialogs().back().text, QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(file));
}

// The open command's hint: the locked notice while it is disabled with a document selected, the
// previous hint again once it is enabled.
TEST_F(DocOpenWindow, OpenHintTellsWhyOpeningIsDisabled)
{
    QAction* open = window->MainActionList->Find(QStringLiteral("ActDocOpen"));
    const QString own = QStringLiteral("Öffnet das Dokument");
    const QString locked = QStringLiteral("Der Dokumenttyp erlaubt kein Öffnen oder das Dokument ist derzeit gesperrt.");
    window->BarManager->SetItemHint(open, own);
    window->MainGrid().tvDocument().ClearRowSelection();
    open->setEnabled(false);
    EXPECT_EQ(TBarManager::ItemHint(open), own);
    select({1});
    EXPECT_EQ(TBarManager::ItemHint(open), locked);
    open->setEnabled(true);
    EXPECT_EQ(TBarManager::ItemHint(open), own);

    // A data-source change while locked sets its own hint first and enables the command after:
    // that hint stays.
    const QString todo = QStringLiteral("Öffnet die verknüpften Dokumente");
    open->setEnabled(false);
    ASSERT_EQ(TBarManager::ItemHint(open), locked);
    window->BarManager->SetItemHint(open, todo);
    open->setEnabled(true);
    EXPECT_EQ(TBarManager::ItemHint(open), todo);
}

TEST(DocOpenRules, LockNamesAndPlainArchiveNames)
{
    EXPECT_EQ(DocCommandLockName(cmdtOpen), QStringLiteral("ActDocOpen"));
    EXPECT_EQ(DocCommandLockName(cmdtOther), QStringLiteral("MDocOtherCmds"));
    EXPECT_TRUE(DocCommandLockName(cmdtNew).isEmpty());
    for (const char* name : {"", ".", "..", "a/b.zesl", "a\\b.zesl", "/etc/passwd"})
        EXPECT_FALSE(IsPlainArchiveFileName(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(IsPlainArchiveFileName(QStringLiteral("Archiv 2.zesl")));

    const TMacroOpenDocumentArgs defaults = ReadMacroOpenDocumentArgs({"opendocument"}, 7, "Archiv.zesl");
    EXPECT_EQ(defaults.Mode, 1);
    EXPECT_EQ(defaults.Document, QStringLiteral("7"));
    EXPECT_EQ(defaults.ArchiveName, QStringLiteral("Archiv.zesl"));
}

}  // namespace
}  // namespace zv
