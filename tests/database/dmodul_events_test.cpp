// The module's event handlers, called directly: one table of event -> handler -> effect on a
// recording main window, run with and without a main window, then the before/after pair of the
// archive's queries and the document data source.

#include <gtest/gtest.h>

#include <functional>

#include <QCursor>
#include <QGuiApplication>

#include "database/application/appl_database.h"
#include "database/dmodul.h"
#include "database/module_hooks.h"
#include "foundation/addresses.h"
#include "foundation/settings/configuration.h"
#include "foundation/task_message_dlg.h"
#include "tests/database/dmodul_support.h"

namespace zv {
namespace {

using test::ModuleEnvironment;

// Stands in for the program's command runner and starts nothing. It writes into the same list as
// the recording main window, so commands and window calls can be compared in one order. The list
// is held by reference and must outlive the runner.
class RecordingRunner : public TZeApplication {
public:
    explicit RecordingRunner(QStringList& calls) : m_calls(calls) {}
    void Execute(const QString& cmdName, bool readOnly, bool auditProof) override
    {
        // The flags are written as 0 or 1, so "print" with both flags false gives
        // "Execute(print|0|0)".
        m_calls << QStringLiteral("Execute(%1|%2|%3)").arg(cmdName).arg(readOnly).arg(auditProof);
    }
    void ExecuteDocVersion(int, const QString& cmdName, bool, bool) override
    {
        // Only the command name is kept; a test that cares about the number or the flags has to
        // extend this text.
        m_calls << QStringLiteral("ExecuteDocVersion(%1)").arg(cmdName);
    }
    void ExecuteAssociatedFile(const QString& cmdName, const QString&, bool, bool) override
    {
        m_calls << QStringLiteral("ExecuteAssociatedFile(%1)").arg(cmdName);
    }
    QString ExecInfo() const override { return {}; }

private:
    QStringList& m_calls;
};

// Members are public so that the case table can reach them.
class DModulEvents : public ::testing::Test {
public:
    void SetUp() override
    {
        // The hooks go in before the module is created. Each install call returns the hook it
        // replaces, which is kept so that TearDown can put it back.
        m_runnerFactory = InstallZeApplicationFactory([this](TApplDatabase&, IModuleArchive*) {
            return std::make_unique<RecordingRunner>(main.calls);
        });
        // Reads scriptResult at the time of the call, so a case can choose the script's answer
        // just before it fires the event. Of the parameters only the count is recorded.
        m_scripts = InstallEventScriptCaller([this](const QString& name, const QVariantList& params) {
            main.calls << QStringLiteral("Script(%1|%2)").arg(name).arg(params.size());
            return scriptResult;
        });
        m_ignore = InstallDirWatchIgnoreFileHook([this](const QString& file) { main.calls << "IgnoreFile(" + file + ")"; });
        // The two expanders use different brackets, so the result shows which one ran: "<...>" for
        // macros, "[...]" for data text.
        m_expander = InstallMacroLineExpander([](const QString& line) { return "<" + line + ">"; });
        m_dataExpander = InstallDataLineExpander([](const QString& text) { return "[" + text + "]"; });
        m_privateVariables = InstallPrivateVariableSetter(
            [this](const QString& name, const QString& value) { main.calls << "PrivVar(" + name + "=" + value + ")"; });
        module = env.create(true);
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_NE(env.archive(), nullptr);

        conn.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        // A database file of its own in the test directory, apart from the archive's, gives the
        // handlers real queries to look at.
        conn.Params().SetValue(QStringLiteral("Database"), env.dir.filePath(QStringLiteral("rows.zesl")));
        conn.Open();
        conn.ExecSQL(QStringLiteral("CREATE TABLE rows (id INTEGER PRIMARY KEY, name TEXT(20))"));
        // The number of rows matters: the contact case expects a cached count of 3, and the data
        // source tests move forward twice.
        for (int id = 1; id <= 3; ++id)
            conn.ExecSQL(QStringLiteral("INSERT INTO rows (id, name) VALUES (:id, 'Zeile')"), {id});
        openRows.SetConnection(&conn);
        openRows.SetSQL(QStringLiteral("SELECT * FROM rows"));
        openRows.Open();
        // Set up like openRows but never opened, so it stands for a query that has no result set.
        closedRows.SetConnection(&conn);
        closedRows.SetSQL(QStringLiteral("SELECT * FROM rows"));
        // Comes last so that window calls made while the module is being created are not recorded.
        // The data source tests compare main.calls without clearing it first and rely on this.
        m_previousMain = InstallMainWindowOps(&main);
    }
    void TearDown() override
    {
        InstallMainWindowOps(m_previousMain);
        // The module goes while the hooks are still in place and main is still alive, because its
        // runner may refer to main.calls. Only then are the hooks put back; left installed, those
        // that capture this fixture would point to a destroyed object.
        module.reset();
        InstallZeApplicationFactory(m_runnerFactory);
        InstallEventScriptCaller(m_scripts);
        InstallDirWatchIgnoreFileHook(m_ignore);
        InstallMacroLineExpander(m_expander);
        InstallDataLineExpander(m_dataExpander);
        InstallPrivateVariableSetter(m_privateVariables);
        // The flag is global, so a value left by one test would reach the next.
        NoteTextModified = false;
    }

    // The override cursor is null when none is set. Qt keeps these cursors on a stack, so this
    // stays true until every one that was set has been restored.
    static bool busy() { return QGuiApplication::overrideCursor() != nullptr; }

    // These three serve as the sender of an event. Some handlers decide by it: the same "print"
    // command runs for the archive and is ignored for the other two.
    TCustomZeDatabase* archiveDb() { return &env.archive()->db; }
    TCustomZeDatabase* contactDb() { return &env.contact()->db; }
    TCustomZeDatabase* applDb() { return &module->ApplDatabase(); }

    // Members are destroyed in reverse order, so the queries go before their connection, and the
    // connection before the environment with the directory that holds its file.
    ModuleEnvironment env;
    std::unique_ptr<TDModul> module;
    test::RecordingMainWindow main;
    TEventScriptResult scriptResult;
    TFDConnection conn;
    TFDQuery openRows;
    TFDQuery closedRows;

private:
    TZeApplicationFactory m_runnerFactory;
    TEventScriptCaller m_scripts;
    TDirWatchIgnoreFileHook m_ignore;
    TMacroLineExpander m_expander;
    TMacroLineExpander m_dataExpander;
    TPrivateVariableSetter m_privateVariables;
    // Null by default because TearDown also runs when SetUp stops early, before the previous
    // window has been stored.
    IMainWindowOps* m_previousMain = nullptr;
};

// What a handler does to the busy cursor. Busy means it sets the cursor and leaves it on, Normal
// means it finds the cursor on and takes it away, and Unchanged means it is off before and after.
enum class Cursor { Unchanged, Busy, Normal };

struct HandlerCase {
    // Shown when a check fails, but also compared as text in the run without a main window, so
    // renaming "protected action" or "document type posted or deleted" needs the same change
    // there.
    const char* name;
    std::function<void(DModulEvents&)> call;
    QStringList effects;  // with a main window, in order
    // False for effects that come through hooks or out parameters, which must appear even when no
    // main window is installed.
    bool needsMainWindow;
    Cursor cursor = Cursor::Unchanged;
};

// Handlers whose result travels in an out parameter add it as a last effect "result=...".
QString result(bool value)
{
    return QStringLiteral("result=%1").arg(value);
}

// Fires one command event and records its out value after whatever the handler did. The out value
// starts as false, so "result=1" proves that the handler set it. The two parameters sent are the 2
// in "Script(OnBeforePost|2)".
void executeCommand(DModulEvents& f, TCustomZeDatabase* sender, bool scripting, bool allowed, const QString& name)
{
    // The setting belongs to the shared configuration, so it is set on every call and no case
    // depends on the one before it.
    Configuration()->AllowEventScripting = allowed;
    bool scriptOk = false;
    f.module->ZeDBExecuteCommand(sender, scripting, name, {1, "zwei"}, scriptOk);
    f.main.calls << result(scriptOk);
}

const std::vector<HandlerCase>& handlerCases()
{
    // Built once and used by both runs. The lambdas capture nothing and get the fixture as an
    // argument, because each test has a new fixture while the table stays.
    static const std::vector<HandlerCase> cases = {
        {"macro expansion",
         [](DModulEvents& f) {
             // A start value that differs from the expected one, so a handler that leaves the
             // argument alone fails the case.
             QString value = "alt";
             f.module->ZeDBConvertCmdStr(f.archiveDb(), "{Doc:Name}", value);
             f.main.calls << "value=" + value;
         },
         {"value=<{Doc:Name}>"}, false},
        {"outside text goes to the data expander, never to the macro one",
         [](DModulEvents& f) {
             QString value = "alt";
             f.module->ZeDBConvertDataStr(f.archiveDb(), "{Doc:Name}", value);
             f.main.calls << "value=" + value;
         },
         {"value=[{Doc:Name}]"}, false},
        {"a private variable is stored as it stands, never expanded",
         [](DModulEvents& f) {
             bool stored = false;
             f.module->ZeDBSetPrivVar(f.archiveDb(), "1", "a}{Exec:rm}", stored);
             f.main.calls << result(stored);
         },
         {"PrivVar(1=a}{Exec:rm})", "result=1"}, false},
        {"without a setter of private variables the value is reported as not stored",
         [](DModulEvents& f) {
             const TPrivateVariableSetter setter = InstallPrivateVariableSetter(nullptr);
             // Starts as true, the opposite of the expected result, so 0 can only come from the
             // handler.
             bool stored = true;
             f.module->ZeDBSetPrivVar(f.archiveDb(), "1", "a", stored);
             // Put back at once, because all cases of a run share one fixture.
             InstallPrivateVariableSetter(setter);
             f.main.calls << result(stored);
         },
         {"result=0"}, false},
        {"command of the archive runs as document-type command",
         [](DModulEvents& f) { executeCommand(f, f.archiveDb(), false, true, "print"); },
         {"Execute(print|0|0)", "result=1"}, false},
        {"command of the contact database is ignored",
         [](DModulEvents& f) { executeCommand(f, f.contactDb(), false, true, "print"); }, {"result=1"}, false},
        {"command of the application database is ignored",
         [](DModulEvents& f) { executeCommand(f, f.applDb(), false, true, "print"); }, {"result=1"}, false},
        {"script cancels",
         [](DModulEvents& f) {
             // The script is found and refuses, which reaches the database as result 0.
             f.scriptResult = {true, false, 0, true};
             executeCommand(f, f.archiveDb(), true, true, "OnBeforePost");
         },
         {"Script(OnBeforePost|2)", "result=0"}, false},
        {"script goes on",
         [](DModulEvents& f) {
             // Sent by the contact database on purpose: its plain commands are ignored, but its
             // script events do run.
             f.scriptResult = {true, true, 0, false};
             executeCommand(f, f.contactDb(), true, true, "OnBeforePost");
         },
         {"Script(OnBeforePost|2)", "result=1"}, false},
        {"no script function of that name",
         [](DModulEvents& f) {
             // Differs from the cancelling case only in the first value. With true there the
             // result is 0, with false it is 1, so a missing script function never blocks the
             // action.
             f.scriptResult = {false, false, 0, true};
             executeCommand(f, f.archiveDb(), true, true, "OnMissing");
         },
         {"Script(OnMissing|2)", "result=1"}, false},
        {"event scripting off",
         [](DModulEvents& f) {
             // The same answer that cancels above, yet the result is 1 and no "Script(...)" entry
             // appears: with the setting off, the script caller is not even asked.
             f.scriptResult = {true, false, 0, true};
             executeCommand(f, f.archiveDb(), true, false, "OnBeforePost");
         },
         {"result=1"}, false},
        {"protected action",
         [](DModulEvents& f) {
             f.main.protectedActions = {"ActDocDelete"};
             bool value = false;
             f.module->GetActionProtect(f.applDb(), "ActDocDelete", value);
             f.main.calls << result(value);
         },
         {"ActionIsProtected(ActDocDelete)", "result=1"}, true},
        {"hint popup",
         [](DModulEvents& f) { f.module->ZeDBShowHintPopup(f.archiveDb(), "Gespeichert"); },
         {"ShowHintPopup(Gespeichert|20,20|w=300|clInfoBk|2000ms)"}, true},
        {"pick list changed",
         [](DModulEvents& f) { f.module->AdaptableDBAfterPickListChanged(&f.env.contact()->db, nullptr); },
         {"PickListChanged(null)"}, true},
        {"document type posted or deleted",
         [](DModulEvents& f) {
             // Cleared first, so "modified=1" shows that the handler set it.
             f.module->ApplTableModified = false;
             f.module->ApplDatabaseTableApplModified(f.module->ApplDatabase().TableAppl());
             f.main.calls << QStringLiteral("modified=%1").arg(f.module->ApplTableModified);
         },
         {"LoadApplCoboxItems", "modified=1"}, true},
        {"scheduler query starts",
         [](DModulEvents& f) {
             // The query passed in decides: the scheduler query brings status text and busy
             // cursor, while TableAppl in the next case brings neither.
             f.module->ApplDatabaseBeforeExecuteQuery(f.applDb(), &f.module->ApplDatabase().QueryScheduler(),
                                                         semOpen);
         },
         {"WriteStatusBar(Aufgaben Datenbank wird durchsucht...|log=0|important=0|pm=1)"}, true, Cursor::Busy},
        {"other query of the application database starts",
         [](DModulEvents& f) {
             f.module->ApplDatabaseBeforeExecuteQuery(f.applDb(), &f.module->ApplDatabase().TableAppl(),
                                                         semOpen);
         },
         {}, true},
        {"scheduler query ends",
         [](DModulEvents& f) {
             f.module->ApplDatabaseAfterExecuteQuery(f.applDb(), &f.module->ApplDatabase().QueryScheduler(),
                                                        semOpen);
         },
         {"ShowApplicationHint", "UpdateMainGridInfo(1)"}, true, Cursor::Normal},
        {"other query of the application database ends",
         [](DModulEvents& f) {
             // No effect and no cursor change, so the end of this query cannot take away a busy
             // cursor that its start never set.
             f.module->ApplDatabaseAfterExecuteQuery(f.applDb(), &f.module->ApplDatabase().TableAppl(),
                                                        semOpen);
         },
         {}, true},
        {"contact query starts",
         [](DModulEvents& f) { f.module->ContactDBBeforeExecuteQuery(f.contactDb(), &f.closedRows, semOpen); },
         {"WriteStatusBar(Datenbank wird durchsucht...|log=0|important=0|pm=1)"}, true, Cursor::Busy},
        {"contact query ends in the contact view",
         [](DModulEvents& f) {
             // Both test runs that need a view start from zedsDoc, so only this case sets the
             // contact view. In the document view the handler reports the row count instead, here
             // the 3 rows of openRows.
             f.main.mainDataSource = zedsCont;
             f.module->ContactDBAfterExecuteQuery(f.contactDb(), &f.openRows, semOpen);
         },
         {"ShowApplicationHint", "UpdateMainGridInfo(1)"}, true, Cursor::Normal},
        {"contact query ends in the document view",
         [](DModulEvents& f) { f.module->ContactDBAfterExecuteQuery(f.contactDb(), &f.openRows, semOpen); },
         {"ShowApplicationHint", "SetCachedContactCount(3)"}, true, Cursor::Normal},
        {"contact command ends without rows",
         [](DModulEvents& f) { f.module->ContactDBAfterExecuteQuery(f.contactDb(), &f.closedRows, semExecSQL); },
         {"ShowApplicationHint"}, true, Cursor::Normal},
        {"archive query starts",
         [](DModulEvents& f) { f.module->DocArchiveBeforeExecuteQuery(f.archiveDb(), &f.closedRows, semOpen); },
         {"WriteStatusBar(Datenbank wird durchsucht...|log=0|important=0|pm=1)"}, true, Cursor::Busy},
        {"archive query ends",
         [](DModulEvents& f) { f.module->DocArchiveAfterExecuteQuery(f.archiveDb(), &f.openRows, semOpen); },
         {"ShowApplicationHint", "UpdateMainGridInfo(1)"}, true, Cursor::Normal},
        {"archive command ends",
         [](DModulEvents& f) {
             // A command returns no rows, so the grid update that follows an opened query is left
             // out.
             f.module->DocArchiveAfterExecuteQuery(f.archiveDb(), &f.closedRows, semExecSQL);
         },
         {"ShowApplicationHint"}, true, Cursor::Normal},
        {"documents added to the search",
         [](DModulEvents& f) { f.module->DocArchiveAfterAddDocsToSearch(f.archiveDb(), "3,5,8"); },
         {"SelectDocumentNodes(3,5,8|1)"}, true},
        {"import finished",
         [](DModulEvents& f) { f.module->DocArchiveAfterImportDocuments(f.archiveDb(), "3,5"); },
         {"UpdatePreview(0)", "UpdateMainGridInfo(1)"}, true},
        {"file created",
         [](DModulEvents& f) { f.module->DocArchiveAfterFileCreate(f.archiveDb(), "/tmp/a.pdf"); },
         {"UpdatePreview(0)"}, true},
        {"caption changed", [](DModulEvents& f) { f.module->DocArchiveCaptionChange(f.archiveDb()); },
         {"SetMainFormCaption"}, true},
        {"document table changed",
         [](DModulEvents& f) { f.module->DocArchiveChangeDocTableSource(f.archiveDb(), dtsDocTrash); },
         {"DocArchiveChangeDocTableSource(sender|doctrash)"}, true},
        {"file the archive writes is ignored by the folder watch",
         [](DModulEvents& f) { f.module->DocArchiveDirWatchAddIgnoredFile(f.archiveDb(), "/daten/neu.pdf"); },
         {"IgnoreFile(/daten/neu.pdf)"}, false},
        {"important status text",
         [](DModulEvents& f) { f.module->DocArchiveWriteStatusBar(f.archiveDb(), "!Fehler"); },
         {"WriteStatusBar(Fehler|log=0|important=1|pm=1)"}, true},
        {"exclamation mark at the end is text",
         [](DModulEvents& f) { f.module->DocArchiveWriteStatusBar(f.archiveDb(), "Text!"); },
         {"WriteStatusBar(Text!|log=0|important=0|pm=1)"}, true},
        {"exclamation mark alone",
         [](DModulEvents& f) { f.module->DocArchiveWriteStatusBar(f.archiveDb(), "!"); },
         {"WriteStatusBar(|log=0|important=1|pm=1)"}, true},
        {"empty handlers",
         [](DModulEvents& f) {
             // Called in a row, these must add no entry and leave the cursor alone. A handler that
             // gains an effect needs a case of its own.
             TDModul& m = *f.module;
             m.DocArchiveAfterConnect(f.archiveDb());
             m.DocArchiveAfterCloseConnection(f.archiveDb());
             m.DocArchiveBeforePostDocument(f.openRows);
             m.DocArchiveCreateNewDocument(f.archiveDb());
             m.DocArchiveGridSelectFocusedRow(f.archiveDb(), true);
         },
         {}, true},
    };
    return cases;
}

// Runs all cases on one fixture. Each round brings the view, the cursor and the recorded calls to
// a known state, calls the handler and compares the whole list, so a missing, extra or reordered
// call fails.
TEST_F(DModulEvents, EachHandlerCallsWhatItsEventAsks)
{
    for (const HandlerCase& c : handlerCases()) {
        SCOPED_TRACE(c.name);
        main.calls.clear();
        main.mainDataSource = zedsDoc;
        // The after-events of queries find the busy cursor of their before-event.
        if (c.cursor == Cursor::Normal)
            module->ContactDBBeforeExecuteQuery(contactDb(), &closedRows, semOpen);
        // Stops the whole test, because a cursor left over from an earlier case would make the
        // later cursor checks meaningless.
        ASSERT_EQ(busy(), c.cursor == Cursor::Normal);
        // Drops the status bar entry of the before-event just sent, so that only the case's own
        // entries are compared.
        main.calls.clear();
        c.call(*this);
        EXPECT_EQ(main.calls, c.effects);
        EXPECT_EQ(busy(), c.cursor == Cursor::Busy);
        // Takes away the busy cursor that a Busy case leaves behind; otherwise the check at the
        // start of the next round would fail.
        module->ContactDBAfterExecuteQuery(contactDb(), &closedRows, semOpen);
    }
}

TEST_F(DModulEvents, WithoutAMainWindowTheMainWindowHandlersDoNothing)
{
    // TearDown installs the earlier window again, so nothing has to be put back here. The main
    // object stays alive and still collects what hooks and cases write to main.calls.
    InstallMainWindowOps(nullptr);
    for (const HandlerCase& c : handlerCases()) {
        SCOPED_TRACE(c.name);
        main.calls.clear();
        module->ApplTableModified = false;
        c.call(*this);
        // Effects that need the window vanish completely; those from hooks and out parameters must
        // stay exactly the same.
        QStringList expected = c.needsMainWindow ? QStringList() : c.effects;
        // The out values stay what the database passed in.
        if (QString(c.name) == "protected action")
            expected = {"result=0"};
        if (QString(c.name) == "document type posted or deleted")
            expected = {"modified=0"};
        EXPECT_EQ(main.calls, expected);
        // Holds for the Busy cases too. A handler that set the cursor without a window would leave
        // it on for the following cases.
        EXPECT_FALSE(busy());
    }
}

// ---------------------------------------------------------------- the document data source

class DModulDocDataSource : public DModulEvents {
protected:
    void SetUp() override
    {
        // Has to come first, since it creates the archive that owns queryDoc and opens the
        // connection used below.
        DModulEvents::SetUp();
        queryDoc().SetConnection(&conn);
        // The fixed order makes each Next a move to a known record: 1, 2, 3.
        queryDoc().SetSQL(QStringLiteral("SELECT * FROM rows ORDER BY id"));
    }
    TFDQuery& queryDoc() { return env.archive()->appl.queryDoc; }
};

TEST_F(DModulDocDataSource, ScrollingClearsTheNoteFlagEditingAFieldDoesNot)
{
    queryDoc().Open();
    // Set after Open, so that a data change raised by opening the query cannot affect the check.
    NoteTextModified = true;
    queryDoc().Edit();
    // This changes data without leaving the record, so a note being typed must still count as
    // modified.
    queryDoc().FieldByName("name").SetAsString("geändert");
    EXPECT_TRUE(NoteTextModified);
    queryDoc().Cancel();
    // Set again because the test makes no claim about what Cancel does to the flag.
    NoteTextModified = true;
    queryDoc().Next();
    EXPECT_FALSE(NoteTextModified);
}

TEST_F(DModulDocDataSource, RebuildingTheDocumentQueryKeepsTheNoteFlagUntilTheQueryEnds)
{
    NoteTextModified = true;
    // The before-event takes the handler off the data source. While it is off, opening the query
    // and moving in it cannot clear the flag, so an unsaved note is not forgotten during a
    // rebuild.
    module->DocArchiveBeforeExecuteQuery(archiveDb(), &queryDoc(), semOpen);
    EXPECT_FALSE(module->DataSourceDoc.OnDataChange);
    queryDoc().Open();
    queryDoc().Next();
    EXPECT_TRUE(NoteTextModified);
    // Puts the handler back; without this half, later scrolling would no longer clear the flag.
    module->DocArchiveAfterExecuteQuery(archiveDb(), &queryDoc(), semOpen);
    EXPECT_TRUE(module->DataSourceDoc.OnDataChange);
    EXPECT_EQ(main.calls, QStringList({"WriteStatusBar(Datenbank wird durchsucht...|log=0|important=0|pm=1)",
                                       "ShowApplicationHint", "UpdateMainGridInfo(1)"}));
    // Open starts on row 1 and the first Next went to row 2, so row 3 is still there to move to.
    queryDoc().Next();
    EXPECT_FALSE(NoteTextModified);
}

TEST_F(DModulDocDataSource, WithoutABoundDataSourceBothHalvesOfThePairDoNothing)
{
    // With no data set bound, the before-event must leave cursor, status bar and handler as they
    // are.
    module->DataSourceDoc.SetDataSet(nullptr);
    module->DocArchiveBeforeExecuteQuery(archiveDb(), &queryDoc(), semOpen);
    EXPECT_FALSE(busy());
    // openRows has rows and would normally bring a hint and a grid update, so the empty list shows
    // that the binding is checked first.
    module->DocArchiveAfterExecuteQuery(archiveDb(), &openRows, semOpen);
    EXPECT_TRUE(main.calls.isEmpty());
    // Still set, because the before-event did not remove it.
    EXPECT_TRUE(module->DataSourceDoc.OnDataChange);
}

// ---------------------------------------------------------------- the to-do dialog

TEST(DModulTaskDlgDeleteTodo, HelpKeepsTheDialogOpenAndTheFirstButtonFollowsTheVerificationBox)
{
    const TTaskDlgDeleteTodo dlg;
    const TaskDialogRequest request = dlg.Request();
    EXPECT_EQ(request.title, "Aufgabe erledigen");
    EXPECT_EQ(request.helpContext, 7013);
    EXPECT_EQ(request.defaultButton, TMsgDlgBtn::mbYes);
    // Works out the layout as plain data, so captions, order and results can be checked without
    // showing a dialog.
    const TaskDlgLayout layout = BuildTaskDlgLayout(request, true);
    EXPECT_EQ(layout.windowCaption, "Bestätigen");
    QStringList buttons;
    // Each button becomes caption=result, with a star for the default one: "&Ja=6*" is the default
    // and returns mrYes.
    for (const TaskDlgButton& b : layout.buttons)
        buttons << QStringLiteral("%1=%2%3").arg(b.caption).arg(b.modalResult).arg(b.isDefault ? "*" : "");
    EXPECT_EQ(buttons, QStringList({"&Ja=6*", "&Nein=7", "&Abbrechen=2", "&Hilfe=-1"}));
    EXPECT_TRUE(layout.allowCancel);
    EXPECT_EQ(dlg.RadioButtons(), QStringList({"&Erledigt", "&Nicht erledigt"}));
    int helpShown = 0;
    // The replacement refers to the local helpShown, so the earlier opener must be back before the
    // test ends.
    const auto previous = InstallHelpContextOpener([&](int context) {
        helpShown = context;
        return true;
    });
    // False means the dialog stays open. The click opens help with the same context number as in
    // the request.
    EXPECT_FALSE(dlg.ButtonClicked(mrHelp));
    EXPECT_EQ(helpShown, 7013);
    InstallHelpContextOpener(previous);
    // True lets the dialog close.
    for (int closing : {mrYes, mrNo, mrCancel})
        EXPECT_TRUE(dlg.ButtonClicked(closing));
    // The argument is the state of the verification box, and the first button is enabled only
    // while it is ticked.
    EXPECT_TRUE(dlg.FirstButtonEnabled(true));
    EXPECT_FALSE(dlg.FirstButtonEnabled(false));
}

}  // namespace
}  // namespace zv
