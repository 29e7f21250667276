/*
 * Tests reading an ELOoffice archive into a tree and importing its documents, from the bare
 * functions up to the import dialog. EloArchive writes the tables, database file and document
 * files; LoadEloArchiveTree turns them into a TEloTree, and ImportEloDocuments hands that tree's
 * found documents to the importer. The steps depend on this order, because the import works from
 * what the reading left in the tree. ScriptedSeams stands in for dialogs, input boxes and progress
 * windows: a test queues its answers before the call and afterwards checks what was recorded. The
 * dialog tests run the same path through TFormDBImport and its preview window.
 */
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include "admin/import/elo_import.h"
#include "admin/import/form_db_import.h"
#include "admin/import/form_elo_preview.h"
#include "archive/archive_db.h"
#include "archive/contact_db.h"
#include "capture/import/importer.h"
#include "capture/install_points.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/addresses.h"
#include "foundation/exceptions.h"
#include "foundation/settings/program_folders.h"
#include "tests/archive/contact_support.h"
#include "tests/capture/import_support.h"
#include "tests/database/dataaccess_support.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

using test::Engine;

// The comma expression registers the install points while the program's globals are initialised,
// before a test body runs. The value itself is of no interest.
const bool kCapturePointsRegistered = (RegisterCaptureInstallPoints(), true);

// An ELOoffice archive made by the test: the database's two tables on SQLite, the database file
// "Archiv.mdb" (only its name and folder count) and its document folder "Archiv/" with "UP"
// folders.
class EloArchive {
public:
    // On its own connection, or on the one given (a dialog's).
    explicit EloArchive(TFDConnection* external = nullptr) : connection(external ? *external : own)
    {
        // The SQLite database goes to a folder of its own, so the archive's folder holds just what
        // a test puts there; the search for document folders looks at that one.
        ok = test::setUpConnection(Engine::SQLite, dbDir, connection);
        // A constructor cannot use ASSERT, so a failure is kept in ok and each test that builds an
        // archive has to assert it before adding rows.
        if (!ok)
            return;
        connection.Open();
        connection.ExecSQL(QStringLiteral(
            "CREATE TABLE objekte (objid INTEGER, objparent INTEGER, objtype INTEGER, objshort VARCHAR(80), "
            "objdoc INTEGER)"));
        connection.ExecSQL(
            QStringLiteral("CREATE TABLE objkeys (parentid INTEGER, okeyname VARCHAR(40), okeydata VARCHAR(80))"));
        databaseFile = dir.filePath(QStringLiteral("Archiv.mdb"));
        // Opening for writing creates an empty file, and the temporary closes it at the end of the
        // statement. The rows are read from the SQLite connection; this path serves to find the
        // document folder beside it.
        QFile(databaseFile).open(QIODevice::WriteOnly);
    }

    // The caller keeps ids and parents consistent, as the table has no constraints; tests use that
    // to make orphans. Types 1 to 3 are used for folders and 254 or 300 for documents. A doc below
    // 1 stands for a document without a file.
    void object(int id, int parent, int type, const QString& caption, int doc = 0)
    {
        connection.ExecSQL(QStringLiteral("INSERT INTO objekte VALUES (:a, :b, :c, :d, :e)"),
                           {id, parent, type, caption, doc});
    }
    // Rows are added without a check for repeated names, so one object can have the same key
    // twice.
    void key(int id, const QString& name, const QString& value)
    {
        connection.ExecSQL(QStringLiteral("INSERT INTO objkeys VALUES (:a, :b, :c)"), {id, name, value});
    }
    // A file below the document folder ("UP000000/0000012A.pdf").
    QString file(const QString& relative, const QByteArray& bytes = "Inhalt")
    {
        const QString path = dir.filePath(QStringLiteral("Archiv/") + relative);
        // QFile does not create missing directories, so the "UP" folder has to exist before the
        // file is opened.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // The local QFile closes on return, so the bytes are on disk before a caller reads the
        // path.
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // The three folders Schrank > Ordner > Register (ids 1, 2, 3).
    void cabinet()
    {
        object(1, 0, 1, QStringLiteral("Schrank"));
        object(2, 1, 2, QStringLiteral("Ordner"));
        object(3, 2, 3, QStringLiteral("Register"));
    }
    // Without appl the check for unknown file types has nothing to look them up in, and the tests
    // that leave it out expect a single result dialog.
    TEloLoadResult load(TApplDatabase* appl = nullptr)
    {
        return LoadEloArchiveTree(tree, connection, databaseFile, appl);
    }
    TEloNode* node(const QString& textStart)
    {
        // A prefix is compared because the reading appends the path or a remark to a document's
        // caption, as in "Rechnung (...)". The first match in the order of Nodes() wins, so
        // captions in one test should not begin alike. "Ordner" does not hit "* Ordner nicht
        // definiert *", which starts with an asterisk.
        for (TEloNode* n : tree.Nodes())
            if (n->Text.startsWith(textStart))
                return n;
        return nullptr;
    }

    QTemporaryDir dir;
    QTemporaryDir dbDir;
    TFDConnection own;
    // Refers either to own or to a connection of the caller; in the second case the owner of that
    // connection has to outlive this object.
    TFDConnection& connection;
    QString databaseFile;
    TEloTree tree;
    bool ok = false;
};

// The destination's protocol texts.
QStringList protocolLines(TArchiveDB& archive)
{
    // The selection has to come before the loop, which reads its rows from QueryHistory. Texts are
    // collected anew on each call, so a list taken earlier can be compared with a later one.
    archive.SelectProtocol(QUuid());
    QStringList lines;
    TFDQuery& h = archive.QueryHistory();
    for (h.First(); !h.Eof(); h.Next())
        lines << h.FieldByName(QStringLiteral("protocol")).AsString();
    return lines;
}

TEST(EloImport, AllFilesFoundGiveAnInformationAndNoImages)
{
    test::ScriptedSeams ui;
    EloArchive elo;
    ASSERT_TRUE(elo.ok);
    elo.cabinet();
    // The document number is the file's base name as eight hexadecimal digits: 298 is 0x12A, hence
    // "0000012A", and 299 gives "0000012B".
    elo.object(10, 3, 254, QStringLiteral("Rechnung"), 298);
    elo.object(11, 1, 300, QStringLiteral("Vertrag"), 299);
    // Type 300 above still counts as a document, 9990 does not.
    elo.object(12, 1, 9990, QStringLiteral("kein Dokument"), 300);
    const QString pdf = elo.file(QStringLiteral("UP000000/0000012A.pdf"));
    const QString txt = elo.file(QStringLiteral("UP000001/0000012B.TXT"));
    // The file for number 300 (0x12C) exists, so the object can only be left out because of its
    // type and not because its file is missing.
    elo.file(QStringLiteral("UP000001/0000012C.pdf"));
    ui.answer(mrOk);

    const TEloLoadResult r = elo.load();
    EXPECT_FALSE(r.ShowImages);
    // The extension of "0000012B.TXT" is reported in lower case, and ".pdf" appears once although
    // two such files lie on disk: the one of the ignored object adds nothing.
    EXPECT_EQ(r.Extensions, (QStringList{QStringLiteral(".pdf"), QStringLiteral(".txt")}));
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].title, QStringLiteral("ELOoffice"));
    EXPECT_EQ(ui.dialogs()[0].type, TMsgDlgType::mtInformation);
    EXPECT_EQ(ui.dialogs()[0].helpContext, 5001);
    EXPECT_EQ(ui.dialogs()[0].text, QStringLiteral("3 Ordner\n2 Dateien\n2 gefunden\n0 nicht gefunden"));

    ASSERT_EQ(elo.tree.TopNodes().size(), 1u);
    TEloNode* invoice = elo.node(QStringLiteral("Rechnung"));
    ASSERT_TRUE(invoice && invoice->Data);
    EXPECT_EQ(invoice->Text, QStringLiteral("Rechnung (") + QDir::cleanPath(pdf) + u')');
    EXPECT_EQ(invoice->ImageIndex, kEloImageFound);
    EXPECT_EQ(invoice->Data->Project, QStringLiteral("Schrank\\Ordner\\Register"));
    // Comparing QFileInfo objects instead of strings keeps the check independent of how the path
    // is spelled.
    EXPECT_EQ(QFileInfo(invoice->Data->FileName), QFileInfo(pdf));
    EXPECT_EQ(QFileInfo(elo.node(QStringLiteral("Vertrag"))->Data->FileName), QFileInfo(txt));
    // Folders keep -1 when everything below them was found; an image is set on them only to point
    // to something missing.
    EXPECT_EQ(elo.node(QStringLiteral("Schrank"))->ImageIndex, -1);
    EXPECT_EQ(elo.node(QStringLiteral("kein")), nullptr);
    // The progress window: what is prepared, one step per row read.
    ASSERT_FALSE(ui.progressWindows().empty());
    const test::ProgressRecord& p = *ui.progressWindows()[0];
    EXPECT_EQ(p.request.topText, elo.databaseFile);
    EXPECT_EQ(p.captions.value(0), QStringLiteral("Vorbereiten: ELOoffice"));
    EXPECT_TRUE(p.bottomLabels.contains(QStringLiteral("Ordner (3): 3 von 3")));
    EXPECT_TRUE(p.bottomLabels.contains(QStringLiteral("Dokumente: 2 von 2")));
    // Three folder rows plus two document rows make 5; the row of type 9990 is no step.
    EXPECT_EQ(p.positions.back(), 5);
}

TEST(EloImport, MissingFilesAndUnknownParentsAreMarked)
{
    test::ScriptedSeams ui;
    EloArchive elo;
    ASSERT_TRUE(elo.ok);
    elo.cabinet();
    // Neither parent 77 nor parent 999 exists, which gives the two cases of an undefined folder:
    // one for a folder, one for a document.
    elo.object(4, 77, 2, QStringLiteral("Waise"));
    elo.object(10, 999, 254, QStringLiteral("Brief"), 298);
    // Number 0 means that no file is expected, which is a different case from a number whose file
    // is absent.
    elo.object(11, 3, 254, QStringLiteral("Notiz"), 0);
    elo.object(12, 3, 254, QStringLiteral("Foto"), 5);
    elo.file(QStringLiteral("UP000000/00000005.jpg"));
    ui.answer(mrOk);

    const TEloLoadResult r = elo.load();
    EXPECT_TRUE(r.ShowImages);
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].type, TMsgDlgType::mtWarning);
    // How the counts come about: "Waise" is the fourth folder. The two files are "Brief" (298,
    // absent) and "Foto" (5, present); "Notiz" has no number and is counted on its own line.
    // Either gap is enough for a warning instead of an information.
    EXPECT_EQ(ui.dialogs()[0].text, QStringLiteral("4 Ordner\n2 Dateien\n1 gefunden\n1 nicht gefunden\n"
                                                   "1 Dokument(e) ohne Datei\n2x Ordner nicht definiert"));
    // The undefined-folder node comes first and collects the folder and the document.
    ASSERT_EQ(elo.tree.TopNodes().size(), 2u);
    TEloNode* undefined = elo.tree.TopNodes()[0].get();
    EXPECT_EQ(undefined->Text, QStringLiteral("* Ordner nicht definiert *"));
    ASSERT_EQ(undefined->Children.size(), 2u);
    // Folders are read before documents, so "Waise" is child 0 and "Brief" child 1. The text keeps
    // the unknown parent id 999 so that the row can be traced in the database.
    EXPECT_EQ(undefined->Children[1]->Text, QStringLiteral("Brief (999) (nicht gefunden)"));
    EXPECT_EQ(undefined->ImageIndex, kEloImageMissing);
    TEloNode* note = elo.node(QStringLiteral("Notiz"));
    EXPECT_EQ(note->Text, QStringLiteral("Notiz (Dokument ohne Datei, objdoc<1)"));
    EXPECT_EQ(note->ImageIndex, kEloImageMissing);
    EXPECT_TRUE(note->Data->FileName.isEmpty());
    // The mark climbs from "Notiz" through all its ancestors, so a closed tree still shows where
    // something is missing. Siblings are not touched: "Foto" in the same folder stays marked as
    // found.
    for (const char* folder : {"Register", "Ordner", "Schrank"})
        EXPECT_EQ(elo.node(QString::fromLatin1(folder))->ImageIndex, kEloImageMissing) << folder;
    EXPECT_EQ(elo.node(QStringLiteral("Foto"))->ImageIndex, kEloImageFound);
}

TEST(EloImport, UnknownFileTypesAreNamedWithTheirHelp)
{
    test::ImportPlace p;
    ASSERT_TRUE(p.ready());
    test::ScriptedSeams ui;
    EloArchive elo;
    ASSERT_TRUE(elo.ok);
    elo.cabinet();
    elo.object(10, 3, 254, QStringLiteral("A"), 1);
    elo.object(11, 3, 254, QStringLiteral("B"), 2);
    elo.object(12, 3, 254, QStringLiteral("C"), 3);
    elo.file(QStringLiteral("UP000000/00000001.pdf"));
    elo.file(QStringLiteral("UP000000/00000002.xyz"));
    elo.file(QStringLiteral("UP000000/00000003.abc"));
    ui.answer(mrOk);
    ui.answer(mrOk);
    // With the application database given, a second dialog follows the result, which is why two
    // answers were queued.
    elo.load(&p.place.applDB);
    ASSERT_EQ(ui.dialogs().size(), 2u);
    EXPECT_EQ(ui.dialogs()[1].title, QStringLiteral("Dateien importieren"));
    EXPECT_EQ(ui.dialogs()[1].helpContext, 1100);
    // The types are listed in sorted order, not in reading order: ".xyz" belongs to document 2 and
    // ".abc" to document 3. The known ".pdf" is left out.
    EXPECT_EQ(ui.dialogs()[1].text,
              QStringLiteral("Für folgende Dateitypen sind noch keine Anwendungen bekannt: .abc, .xyz\n"
                             "Sie sollten diese vor dem Import <a href=\"helpcontext:1100\">registrieren</a>."));
}

TEST(EloImport, AStopEndsTheWholeReading)
{
    test::ScriptedSeams ui;
    EloArchive elo;
    ASSERT_TRUE(elo.ok);
    elo.cabinet();
    elo.object(10, 3, 254, QStringLiteral("Rechnung"), 298);
    // The folder alone is enough for the document folder to be found; without it the reading would
    // ask for one in an input box, which is not scripted here.
    QDir().mkpath(elo.dir.filePath(QStringLiteral("Archiv/UP000000")));
    // The second check falls into the folder rows, so two of the three folders are taken and the
    // documents are not begun.
    ui.cancelProgressAtCheck(2);
    ui.answer(mrOk);
    const TEloLoadResult r = elo.load();
    // A stop is an ordinary result, unlike the Cancel in the next test: nothing is thrown, the
    // part read so far is kept and the counts are still shown.
    EXPECT_TRUE(r.Stopped);
    EXPECT_EQ(r.Folders, 2);
    EXPECT_EQ(elo.node(QStringLiteral("Rechnung")), nullptr);
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_TRUE(ui.dialogs()[0].text.startsWith(QStringLiteral("2 Ordner\n0 Dateien")));
}

// The Cancel of the duplicate-file warning ends the reading with nothing left to import.
TEST(EloImport, ACancelledReadingLeavesNoTree)
{
    test::ScriptedSeams ui;
    EloArchive elo;
    ASSERT_TRUE(elo.ok);
    elo.cabinet();
    elo.object(10, 3, 254, QStringLiteral("Rechnung"), 1);
    elo.file(QStringLiteral("UP000000/00000001.pdf"));
    // The same base name in a second "UP" folder makes the file ambiguous and brings up the
    // warning that is cancelled here.
    elo.file(QStringLiteral("UP000001/00000001.pdf"));
    ui.answer(mrCancel);
    EXPECT_THROW(elo.load(), EZeError);
    EXPECT_TRUE(elo.tree.IsEmpty());
}

TEST(EloImport, DocumentFolder)
{
    struct Case {
        const char* name;
        QByteArray ept;          // empty: no ".ept" file
        const char* makeFolder;  // below the archive's folder
        // Two different empties: nullopt cancels the input box, while an empty string is replaced
        // below by the proposed path, which is known only once the temporary folder exists.
        std::optional<QString> answer;  // the input box, when asked
        const char* expected;    // below the archive's folder; "" nothing; "!" the error
        const char* eptName = "Archiv.ept";
    };
    // Filler in front of the path in the ".ept" file; the path begins after these 282 bytes.
    const QByteArray pad(282, 'x');
    // The cases follow the order of the search. A path after "@" in the ".ept" file comes first:
    // blanks before it are skipped, backslashes become slashes and it ends at the zero byte, so
    // "Rest" is not part of it. If that folder is missing, the folder named like the database is
    // tried, then the user is asked. The file name is found in capitals too.
    const std::vector<Case> cases = {
        {"@ path", pad + QByteArray("  @Daten\\ELO\\") + '\0' + "Rest", "Daten/ELO/UP000000", std::nullopt, "Daten/ELO/"},
        {"ept in capitals", pad + "@Daten", "Daten/UP000000", std::nullopt, "Daten/", "ARCHIV.EPT"},
        {"UP000000 beside", {}, "Archiv/UP000000", std::nullopt, "Archiv/"},
        {"ept folder missing", pad + "@Fehlt", "Archiv/UP000000", std::nullopt, "Archiv/"},
        {"_1 proposed and taken", {}, "Archiv_1/UP000000", QString(), "Archiv_1/"},
        {"cancelled", {}, "Anderes", std::nullopt, ""},
        {"confirmed path missing", {}, "Anderes", QStringLiteral("/nirgends/UP000000/"), "!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedSeams ui;
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("Archiv.mdb"));
        if (!c.ept.isEmpty()) {
            QFile f(dir.filePath(QString::fromLatin1(c.eptName)));
            f.open(QIODevice::WriteOnly);
            f.write(c.ept);
        }
        QDir().mkpath(dir.filePath(QString::fromLatin1(c.makeFolder)));
        // The case's name decides whether an input box is expected, so renaming a case or adding
        // one that asks has to keep one of these words.
        const bool asks = QByteArray(c.name).contains("_1") || QByteArray(c.name).contains("cancel") ||
                          QByteArray(c.name).contains("confirmed");
        if (asks) {
            // An empty answer confirms the proposal.
            ui.answerInput(c.answer && c.answer->isEmpty() ? dir.filePath(QStringLiteral("Archiv_1/UP000000/")) + QString()
                                                            : c.answer);
        }
        const QString expected = QString::fromLatin1(c.expected);
        // The user's own path is checked as well: one that does not exist is an error and not an
        // empty result, which is reserved for a cancelled box.
        if (expected == u'!') {
            try {
                FindEloDocumentFolder(db);
                ADD_FAILURE() << "no error";
            } catch (const EZeError& e) {
                EXPECT_EQ(e.message(), QStringLiteral("Das Verzeichnis \"/nirgends/UP000000/\" wurde nicht gefunden."));
            }
            continue;
        }
        const QString folder = FindEloDocumentFolder(db);
        // The result ends in a slash and leaves out "UP000000", which only served to recognise the
        // folder: "Daten/ELO/UP000000" on disk gives "Daten/ELO/".
        EXPECT_EQ(folder, expected.isEmpty() ? QString() : dir.path() + u'/' + expected);
        EXPECT_EQ(ui.inputRequests().size(), asks ? 1u : 0u);
        if (asks) {
            EXPECT_EQ(ui.inputRequests()[0].caption, QStringLiteral("ELOoffice"));
            EXPECT_EQ(ui.inputRequests()[0].prompt, QStringLiteral("Dokumentenverzeichnis"));
        }
        // The proposal shown to the user does include "UP000000/", unlike the folder returned for
        // it.
        if (QByteArray(c.name).contains("_1"))
            EXPECT_EQ(ui.inputRequests()[0].text, dir.path() + QStringLiteral("/Archiv_1/UP000000/"));
    }
}

TEST(EloImport, OneBaseNameInTwoFolders)
{
    QTemporaryDir dir;
    const QStringList folders{dir.filePath(QStringLiteral("UP000000/")), dir.filePath(QStringLiteral("UP000001/"))};
    for (const QString& f : folders) {
        QDir().mkpath(f);
        QFile file(f + QStringLiteral("0000012A.pdf"));
        file.open(QIODevice::WriteOnly);
    }
    // A directory whose name fits the pattern, to show that only files count as a hit.
    QDir().mkpath(folders[0] + QStringLiteral("0000012B.d"));  // a folder is no file
    {
        test::ScriptedSeams ui;
        EXPECT_TRUE(FindEloDocFile(folders, QStringLiteral("0000012B")).isEmpty());
        ui.answer(mrOk);
        // After OK the hit in the last folder of the list is taken, here the one in "UP000001".
        EXPECT_EQ(FindEloDocFile(folders, QStringLiteral("0000012A")), folders[1] + QStringLiteral("0000012A.pdf"));
        ASSERT_EQ(ui.dialogs().size(), 1u);
        EXPECT_EQ(ui.dialogs()[0].text, QStringLiteral("2 Dateien für 0000012A gefunden."));
        EXPECT_EQ(ui.dialogs()[0].type, TMsgDlgType::mtWarning);
    }
    test::ScriptedSeams ui;
    ui.answer(mrCancel);
    // Cancel does not return an empty path, since that already means "no file found"; it throws
    // and so ends the caller's loop as well.
    try {
        FindEloDocFile(folders, QStringLiteral("0000012A"));
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_STREQ(e.what(), "Abbruch");
    }
}

TEST(EloImport, FieldValuesOfTheMapping)
{
    test::ScriptedSeams ui;
    EloArchive elo;
    ASSERT_TRUE(elo.ok);
    elo.key(10, QStringLiteral("Betrag"), QStringLiteral("12,50"));
    elo.key(10, QStringLiteral("Kunde"), QStringLiteral("Meier"));
    // A key with an empty value does not get into Props at all, so a mapping of it has nothing to
    // set.
    elo.key(10, QStringLiteral("Leer"), QString());
    elo.key(10, QStringLiteral("Datum"), QStringLiteral("01.02.2020"));
    // The second "Kunde" replaces the value of the first but keeps its place: the list below reads
    // Betrag, Kunde=Müller, Datum.
    elo.key(10, QStringLiteral("Kunde"), QStringLiteral("Müller"));
    TEloNode* top = elo.tree.AddTop(QStringLiteral("Schrank"));
    TEloNode* node = elo.tree.AddChild(elo.tree.AddChild(top, QStringLiteral("Ordner")), QStringLiteral("Rechnung"));
    TFDQuery keys(&elo.connection);
    // The keys are read through the query passed in, and the project path comes from the node's
    // ancestors. The node itself is not part of it: "Schrank\Ordner", without "Rechnung".
    const TEloDocument doc(10, QStringLiteral("Rechnung"), QString(), node, keys);
    EXPECT_EQ(doc.Props, (QStringList{QStringLiteral("Betrag=12,50"), QStringLiteral("Kunde=Müller"),
                                      QStringLiteral("Datum=01.02.2020")}));

    struct Case {
        QStringList mappings;
        QStringList expected;
    };
    // The mapping reads source=field; names in brackets stand for the folder path, the caption and
    // all keys together. The values of the last are joined with "{Chr:13}" into one text, so the
    // list keeps one entry per field.
    const std::vector<Case> cases = {
        {{QStringLiteral("[Ordner-Struktur]=project"), QStringLiteral("[Beschreibung]=name"),
          QStringLiteral("[Alle Tags]=notes")},
         {QStringLiteral("project=Schrank\\Ordner"), QStringLiteral("name=Rechnung"),
          QStringLiteral("notes=Betrag=12,50{Chr:13}Kunde=Müller{Chr:13}Datum=01.02.2020")}},
        // A key's own field replaces an earlier value of the same field; unmapped keys and an
        // empty key set nothing.
        {{QStringLiteral("[Beschreibung]=name"), QStringLiteral("Kunde=name"), QStringLiteral("Leer=notes"),
          QStringLiteral("Datum=docdate")},
         {QStringLiteral("name=Müller"), QStringLiteral("docdate=01.02.2020")}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EloFieldValues(doc, c.mappings), c.expected) << c.mappings.join(u';').toStdString();
}

class EloImportRun : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(p.ready());
        ASSERT_TRUE(elo.ok);
        elo.cabinet();
        elo.object(10, 3, 254, QStringLiteral("Rechnung"), 1);
        elo.object(11, 3, 254, QStringLiteral("Lieferschein"), 2);
        // The third document's file is not created, so each import in this fixture has one node it
        // must pass over.
        elo.object(12, 3, 254, QStringLiteral("Fehlt"), 3);
        elo.key(10, QStringLiteral("Kunde"), QStringLiteral("Meier"));
        first = elo.file(QStringLiteral("UP000000/00000001.pdf"));
        second = elo.file(QStringLiteral("UP000000/00000002.pdf"));
        // Has to come before the reading, which shows its result in a dialog that no answer was
        // queued for.
        ui.allowUnscripted();
        elo.load();
        // The request holds plain pointers; tree, archive and importer belong to the other members
        // and have to stay alive during the import.
        request.Tree = &elo.tree;
        request.DatabaseFile = elo.databaseFile;
        request.Destination = p.archive.get();
        request.Importer = p.importer.get();
        request.Mappings = {QStringLiteral("[Beschreibung]=name"), QStringLiteral("[Alle Tags]=notes")};
    }
    void TearDown() override { SetImporter(nullptr); }
    QStringList dbProtocol() { return protocolLines(*p.archive); }

    test::ImportPlace p;
    test::ScriptedSeams ui;
    EloArchive elo;
    QString first;
    QString second;
    TEloImportRequest request;
};

TEST_F(EloImportRun, FoundDocumentsAreImportedAndProtocolled)
{
    // The place may already contain documents, so the new ones are determined by difference and
    // not by a total.
    const QList<int> before = p.documents();
    const TEloImportResult r = ImportEloDocuments(request);
    EXPECT_EQ(r.HandedOver, 2);
    EXPECT_EQ(r.Imported, 2);
    const QList<int> docs = p.documents();
    ASSERT_EQ(docs.size(), before.size() + 2);
    QStringList names;
    for (int doc : docs)
        if (!before.contains(doc))
            names << p.stored(doc, QStringLiteral("name")) + u'|' + p.stored(doc, QStringLiteral("notes"));
    // Sorting makes the check independent of the order of import. "Lieferschein" has no keys, so
    // its notes stay empty.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Lieferschein|"), QStringLiteral("Rechnung|Kunde=Meier")}));
    // The archive's files stay where they are.
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_FALSE(p.archive->DBImportRunning());
    EXPECT_TRUE(dbProtocol().contains(QStringLiteral("ELOoffice Datenbankimport aus \"") + elo.databaseFile +
                                      QStringLiteral("\", 2 Dokumente, 0 Fehler, übersprungen 0")));
    // The window of the handing over (the importer shows one of its own afterwards).
    const test::ProgressRecord* handing = nullptr;
    // Several windows may have been recorded, the reading's own included. The last one with the
    // database path on top is meant, so the loop runs on without a break.
    for (const auto& w : ui.progressWindows())
        if (w->request.topText == elo.databaseFile)
            handing = w.get();
    ASSERT_TRUE(handing);
    const test::ProgressRecord& progress = *handing;
    EXPECT_EQ(progress.request.bottomText, QStringLiteral("Dateien an Importschnittstelle übergeben..."));
    // The maximum counts all nodes, folders and missing documents too: three folders and three
    // documents make 6, although only two are handed over.
    EXPECT_EQ(progress.request.maximum, int(elo.tree.Nodes().size()));
}

TEST_F(EloImportRun, AVanishedFileEndsTheImport)
{
    const QList<int> before = p.documents();
    // The file was there during the reading, so its node counts as found and the loss shows up
    // only in the import.
    ASSERT_TRUE(QFile::remove(second));
    try {
        ImportEloDocuments(request);
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), u'"' + QDir::cleanPath(second) + QStringLiteral("\" wurde nicht gefunden."));
    }
    // The failure has to leave everything as it was: the archive's running mark is taken back, the
    // importer's list is empty and no document has been stored, although the first file was still
    // there. A later import would otherwise pick up leftovers.
    EXPECT_FALSE(p.archive->DBImportRunning());
    EXPECT_EQ(p.importer->ItemCount(), 0);
    EXPECT_EQ(p.documents(), before);
}

TEST_F(EloImportRun, AFileTheAdmissionRefusesIsCountedAsSkipped)
{
    // The refusal is bound to this one file name, so the other document passes.
    p.refusingEvents << QStringLiteral("OnImporterAddItem:") + elo.node(QStringLiteral("Rechnung"))->Data->FileName;
    const TEloImportResult r = ImportEloDocuments(request);
    // HandedOver counts the attempt and Imported the outcome. In the protocol the refused file
    // appears as skipped (2 - 1 = 1) and not as an error.
    EXPECT_EQ(r.HandedOver, 2);
    EXPECT_EQ(r.Imported, 1);
    EXPECT_TRUE(dbProtocol().contains(QStringLiteral("ELOoffice Datenbankimport aus \"") + elo.databaseFile +
                                      QStringLiteral("\", 2 Dokumente, 0 Fehler, übersprungen 1")));
}

// No tree is refused; a tree without documents imports nothing and writes no protocol entry.
TEST_F(EloImportRun, NoTreeIsRefused)
{
    request.Tree = nullptr;
    EXPECT_THROW(ImportEloDocuments(request), EZeError);
    EXPECT_FALSE(p.archive->DBImportRunning());

    // Taken after the refused call and before the empty import, so the comparison below covers
    // just the second one.
    const QStringList protocol = dbProtocol();
    elo.tree.Clear();
    elo.tree.AddTop(QStringLiteral("Schrank"));
    request.Tree = &elo.tree;
    const TEloImportResult r = ImportEloDocuments(request);
    EXPECT_EQ(r.HandedOver, 0);
    EXPECT_EQ(dbProtocol(), protocol);
    EXPECT_FALSE(p.archive->DBImportRunning());
}

TEST(EloImport, DoubleClickOpensACopyInTheWorkFolder)
{
    test::ImportPlace p;
    ASSERT_TRUE(p.ready());
    QStringList opened;
    // The opener replaces the desktop and notes what it was asked to open. It keeps a reference to
    // opened, so it has to be exchanged before the test ends.
    InstallDesktopUrlOpener([&](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    EloArchive elo;
    ASSERT_TRUE(elo.ok);
    const QString file = elo.file(QStringLiteral("UP000000/00000001.pdf"), "neu");
    TFDQuery keys(&elo.connection);
    TEloNode* node = elo.tree.AddTop(QStringLiteral("Rechnung"));
    TEloDocument doc(1, QStringLiteral("Rechnung"), file, node, keys);
    // The key table has no rows here; the value is set by hand so that the message has something
    // to show.
    doc.Props = {QStringLiteral("Kunde=Meier")};
    // The original is not opened itself but a copy of the same file name below the process's
    // temporary folder, so edits do not reach the archive.
    const QString copy = GetProcessTempDir(false) + QStringLiteral("ELO-Import/00000001.pdf");
    QDir().mkpath(QFileInfo(copy).absolutePath());
    {
        QFile old(copy);
        old.open(QIODevice::WriteOnly);
        // An older copy with other content lies in the way; it has to be overwritten, as the "neu"
        // read below shows.
        old.write("alt");
    }
    {
        test::ScriptedSeams ui;
        ui.answer(mrNo);
        ShowEloDocument(doc);
        EXPECT_EQ(ui.dialogs()[0].text,
                  QStringLiteral("Rechnung\n\n") + file + QStringLiteral("\nKunde=Meier\nMöchten Sie die Datei jetzt öffnen?"));
        // No leaves the desktop untouched; the copy is opened only after the Yes of the second
        // call.
        EXPECT_TRUE(opened.isEmpty());
        ui.answer(mrYes);
        ShowEloDocument(doc);
    }
    EXPECT_EQ(opened, QStringList{copy});
    QFile copied(copy);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("neu"));
    // A copy the desktop does not open is named in an error.
    InstallDesktopUrlOpener([](const QUrl&) { return false; });
    {
        test::ScriptedSeams ui;
        ui.answer(mrYes);
        // This answers the error box, which comes after the question.
        ui.answer(mrOk);
        ShowEloDocument(doc);
        ASSERT_EQ(ui.dialogs().size(), 2u);
        EXPECT_EQ(ui.dialogs()[1].type, TMsgDlgType::mtError);
        EXPECT_EQ(ui.dialogs()[1].text, u'"' + copy + QStringLiteral("\" kann nicht geöffnet werden."));
    }
    // A document without file only shows its values.
    test::ScriptedSeams ui;
    ui.answer(mrOk);
    doc.FileName.clear();
    ShowEloDocument(doc);
    // With no file there is nothing to ask, so OK is the only button.
    EXPECT_EQ(ui.dialogs()[0].buttons, (TMsgDlgButtons{TMsgDlgBtn::mbOK}));
    // An empty function takes the place of the test's opener, so that later tests do not run into
    // it.
    InstallDesktopUrlOpener({});
}

// The import dialog with the program's importer on a place.
class EloImportDialogRun : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(p.ready());
        // The raw pointer has to be fetched before the move in the next line, after which
        // p.importer is empty. The tests need it to look at the importer's list.
        importer = p.importer.get();
        SetImporter(std::move(p.importer));
        ui.allowUnscripted();
    }
    void TearDown() override { SetImporter(nullptr); }
    // The folders Schrank > Ordner > Register with the document "Rechnung" and its file, chosen
    // as the dialog's source.
    static void choose(EloArchive& elo, TFormDBImport& form)
    {
        elo.cabinet();
        elo.object(10, 3, 254, QStringLiteral("Rechnung"), 1);
        elo.file(QStringLiteral("UP000000/00000001.pdf"));
        // Type and name are set directly, which skips the file selection; LoadEloArchive then
        // finds a source that is already chosen.
        form.Source().FSrcFileType = sftELO;
        form.Source().FSrcDatabaseName = elo.databaseFile;
    }

    test::ImportPlace p;
    TImporter* importer = nullptr;
    test::ScriptedSeams ui;
};

// The dialog reads a chosen archive into its preview window, shows it, and imports from it.
TEST_F(EloImportDialogRun, PreviewAndImport)
{
    // Set before the dialog is built, so that the preview finds the setting when it fills its
    // tree.
    p.place.config.TreeAutoExpand = true;
    {
        TFormDBImport form(nullptr, dbcatDocument, p.archive.get());
        // The archive's tables are created on the dialog's own source connection. Being declared
        // after the form, elo is destroyed first, while that connection still exists.
        EloArchive elo(&form.Source().SrcConnectionADO());
        ASSERT_TRUE(elo.ok);
        choose(elo, form);
        elo.object(4, 0, 1, QStringLiteral("Ablage"));
        elo.object(5, 4, 2, QStringLiteral("Post"));
        int shown = 0;
        // Called in place of showing the window. An ASSERT in here leaves only this function, so
        // the rest of the test still runs, and the counter proves that it was called at all.
        form.ShowEloPreview = [&](TFormEloPreview& preview) {
            ++shown;
            EXPECT_EQ(preview.objectName(), QStringLiteral("FEloPreviewForm"));
            EXPECT_EQ(preview.windowTitle(), QStringLiteral("Vorschau ELOoffice"));
            EXPECT_EQ(preview.size(), form.size() - QSize(16, 16));
            EXPECT_EQ(preview.BtnClose->size(), QSize(102, 24));
            // "Schrank" and the added "Ablage" both have parent 0 and become the two top nodes,
            // which the check of the automatic expansion needs.
            ASSERT_EQ(preview.FTreeViewElo->topLevelItemCount(), 2);
            QTreeWidgetItem* cabinet = preview.FTreeViewElo->topLevelItem(0);
            QTreeWidgetItem* filing = preview.FTreeViewElo->topLevelItem(1);
            // The tree's automatic expansion: the chosen node opens and the others close.
            preview.FTreeViewElo->setCurrentItem(cabinet);
            EXPECT_TRUE(cabinet->isExpanded());
            preview.FTreeViewElo->setCurrentItem(filing);
            EXPECT_TRUE(filing->isExpanded());
            EXPECT_FALSE(cabinet->isExpanded());
            // Down through Ordner and Register to the document.
            QTreeWidgetItem* doc = cabinet->child(0)->child(0)->child(0);
            ASSERT_TRUE(doc);
            EXPECT_TRUE(doc->text(0).startsWith(QStringLiteral("Rechnung (")));
            ASSERT_TRUE(preview.DocumentOf(doc));
            EXPECT_EQ(preview.DocumentOf(doc)->ObjID, 10);
            // Folder nodes carry no document, so a caller has to expect null here.
            EXPECT_EQ(preview.DocumentOf(doc->parent()), nullptr);
        };
        form.LoadEloArchive();
        EXPECT_EQ(shown, 1);
        const int before = int(p.documents().size());
        form.ImportExecute();
        EXPECT_EQ(int(p.documents().size()), before + 1);
        // The importer's list is worked off by the end of ImportExecute; nothing waits for a later
        // run.
        EXPECT_EQ(importer->ItemCount(), 0);
    }
}

// A new source that does not open takes the archive read before with it: the import then hands
// nothing of it over and writes no protocol entry.
TEST_F(EloImportDialogRun, ANewSourceThatFailsLeavesNothingOfTheFormerArchive)
{
    {
        TFormDBImport form(nullptr, dbcatDocument, p.archive.get());
        EloArchive elo(&form.Source().SrcConnectionADO());
        ASSERT_TRUE(elo.ok);
        choose(elo, form);
        form.ShowEloPreview = [](TFormEloPreview&) {};
        form.LoadEloArchive();
        // Makes sure that there was something to lose; otherwise the checks below would hold even
        // if the old tree were kept.
        ASSERT_FALSE(form.FEloPreviewForm->Tree().IsEmpty());

        const QString other = elo.dir.filePath(QStringLiteral("Anderes.mdb"));
        {
            QFile f(other);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("keine Access-Datei");
        }
        form.FFilter = DbImportSourceFilter(dbcatDocument);
        form.FFilterIndex = form.FFilter.IdxELO;
        // Lets the chosen file pass the check, so that the failure comes later, when the text file
        // is to be opened as a database.
        form.EloCheck = [](const QString&, bool) { return true; };
        EXPECT_ANY_THROW(form.SelectSourceFile(other));
        // The source still counts as ELO, so ImportExecute takes the archive's path; the empty
        // result comes from the cleared tree and not from another kind of import.
        ASSERT_EQ(form.Source().FSrcFileType, sftELO);
        const QList<int> before = p.documents();
        const QStringList protocol = protocolLines(*p.archive);
        form.ImportExecute();
        EXPECT_EQ(p.documents(), before);
        EXPECT_EQ(protocolLines(*p.archive), protocol);
        EXPECT_EQ(importer->ItemCount(), 0);
    }
}

TEST(EloImportDialog, OnlyAnArchiveTakesAnArchiveOfDocuments)
{
    test::ContactPlace contacts{Engine::SQLite};
    ASSERT_TRUE(contacts.ready());
    contacts.createTables();
    std::unique_ptr<TContactDB> contactDB = contacts.contactDB();
    contacts.open(*contactDB);
    TFormDBImport form(nullptr, dbcatContact, contactDB.get());
    try {
        form.LoadEloArchive();
        ADD_FAILURE() << "no refusal";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Diese Funktion ist in der Tabellen-Ansicht \"") +
                                   contactDB->ContentTypeCaption() + QStringLiteral("\" nicht möglich."));
    }
    // The refusal comes before the preview window is created, so nothing is left over from the
    // attempt.
    EXPECT_EQ(form.FEloPreviewForm, nullptr);
}

}  // namespace
}  // namespace zv
