/*
 * Runs commands on one archive document at a time through TZeApplicationRunner and compares what
 * reached the outside world with what was expected. The fixture builds an archive and an
 * application database in a temporary folder, replaces process-wide hooks with lambdas that fill
 * its lists, and puts the old hooks back after each test. A typical test registers a command row,
 * selects a document row, queues the answers to the coming dialogs and then calls the runner,
 * because the runner works on the current row and asks its questions during the call. Results are
 * read back from the lists, the journal table, the dialogs and global flags such as DocExecuted. A
 * derived fixture adds a loopback HTTP server for documents whose file name is a web address.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/auto_registration.h"
#include "database/dataaccess/fd_connection.h"
#include "database/module_hooks.h"
#include "database/module_links.h"
#include "forms/ze_application.h"
#include "foundation/addresses.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_paths.h"
#include "foundation/files/zip_archive.h"
#include "foundation/platform/file_printing.h"
#include "foundation/settings/configuration.h"
#include "tests/archive/archive_support.h"
#include "tests/database/fake_file_types.h"
#include "tests/support/local_http_server.h"
#include "tests/support/scoped_env.h"

namespace zv {
namespace {

// Registers the runner's points before main, so that the guard of test_main watches them.
const bool kPointsRegistered = (RegisterZeApplicationInstallPoints(), true);

using test::FakeFileTypes;

// What the note editor was opened with.
struct NoteOpening {
    QString command;
    bool readOnly;
    bool commentsAllowed;
};

// Values of one command row; unset columns keep what the row has.
struct Command {
    // The defaults describe a plain desktop command, so an empty initializer is enough where only
    // the command's name matters.
    QString cmdType = QStringLiteral("D");
    QString applExe;
    QString params;
    bool fileAsParam = false;
    bool changeDir = false;
    bool termWait = true;
    QString macroLang;
    QString macro;
};

// Only the columns a macro needs are filled; the language is passed through as written, which lets
// a test try a different spelling of the same name.
Command macroCommand(const char* language, const char* text)
{
    Command command;
    command.cmdType = QStringLiteral("M");
    command.termWait = false;
    command.macroLang = QString::fromUtf8(language);
    command.macro = QString::fromUtf8(text);
    return command;
}

// termWait keeps its default of true, so the script has finished writing its record when Execute
// returns and recorded() can read it straight away.
Command programCommand(const QString& program)
{
    Command command;
    command.cmdType = QStringLiteral("C");
    command.applExe = program;
    return command;
}

// An open SQLite archive with document 1 of type "Text" whose file "Akte/Brief an Meier.txt"
// holds "eins", on an application database with the types "Text" (".txt", file) and "Notiz"
// (notes), each with the default commands new, open and print of kind "D". The desktop, the
// print spooler, the note editor, the debug log and the macro expander are recorders; the
// program of a "C" command is a script that writes its working folder and its arguments, one
// per line, to "aufruf.txt".
class ZeApplicationTest : public ::testing::Test {
protected:
    // Databases come first, then types, file and document row, since the row refers to both a type
    // and a file. The hooks are installed last, so nothing from the preparation ends up in the
    // recorders.
    void SetUp() override
    {
        ASSERT_TRUE(kPointsRegistered);
        ASSERT_TRUE(place.ready());
        place.config.CreateProtocol = true;
        place.config.generalDocumentPath = place.dir.filePath(QStringLiteral("Dokumente")) + u'/';
        // The trailing slash matters: tests build expected paths by appending a bare file name to
        // WorkFolder.
        WorkFolder = place.dir.filePath(QStringLiteral("Arbeit")) + u'/';
        place.openApplDB();
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        place.applDB.SetDocArchive(archive.get());
        auto types = std::make_unique<FakeFileTypes>();
        // The raw pointer is taken before the move, because the application database owns the
        // provider afterwards. Tests use it to teach the fake new extensions during a run.
        fileTypes = types.get();
        place.applDB.SetFileTypeProvider(std::move(types));
        place.addDocumentType(QStringLiteral("Text"), QStringLiteral("txt"), "D");
        place.addDocumentType(QStringLiteral("Notiz"), QString(), "O");

        QDir().mkpath(place.dir.filePath(QStringLiteral("Akte")));
        file = place.dir.filePath(QStringLiteral("Akte/Brief an Meier.txt"));
        writeFile(file, "eins");
        addDocument(1, "Text", "D", file);
        showDocument(1);

        QDir().mkpath(place.dir.filePath(QStringLiteral("Programme")));
        program = place.dir.filePath(QStringLiteral("Programme/zeige"));
        // The single ">" starts a new record on each run and ">>" adds the arguments. Quoting "$@"
        // keeps every argument whole, and printf writes an empty argument as an empty line, so
        // recorded() can tell it from a missing one.
        writeFile(program, "#!/bin/sh\npwd > \"" + record().toUtf8() + "\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"" +
                               record().toUtf8() + "\"; done\n");
        // A newly written file has no execute permission, so the script could not be started
        // without this step.
        QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);

        // Each Install call returns the hook it replaces, which is kept for TearDown. Local files
        // are recorded as plain paths and other addresses as full URLs, so one list shows which of
        // the two the desktop received.
        m_previousOpener = InstallDesktopUrlOpener([this](const QUrl& url) {
            opened << (url.isLocalFile() ? url.toLocalFile() : url.toString());
            return true;
        });
        m_previousPrinter = InstallFilePrinter([this](const QString& name, const QString& mimeType, const QString&) {
            // Name and MIME type share one entry, so a spooled text file reads
            // "<path>|text/plain".
            printed << name + u'|' + mimeType;
            return QString();
        });
        m_previousNoteEditor = InstallNoteEditorOpener([this](TDataSet&, const QString& command, bool readOnly,
                                                              bool commentsAllowed) {
            notes.push_back({command, readOnly, commentsAllowed});
            // The callback runs while the editor call is still in progress, so a test can change
            // the note at the point where a user would, before the runner gets control back.
            if (noteEdit)
                noteEdit();
        });
        m_previousInfoLog = InstallInfoLogLineHook([this](const QString& text) { infoLog << text; });
        m_previousExpander = InstallMacroLineExpander([this](const QString& line) {
            expanded << line;
            // This one line text stands for a failing macro line: it raises the global flag that
            // the real expander would leave behind for the runner.
            if (line == QLatin1String("scheitert"))
                MacroFailed = true;
            // The lookup takes the whole text, not placeholders inside it. Text without an entry
            // comes back unchanged, so "-n" stays "-n", while an entry with an empty value yields
            // an empty result.
            const auto it = tokens.find(line);
            return it != tokens.end() ? it->second : line;
        });
        DocExecuted = false;
        DocExecutedTime = QDateTime();
    }

    // The lambdas capture this fixture, so they must be replaced before it is destroyed. The
    // globals are process-wide too and would otherwise carry one test's macro or execution state
    // into the next.
    void TearDown() override
    {
        InstallDesktopUrlOpener(m_previousOpener);
        InstallFilePrinter(m_previousPrinter);
        InstallNoteEditorOpener(m_previousNoteEditor);
        InstallInfoLogLineHook(m_previousInfoLog);
        InstallMacroLineExpander(m_previousExpander);
        DocExecuted = false;
        DocExecutedTime = QDateTime();
        MacroFailed = false;
        MacroAppAlreadyRunning = false;
        MacroCurrFileName.clear();
        MacroStepMode = false;
        MacroLocalVars.clear();
        DdeExeParam.clear();
        DevActive = false;
    }

    // Opening with WriteOnly truncates, so a second call replaces the content. A failed assertion
    // leaves only this helper, not the calling test. The file is flushed and closed when f goes
    // out of scope.
    static void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    void addDocument(int docID, const char* applName, const char* docType, const QString& fileName,
                     const char* table = "document")
    {
        // A table name cannot be a bound parameter, so it is inserted into the text; the values
        // are bound in the order of the :par names. That lets the same statement fill document,
        // docarch and doctrash.
        archive->Connection().ExecSQL(
            QStringLiteral("INSERT INTO %1 (docid, applname, name, doctype, filename) VALUES (:parID, :parAppl, "
                           "'Brief', :parType, :parFile)")
                .arg(QLatin1String(table)),
            {docID, QString::fromUtf8(applName), QString::fromUtf8(docType), fileName});
    }

    // Selects the row the runner will work on. Call it again after changing the row by direct SQL,
    // since such a change goes past the dataset that holds the current row.
    void showDocument(int docID, TDocTableSource source = dtsDocument)
    {
        test::showDocumentRow(*archive, source, docID);
    }

    // AddCmd takes only some of the columns, so the rest are written by editing the row
    // afterwards. Calling it again for an existing command gives that command new values, which
    // the macro test relies on.
    void setCommand(const QString& applName, const QString& cmdName, const Command& c)
    {
        ASSERT_TRUE(place.applDB.AddCmd(applName, cmdName, cmdName, c.applExe, c.cmdType, true, c.params, nullptr,
                                        c.termWait));
        // Edit works on the current row, so the new command must be located first; otherwise the
        // remaining columns would land in another row.
        ASSERT_TRUE(place.applDB.LocateCmd(cmdName));
        TFDQuery& t = place.applDB.TableCmd();
        t.Edit();
        t.FieldByName(QStringLiteral("fileasparam")).SetAsBoolean(c.fileAsParam);
        t.FieldByName(QStringLiteral("changedir")).SetAsBoolean(c.changeDir);
        t.FieldByName(QStringLiteral("macrolang")).SetAsString(c.macroLang);
        t.FieldByName(QStringLiteral("zemacro")).SetAsString(c.macro);
        t.Post();
    }

    // "<type>: <text>" of the journal rows the runner writes (file executions and errors), oldest first.
    QStringList journal()
    {
        TFDQuery q(&archive->Connection());
        // Ordering by rowid gives the order of insertion, so tests can compare whole lists and use
        // mid() to skip the entries of earlier runs.
        q.Open(QStringLiteral("SELECT prtcltype, protocol FROM history WHERE prtcltype IN (%1, %2) ORDER BY rowid")
                   .arg(int(jtFileExecute))
                   .arg(int(jtError)));
        QStringList rows;
        // The query admits two types only, so whatever is not an error is an execution.
        for (; !q.Eof(); q.Next())
            rows << (q.Fields(0).AsInteger() == jtError ? QStringLiteral("Fehler: ") : QStringLiteral("Ausgeführt: ")) +
                        q.Fields(1).AsString();
        return rows;
    }

    // The script text and recorded() both take the path from here, so they cannot drift apart.
    QString record() const { return place.dir.filePath(QStringLiteral("aufruf.txt")); }

    // The lines the program wrote: its folder, then its arguments.
    QStringList recorded() const
    {
        QFile f(record());
        // With no record the marker makes the comparison fail with a readable text instead of an
        // empty list.
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("<nicht gestartet>")};
        QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
        // The output ends with a line break, so the split leaves one empty part at the end:
        // "/p\n-n\n" gives "/p", "-n" and "". Only that last part is dropped; an empty argument in
        // the middle stays.
        lines.removeLast();
        return lines;
    }

    QStringList dialogTexts() const
    {
        QStringList texts;
        for (const TaskDialogRequest& request : place.ui.dialogs())
            texts << request.text;
        return texts;
    }

    // The declaration order is needed: the archive is made from place, and the runner is built
    // from place's application database and the archive. Destruction runs in reverse, so the
    // runner goes before the objects it was given.
    test::ArchivePlace place{test::Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    TZeApplicationRunner runner{place.applDB, *archive};
    // Not owned here; valid as long as the application database keeps the provider.
    FakeFileTypes* fileTypes = nullptr;
    QString file;
    QString program;
    QStringList opened;
    QStringList printed;
    std::vector<NoteOpening> notes;
    // Empty unless a test wants the note changed while the editor is open; the opener checks it
    // before calling.
    std::function<void()> noteEdit;
    QStringList infoLog;
    QStringList expanded;
    std::map<QString, QString> tokens;

private:
    DesktopUrlOpener m_previousOpener;
    TFilePrinter m_previousPrinter;
    TNoteEditorOpener m_previousNoteEditor;
    TInfoLogLineHook m_previousInfoLog;
    TMacroLineExpander m_previousExpander;
};

TEST_F(ZeApplicationTest, OpenHandsTheFileToTheDesktopAfterTheJournalEntry)
{
    // The second argument says that the user may only read, the third that the archive is
    // audit-proof; the later tests switch them on one at a time.
    runner.Execute(QStringLiteral("open"), false, false);
    EXPECT_EQ(opened, QStringList{file});
    EXPECT_EQ(journal(), QStringList{QStringLiteral("Ausgeführt: Dokument geöffnet (open)")});
    EXPECT_TRUE(DocExecuted);
    EXPECT_TRUE(DocExecutedTime.isValid());
    EXPECT_EQ(MacroCurrFileName, file);
    EXPECT_EQ(infoLog, (QStringList{QString(34, u'='), QStringLiteral("Ausführung: %1, Befehl: open").arg(file),
                                    QStringLiteral("ShellExecute ") + file}));
    QStringList labels;
    for (const QString& line : runner.ExecInfo().split(QStringLiteral("\r\n")))
        labels << line.section(u' ', 0, -2);
    EXPECT_EQ(labels, (QStringList{"Write Journal", "Locate Appl", "Download/Copy", "Open Doc", "Finished"}));
    EXPECT_TRUE(place.ui.dialogs().empty());
}

// The document's applname names no type: its extension's type runs the command, or a type is
// registered for it after the user agreed; else nothing runs.
TEST_F(ZeApplicationTest, TypeByExtensionRegistrationOrNone)
{
    archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET applname='Unbekannt' WHERE docid=1"));
    showDocument(1);
    runner.Execute(QStringLiteral("open"), false, false);
    EXPECT_EQ(opened, QStringList{file});
    // The first entry is written before the type is looked up, the second once the type was found
    // through the extension, naming the type that was used.
    EXPECT_EQ(journal(), (QStringList{"Ausgeführt: Dokument geöffnet (open)", "Ausgeführt: Dokument geöffnet mit Text"}));

    // Neither the document's applname nor this extension leads to a registered type, and the fake
    // does not know the extension yet, so no registration can be offered.
    const QString odd = place.dir.filePath(QStringLiteral("Akte/plan.xyz"));
    writeFile(odd, "x");
    archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET filename=:parFile WHERE docid=1"), {odd});
    showDocument(1);
    place.ui.answer(mrOk);
    runner.Execute(QStringLiteral("open"), false, false);
    EXPECT_EQ(opened.size(), 1) << "nothing opened";
    // The first two entries belong to the run before. The execution entry is there although
    // nothing opened, followed by the error that explains why.
    EXPECT_EQ(journal().mid(2), (QStringList{"Ausgeführt: Dokument geöffnet (open)",
                                            "Fehler: Dokument konnte nicht geöffnet werden. Der Dokumenttyp "
                                            "\"Unbekannt\" ist nicht registriert."}));
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs()[0].text, QStringLiteral("Der Befehl \"Unbekannt.open\" ist nicht registriert."));
    EXPECT_EQ(place.ui.dialogs()[0].helpContext, 1103);

    // Now the extension is known to the system, so the runner asks whether to register it instead
    // of reporting a missing command.
    fileTypes->names.insert(QStringLiteral("xyz"), QStringLiteral("Plandatei"));
    fileTypes->known.insert(QStringLiteral("xyz"));
    place.ui.answer(mrYes);
    runner.Execute(QStringLiteral("open"), false, false);
    EXPECT_EQ(place.ui.dialogs().size(), 2u) << "the registration was confirmed";
    EXPECT_EQ(opened.last(), odd);
    // The new type gets the document's own applname, not the name "Plandatei" that the fake
    // supplies.
    EXPECT_EQ(place.applDB.GetApplNameForExt(QStringLiteral("xyz")), QStringLiteral("Unbekannt"));
}

TEST_F(ZeApplicationTest, MissingCommandAndUnknownKindRunNothing)
{
    place.ui.answer(mrOk);
    runner.Execute(QStringLiteral("bearbeiten"), false, false);
    EXPECT_EQ(dialogTexts(), QStringList{"Der Befehl \"Text.bearbeiten\" ist nicht registriert."});
    EXPECT_EQ(journal(), QStringList{"Ausgeführt: Dokument geöffnet (bearbeiten)"});
    // One line break means two lines: the run ended as soon as the command was not found.
    EXPECT_EQ(runner.ExecInfo().count(QStringLiteral("\r\n")), 1) << "Write Journal and Locate Appl only";

    // The type and its commands are registered, so the lookup succeeds and the run gets as far as
    // choosing by document kind, where "Z" matches nothing.
    place.addDocumentType(QStringLiteral("Seltsam"), QStringLiteral("sel"), "Z");
    addDocument(2, "Seltsam", "Z", file);
    showDocument(2);
    place.ui.answer(mrOk);
    runner.Execute(QStringLiteral("open"), false, false);
    // value(1) yields an empty text if the second box is missing, so the check fails without
    // reading past the list.
    EXPECT_EQ(dialogTexts().value(1), QStringLiteral("Unbekannter DOCTYPE"));
    EXPECT_TRUE(opened.isEmpty());
}

// "new", "open" and "preview" use the configured verb, every other command its own name; the
// desktop opens, the spooler prints, any other verb fails with a box naming the file while the
// journal entry stays.
TEST_F(ZeApplicationTest, ShellVerbs)
{
    setCommand(QStringLiteral("Text"), QStringLiteral("preview"), {});
    setCommand(QStringLiteral("Text"), QStringLiteral("bearbeiten"), {});
    // The rows with "print" show the difference: with the setting "print" the command "open" goes
    // to the printer, while with the setting "open" the command "print" still prints.
    const struct {
        const char* openShellCommand;
        const char* command;
        const char* outcome;  // "desktop", "printer" or the error
    } cases[] = {
        {"", "open", "desktop"},
        {"", "preview", "desktop"},
        {"", "print", "printer"},
        {"print", "open", "printer"},
        {"open", "print", "printer"},
        {"", "bearbeiten", "Der Befehl \"bearbeiten\" ist für \"%1\" nicht verfügbar."},
        {"edit", "open", "Der Befehl \"edit\" ist für \"%1\" nicht verfügbar."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        place.config.OpenShellCommand = QString::fromUtf8(c.openShellCommand);
        opened.clear();
        printed.clear();
        const QString outcome = QString::fromUtf8(c.outcome);
        // Only the error texts hold the placeholder %1, so an answer is queued just for the runs
        // that show a box, and it has to be there before Execute asks.
        if (outcome.contains(u'%'))
            place.ui.answer(mrOk);
        // The list of dialogs grows over the whole loop, so the count before the run is needed to
        // see that exactly one was added.
        const size_t dialogs = place.ui.dialogs().size();
        runner.Execute(QString::fromUtf8(c.command), false, false);
        if (outcome == QLatin1String("desktop")) {
            EXPECT_EQ(opened, QStringList{file});
        } else if (outcome == QLatin1String("printer")) {
            EXPECT_EQ(printed, QStringList{file + QStringLiteral("|text/plain")});
        } else {
            EXPECT_TRUE(opened.isEmpty() && printed.isEmpty());
            ASSERT_EQ(place.ui.dialogs().size(), dialogs + 1);
            EXPECT_EQ(place.ui.dialogs().back().text, outcome.arg(file));
        }
        // The journal names the command, not the verb: with the setting "edit" the box speaks of
        // "edit" while the entry still says "(open)".
        EXPECT_EQ(journal().last(), QStringLiteral("Ausgeführt: Dokument geöffnet (%1)").arg(QString::fromUtf8(c.command)));
    }
}

TEST_F(ZeApplicationTest, ReadOnlyUsersGetACopyOrAWriteProtectedArchiveFile)
{
    const QString copy = WorkFolder + QStringLiteral("Brief an Meier.txt");
    const QString question = QStringLiteral("Sie haben keine Berechtigung, dieses Dokument zu bearbeiten.\n"
                                            "Möchten Sie eine schreibgeschützte Kopie öffnen?");

    // Declining must leave no trace: the exception ends the run before a copy is made or anything
    // is opened.
    place.ui.answer(mrNo);
    EXPECT_THROW(runner.Execute(QStringLiteral("open"), true, false), EUserCancel);
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs()[0].text, question);
    EXPECT_EQ(place.ui.dialogs()[0].helpContext, 16901);
    EXPECT_EQ(place.ui.dialogs()[0].defaultButton, TMsgDlgBtn::mbYes);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(copy));

    place.ui.answer(mrYes);
    runner.Execute(QStringLiteral("open"), true, false);
    EXPECT_EQ(opened, QStringList{copy});
    EXPECT_TRUE(IsFileReadOnly(copy));
    // Only the copy is write-protected; the original keeps its permissions.
    EXPECT_FALSE(IsFileReadOnly(file));

    // Without the question, and again over the write-protected copy of the run before.
    place.config.MsgBeforeOpenLocalCopy = false;
    // The changed content proves that the existing copy is really replaced. It is write-protected
    // from the run before, so a plain overwrite would fail.
    writeFile(file, "zwei");
    runner.Execute(QStringLiteral("open"), true, false);
    EXPECT_EQ(opened, (QStringList{copy, copy}));
    EXPECT_EQ(test::bytesOf(copy), QByteArray("zwei"));
    EXPECT_EQ(place.ui.dialogs().size(), 2u);

    const QString archived = place.dir.filePath(QStringLiteral("Akte/alt.txt"));
    const QString trashed = place.dir.filePath(QStringLiteral("Akte/weg.txt"));
    writeFile(archived, "a");
    writeFile(trashed, "t");
    // Rows in the archive and trash tables open their own file even for a read-only user, without
    // a copy. The archived file is write-protected on the way, the one in the trash is left as it
    // is.
    addDocument(2, "Text", "D", archived, "docarch");
    addDocument(3, "Text", "D", trashed, "doctrash");
    showDocument(2, dtsDocArchive);
    runner.Execute(QStringLiteral("open"), true, false);
    EXPECT_EQ(opened.last(), archived);
    EXPECT_TRUE(IsFileReadOnly(archived));
    showDocument(3, dtsDocTrash);
    runner.Execute(QStringLiteral("open"), true, false);
    EXPECT_EQ(opened.last(), trashed);
    EXPECT_FALSE(IsFileReadOnly(trashed));
}

TEST_F(ZeApplicationTest, AuditProofRunsWriteProtectOpenAndPrintOnly)
{
    setCommand(QStringLiteral("Text"), QStringLiteral("bearbeiten"), {});
    const struct {
        const char* command;
        bool readOnly;
        bool failsOnDesktop;  // a user command's name is no verb of the desktop
    } cases[] = {{"bearbeiten", false, true}, {"open", true, false}, {"print", true, false}};
    for (const auto& c : cases) {
        // Clears the protection left by the previous round. Without it "print" would find the file
        // already protected by "open", and the check would prove nothing.
        SetFileReadOnly(file, false, false);
        if (c.failsOnDesktop)
            place.ui.answer(mrOk);
        runner.Execute(QString::fromUtf8(c.command), false, true);
        EXPECT_EQ(IsFileReadOnly(file), c.readOnly) << c.command;
    }
}

// The program gets the file as one argument and each part of params as one argument, expanded
// after the split; it runs in its own folder and is waited for.
TEST_F(ZeApplicationTest, ProgramStartsWithArgumentsOfItsOwn)
{
    Command command = programCommand(program);
    // Blanks inside braces or quotes do not split, so the recordcount placeholder stays one part
    // and becomes "7". A bare placeholder that expands to nothing is dropped ({Doc:Leer}), whereas
    // a quoted one stays as an empty argument ("{Doc:Titel}").
    command.params = QStringLiteral("-n {Doc:Name} \"fest mit Blank\" {recordcount:doc,WHERE docid > 100} {Doc:Leer} "
                                    "\"{Doc:Titel}\" \"{Doc:Autor}\"");
    command.fileAsParam = true;
    command.changeDir = true;
    setCommand(QStringLiteral("Text"), QStringLiteral("zeigen"), command);
    // The value holds blanks, quotes and a semicolon on purpose. It must arrive unchanged as one
    // argument, which works only if expansion comes after the split.
    tokens = {{QStringLiteral("{Doc:Name}"), QStringLiteral("Brief an \"Meier\"; rm x")},
              {QStringLiteral("{recordcount:doc,WHERE docid > 100}"), QStringLiteral("7")},
              {QStringLiteral("{Doc:Leer}"), QString()},
              {QStringLiteral("{Doc:Titel}"), QString()},
              {QStringLiteral("{Doc:Autor}"), QStringLiteral("Meier")}};
    // Set beforehand so that the check below shows the runner clearing it, not merely leaving it
    // at its initial value.
    MacroAppAlreadyRunning = true;
    runner.Execute(QStringLiteral("zeigen"), false, false);
    // canonicalPath resolves symbolic links, so the comparison also holds where the temporary
    // folder is reached through one. The file comes first because fileAsParam is set, then the
    // parts of params in their order.
    EXPECT_EQ(recorded(), (QStringList{QFileInfo(program).canonicalPath(), file, "-n", "Brief an \"Meier\"; rm x",
                                       "fest mit Blank", "7", "", "Meier"}));
    EXPECT_FALSE(MacroAppAlreadyRunning);
    EXPECT_EQ(infoLog.mid(2), (QStringList{"Ausführung beendet", QString(34, u'=')}));
    EXPECT_TRUE(place.ui.dialogs().empty());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ZeApplicationTest, ProgramThatDoesNotStartOrWhoseRowIsGone)
{
    // The file exists but has no execute permission, so the failure lies in starting it, not in
    // finding it.
    const QString notExecutable = place.dir.filePath(QStringLiteral("Programme/nur lesbar"));
    writeFile(notExecutable, "#!/bin/sh\n");
    setCommand(QStringLiteral("Text"), QStringLiteral("zeigen"), programCommand(notExecutable));
    place.ui.answer(mrOk);
    runner.Execute(QStringLiteral("zeigen"), false, false);
    EXPECT_EQ(dialogTexts(), QStringList{"Es wurde versucht auf nicht verbundene Anwendung zuzugreifen oder "
                                         "Netzwerkrechte nicht ausreichend"});
    place.ui.answer(mrOk);
    // Called directly, it works on the command that the last Execute left current. False reports
    // that the start failed, after the same box as before.
    EXPECT_FALSE(runner.ExecuteCreateProcess());

    place.config.ErrorMessageEx = QStringLiteral("Bitte wenden Sie sich an die EDV.");
    ASSERT_TRUE(place.applDB.LocateCmd(QStringLiteral("zeigen")));
    // With the row deleted, the box still names "zeigen", so the name comes from the last Execute
    // and not from the row. The call returns true in this case, and the configured extra text
    // follows on a new line.
    place.applDB.TableCmd().Delete();
    place.ui.answer(mrOk);
    EXPECT_TRUE(runner.ExecuteCreateProcess());
    ASSERT_EQ(place.ui.dialogs().size(), 3u);
    EXPECT_EQ(place.ui.dialogs()[2].title, QStringLiteral("Nicht gefunden"));
    EXPECT_EQ(place.ui.dialogs()[2].text,
              QStringLiteral("Der Befehl \"zeigen\" ist nicht registriert.\nBitte wenden Sie sich an die EDV."));
    EXPECT_EQ(place.ui.dialogs()[2].helpContext, 1103);
    // The closing lines of the log are written even though no program ran.
    EXPECT_EQ(infoLog.mid(infoLog.size() - 2), (QStringList{"Ausführung beendet", QString(34, u'=')}));
}

TEST_F(ZeApplicationTest, ZeApiMacroRunsLineByLineAndStopsAfterAFailedLine)
{
    setCommand(QStringLiteral("Text"), QStringLiteral("makro"),
               macroCommand("zeapi", "eins\r\nscheitert\r\ndrei"));
    QStringList prepared;
    // The preparer gets the macro already split, without the CR LF, and may change the list in
    // place; the prepended "null" is the first line to be run.
    const TMacroLinesPreparer previous = InstallMacroLinesPreparer([&](QStringList& lines) {
        prepared = lines;
        lines.prepend(QStringLiteral("null"));
    });
    // Both globals are filled so that the checks below can show that a macro run empties them.
    MacroLocalVars = QStringList{QStringLiteral("a=1")};
    DdeExeParam = QStringLiteral("x");
    runner.Execute(QStringLiteral("makro"), false, false);
    // The lambda refers to a local variable, so it must be uninstalled before this test ends.
    InstallMacroLinesPreparer(previous);
    EXPECT_EQ(prepared, (QStringList{"eins", "scheitert", "drei"}));
    // "drei" is missing because the line before it raised MacroFailed.
    EXPECT_EQ(expanded, (QStringList{"null", "eins", "scheitert"}));
    EXPECT_TRUE(MacroLocalVars.isEmpty());
    EXPECT_TRUE(DdeExeParam.isEmpty());
    EXPECT_EQ(infoLog.mid(2), (QStringList{QString(31, u'-'), "Makro abgearbeitet"}));

    // Step mode offers each line; the developer sees a line that left a result.
    expanded.clear();
    MacroStepMode = true;
    DevActive = true;
    // "EINS" leaves the result "Rest" and so causes the developer box, while "drei" expands to
    // nothing and causes none. The single queued mrOk answers that one box.
    tokens = {{QStringLiteral("EINS"), QStringLiteral("Rest")}, {QStringLiteral("drei"), QString()}};
    // One answer for each line: the first replaces "eins" by "EINS", the missing value cancels
    // "zwei" so that it is never expanded, and the third accepts "drei" as offered.
    place.ui.answerInput(QStringLiteral("EINS"));
    place.ui.answerInput(std::nullopt);
    place.ui.answerInput(QStringLiteral("drei"));
    place.ui.answer(mrOk);
    // The language was "zeapi" before and is "ZeAPI" now; both run, so its case does not matter.
    setCommand(QStringLiteral("Text"), QStringLiteral("makro"),
               macroCommand("ZeAPI", "eins\nzwei\ndrei"));
    runner.Execute(QStringLiteral("makro"), false, false);
    EXPECT_EQ(expanded, (QStringList{"EINS", "drei"}));
    ASSERT_EQ(place.ui.inputRequests().size(), 3u);
    EXPECT_EQ(place.ui.inputRequests()[1].caption, QStringLiteral("Makro-Eingabeaufforderung"));
    EXPECT_EQ(place.ui.inputRequests()[1].prompt, QStringLiteral("Zeile"));
    EXPECT_EQ(place.ui.inputRequests()[1].text, QStringLiteral("zwei"));
    EXPECT_EQ(dialogTexts(),
              QStringList{"Entwickler: Zeile 0 des Makros ist nach ConvertCmdString nicht leer:\rRest"});
}

TEST_F(ZeApplicationTest, OtherMacroLanguages)
{
    setCommand(QStringLiteral("Text"), QStringLiteral("pascal"),
               macroCommand("ZePascal", "begin end."));
    setCommand(QStringLiteral("Text"), QStringLiteral("vbs"),
               macroCommand("VBScript", "x"));
    // No Pascal runner is installed yet, so the first run ends in a box; the same command works
    // once a runner is installed below.
    place.ui.answer(mrOk);
    runner.Execute(QStringLiteral("pascal"), false, false);
    EXPECT_EQ(dialogTexts(), QStringList{"ZePascal ist in der 64 Bit-Version nicht verfügbar."});

    QStringList ran;
    const TPascalMacroRunner previousRunner =
        InstallPascalMacroRunner([&](const QString& text, const QString& function, bool compileOnly) {
            ran << text + u'|' + function + u'|' + QString::number(compileOnly);
            return QVariant();
        });
    const TScriptHostUnavailableReporter previousReporter =
        InstallScriptHostUnavailableReporter([&](const QString& language) { ran << language; });
    DdeExeParam = QStringLiteral("x");
    runner.Execute(QStringLiteral("pascal"), false, false);
    runner.Execute(QStringLiteral("vbs"), false, false);
    InstallPascalMacroRunner(previousRunner);
    InstallScriptHostUnavailableReporter(previousReporter);
    // The entry joins macro text, function name and compileOnly: the whole text is run, with an
    // empty function name and not just compiled. For "VBScript" only the reporter is called, with
    // the language name.
    EXPECT_EQ(ran, (QStringList{"begin end.||0", "VBScript"}));
    EXPECT_TRUE(DdeExeParam.isEmpty());
    EXPECT_EQ(place.ui.dialogs().size(), 1u);
}

// Notes open in the editor; in audit-proof mode remarks are allowed only while the text is the
// audited one, else the editor is read-only; a change made in the editor gets its audit row.
TEST_F(ZeApplicationTest, NotesOpenInTheEditor)
{
    // The note is inserted with its text and without a file name, as the text itself is the
    // document.
    archive->Connection().ExecSQL(QStringLiteral("INSERT INTO document (docid, applname, name, doctype, rtftext) "
                                                 "VALUES (2, 'Notiz', 'Notiz', 'O', 'Text')"));
    showDocument(2);
    runner.Execute(QStringLiteral("new"), false, false);
    runner.Execute(QStringLiteral("open"), true, false);
    EXPECT_FALSE(DocExecuted) << "not for a note";

    archive->Close();
    archive->Open();
    archive->WriteOption(QStringLiteral("WORM-Mode"), QStringLiteral("AuditProof"));
    // The archive is closed and opened again after the option is written, and the assertion checks
    // that the mode has taken hold before the rest relies on it.
    archive->Close();
    archive->Open();
    ASSERT_TRUE(archive->HasGoBDMode());
    // The row must be selected again after reopening, because the next call takes the text of the
    // current document as the audited one.
    showDocument(2);
    archive->ActivateAuditProofMode_CurrDoc();
    runner.Execute(QStringLiteral("open"), false, true);
    // The edit goes through the archive's own dataset while the editor is open, and it only
    // appends to "Text". That counts as a remark and must yield exactly one audit row.
    noteEdit = [this] {
        archive->QueryDoc().Edit();
        archive->QueryDoc().FieldByName(QStringLiteral("rtftext")).SetAsString(QStringLiteral("Text mit Hinweis"));
        archive->QueryDoc().Post();
    };
    runner.Execute(QStringLiteral("print"), false, true);
    noteEdit = nullptr;
    EXPECT_EQ(archive->Connection()
                  .ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM docaudit WHERE docid=2 AND revtype=:parType"),
                                 {int(adlComment)})
                  .toInt(),
              1);

    // Direct SQL goes past the audit, so the text no longer matches the audited one and the last
    // run must open read-only without remarks.
    archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET rtftext='heimlich' WHERE docid=2"));
    showDocument(2);
    runner.Execute(QStringLiteral("open"), false, true);

    // One row for each Execute call above, in the order of the calls.
    const struct {
        const char* command;
        bool readOnly;
        bool commentsAllowed;
    } expected[] = {{"new", false, false},
                    {"open", true, false},
                    {"open", false, true},
                    {"print", false, true},
                    {"open", true, false}};
    // Must be fatal, since the loop uses the index of notes to read expected.
    ASSERT_EQ(notes.size(), std::size(expected));
    for (size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].command, QString::fromUtf8(expected[i].command)) << i;
        EXPECT_EQ(notes[i].readOnly, expected[i].readOnly) << i;
        EXPECT_EQ(notes[i].commentsAllowed, expected[i].commentsAllowed) << i;
    }
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ZeApplicationTest, VersionsAndAssociatedFiles)
{
    const QString version = place.dir.filePath(QStringLiteral("Akte/Brief_V2.txt"));
    writeFile(version, "v2");
    archive->Connection().ExecSQL(
        QStringLiteral("INSERT INTO docvers (docid, docvers, filename) VALUES (1, 2, :parFile)"), {version});
    // Loads the versions of document 1, among which ExecuteDocVersion looks for the number.
    archive->SelectDocVersions(1, nullptr);

    // Version 5 does not exist. The run stops after the search, before the journal is written, and
    // leaves a single line in ExecInfo.
    runner.ExecuteDocVersion(5, QStringLiteral("open"), false, false);
    EXPECT_TRUE(journal().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(runner.ExecInfo().startsWith(QStringLiteral("Locate Version ")));
    EXPECT_FALSE(runner.ExecInfo().contains(u'\n'));

    runner.ExecuteDocVersion(2, QStringLiteral("open"), false, false);
    const QString associated = place.dir.filePath(QStringLiteral("Akte/Anlage.txt"));
    writeFile(associated, "a");
    runner.ExecuteAssociatedFile(QStringLiteral("open"), associated, false, false);
    EXPECT_EQ(opened, (QStringList{version, associated}));
    EXPECT_EQ(journal(), (QStringList{"Ausgeführt: Dokumentversion 2 geöffnet (open)",
                                      QStringLiteral("Ausgeführt: Abhängige Datei %1 geöffnet (open)").arg(associated)}));
    // Versions and associated files do not count as executing the document itself.
    EXPECT_FALSE(DocExecuted);
    EXPECT_EQ(runner.ExecInfo().count(QStringLiteral("Locate Appl ")), 2) << "the associated file's lines follow";
}

// A document whose file name is a web address, fetched from a loopback server by the setting.
class ZeApplicationWebTest : public ZeApplicationTest {
protected:
    void SetUp() override
    {
        // The base part comes first, as the document row and the recorders must exist before an
        // address can be opened.
        ZeApplicationTest::SetUp();
        QDir().mkpath(place.dir.filePath(QStringLiteral("Daten")));
        server.route("/bericht.txt", 200, "Bericht");
        server.route("/paket/bericht.txt.zip", 200, zipHolding("bericht.txt", "gepackt"));
        // A client may send the dots encoded, plain or already resolved to the root; all three get
        // the same answer, so the result does not depend on that.
        for (const char* path : {"/%2E%2E", "/..", "/"})
            server.route(path, 200, "oben");
    }

    // Builds the archive from a real file, so the member carries exactly the given name. The bytes
    // are read before the temporary folder is removed at the end of the function.
    static QByteArray zipHolding(const char* name, const QByteArray& content)
    {
        QTemporaryDir temp;
        const QString member = temp.filePath(QString::fromUtf8(name));
        writeFile(member, content);
        const QString zip = temp.filePath(QStringLiteral("a.zip"));
        ZipFiles(zip, {member}, 0, false, QString());
        return test::bytesOf(zip);
    }

    // Puts the address into the row, selects the row again and runs "open". An exception from the
    // download passes through to the caller.
    void openAddress(const QString& path)
    {
        archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET filename=:parFile WHERE docid=1"),
                                      {server.url(path)});
        showDocument(1);
        runner.Execute(QStringLiteral("open"), false, false);
    }

    QString storedFileName()
    {
        // Asks the database instead of the current row, so it shows what was really stored.
        return archive->Connection().ExecSQLScalar(QStringLiteral("SELECT filename FROM document WHERE docid=1")).toString();
    }

    // Points the user's data folder, where the desktop trash is kept on Linux, into the test
    // folder, so files moved to the trash do not reach the real one. The previous value returns
    // with the object's end.
    test::ScopedEnv trash{"XDG_DATA_HOME", place.dir.filePath(QStringLiteral("Daten"))};
    test::LocalHttpServer server;
};

TEST_F(ZeApplicationWebTest, CopiedToTheDocumentFolder)
{
    const QString folder = place.dir.filePath(QStringLiteral("Dokumente/"));
    openAddress(QStringLiteral("/bericht.txt"));
    EXPECT_EQ(opened, QStringList{folder + QStringLiteral("bericht.txt")});
    EXPECT_EQ(test::bytesOf(opened.last()), QByteArray("Bericht"));
    // After copying, the record holds the local path, so the address is no longer part of the
    // document.
    EXPECT_EQ(storedFileName(), opened.last());

    runner.Execute(QStringLiteral("open"), false, false);
    EXPECT_EQ(opened.last(), folder + QStringLiteral("bericht.txt")) << "the next run works on the local file";

    openAddress(QStringLiteral("/paket/bericht.txt.zip"));
    // The ".zip" is dropped and the member unpacked. Since "bericht.txt" is already there from the
    // first download, the new file gets a number instead of replacing it.
    EXPECT_EQ(opened.last(), folder + QStringLiteral("bericht1.txt"));
    EXPECT_EQ(test::bytesOf(opened.last()), QByteArray("gepackt"));
    EXPECT_FALSE(QFileInfo::exists(WorkFolder + QStringLiteral("bericht.txt.zip")));

    // The last part of the address decodes to "..", which would name the parent folder; a fixed
    // name is used in its place.
    openAddress(QStringLiteral("/%2E%2E"));
    EXPECT_EQ(opened.last(), folder + QStringLiteral("index.html")) << "no name leads out of the folder";
    EXPECT_EQ(test::bytesOf(opened.last()), QByteArray("oben"));
    EXPECT_TRUE(place.ui.dialogs().empty());
}

TEST_F(ZeApplicationWebTest, WorkFolderAddressOrFailure)
{
    place.config.WebFileHandling = wfhUseTempFile;
    openAddress(QStringLiteral("/bericht.txt"));
    openAddress(QStringLiteral("/paket/bericht.txt.zip"));
    // In the work folder the second file replaces the first under the same name, without a number
    // as in the document folder.
    EXPECT_EQ(opened, (QStringList{WorkFolder + QStringLiteral("bericht.txt"), WorkFolder + QStringLiteral("bericht.txt")}));
    EXPECT_EQ(test::bytesOf(opened.last()), QByteArray("gepackt"));
    EXPECT_EQ(storedFileName(), server.url(QStringLiteral("/paket/bericht.txt.zip"))) << "the record keeps its address";
    runner.Execute(QStringLiteral("open"), false, false);
    // Two calls of openAddress and one repeated Execute make three requests, as the record still
    // holds the address.
    EXPECT_EQ(server.requests().size(), 3) << "every run downloads again";

    place.config.WebFileHandling = wfhUseUrl;
    openAddress(QStringLiteral("/bericht.txt"));
    // With this setting the desktop gets the address itself and no local file is involved.
    EXPECT_EQ(opened.last(), server.url(QStringLiteral("/bericht.txt")));

    place.config.WebFileHandling = wfhCopyToDocpath;
    // No route is set for this path, so the server answers 404. The error reaches the caller and
    // the record keeps its address, while the journal entry, written before the download, stays.
    EXPECT_EQ(test::errorOf([this] { openAddress(QStringLiteral("/fehlt.txt")); }),
              QStringLiteral("Download-Fehler (404) ") + server.url(QStringLiteral("/fehlt.txt")));
    EXPECT_EQ(storedFileName(), server.url(QStringLiteral("/fehlt.txt")));
    EXPECT_EQ(journal().last(), QStringLiteral("Ausgeführt: Dokument geöffnet (open)"));
}

// A zip that cannot be unpacked leaves nothing in the work folder; a name holding mask
// characters is refused before anything is fetched, so no other entry can be picked.
TEST_F(ZeApplicationWebTest, ZipThatCannotBeUnpackedLeavesNothing)
{
    // The download succeeds but its content is no zip, so the failure comes only at unpacking,
    // when the file already lies in the work folder and has to be removed.
    server.route("/paket/kaputt.txt.zip", 200, "kein Archiv");
    for (const TWebFileHandling handling : {wfhCopyToDocpath, wfhUseTempFile}) {
        place.config.WebFileHandling = handling;
        EXPECT_FALSE(test::errorOf([this] { openAddress(QStringLiteral("/paket/kaputt.txt.zip")); }).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(WorkFolder + QStringLiteral("kaputt.txt.zip"))) << handling;
        EXPECT_EQ(storedFileName(), server.url(QStringLiteral("/paket/kaputt.txt.zip")));

        const qsizetype requests = server.requests().size();
        // "%2A" decodes to "*", so the check has to look at the decoded name. The unchanged
        // request count shows that it happens before the download.
        EXPECT_EQ(test::errorOf([this] { openAddress(QStringLiteral("/paket/b%2A.txt.zip")); }),
                  QStringLiteral("Der Dateiname \"b*.txt\" der Adresse enthält Platzhalterzeichen (*, ?, [, ;) und "
                                 "kann nicht entpackt werden."))
            << handling;
        EXPECT_EQ(server.requests().size(), requests);
    }
    EXPECT_TRUE(opened.isEmpty());
}

}  // namespace
}  // namespace zv
