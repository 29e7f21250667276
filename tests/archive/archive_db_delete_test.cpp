// Units: archive_db_delete (deleting documents and versions, renaming projects)

#include <gtest/gtest.h>

#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "archive/fulltext_retrieval.h"
#include "archive/ocr_hooks.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/common_helpers.h"
#include "foundation/platform/accounts.h"
#include "foundation/ze_error.h"
#include "tests/archive/archive_support.h"
#include "tests/support/scoped_env.h"

namespace zv {
namespace {

using test::Engine;

// An open archive whose document files lie in the place's folder "Dokumente"; the desktop's
// trash is the place's folder "Daten/Trash" (the home folder is the place, so the trash sits on
// the files' file system).
class DeletePlace {
public:
    // The members are initialised in their declaration order, not in the order written here. place
    // has to be declared before archive, because archive is created from it.
    explicit DeletePlace(Engine engine) : place(engine), archive(place.archive()) {}

    // Separate from the constructor so that a fixture can assert the result in SetUp. The check
    // short-circuits: no database is created when the engine's place is not ready. A false return
    // leaves the archive closed and without handlers or folders, so none of the helpers below may
    // be used after it.
    bool open()
    {
        if (!place.ready() || !archive->CreateNewDatabase(nullptr))
            return false;
        archive->Open();
        // Deleting is protected unless the main window says otherwise.
        archive->OnGetActionProtect = [](TCustomZeDatabase*, const QString&, bool& isProtected) { isProtected = false; };
        // makeFile() opens files but creates no folders, so "Dokumente" must exist before the
        // first call. "Daten" is the folder XDG_DATA_HOME points to.
        QDir(place.dir.path()).mkpath(QStringLiteral("Dokumente"));
        QDir(place.dir.path()).mkpath(QStringLiteral("Daten"));
        // Index updates stay queued where the test can see them.
        archive->FullTextRetrieval().DisableUpdateThread();
        return true;
    }

    // Creates a file whose content is its own name and returns the full path, which is the form
    // the tests store in the filename columns. A name may carry a subfolder such as "A/brief.txt",
    // but the caller must have made that folder. The file is flushed and closed when the local
    // QFile goes out of scope, so a deletion right afterwards finds it complete.
    QString makeFile(const QString& name)
    {
        const QString path = place.dir.filePath(QStringLiteral("Dokumente/") + name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
        return path;
    }
    // Looks the file up by its bare name, so ".../Dokumente/A/brief.txt" and
    // ".../Dokumente/brief.txt" both lead to "Daten/Trash/files/brief.txt". Within one test the
    // names therefore have to differ, or the answer could come from a file trashed earlier. This
    // is why the looping tests build the docid or the pass into each name.
    bool inTrash(const QString& path) const
    {
        return QFileInfo::exists(place.dir.filePath(QStringLiteral("Daten/Trash/files/")) + QFileInfo(path).fileName());
    }

    // Writes a row straight into one of the tables "document", "docarch" or "doctrash", without
    // going through the archive's own methods. The table name is put into the text because SQL
    // cannot bind a name; the values are bound. Columns not listed, such as state or category,
    // stay unset, and tests that need them follow up with an UPDATE. A null fileName makes a
    // document without a file.
    void addDocument(const char* table, int docID, const QString& fileName)
    {
        exec(QStringLiteral("INSERT INTO %1 (docid, applname, username, filename, project) VALUES "
                            "(:parDocID, 'Datei', :parUser, :parFile, 'P')")
                 .arg(QLatin1String(table)),
             {docID, GetWinUserName(), fileName});
    }
    // Adds a docvers row alone: it neither checks that the document exists nor creates the file.
    // Several versions may name the same file, which DeleteVersionKeepsASharedFile uses.
    void addVersion(int docID, int version, const QString& fileName)
    {
        exec(QStringLiteral("INSERT INTO docvers (docid, docvers, filename) VALUES (:parDocID, :parVers, :parFile)"),
             {docID, version, fileName});
    }
    void exec(const QString& sql, const QVariantList& values = {}) { archive->Connection().ExecSQL(sql, values); }
    // The scalar goes through toInt(), so an SQL NULL is read as 0 just like a real zero. A test
    // that has to tell the two apart must look at the QVariant itself, as RenameProject does.
    int count(const QString& sql, const QVariantList& values = {})
    {
        return archive->Connection().ExecSQLScalar(sql, values).toInt();
    }
    // For "docvers" the result can be above 1, since one docid has a row for each version.
    int rows(const char* table, int docID)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE docid=:parDocID").arg(QLatin1String(table)), {docID});
    }
    // The document's protocol as "<type>:<text>", ordered by type.
    QStringList protocol(int docID)
    {
        // Loads the entries into the archive's shared history query and then walks it, so a call
        // moves that query away from whatever it showed before.
        archive->SelectProtocol(docID);
        QStringList entries;
        TFDQuery& history = archive->QueryHistory();
        // The type is padded to two digits because the sort below compares text. Type 9 becomes
        // "09" and sorts before "10"; unpadded, "9" would come after "10".
        for (history.First(); !history.Eof(); history.Next())
            entries << history.FieldByName(QStringLiteral("prtcltype")).AsString().rightJustified(2, u'0') + u':' +
                           history.FieldByName(QStringLiteral("protocol")).AsString();
        // Entries of the same type end up in the order of their texts, not of their writing.
        // Expected lists have to follow the type numbers, whatever the order of the WriteProtocol
        // calls.
        entries.sort();
        return entries;
    }
    // Writes one entry of each kind the deletions treat differently: the creation and import
    // entries outlive a deletion for good, the modification entry does not. Comparing protocol()
    // afterwards shows both halves of that rule.
    void writeCreationProtocol(int docID)
    {
        archive->WriteProtocol(docID, QStringLiteral("angelegt"), jtCreated, true);
        archive->WriteProtocol(docID, QStringLiteral("importiert"), jtImportFrom, true);
        archive->WriteProtocol(docID, QStringLiteral("geändert"), jtDataModified, true);
    }
    // Makes the row the current one of the document query. DeleteCurrDocument takes no docid and
    // works on that row, so this call has to follow the inserts and updates and precede the
    // deletion.
    void show(TDocTableSource source, int docID) { test::showDocumentRow(*archive, source, docID); }
    // The tables holding the document's row; a data-protection stub in the trash is "stub".
    QString whereIs(int docID)
    {
        // The tables are asked in a fixed order and joined with commas. An empty result means the
        // row is nowhere, and a row left in two places would read "document,doctrash", which
        // matches none of the expected values, so a half-finished move shows up too.
        QStringList tables;
        for (const char* table : {"document", "docarch", "doctrash"})
            if (rows(table, docID) > 0)
                tables << QLatin1String(table);
        // A stub is an ordinary doctrash row told apart by its state text. If this count is
        // positive, the loop above has already listed "doctrash", so there is an entry to rename.
        if (count(QStringLiteral("SELECT COUNT(*) FROM doctrash WHERE docid=:p AND state='(*Data Protection*)'"),
                  {docID}) > 0)
            tables.replaceInStrings(QStringLiteral("doctrash"), QStringLiteral("stub"));
        return tables.join(u',');
    }
    // Counts the queued index updates that remove a document's words and ignores other kinds. With
    // the update thread disabled in open() the entries remain in the queue, so the number adds up
    // over a test: a second deletion that queues nothing leaves it at 1 rather than 0.
    int queuedDeletions() const
    {
        int deletions = 0;
        // The list is read through the locked object, which has to stay alive for the whole loop.
        auto locked = archive->FullTextRetrieval().UpdateFtiList().LockList();
        for (const auto& item : locked.items())
            deletions += item->UpdateMode == ufmDelDoc ? 1 : 0;
        return deletions;
    }

    // Declared first because the three members after it are initialised from it. Members are
    // destroyed in reverse order, so the place also outlives the archive that works inside it.
    test::ArchivePlace place;
    std::unique_ptr<TArchiveDB> archive;
    // Both variables are redirected so that the desktop's trash resolves to a folder of the place
    // and no test touches the real trash of the user running it.
    test::ScopedEnv home{"HOME", place.dir.path()};
    test::ScopedEnv dataHome{"XDG_DATA_HOME", place.dir.filePath(QStringLiteral("Daten"))};
};

// Builds an expected entry in the form protocol() returns, with the same padding; a change to one
// format has to be made in the other. The text is read as UTF-8 because the expected messages
// contain umlauts.
QString jt(TJournalType type, const char* text)
{
    return QString::number(int(type)).rightJustified(2, u'0') + u':' + QString::fromUtf8(text);
}

// Fixture for the deletion tests that run on SQLite alone. Deriving from DeletePlace lets the test
// bodies use its helpers and members directly, and each test gets a new place and archive.
class DocumentDeletion : public ::testing::Test, public DeletePlace {
protected:
    DocumentDeletion() : DeletePlace(Engine::SQLite) {}
    void SetUp() override
    {
        ASSERT_TRUE(open());
        // The index engine is chosen before the test body runs, so the tests can rely on
        // queuedDeletions() for each deletion they make.
        archive->FullTextRetrieval().SetFtiEngine(ftieClient);
    }
    // AdminActive lives outside the fixture and several tests change it. Without putting it back,
    // the permission seen by the next test in the same process would depend on the order of the
    // tests.
    void TearDown() override { AdminActive = m_adminActive; }

    // Records the script events and answers "OnFileDelete" for the listed files with false.
    void recordScriptEvents(const QStringList& keptFiles = {})
    {
        // Scripting is switched on here and not in open(), so tests that never call this method do
        // not install a handler for script events.
        place.config.AllowEventScripting = true;
        // keptFiles is captured by value because the handler outlives this call and the argument
        // is often a temporary. A second call replaces the handler and with it the list of kept
        // files, but events is not cleared and goes on growing.
        archive->OnExecuteCommand = [this, keptFiles](TCustomZeDatabase*, bool, const QString& name,
                                                      const QVariantList& params, bool& result) {
            // The first parameter separates a document's file (1) from a version's file (2), the
            // second is the path. The log keeps just the file name, giving "OnFileDelete 2
            // brief_Vers1.txt", while the decision compares the full path, so keptFiles must hold
            // paths as makeFile() returns them.
            if (name == QLatin1String("OnFileDelete")) {
                events << name + u' ' + params.value(0).toString() + u' ' + QFileInfo(params.value(1).toString()).fileName();
                result = !keptFiles.contains(params.value(1).toString());
            } else if (name == QLatin1String("DatasetDocBeforeDelete")) {
                // Here result is left as it came in: the event is recorded, not answered. The
                // check below confirms that the script receives the archive's own document query.
                events << name;
                EXPECT_EQ(params.value(0).value<TDataSet*>(), &archive->QueryDoc());
            }
        };
    }

    // Holds the events in the order they were raised, which lets a test check that files are
    // handled before the row.
    QStringList events;

private:
    // Taken when the fixture is constructed, which is before SetUp and the test body can change
    // the global.
    bool m_adminActive = AdminActive;
};

// Into the trash: the row moves with its deletion date, versions and protocol stay; the file
// goes to the desktop's trash only when asked.
TEST_F(DocumentDeletion, MoveToTrash)
{
    for (const bool deleteFiles : {false, true}) {
        SCOPED_TRACE(deleteFiles ? "with the file" : "without the file");
        // Each pass has its own docid, so rows, protocol and files of the first pass cannot
        // satisfy the checks of the second.
        const int docID = deleteFiles ? 2 : 1;
        const QString file = makeFile(QStringLiteral("brief%1.txt").arg(docID));
        const QString versionFile = makeFile(QStringLiteral("brief%1_Vers1.txt").arg(docID));
        addDocument("document", docID, file);
        addVersion(docID, 1, versionFile);
        writeCreationProtocol(docID);
        show(dtsDocument, docID);

        // The arguments are, in order: useTrash, deleteFiles, the data-protection flag and the
        // reason that goes with it. The result tells whether the deletion went through.
        ASSERT_TRUE(archive->DeleteCurrDocument(true, deleteFiles, false, {}));
        EXPECT_EQ(rows("document", docID), 0);
        // project='P' comes from addDocument(). Finding it here shows that the row's values
        // travelled along and that doctrash did not merely receive a new row with the docid.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM doctrash WHERE docid=:p AND deletedate IS NOT NULL "
                                       "AND project='P'"),
                        {docID}),
                  1);
        EXPECT_EQ(rows("docvers", docID), 1);
        EXPECT_EQ(protocol(docID), (QStringList{jt(jtInfo, "Dokument gelöscht (Papierkorb)"), jt(jtCreated, "angelegt"),
                                                jt(jtImportFrom, "importiert"), jt(jtDataModified, "geändert")}));
        EXPECT_EQ(QFileInfo::exists(file), !deleteFiles);
        EXPECT_EQ(inTrash(file), deleteFiles);
        // The version file stays even with deleteFiles set, because its docvers row is still there
        // and still names it.
        EXPECT_TRUE(QFileInfo::exists(versionFile));
    }
    // Moving a document to the trash queues no removal of its index words; that belongs to the
    // deletions for good and for data protection.
    EXPECT_EQ(queuedDeletions(), 0);
}

// A user allowed only the trash who asks for a deletion for good gets false and nothing changes.
TEST_F(DocumentDeletion, OnlyTheTrashAllowed)
{
    const QString file = makeFile(QStringLiteral("brief.txt"));
    addDocument("document", 1, file);
    place.config.AllowDeletePermanently = false;
    AdminActive = false;
    show(dtsDocument, 1);
    // The request is for good (useTrash is false) while the user may use just the trash. It is
    // refused and not turned into a move to the trash, so the row must still be in "document" and
    // the file in place, although deleting files was asked.
    EXPECT_FALSE(archive->DeleteCurrDocument(false, true, false, {}));
    EXPECT_EQ(rows("document", 1), 1);
    EXPECT_TRUE(QFileInfo::exists(file));
}

// What a deletion does with the row, from the permission, the table shown, useTrash and the
// data-protection flag; the file goes exactly when the deletion goes through.
TEST_F(DocumentDeletion, DeleteModes)
{
    enum Situation { plain, noRow, inserting, readOnly };  // read-only is never left: it comes last
    struct Case {
        const char* label;
        TDocTableSource shown;  // where the row stands
        // Written to the row's state column. "Erledigt" locks deleting through the LockedDocuments
        // entry set below, whose key is lower case, so these cases also expect the match to ignore
        // case.
        const char* state;
        bool admin;
        bool forGoodAllowed;  // AllowDeletePermanently
        bool useTrash;
        bool dsgvo;
        const char* after;  // whereIs() afterwards; the call answers false when the row did not move
        Situation situation = plain;
    };
    // The trash cases show how the flags combine. A row already in doctrash cannot be moved there
    // again, so useTrash no longer matters: with deletion for good allowed the row disappears
    // (after is ""), without it the row stays and the call answers false. Data protection passes
    // over a locking state and the ban on deleting archived documents, but it still needs a
    // current row that is not being inserted.
    const Case cases[] = {
        {"archived documents cannot be deleted", dtsDocArchive, "", false, true, true, false, "docarch"},
        {"a state that locks deleting", dtsDocument, "Erledigt", true, true, true, false, "document"},
        {"for good allowed, into the trash asked", dtsDocument, "", false, true, true, false, "doctrash"},
        {"data protection despite a locking state", dtsDocument, "Erledigt", true, true, true, true, "stub"},
        {"data protection of an archived document", dtsDocArchive, "", true, true, true, true, "stub"},
        {"in the trash, only the trash allowed", dtsDocTrash, "", false, false, true, false, "doctrash"},
        {"in the trash, for good allowed, useTrash set", dtsDocTrash, "", false, true, true, false, ""},
        {"in the trash, for good allowed", dtsDocTrash, "", false, true, false, false, ""},
        {"in the trash, data protection", dtsDocTrash, "Erledigt", true, true, true, true, "stub"},
        {"no current row, data protection", dtsDocument, "", true, true, true, true, "", noRow},
        {"a row being inserted, data protection", dtsDocument, "", true, true, true, true, "document", inserting},
        {"read-only archive", dtsDocument, "", true, true, true, false, "document", readOnly},
    };
    place.config.LockedDocuments = {QStringLiteral("erledigt=.actdocdelete.")};
    // The protocol of docid 0 belongs to the archive as a whole.
    archive->WriteProtocol(0, QStringLiteral("Archiv"), jtInfo, true);
    // Compared again after each case. A deletion that worked on docid 0 instead of a real
    // document, for which the case without a current row is the likeliest occasion, would change
    // these entries.
    const QStringList archiveProtocol = protocol(0);
    int docID = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Counting up also for the case without a row keeps docid, file name and case in step.
        // Rows of earlier cases stay in the tables, so an id must not be used twice.
        ++docID;
        // The table is both where the row is inserted and the value that after is compared with
        // further down.
        const QString table = DocTableNameFromType(c.shown);
        const QString file = makeFile(QStringLiteral("modus%1.txt").arg(docID));
        // Without a row the file exists all the same, so the check at the end proves that no file
        // goes when there is no document to delete.
        if (c.situation != noRow) {
            addDocument(table.toLatin1().constData(), docID, file);
            exec(QStringLiteral("UPDATE %1 SET state=:parState WHERE docid=:parDocID").arg(table),
                 {QString::fromUtf8(c.state), docID});
        }
        // The option is stored in the archive and takes effect on opening, hence the Close and
        // Open. The assertion stops the test if the mode is not active, since the case would then
        // check an ordinary deletion.
        if (c.situation == readOnly) {
            archive->WriteOption(QStringLiteral("ReadOnly"), QStringLiteral("T"));
            archive->Close();
            archive->Open();
            ASSERT_TRUE(archive->ReadOnlyMode());
        }
        AdminActive = c.admin;
        place.config.AllowDeletePermanently = c.forGoodAllowed;
        show(c.shown, docID);
        // Append comes after show(), so the query is open on the existing row when it changes to
        // insert state. The expected "document" is that existing row, which must not be deleted in
        // place of the new one.
        if (c.situation == inserting)
            archive->QueryDoc().Append();

        const bool deleted = archive->DeleteCurrDocument(c.useTrash, true, c.dsgvo, QStringLiteral("Grund"));
        // Discards the unposted row so that the query is out of insert state before the next case
        // uses it.
        if (c.situation == inserting)
            archive->QueryDoc().Cancel();
        EXPECT_EQ(whereIs(docID), QLatin1String(c.after));
        // A row that moved is one whose final place differs from its first. Shown in doctrash and
        // ending as "stub" gives true; doctrash to "doctrash" gives false. The situation has to be
        // tested as well: with no row, after is "" and differs from "document", yet nothing was
        // deleted.
        EXPECT_EQ(deleted, c.situation == plain && table != QLatin1String(c.after));
        // deleteFiles is true in each case, so the file's fate depends on the outcome alone: a
        // refused deletion must not have taken the file beforehand.
        EXPECT_EQ(QFileInfo::exists(file), !deleted);
        // Holds for refused deletions too: no path may return with a transaction still open, or
        // the following statements would run inside it.
        EXPECT_FALSE(archive->Connection().InTransaction());
        EXPECT_EQ(protocol(0), archiveProtocol);
    }
}

// For good: file and version files to the trash, versions, to-dos, index words and protocol
// go (creation and import stay, the erasure is recorded), the error log names the deletion.
TEST_F(DocumentDeletion, ForGood)
{
    // The to-dos are kept in the application database, not in the archive, so it has to be open
    // before addTodo().
    place.openApplDB();
    const QString file = makeFile(QStringLiteral("brief.txt"));
    const QString versionFiles[] = {makeFile(QStringLiteral("brief_Vers1.txt")),
                                    makeFile(QStringLiteral("brief_Vers2.txt"))};
    addDocument("document", 1, file);
    addDocument("document", 2, makeFile(QStringLiteral("anderer.txt")));
    addVersion(1, 1, versionFiles[0]);
    addVersion(1, 2, versionFiles[1]);
    writeCreationProtocol(1);
    place.addTodo(archive->DBGuid(), 1);
    // Makes sure that the to-do counts before the deletion; otherwise the 0 expected later would
    // prove nothing.
    ASSERT_EQ(place.applDB.GetActiveTodoCount(archive->DBGuid(), DocIDToGuid(1)), 1);
    // Combined with 3 and 4 under "L1" and with 2 alone under "L2".
    addDocument("document", 3, QString());
    addDocument("document", 4, QString());
    // Deleting document 1 leaves two members, 3 and 4, under "L1", so that group survives with 2
    // rows. Under "L2" just document 2 would remain, and since a group of one is no combination,
    // its row goes as well and the combincnt of document 2 is expected to read 0.
    archive->CombineDocumentsTogether({QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4")}, QStringLiteral("L1"));
    archive->CombineDocumentsTogether({QStringLiteral("1"), QStringLiteral("2")}, QStringLiteral("L2"));
    recordScriptEvents();
    show(dtsDocument, 1);
    // Set up before the hook is installed. The hook captures a local variable by reference and
    // must not stay installed once the test has returned.
    test::RestoreInstallPoints hooks{"DeleteTildeCopyHook"};
    int tildeCopies = 0;
    InstallDeleteTildeCopyHook([&](const QString&) { ++tildeCopies; });

    ASSERT_TRUE(archive->DeleteCurrDocument(false, true, false, {}));
    EXPECT_EQ(tildeCopies, 0) << "only a data-protection deletion takes the OCR's copy";
    EXPECT_EQ(rows("document", 1), 0);
    // The row does not pass through the archive's trash. "For good" concerns the database: the
    // files below still go to the desktop's trash.
    EXPECT_EQ(rows("doctrash", 1), 0);
    EXPECT_EQ(rows("docvers", 1), 0);
    EXPECT_EQ(rows("document", 2), 1);
    for (const QString& name : {file, versionFiles[0], versionFiles[1]}) {
        EXPECT_FALSE(QFileInfo::exists(name)) << name.toStdString();
        EXPECT_TRUE(inTrash(name)) << name.toStdString();
    }
    EXPECT_EQ(place.applDB.GetActiveTodoCount(archive->DBGuid(), DocIDToGuid(1)), 0);
    EXPECT_EQ(queuedDeletions(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM doccombin WHERE docid=1")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM doccombin WHERE linkid='L1'")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM doccombin WHERE linkid='L2'")), 0) << "one member is none";
    EXPECT_EQ(count(QStringLiteral("SELECT combincnt FROM document WHERE docid=2")), 0);
    // The modification entry is gone, creation and import remain, and the erasure is added, so the
    // protocol still tells that the document existed and was removed.
    EXPECT_EQ(protocol(1), (QStringList{jt(jtCreated, "angelegt"), jt(jtImportFrom, "importiert"),
                                        jt(jtErased, "Dokument endgültig gelöscht")}));
    EXPECT_TRUE(place.ui.errorLogLines().contains(QStringLiteral("Archiv.zesl Dokument \"1\" gelöscht")))
        << place.ui.errorLogLines().join(u'\n').toStdString();
    // Fixes the order as well as the content: the document's file, then the version files by
    // number, and the row last.
    EXPECT_EQ(events, (QStringList{QStringLiteral("OnFileDelete 1 brief.txt"), QStringLiteral("OnFileDelete 2 brief_Vers1.txt"),
                                   QStringLiteral("OnFileDelete 2 brief_Vers2.txt"),
                                   QStringLiteral("DatasetDocBeforeDelete")}));

    // Without the index switched on, no words are taken out; without deleteFiles every file stays.
    place.config.FtiMode = fcmNone;
    addVersion(2, 1, makeFile(QStringLiteral("anderer_Vers1.txt")));
    show(dtsDocument, 2);
    ASSERT_TRUE(archive->DeleteCurrDocument(false, false, false, {}));
    EXPECT_EQ(rows("docvers", 2), 0);
    EXPECT_TRUE(QFileInfo::exists(place.dir.filePath(QStringLiteral("Dokumente/anderer.txt"))));
    EXPECT_TRUE(QFileInfo::exists(place.dir.filePath(QStringLiteral("Dokumente/anderer_Vers1.txt"))));
    // Still the one entry of the first deletion, so the second added none.
    EXPECT_EQ(queuedDeletions(), 1);
}

// A file another row names, or a clone group shares, is never deleted; a script may keep it.
// Version files follow the document's file, except for a clone, whose version files go.
TEST_F(DocumentDeletion, SharedOrKeptFilesStay)
{
    struct Case {
        const char* label;
        // Concerns the version file only; the document's own file is expected to stay in each of
        // the cases.
        bool versionFileDeleted;
    };
    const Case cases[] = {
        {"another document names the file", false},
        {"an archived document's version names the file", false},
        {"a trashed document names the file", false},
        {"the clone group has two members", true},
        {"the script keeps the file", false},
    };
    // The column is added by the test to all three document tables, because the clone case writes
    // it to both "document" and "docarch".
    for (const char* table : {"document", "docarch", "doctrash"})
        exec(QStringLiteral("ALTER TABLE %1 ADD clonegrp INTEGER").arg(QLatin1String(table)));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The docids are 10, 20 and so on up to 50. The gap leaves docID + 1 free for the second
        // document of a case, for example 21 beside 20.
        const int docID = 10 * ++n;
        const QString file = makeFile(QStringLiteral("d%1.txt").arg(docID));
        const QString versionFile = makeFile(QStringLiteral("d%1_Vers1.txt").arg(docID));
        addDocument("document", docID, file);
        addVersion(docID, 1, versionFile);
        QStringList keptByScript;
        // The set-up is chosen by the position in cases, not by the label. Inserting or reordering
        // a case means renumbering the branches here, and a sixth case would fall into default,
        // the script's case.
        switch (n) {
        case 1: addDocument("document", docID + 1, file); break;
        case 2:
            addDocument("docarch", docID + 1, makeFile(QStringLiteral("a%1.txt").arg(docID)));
            addVersion(docID + 1, 1, file);
            break;
        case 3: addDocument("doctrash", docID + 1, file); break;
        case 4:
            addDocument("docarch", docID + 1, makeFile(QStringLiteral("k%1.txt").arg(docID)));
            // Documents 40 and 41 both get clonegrp 40 but name different files (d40.txt and
            // k40.txt). So it is the group and not a shared file name that keeps the document's
            // file.
            exec(QStringLiteral("UPDATE document SET clonegrp=:g WHERE docid=:d"), {docID, docID});
            exec(QStringLiteral("UPDATE docarch SET clonegrp=:g WHERE docid=:d"), {docID, docID + 1});
            break;
        default: keptByScript << file;
        }
        // Called in each pass, also with an empty list, so that a list from an earlier pass does
        // not stay in force.
        recordScriptEvents(keptByScript);
        show(dtsDocument, docID);
        ASSERT_TRUE(archive->DeleteCurrDocument(false, true, false, {}));
        EXPECT_EQ(rows("document", docID), 0);
        EXPECT_EQ(rows("docvers", docID), 0);
        // In every case the deletion succeeds and the rows go; what is held back is the file. For
        // the clone the version file is nevertheless gone, in the other four cases it remains with
        // the document's file.
        EXPECT_TRUE(QFileInfo::exists(file));
        EXPECT_EQ(QFileInfo::exists(versionFile), !c.versionFileDeleted);
    }
}

// A file the desktop's trash cannot take stays where it is, is logged, and the row still goes.
TEST_F(DocumentDeletion, FileTheTrashCannotTake)
{
    place.ui.allowUnscripted();
    // The trash's folder of files is a file.
    QDir(place.dir.path()).mkpath(QStringLiteral("Daten/Trash"));
    QFile(place.dir.filePath(QStringLiteral("Daten/Trash")))
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // With an ordinary file called "files" in the way, the folder of that name cannot be created.
    // Unlike withdrawn permissions, this obstacle also holds when the tests run as root.
    QFile(place.dir.filePath(QStringLiteral("Daten/Trash/files"))).open(QIODevice::WriteOnly);
    const QString file = makeFile(QStringLiteral("brief.txt"));
    addDocument("document", 1, file);
    show(dtsDocument, 1);
    ASSERT_TRUE(archive->DeleteCurrDocument(false, true, false, {}));
    EXPECT_EQ(rows("document", 1), 0);
    // The file has not been lost on the way: a failed move leaves it at its old path, while the
    // log entry below is the trace of what happened.
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(place.ui.errorLogLines().contains(u'"' + file + QStringLiteral("\" konnte nicht gelöscht werden.")))
        << place.ui.errorLogLines().join(u'\n').toStdString();
}

// The data-protection deletion: one stub row with the reason cut to its column, nothing else of
// the document stays but its creation, import and the erasure entry; its words always go.
TEST_F(DocumentDeletion, DataProtection)
{
    AdminActive = true;
    // With the index switched off an ordinary deletion queues nothing, as ForGood shows. The one
    // entry expected below therefore proves that data protection removes the words regardless of
    // this setting.
    place.config.FtiMode = fcmNone;
    const QString file = makeFile(QStringLiteral("brief.txt"));
    addDocument("document", 1, file);
    // Gives the row values of both kinds: docno and category are carried into the stub, notes is
    // dropped and name is replaced by the reason.
    exec(QStringLiteral("UPDATE document SET name='Titel', notes='Notiz', docno='N-1', category='Rechnung' "
                        "WHERE docid=1"));
    addVersion(1, 1, makeFile(QStringLiteral("brief_Vers1.txt")));
    writeCreationProtocol(1);
    // The text has 69 characters and the name column takes 50, so the stub's name ends after "3.
    // März". A shorter reason would not exercise the cut.
    const QString reason = QStringLiteral("Antrag auf Löschung nach Art. 17 DSGVO vom 3. März, Aktenzeichen 4711");
    show(dtsDocument, 1);
    test::RestoreInstallPoints hooks{"DeleteTildeCopyHook"};
    QStringList tildeCopies;
    // The check inside the hook fixes the order: the hook is called with the document's path while
    // that file still exists, thus before it is moved to the trash.
    InstallDeleteTildeCopyHook([&](const QString& name) {
        EXPECT_TRUE(QFileInfo::exists(name)) << "before the file";
        tildeCopies << name;
    });

    // useTrash is true although the document does not go to the trash as such: a data-protection
    // deletion without it is refused, as the next test shows.
    ASSERT_TRUE(archive->DeleteCurrDocument(true, true, true, reason));
    EXPECT_EQ(rows("document", 1), 0);
    EXPECT_EQ(rows("docvers", 1), 0);
    // Exactly one row: the stub takes the place of the document and no moved copy lies beside it.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM doctrash")), 1);
    TFDQuery stub(&archive->Connection());
    stub.Open(QStringLiteral("SELECT * FROM doctrash"));
    EXPECT_EQ(stub.FieldByName(QStringLiteral("name")).AsString(), reason.left(50));
    EXPECT_EQ(stub.FieldByName(QStringLiteral("state")).AsString(), QStringLiteral("(*Data Protection*)"));
    EXPECT_FALSE(stub.FieldByName(QStringLiteral("deletedate")).IsNull());
    EXPECT_EQ(stub.FieldByName(QStringLiteral("docno")).AsString(), QStringLiteral("N-1"));
    EXPECT_EQ(stub.FieldByName(QStringLiteral("category")).AsString(), QStringLiteral("Rechnung"));
    EXPECT_EQ(stub.FieldByName(QStringLiteral("filename")).AsString(), file);
    EXPECT_TRUE(stub.FieldByName(QStringLiteral("notes")).IsNull()) << "user fields stay empty";
    stub.Close();
    EXPECT_TRUE(inTrash(file));
    EXPECT_EQ(tildeCopies, QStringList{file});
    EXPECT_EQ(queuedDeletions(), 1);
    EXPECT_EQ(protocol(1), (QStringList{jt(jtCreated, "angelegt"), jt(jtImportFrom, "importiert"),
                                        jt(jtErased, "Administrative Löschung (DSGVO)")}));
}

// A data-protection deletion refused: nothing changes, the file stays.
TEST_F(DocumentDeletion, DataProtectionRefused)
{
    const QString file = makeFile(QStringLiteral("brief.txt"));
    addDocument("document", 1, file);
    struct Case {
        const char* label;
        bool admin;
        bool useTrash;
        // An ordinary deletion goes on when the script keeps the file and removes the row alone.
        // Data protection must not leave the file behind, so here the same answer stops the whole
        // deletion.
        bool scriptKeepsFile;
        const char* error;
    };
    const Case cases[] = {
        {"without the administrator level", false, true, false, "Administrative Löschung: Löschen verweigert"},
        {"without useTrash", true, false, false, "Administrative Löschung: Löschen verweigert"},
        {"the script keeps the file", true, true, true, "Skript-Ereignis OnFileDelete verhindert das Löschen der Datei."},
    };
    // One document serves all three cases, since each must leave it untouched; a case that changed
    // it would also show in the ones after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AdminActive = c.admin;
        recordScriptEvents(c.scriptKeepsFile ? QStringList{file} : QStringList{});
        show(dtsDocument, 1);
        // A refusal of this kind arrives as an exception with a message, whereas the refusals in
        // DeleteModes come back as false. Callers have to handle both.
        EXPECT_EQ(test::errorOf([&] { archive->DeleteCurrDocument(c.useTrash, true, true, QStringLiteral("Grund")); }),
                  QString::fromUtf8(c.error));
        EXPECT_EQ(rows("document", 1), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM doctrash")), 0);
        EXPECT_TRUE(QFileInfo::exists(file));
    }
}

// A version deleted on its own: its file goes unless the script keeps it.
TEST_F(DocumentDeletion, DeleteVersion)
{
    const QString files[] = {makeFile(QStringLiteral("v1.txt")), makeFile(QStringLiteral("v2.txt")),
                             makeFile(QStringLiteral("v3.txt"))};
    addDocument("document", 1, makeFile(QStringLiteral("brief.txt")));
    for (int i = 0; i < 3; ++i)
        addVersion(1, i + 1, files[i]);
    // Just the second file is kept. The three versions thus cover a deletion allowed, one refused
    // by the script and one where the file was not to be deleted.
    recordScriptEvents({files[1]});
    archive->SelectDocVersions(1, nullptr);
    // DeleteCurrDocVersion works on the current row of the versions query, which SelectDocVersions
    // has filled. After each deletion the current row has changed, so the next version is located
    // anew.
    ASSERT_TRUE(archive->LocateDocVersion(1, 1));
    archive->DeleteCurrDocVersion(true);
    ASSERT_TRUE(archive->LocateDocVersion(1, 2));
    archive->DeleteCurrDocVersion(true);
    ASSERT_TRUE(archive->LocateDocVersion(1, 3));
    archive->DeleteCurrDocVersion(false);
    // All three rows go, including the two whose files remain: the fate of the file does not hold
    // back the version.
    EXPECT_EQ(rows("docvers", 1), 0);
    EXPECT_TRUE(inTrash(files[0]));
    EXPECT_TRUE(QFileInfo::exists(files[1])) << "kept by the script";
    EXPECT_TRUE(QFileInfo::exists(files[2])) << "not asked to delete";
}

// A version's file that another row names too stays; only the version's row goes.
TEST_F(DocumentDeletion, DeleteVersionKeepsASharedFile)
{
    const char* const cases[] = {"another document's file", "another version's file"};
    int docID = 0;
    for (const char* label : cases) {
        SCOPED_TRACE(label);
        ++docID;
        const QString shared = makeFile(QStringLiteral("geteilt%1.txt").arg(docID));
        addDocument("document", docID, makeFile(QStringLiteral("brief%1.txt").arg(docID)));
        addVersion(docID, 1, shared);
        // The first pass shares the file with archived document 101, the second with version 2 of
        // the same document. Both kinds of reference must protect the file.
        if (docID == 1)
            addDocument("docarch", 100 + docID, shared);
        else
            addVersion(docID, 2, shared);
        archive->SelectDocVersions(docID, nullptr);
        ASSERT_TRUE(archive->LocateDocVersion(docID, 1));
        archive->DeleteCurrDocVersion(true);
        // Restricted to version 1, because in the second pass the row of version 2 is meant to
        // remain and goes on naming the file.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docvers WHERE docid=:p AND docvers=1"), {docID}), 0);
        EXPECT_TRUE(QFileInfo::exists(shared));
    }
}

// Versions that cannot be read stop a deletion that is to take their files: nothing of the
// document's rows changes (their rows would be left behind without it).
TEST_F(DocumentDeletion, UnreadableVersionsStopTheDeletion)
{
    place.ui.allowUnscripted();
    // The path is stored but the file is never created; the test is about the rows alone.
    addDocument("document", 1, place.dir.filePath(QStringLiteral("Dokumente/fehlt.txt")));
    writeCreationProtocol(1);
    const QStringList protocolBefore = protocol(1);
    // Dropping the table makes reading the versions fail. deleteFiles is set in the call below, so
    // their file names are needed before anything is deleted, and the error comes while the rows
    // are still untouched.
    exec(QStringLiteral("DROP TABLE docvers"));
    show(dtsDocument, 1);
    EXPECT_EQ(test::errorOf([&] { archive->DeleteCurrDocument(false, true, false, {}); }),
              QStringLiteral("Die Versionen des Dokuments 1 konnten nicht gelesen werden. Das Dokument wurde nicht "
                             "gelöscht."));
    EXPECT_EQ(rows("document", 1), 1);
    EXPECT_EQ(protocol(1), protocolBefore);
    EXPECT_EQ(queuedDeletions(), 0);
}

// Once committed, a deletion stands: a failure to start the index worker afterwards is logged.
TEST_F(DocumentDeletion, ErrorAfterTheCommitIsLogged)
{
    test::RestoreInstallPoints hooks{"UpdateFtiThreadFactory"};
    // The return type has to be spelled out: a lambda that does nothing but throw would be deduced
    // as returning void and would not fit the factory's signature.
    InstallUpdateFtiThreadFactory([](TArchiveDB&, TFtiWorkerShared&) -> QThread* { throw EZeError(QStringLiteral("kein Arbeiter")); });
    // Takes back the DisableUpdateThread() of open(), so that the deletion really tries to start
    // the worker and runs into the throwing factory.
    archive->FullTextRetrieval().EnableUpdateThread();
    addDocument("document", 1, QString());
    show(dtsDocument, 1);
    // The row is already gone for good when the worker fails, so true is the correct answer; an
    // exception here would tell the caller that the document still exists.
    EXPECT_TRUE(archive->DeleteCurrDocument(false, false, false, {}));
    EXPECT_EQ(rows("document", 1), 0);
    EXPECT_TRUE(place.ui.errorLogLines().contains(QStringLiteral("TArchiveDB.DeleteCurrDocument: kein Arbeiter")))
        << place.ui.errorLogLines().join(u'\n').toStdString();
}

// With DeleteOrphanedFolder a folder that a deleted document's or version's file leaves empty
// goes; a folder still holding a file stays.
TEST_F(DocumentDeletion, OrphanedFoldersGo)
{
    // Each file gets its own folder: A is emptied by the document's file, B by a version's file,
    // while C keeps "fremd.txt", which no row names.
    place.config.DeleteOrphanedFolder = true;
    for (const char* folder : {"Dokumente/A", "Dokumente/B", "Dokumente/C"})
        QDir(place.dir.path()).mkpath(QLatin1String(folder));
    addDocument("document", 1, makeFile(QStringLiteral("A/brief.txt")));
    addVersion(1, 1, makeFile(QStringLiteral("B/brief_Vers1.txt")));
    addVersion(1, 2, makeFile(QStringLiteral("C/brief_Vers2.txt")));
    makeFile(QStringLiteral("C/fremd.txt"));
    show(dtsDocument, 1);
    ASSERT_TRUE(archive->DeleteCurrDocument(false, true, false, {}));
    EXPECT_FALSE(QFileInfo::exists(place.dir.filePath(QStringLiteral("Dokumente/A"))));
    EXPECT_FALSE(QFileInfo::exists(place.dir.filePath(QStringLiteral("Dokumente/B"))));
    EXPECT_TRUE(QFileInfo::exists(place.dir.filePath(QStringLiteral("Dokumente/C/fremd.txt"))));
    // "Dokumente" still contains C and is therefore not empty, so the removal must stop below it.
    EXPECT_TRUE(QFileInfo::exists(place.dir.filePath(QStringLiteral("Dokumente"))));
}

// ---- on every engine

class DeleteOnEngine : public ::testing::TestWithParam<Engine>, public DeletePlace {
protected:
    // Google Test sets the parameter before it constructs the fixture, so GetParam() can already
    // choose the engine here. The index engine is not selected, so a test that needs the queue
    // does so itself.
    DeleteOnEngine() : DeletePlace(GetParam()) {}
    // A fatal failure in SetUp keeps the test body from running, so no test works on an archive
    // that is not open.
    void SetUp() override { ASSERT_TRUE(open()); }
    void TearDown() override { AdminActive = m_adminActive; }

private:
    bool m_adminActive = AdminActive;
};

// Into the trash with the deletion date, then out of the trash for data protection: the trash
// row gives way to its stub, whose values travel as parameters of their own types.
TEST_P(DeleteOnEngine, TrashAndStubRows)
{
    addDocument("document", 1, QString());
    // The date is bound with an explicit type and has a time of day. The comparison at the end, 29
    // February 2020 at 10:30, would fail if the stub carried over the date alone.
    archive->Connection().ExecSQL(
        QStringLiteral("UPDATE document SET name='Titel', notes='Notiz', docno='N-1', receiptdate=:parDate WHERE docid=1"),
        {QDateTime(QDate(2020, 2, 29), QTime(10, 30))}, {ftDateTime});
    show(dtsDocument, 1);
    ASSERT_TRUE(archive->DeleteCurrDocument(true, false, false, {}));
    EXPECT_EQ(whereIs(1), QStringLiteral("doctrash"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM doctrash WHERE docid=1 AND deletedate IS NOT NULL AND "
                                   "notes='Notiz'")),
              1);

    AdminActive = true;
    // The row now stands in doctrash, so the query has to be moved to that table;
    // DeleteCurrDocument works on the table shown.
    show(dtsDocTrash, 1);
    ASSERT_TRUE(archive->DeleteCurrDocument(true, false, true, QStringLiteral("Auskunft")));
    EXPECT_EQ(whereIs(1), QStringLiteral("stub"));
    TFDQuery stub(&archive->Connection());
    stub.Open(QStringLiteral("SELECT * FROM doctrash WHERE docid=1"));
    EXPECT_EQ(stub.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("Auskunft"));
    EXPECT_EQ(stub.FieldByName(QStringLiteral("docno")).AsString(), QStringLiteral("N-1"));
    EXPECT_EQ(stub.FieldByName(QStringLiteral("receiptdate")).AsDateTime(), QDateTime(QDate(2020, 2, 29), QTime(10, 30)));
    EXPECT_EQ(stub.FieldByName(QStringLiteral("username")).AsString(), GetWinUserName());
    // The category was never set. It must be NULL in the stub as well and not turn into an empty
    // text on its way through the parameters.
    EXPECT_TRUE(stub.FieldByName(QStringLiteral("category")).IsNull());
    EXPECT_TRUE(stub.FieldByName(QStringLiteral("notes")).IsNull());
    EXPECT_FALSE(stub.FieldByName(QStringLiteral("deletedate")).IsNull());
}

// A failing statement rolls every row change of the deletion back, and the index keeps the
// document's words; the file deleted before the transaction stays in the trash.
TEST_P(DeleteOnEngine, FailedDeletionRollsBack)
{
    // The index engine is selected so that a deletion could queue an entry; otherwise the 0
    // expected below would say little about the rollback.
    archive->FullTextRetrieval().SetFtiEngine(ftieClient);
    addDocument("document", 1, QString());
    addVersion(1, 1, QString());
    addDocument("document", 2, QString());
    // Gives doccombin two rows, so the rollback has something to restore there besides the
    // version, the protocol and the document.
    archive->CombineDocumentsTogether({QStringLiteral("1"), QStringLiteral("2")}, QStringLiteral("L"));
    writeCreationProtocol(1);
    const QStringList protocolBefore = protocol(1);
    // The last statement of the deletion, deleting the document's row, fails.
    const test::EngineSql trigger{
        "CREATE TRIGGER nodelete BEFORE DELETE ON document BEGIN SELECT RAISE(ABORT, 'nein'); END",
        "CREATE TRIGGER nodelete BEFORE DELETE ON document FOR EACH ROW SIGNAL SQLSTATE '45000' SET "
        "MESSAGE_TEXT='nein'",
        "CREATE TRIGGER nodelete FOR document BEFORE DELETE AS BEGIN EXCEPTION nein; END"};
    // Firebird raises a named exception that has to exist in the database before the trigger can
    // refer to it.
    if (GetParam() == Engine::Firebird)
        archive->Connection().ExecSQLRaw(QStringLiteral("CREATE EXCEPTION nein 'nein'"));
    archive->Connection().ExecSQLRaw(test::sqlFor(GetParam(), trigger));

    // dsgvo also serves as useTrash and as the administrator level. The first pass is thus a plain
    // deletion for good, the second a permitted data-protection deletion that would write a stub.
    // Both fail at the same trigger.
    for (const bool dsgvo : {false, true}) {
        SCOPED_TRACE(dsgvo ? "data protection" : "for good");
        // Fresh files for each pass: the file step runs for both.
        const QString file = makeFile(QStringLiteral("brief%1.txt").arg(int(dsgvo)));
        const QString versionFile = makeFile(QStringLiteral("brief%1_Vers1.txt").arg(int(dsgvo)));
        exec(QStringLiteral("UPDATE document SET filename=:parFile WHERE docid=1"), {file});
        exec(QStringLiteral("UPDATE docvers SET filename=:parFile WHERE docid=1"), {versionFile});
        AdminActive = dsgvo;
        show(dtsDocument, 1);
        // Just the throwing is checked, since the text of the error comes from the engine in use.
        EXPECT_ANY_THROW(archive->DeleteCurrDocument(dsgvo, true, dsgvo, QStringLiteral("Grund")));
        AdminActive = false;
        EXPECT_FALSE(archive->Connection().InTransaction());
        EXPECT_EQ(rows("document", 1), 1);
        EXPECT_EQ(rows("docvers", 1), 1);
        // In the data-protection pass this also covers the stub, which must vanish with the
        // rollback.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM doctrash")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM doccombin")), 2);
        EXPECT_EQ(protocol(1), protocolBefore);
        EXPECT_EQ(queuedDeletions(), 0) << "no words go for a document that stays";
        EXPECT_TRUE(inTrash(file));
        EXPECT_TRUE(inTrash(versionFile)) << "files deleted before the failure are not restored";
        EXPECT_EQ(archive->CurrDocID(), 1) << "the query shows the row again";
    }
}

// A project and every project below it get the new name in "document" and "docarch", each row
// posted through the document query; the trash, values that merely contain the name and values
// that begin with it without "\" stay; the document query is restored.
TEST_P(DeleteOnEngine, RenameProject)
{
    struct Row {
        // project and renamed are QVariants so that a row can hold NULL as well as an empty text;
        // the final check keeps the two apart.
        const char* table;
        QVariant project;
        QVariant renamed;
    };
    const QString empty;
    // Serves as a condition for one expected value and, added to the post counts below, as 0 or 1
    // for the one row that is found just where the comparison ignores case.
    const bool caseBlind = GetParam() != Engine::Firebird;
    // The new name replaces the leading part alone: "Alt\Sub\Alt" becomes "Neu\Sub\Alt", with its
    // last part unchanged. As a pattern, "a!%_\b" would also meet "a!xy\b", with % standing for
    // "x" and _ for "y"; that row must stay. "a!%_\bb" begins with the name but has no "\" after
    // it, so it is a different project.
    const Row rows[] = {
        {"document", "Alt", "Neu"},
        {"document", "Alt\\Sub", "Neu\\Sub"},
        {"document", "Alt\\Sub\\Alt", "Neu\\Sub\\Alt"},
        // Found by the engine's own comparison (Firebird's heeds case), replaced without case.
        {"document", "ALT\\Sub", caseBlind ? "Neu\\Sub" : "ALT\\Sub"},
        {"document", "AltX", "AltX"},
        {"document", "Alt Sub", "Alt Sub"},
        {"document", "X\\Alt", "X\\Alt"},
        {"docarch", "Alt\\A", "Neu\\A"},
        {"doctrash", "Alt", "Alt"},
        // Wildcards, the escape character and the tree separator in the name stand for themselves.
        {"document", "a!%_\\b", "c!%_\\b"},
        {"docarch", "a!%_\\b\\x", "c!%_\\b\\x"},
        {"document", "a!xy\\b", "a!xy\\b"},
        {"document", "a!xy\\b\\c", "a!xy\\b\\c"},
        {"document", "a!%_\\bb", "a!%_\\bb"},
        {"document", "a\\b", "a\\b"},
        // The empty project.
        {"document", empty, "Leer"},
        {"docarch", QVariant(), "Leer"},
        {"doctrash", QVariant(), QVariant()},
    };
    int docID = 0;
    for (const Row& row : rows)
        exec(QStringLiteral("INSERT INTO %1 (docid, applname, project) VALUES (:parDocID, 'Datei', :parProject)")
                 .arg(QLatin1String(row.table)),
             {++docID, row.project});
    // Counts through the event of the document query, so a rename done by a direct UPDATE would
    // not be counted and the expectations below would fail.
    int posts = 0;
    archive->AfterPostDocument = [&](TDataSet&) { ++posts; };
    // Two queries in a row, so that there is a last search that the renaming could overwrite; the
    // assertion below confirms it. The second leaves document 2 current, which is what the final
    // check expects to find again.
    archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document WHERE docid=1"), semOpen);
    archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document WHERE docid=2"), semOpen);
    const QString shownSql = archive->QueryDoc().SQL();
    ASSERT_FALSE(archive->LastDocumentSearch().isEmpty());
    const QString lastSearch = archive->LastDocumentSearch();

    // The same name twice is no change and must not post a single row.
    archive->RenameProject(QStringLiteral("Alt"), QStringLiteral("Alt"));
    EXPECT_EQ(posts, 0);
    archive->RenameProject(QStringLiteral("Alt"), QStringLiteral("Neu"));
    // The four are "Alt", "Alt\Sub" and "Alt\Sub\Alt" in "document" and "Alt\A" in "docarch";
    // "ALT\Sub" is the fifth on engines that ignore case.
    EXPECT_EQ(posts, 4 + caseBlind);
    archive->RenameProject(QStringLiteral("a!%_\\b"), QStringLiteral("c!%_\\b"));
    EXPECT_EQ(posts, 6 + caseBlind) << "rows that only a wildcard would meet are not touched";
    archive->RenameProject(QString(), QStringLiteral("Leer"));
    // Adds two: the empty project in "document" and the NULL in "docarch". The NULL in "doctrash"
    // is not counted.
    EXPECT_EQ(posts, 8 + caseBlind);

    docID = 0;
    for (const Row& row : rows) {
        ++docID;
        SCOPED_TRACE(docID);
        const QVariant project = archive->Connection().ExecSQLScalar(
            QStringLiteral("SELECT project FROM %1 WHERE docid=:parDocID").arg(QLatin1String(row.table)), {docID});
        // Checked separately because toString() gives equal texts for NULL and for an empty value.
        // It catches a trash row whose NULL was replaced by an empty text.
        EXPECT_EQ(project.isNull(), row.renamed.isNull());
        EXPECT_EQ(project.toString(), row.renamed.toString());
    }
    // RenameProject works through the same document query that the user sees, so table, SQL text,
    // last search, open state and current row all have to be back as they were.
    EXPECT_EQ(archive->DocTableSource(), dtsDocument);
    EXPECT_EQ(archive->QueryDoc().SQL(), shownSql);
    EXPECT_EQ(archive->LastDocumentSearch(), lastSearch);
    EXPECT_TRUE(archive->QueryDoc().Active());
    EXPECT_EQ(archive->CurrDocID(), 2);
}

// A row that cannot be posted stops the renaming: the rows before stay renamed and the document
// query gets its table and text back.
TEST_P(DeleteOnEngine, RenameStopsAtAFailedPost)
{
    for (int docID = 1; docID <= 3; ++docID)
        exec(QStringLiteral("INSERT INTO document (docid, applname, project) VALUES (:parDocID, 'Datei', 'Alt')"),
             {docID});
    // The query is deliberately left on "docarch" while the rows to rename are in "document". The
    // renaming has to switch tables, and the error must not leave it switched.
    archive->SetDocTableSource(dtsDocArchive);
    archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM docarch WHERE docid=1"), semOpen);
    archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM docarch"), semOpen);
    const QString shownSql = archive->QueryDoc().SQL();
    const QString lastSearch = archive->LastDocumentSearch();
    int posts = 0;
    // Throws at the second post: the first row is stored, the second fails and the third is not
    // reached, which gives the count of 1 below.
    archive->BeforePostDocument = [&](TDataSet&) {
        if (++posts == 2)
            throw EZeError(QStringLiteral("nein"));
    };
    EXPECT_EQ(test::errorOf([&] { archive->RenameProject(QStringLiteral("Alt"), QStringLiteral("Neu")); }),
              QStringLiteral("nein"));
    // The renaming is not one transaction: the row posted before the error keeps its new name, and
    // repeating the call would pick up the remaining ones.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM document WHERE project='Neu'")), 1);
    EXPECT_EQ(archive->DocTableSource(), dtsDocArchive);
    EXPECT_EQ(archive->QueryDoc().SQL(), shownSql);
    EXPECT_EQ(archive->LastDocumentSearch(), lastSearch);
    EXPECT_TRUE(archive->QueryDoc().Active());
    // The row that failed was being edited. The edit has to be given up, or the restored query
    // would still carry the unposted change.
    EXPECT_NE(archive->QueryDoc().State(), dsEdit);
}

// The generator supplies the suffix of each test's name. Google Test requires these to be unique
// and made of letters, digits and underscores, so engineName() has to return such a text for each
// engine listed.
INSTANTIATE_TEST_SUITE_P(Engines, DeleteOnEngine, ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
