// Units: archive_document_audit, archive_db_exec_events, audit_types (captions), systask_thread
// (queue writer), fulltext_retrieval (its hook)

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>

#include <pwd.h>
#include <unistd.h>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "archive/fulltext_retrieval.h"
#include "archive/systask_thread.h"
#include "database/audit_types.h"
#include "database/doc_file_attributes.h"
#include "database/history_writer.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_security.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

using test::errorOf;

using test::Engine;

// Expected dialog texts below join their two parts with this pair, so a message built with a bare
// line feed would not match them.
const QString kCrLf = QStringLiteral("\r\n");

TEST(AuditLogType, CaptionsByOrdinal)
{
    // The pairs take an int, not the enumeration, so that ordinals without an enumerator can be
    // tried too. 22 and -1 must fall back to the same caption as adlNone and the adlRes entries
    // instead of reading outside a caption list.
    const std::pair<int, const char*> cases[] = {
        {adlNone, "nicht definiert"},  {adlRes1, "nicht definiert"},  {adlNew, "Neues Dokument"},
        {adlExisting, "GoBD-Modus aktiviert"}, {adlOCR, "OCR-Texterkennung"}, {adlSign, "Signiert"},
        {adlCrypt, "Verschlüsselt"},   {adlComment, "Kommentiert"},   {adlRes9, "nicht definiert"},
        {adlFileMod, "Dateiänderung"}, {adlAttrMod, "Attributänderung"}, {adlFileReplaced, "Dokumentdatei ersetzt"},
        {adlRes19, "nicht definiert"}, {adlVersArch, "Version archiviert"},
        {adlVersDiff, "Andere Datei als Version archiviert"}, {22, "nicht definiert"}, {-1, "nicht definiert"},
    };
    // The captions contain umlauts, so the literal has to be read as UTF-8; as Latin-1, "Änderung"
    // would start with two wrong characters. The ordinal is streamed because a failing row could
    // not be told from the others by its caption: several share "nicht definiert".
    for (const auto& [ordinal, caption] : cases)
        EXPECT_EQ(AuditLogTypeCaption(TAuditLogType(ordinal)), QString::fromUtf8(caption)) << ordinal;
}

// One stored revision row.
struct AuditRow {
    // auditRows() fills this aggregate by position. A member added, removed or moved here needs
    // the same change in the initializer there, because neighbouring members of equal type would
    // swap without a compile error.
    int revid = 0;
    // Starts at -1 because 0 is a real value: the row for a new file is expected to carry docvers
    // 0.
    int docvers = -1;
    int revtype = -1;
    QDateTime createdate;
    QString username;
    QString filehashmd5;
    // Links a row to its predecessor: it repeats the filehashmd5 that was valid before the change,
    // and is empty in the first row.
    QString filehashprev;
    QString attrhashmd5;
    QString audithash;
    QString fileinfo;
    QString comment;
    QString attrchange;
};

// What one OnExecuteCommand call received.
struct CommandCall {
    // True for a script event, false for a command bound to the event. Both kinds arrive through
    // the same callback, and this flag is what tells them apart.
    bool isEventScripting;
    QString name;
    QVariantList params;
};

// A new GoBD archive on the engine (option "WORM-Mode" = "AuditProof"), open, with document 1
// of type "Datei" whose file "Akte/brief.txt" holds "eins", the document query on it, and
// recorders for the execute events, AfterFileCreate, hints, the status bar, queued system
// tasks and the full-text queue.
class DocumentAudit : public ::testing::TestWithParam<Engine> {
protected:
    // The order matters. The archive must exist and be in its final mode before the row is
    // inserted, and the recorders come last, so that opening the document leaves nothing in them.
    // A failed ASSERT here makes the framework skip the test body.
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        reopen(QStringLiteral("AuditProof"));
        ASSERT_EQ(archive->WormMode(), wormAuditProof);
        // Opening a file for writing does not create missing folders, so "Akte" has to exist
        // before writeFile() runs.
        QDir().mkpath(place.dir.filePath(QStringLiteral("Akte")));
        file = place.dir.filePath(QStringLiteral("Akte/brief.txt"));
        writeFile(file, "eins");
        // The row is inserted by plain SQL and not by posting the query, so no posting event runs
        // and the audit trail starts empty. The file hash is left unset; the tests can therefore
        // see the attribute update fill it.
        connection().ExecSQL(QStringLiteral("INSERT INTO document (docid, applname, name, doctype, filename, docno, "
                                            "receiptdate) VALUES (1, 'Datei', 'Brief', 'D', :parFileName, 'R-1', "
                                            ":parDate)"),
                             {file, QDateTime(QDate(2024, 3, 5), QTime(10, 0))});
        openDocument();
        place.config.AllowEventScripting = true;
        // Stands in for the program's command handler. Each call gets an answer, but the events
        // filtered out below are not recorded, which lets the tests demand exact counts such as
        // one "AfterCreateDocFile".
        archive->OnExecuteCommand = [this](TCustomZeDatabase*, bool scripting, const QString& name,
                                           const QVariantList& params, bool& result) {
            // The events of posting the document row are not what these tests look at.
            static const QStringList postingEvents{QStringLiteral("BeforePostDoc"), QStringLiteral("AfterPostDoc"),
                                                   QStringLiteral("AfterPostNewDoc"),
                                                   QStringLiteral("AfterPostChangedDoc")};
            if (!name.startsWith(QLatin1String("DatasetDoc")) && !postingEvents.contains(name))
                commands.push_back({scripting, name, params});
            // A veto needs both the scripting flag and the matching name, so a bound command is
            // answered with true here even while vetoedEvent is set.
            result = !(scripting && name == vetoedEvent);
        };
        archive->AfterFileCreate = [this](TCustomZeDatabase*, const QString& name) { createdFiles << name; };
        archive->OnShowHintPopup = [this](TCustomZeDatabase*, const QString& text) { hints << text; };
        archive->OnWriteStatusBar = [this](TCustomZeDatabase*, const QString& text) { statusTexts << text; };
        // Keeps the requests in memory, so a test can check a queued task's fields without reading
        // a task table.
        InstallSysTaskQueueWriter([this](TArchiveDB&, const TSysTaskRequest& task) { tasks.push_back(task); });
        InstallFtiAddDocumentHook([this](TFullTextRetrieval&, int docID, bool newDocument) {
            // Throws before recording, so "indexed" holds just the calls that succeeded. Tests
            // switch the failure on by setting indexError and off again by clearing it.
            if (!indexError.isEmpty())
                throw EZeError(indexError);
            indexed.push_back({docID, newDocument});
        });
    }

    // The option can be written only to an open archive, and the second close and open lets the
    // archive start with the new value. Callers that go on to use the document run openDocument()
    // afterwards.
    void reopen(const QString& wormMode)
    {
        archive->Close();
        archive->Open();
        archive->WriteOption(QStringLiteral("WORM-Mode"), wormMode);
        archive->Close();
        archive->Open();
    }

    // Also used to fetch the row again after a test changed it by direct SQL, since the query
    // keeps the values it read when it was opened.
    void openDocument(int docID = 1)
    {
        archive->QueryDoc().Open(QStringLiteral("SELECT * FROM document WHERE docid=") + QString::number(docID));
    }

    // WriteOnly truncates, so the file holds exactly these bytes afterwards, and the destructor
    // closes it. A failed ASSERT leaves this helper only, not the calling test.
    static void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static void setModified(const QString& name, const QDateTime& time)
    {
        // Setting a file time needs an open file. ReadWrite is used because WriteOnly would empty
        // it, and the content must stay as it is for the hash comparisons.
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    }

    TFDConnection& connection() { return archive->Connection(); }
    TArchiveDocument& doc() { return archive->CurrDocument(); }
    // Reads the table itself, past the document query. Tests compare the two to see whether a
    // value was stored, buffered or both. The column name is put into the text because SQL
    // parameters can stand for values only.
    QVariant stored(const char* column, int docID = 1)
    {
        return connection().ExecSQLScalar(
            QStringLiteral("SELECT %1 FROM document WHERE docid=:parDocID").arg(QLatin1String(column)), {docID});
    }

    // Returns a snapshot, so a test has to call it again after each step that may add a row.
    // Sorting by revid makes the index the position in the chain: rows[1] is the successor of
    // rows[0].
    std::vector<AuditRow> auditRows()
    {
        TFDQuery q(&connection());
        q.Open(QStringLiteral("SELECT * FROM docaudit WHERE docid=1 ORDER BY revid"));
        std::vector<AuditRow> rows;
        for (; !q.Eof(); q.Next()) {
            const auto text = [&q](const char* name) { return q.FieldByName(QString::fromLatin1(name)).AsString(); };
            // The order follows the members of AuditRow exactly, from revid to attrchange.
            rows.push_back({q.FieldByName(QStringLiteral("revid")).AsInteger(),
                            q.FieldByName(QStringLiteral("docvers")).AsInteger(),
                            q.FieldByName(QStringLiteral("revtype")).AsInteger(),
                            q.FieldByName(QStringLiteral("createdate")).AsDateTime(), text("username"),
                            text("filehashmd5"), text("filehashprev"), text("attrhashmd5"), text("audithash"),
                            text("fileinfo"), text("comment"), text("attrchange")});
        }
        return rows;
    }

    // The row's own seal as the audit check recomputes it.
    static QString sealOf(const AuditRow& row)
    {
        // Works on the values as read back, so a timestamp or text altered by storing would show
        // as a different digest. The fifth argument is cut to 30 characters: with revid 3, an
        // empty fileinfo and an attrchange of 250 "a" it is "3" followed by 29 "a". The document
        // number is fixed at "1", matching the filter in auditRows().
        return THistoryWriter::ComputeAuditHash(row.createdate, QStringLiteral("1"),
                                                row.filehashmd5 + row.filehashprev + row.attrhashmd5, row.username,
                                                (QString::number(row.revid) + row.fileinfo + row.attrchange).left(30),
                                                row.revtype, true);
    }

    // Must be declared before "archive", which is created from it. Members are destroyed in
    // reverse order, so the archive is gone before its folder and configuration are.
    test::ArchivePlace place{GetParam()};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    // Names the global install points that SetUp() and the access-rights test replace. A test that
    // replaces a further one has to be considered here too.
    test::RestoreInstallPoints points{"SysTaskQueueWriter", "FtiAddDocumentHook", "FileSecurity"};
    QString file;
    std::vector<CommandCall> commands;
    QString vetoedEvent;
    QStringList createdFiles;
    QStringList hints;
    QStringList statusTexts;
    std::vector<TSysTaskRequest> tasks;
    // Document number and the "new document" flag of each successful index call: {1, true} after a
    // creation, {1, false} after a change.
    std::vector<std::pair<int, bool>> indexed;
    QString indexError;
};

using DocumentAuditServer = DocumentAudit;

// A new file, then a change by a system function: two rows chained through their file hashes,
// numbered without gaps, each sealed by its own digest.
TEST_P(DocumentAuditServer, NewFileAndSystemChangeChainTheRows)
{
    // Taken before the call, so the row is compared with the file as it was and not with a hash
    // the processing might have influenced.
    const QString hash1 = FileMD5Hex(file);
    // The first flag marks a new document and the second asks for indexing. With the first one
    // false no revision row is written, as AfterFileCreatedSteps shows.
    doc().ProcessAfterFileCreated(true, true);
    std::vector<AuditRow> rows = auditRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].revid, 1);
    EXPECT_EQ(rows[0].revtype, int(adlNew));
    EXPECT_EQ(rows[0].docvers, 0);
    EXPECT_EQ(rows[0].filehashmd5, hash1);
    EXPECT_EQ(rows[0].filehashprev, QString());
    EXPECT_FALSE(rows[0].fileinfo.isEmpty());
    EXPECT_EQ(rows[0].audithash, sealOf(rows[0]));
    EXPECT_EQ(stored("filehashmd5").toString(), hash1) << "the attribute update ran";
    EXPECT_EQ(indexed, (std::vector<std::pair<int, bool>>{{1, true}}));
    // The size is asserted before commands[0] is read; with an EXPECT the test would run on into
    // an empty vector.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_TRUE(commands[0].isEventScripting);
    EXPECT_EQ(commands[0].name, QStringLiteral("AfterCreateDocFile"));
    EXPECT_EQ(commands[0].params, (QVariantList{file, 1}));
    EXPECT_EQ(createdFiles, QStringList{file});

    QString current;
    // The permission is asked before the file is touched, because this call also hands back the
    // hash of the unchanged file. That hash is passed on below as the previous state; after the
    // change it could no longer be computed from the file.
    ASSERT_TRUE(doc().AuditAllowFileModification(adlOCR, current, true));
    EXPECT_EQ(current, hash1);
    writeFile(file, "zwei");
    // Two writes can fall into the same time step of the file system, so the time is moved
    // clearly. Three hours are used because a shift of exactly one hour counts as a clock change
    // and is ignored.
    setModified(file, QDateTime::currentDateTime().addSecs(3 * 3600));
    EXPECT_TRUE(doc().ProcessFileIfModified(QString(), adlOCR, current));
    const QString hash2 = FileMD5Hex(file);
    rows = auditRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].revid, 2);
    EXPECT_EQ(rows[1].revtype, int(adlOCR));
    EXPECT_EQ(rows[1].filehashmd5, hash2);
    // This is the link of the chain: the "previous" hash came from "current", and it has to equal
    // what the first row recorded.
    EXPECT_EQ(rows[1].filehashprev, rows[0].filehashmd5);
    EXPECT_EQ(rows[1].audithash, sealOf(rows[1]));
    EXPECT_EQ(stored("filehashmd5").toString(), hash2);
    EXPECT_EQ(archive->QueryDoc().State(), dsBrowse) << "the edit it started is posted";
    // File, document row and newest audit row hold the same hash again, so a further permitted
    // change could follow.
    EXPECT_TRUE(doc().FileHashSynchrone(QString()));

    // The comment keeps 32 characters and the change text 250; a plain user change leaves no row.
    doc().WriteAuditLog(adlComment, hash2, hash2, QString(), QString(40, u'k'), QString(300, u'a'));
    // Same arguments as a permitted type would get, so the missing row is due to adlFileMod alone.
    // The count below stays at 3: two file rows and the comment.
    doc().WriteAuditLog(adlFileMod, hash2, hash2, QString(), QString(), QString());
    rows = auditRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].revid, 3);
    EXPECT_EQ(rows[2].comment, QString(32, u'k'));
    EXPECT_EQ(rows[2].attrchange, QString(250, u'a'));
    EXPECT_EQ(rows[2].audithash, sealOf(rows[2]));
    EXPECT_TRUE(place.ui.errorLogLines().isEmpty());
}

// Only OCR, signing, encryption and comments may change a file, and only while file, row and
// audit trail agree; a change from outside or a newer file state in the trail refuses them.
TEST_P(DocumentAuditServer, RefusedFileModifications)
{
    // Writes the first revision row, which gives file, document row and trail one common hash as
    // the starting point for the checks.
    doc().ProcessAfterFileCreated(true, false);
    const QString hash = FileMD5Hex(file);
    const std::pair<TAuditLogType, bool> cases[] = {
        {adlOCR, true},      {adlSign, true},      {adlCrypt, true},        {adlComment, true},
        {adlFileMod, false}, {adlNew, false},      {adlFileReplaced, false}, {adlAttrMod, false},
    };
    for (const auto& [type, allowed] : cases) {
        QString current;
        EXPECT_EQ(doc().AuditAllowFileModification(type, current, false), allowed) << int(type);
        // The hash is handed back on refusal as well, so a caller may use "current" whatever the
        // answer is.
        EXPECT_EQ(current, hash) << int(type);
    }
    QString current;
    // With the last argument true a refusal becomes an exception instead of a false result;
    // errorOf() returns its text.
    EXPECT_EQ(errorOf([&] { doc().AuditAllowFileModification(adlFileMod, current, true); }),
              QStringLiteral("Dokumentenänderung erkannt. Dateiänderung wurde wegen Verstoßes gegen "
                             "Revisionssicherheit verweigert."));

    // Changed outside the program while the row still holds the old hash.
    writeFile(file, "von außen");
    // adlOCR was allowed a moment ago, so the refusal comes from the state and not from the type.
    // The stored hash still belongs to "eins" while the file now has another content.
    EXPECT_FALSE(doc().AuditAllowFileModification(adlOCR, current, false));
    EXPECT_EQ(current, FileMD5Hex(file));
    // The same bytes give the same hash, so this alone brings file, row and trail back into
    // agreement for the next checks.
    writeFile(file, "eins");

    // A row that records no file state does not count; a newer file state in the trail does.
    doc().WriteAuditLog(adlAttrMod, QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), QString(), QString(),
                        QString(), QStringLiteral("project"));
    // The attribute row carries a hash that differs from the file's. Were it taken as the latest
    // file state, this call would be refused like the last one in this test.
    EXPECT_TRUE(doc().AuditAllowFileModification(adlOCR, current, false));
    doc().WriteAuditLog(adlCrypt, QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), hash, QString(), QString(),
                        QString());
    EXPECT_FALSE(doc().AuditAllowFileModification(adlOCR, current, false));
}

// A file changed outside the program is indexed and gets its attributes, but no revision row:
// the trail no longer agrees with the file.
TEST_P(DocumentAuditServer, FileChangedOutsideTheProgram)
{
    doc().ProcessAfterFileCreated(true, true);
    // The creation already filled both recorders; clearing them makes the counts below belong to
    // the outside change alone.
    commands.clear();
    indexed.clear();
    writeFile(file, "geändert");
    const QDateTime later = QDateTime::currentDateTime().addSecs(3 * 3600);
    setModified(file, later);
    const QString logFile = place.dir.filePath(QStringLiteral("index.log"));

    // No hash of the old state is passed, because nobody asked for permission before this change.
    // The call returns true since the change was processed, even though no revision row results.
    EXPECT_TRUE(doc().ProcessFileIfModified(logFile, adlFileMod, QString()));
    EXPECT_EQ(stored("filehashmd5").toString(), FileMD5Hex(file));
    // One second of tolerance, because the file system and the database may keep different
    // fractions of a second.
    EXPECT_LE(std::abs(stored("ftiupdate").toDateTime().secsTo(later)), 1);
    EXPECT_EQ(indexed, (std::vector<std::pair<int, bool>>{{1, false}}));
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].name, QStringLiteral("OnFileChange"));
    ASSERT_EQ(commands[0].params.size(), 3);
    EXPECT_EQ(commands[0].params[0], QVariant(1));
    EXPECT_EQ(commands[0].params[1], QVariant(file));
    // The event gets a pointer to the archive's own query, not a copy of the row, so what a script
    // does to the dataset happens to the open document.
    EXPECT_EQ(commands[0].params[2].value<TDataSet*>(), &archive->QueryDoc());
    QFile log(logFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(file));
    EXPECT_EQ(auditRows().size(), 1u);
    // The document row already has the new hash, as checked above, so it is the trail, still at
    // the first hash, that disagrees.
    EXPECT_FALSE(doc().FileHashSynchrone(QString()));

    // The stored time now matches: nothing more to do.
    EXPECT_FALSE(doc().ProcessFileIfModified(QString(), adlFileMod, QString()));
    EXPECT_EQ(indexed.size(), 1u);
}

// A new file time with the same content only stores the time; the next test finds it in the
// table although the query's row still holds the old one.
TEST_P(DocumentAuditServer, ChangedFileTimeWithUnchangedContent)
{
    doc().ProcessAfterFileCreated(true, true);
    commands.clear();
    indexed.clear();
    const QString hash = stored("filehashmd5").toString();
    // Taken from the table and used as the base of all shifts below, so the differences are exact
    // whatever the file's time was.
    const QDateTime first = stored("ftiupdate").toDateTime();
    ASSERT_TRUE(first.isValid());

    // An exact hour's shift (summer time) is no change at all.
    setModified(file, first.addSecs(3600));
    // The content is unchanged too, so the false result alone would prove little; the next check,
    // that the stored time did not move, shows the shift was ignored.
    EXPECT_FALSE(doc().ProcessFileIfModified(QString(), adlFileMod, QString()));
    EXPECT_EQ(stored("ftiupdate").toDateTime(), first);

    // Two days cannot be mistaken for a clock change. The time therefore counts as new and the
    // hash is compared, which then shows no change of content.
    const QDateTime later = first.addSecs(2 * 86400);
    setModified(file, later);
    EXPECT_FALSE(doc().ProcessFileIfModified(QString(), adlFileMod, QString()));
    EXPECT_LE(std::abs(stored("ftiupdate").toDateTime().secsTo(later)), 1);
    EXPECT_EQ(stored("filehashmd5").toString(), hash);
    // The new time was written to the table without touching the open query, so its row still
    // holds "first", two days behind.
    EXPECT_LE(std::abs(archive->QueryDoc().FieldByName(QStringLiteral("ftiupdate")).AsDateTime().secsTo(first)), 1);
    EXPECT_FALSE(doc().ProcessFileIfModified(QString(), adlFileMod, QString()));
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(indexed.empty());
    EXPECT_EQ(auditRows().size(), 1u);
}

// Each test of the suite above runs once per engine, with the engine's name as suffix of the test
// name.
INSTANTIATE_TEST_SUITE_P(Engines, DocumentAuditServer, ::testing::Values(Engine::SQLite, Engine::MariaDB),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

using DocumentAuditSQLite = DocumentAudit;
// The framework groups parameterized tests by the written suite name, not by the class behind it.
// This alias therefore gives the same fixture a second suite with its own engine list, and the
// tests below run on SQLite only.
INSTANTIATE_TEST_SUITE_P(Rules, DocumentAuditSQLite, ::testing::Values(Engine::SQLite),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// Outside audit-proof mode nothing is written and every system function may change the file.
TEST_P(DocumentAuditSQLite, NotAuditProof)
{
    // Replaces the mode set by SetUp(). The document query has to be opened again afterwards.
    reopen(QString());
    openDocument();
    doc().ProcessAfterFileCreated(true, false);
    doc().WriteAuditLog(adlCrypt, QStringLiteral("A"), QString(), QString(), QString(), QString());
    EXPECT_TRUE(auditRows().empty());
    // adlFileMod and adlFileReplaced are the telling ones, being refused in audit-proof mode. With
    // the last argument true a refusal would throw, and the hash must be delivered here as well.
    for (const TAuditLogType type : {adlFileMod, adlFileReplaced, adlOCR, adlNone}) {
        QString current;
        EXPECT_TRUE(doc().AuditAllowFileModification(type, current, true)) << int(type);
        EXPECT_EQ(current, FileMD5Hex(file));
    }
    QStringList changes;
    archive->QueryDoc().Edit();
    // The same change of "docno" counts as a revision change in audit-proof mode, see the "changed
    // number" case of RevisionFieldModified, so the false result is due to the mode.
    archive->QueryDoc().FieldByName(QStringLiteral("docno")).SetAsString(QStringLiteral("R-2"));
    EXPECT_FALSE(doc().RevisionFieldModified(true, &changes));
    EXPECT_TRUE(changes.isEmpty());
}

// An index failure is logged and shown as a hint; attributes and revision row still follow. A
// revision row that cannot be written is shown, and the file's processing goes on.
TEST_P(DocumentAuditSQLite, IndexAndAuditFailuresDoNotStopTheProcessing)
{
    doc().ProcessAfterFileCreated(true, false);
    const QString before = FileMD5Hex(file);
    writeFile(file, "verschlüsselt");
    indexError = QStringLiteral("Index voll");
    EXPECT_TRUE(doc().ProcessFileIfModified(QString(), adlCrypt, before));
    const QString notIndexed = QStringLiteral("Datei \"%1\" wurde nicht indexiert.").arg(file);
    // The log line adds the exception's text to the message, while the hint shows the message
    // alone.
    EXPECT_EQ(place.ui.errorLogLines(), QStringList{notIndexed + QStringLiteral(": Index voll")});
    EXPECT_EQ(hints, QStringList{notIndexed});
    EXPECT_EQ(stored("filehashmd5").toString(), FileMD5Hex(file));
    // One row from the creation and one from this change: the index failure came in between and
    // did not keep the second from being written.
    ASSERT_EQ(auditRows().size(), 2u);
    EXPECT_EQ(auditRows()[1].revtype, int(adlCrypt));
    EXPECT_EQ(auditRows()[1].filehashprev, before);

    indexError.clear();
    // Without the table each further attempt to write a revision row fails, while the document
    // table stays usable.
    connection().ExecSQL(QStringLiteral("DROP TABLE docaudit"));
    createdFiles.clear();
    // The answer is supplied beforehand because the dialog appears inside the next call, where the
    // test cannot react.
    place.ui.answer(mrOk);
    doc().ProcessAfterFileCreated(true, false);
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    // Only the beginning is compared, since the database's own error text follows after "Fehler=".
    EXPECT_TRUE(place.ui.dialogs()[0].text.startsWith(
        QStringLiteral("Der Revisionseintrag konnte nicht erstellt werden. DocID=1, Fehler=")));
    EXPECT_EQ(createdFiles, QStringList{file});

    writeFile(file, "kommentiert");
    setModified(file, QDateTime::currentDateTime().addSecs(3 * 3600));
    place.ui.answer(mrOk);
    EXPECT_TRUE(doc().ProcessFileIfModified(QString(), adlComment, QString()));
    // The dialogs add up over the whole test: one from the creation above and one from this
    // change.
    EXPECT_EQ(place.ui.dialogs().size(), 2u);
    EXPECT_EQ(stored("filehashmd5").toString(), FileMD5Hex(file));
    // The failed revision row must not leave the query in edit mode; the attributes checked just
    // before were posted regardless.
    EXPECT_EQ(archive->QueryDoc().State(), dsBrowse);
}

// The steps after a file was created that depend on settings and state.
TEST_P(DocumentAuditSQLite, AfterFileCreatedSteps)
{
    // The first five values after the title set up the situation; "task" and "indexed" are the
    // expected outcome.
    struct Case {
        const char* title;
        bool fileExists;
        bool importRunning;
        int blockchainAutoStore;
        TFtiCreateMode ftiMode;
        bool addToFTI;
        bool task;
        bool indexed;
    };
    // A proof is queued for setting 1 unless an import is running or the file is missing; 0 and 2
    // queue none here. The index hook runs for fcmDbFile and fcmDbAttr when asked, but not for
    // fcmDB. The last row shows that a missing file stops the proof but not the index call.
    const Case cases[] = {
        {"blockchain proof queued", true, false, 1, fcmDbFile, true, true, true},
        {"no proof while importing", true, true, 1, fcmDbAttr, true, false, true},
        {"no proof when switched off", true, false, 0, fcmDbFile, true, false, true},
        {"no index without files in the mode", true, false, 2, fcmDB, true, false, false},
        {"no index unless asked", true, false, 0, fcmDbFile, false, false, false},
        {"broken link: shown, the rest goes on", false, false, 1, fcmDbFile, true, false, true},
    };
    place.config.BlockchainAutoStoreTaskOwner = QStringLiteral("meier");
    const QString missing = place.dir.filePath(QStringLiteral("Akte/fehlt.txt"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        tasks.clear();
        indexed.clear();
        createdFiles.clear();
        // The list of dialogs is not reset between the cases, so each case looks at the
        // difference: a missing file has to add exactly one.
        const size_t dialogsBefore = place.ui.dialogs().size();
        connection().ExecSQL(QStringLiteral("UPDATE document SET filename=:parFileName WHERE docid=1"),
                             {c.fileExists ? file : missing});
        openDocument();
        place.config.BlockchainAutoStore = c.blockchainAutoStore;
        place.config.FtiMode = c.ftiMode;
        if (c.importRunning)
            archive->BeginDBImport();
        if (!c.fileExists)
            place.ui.answer(mrOk);
        // Taken before the call, so the lower bound of ten minutes (600000 ms) holds exactly. The
        // upper bound leaves ten seconds for the call itself.
        const QDateTime before = QDateTime::currentDateTime();
        doc().ProcessAfterFileCreated(false, c.addToFTI);
        // Runs in each round, also where no import was begun, so a running import cannot leak into
        // the next case and suppress its proof.
        archive->EndDBImport();

        EXPECT_EQ(createdFiles, QStringList{c.fileExists ? file : missing});
        EXPECT_EQ(indexed.size(), c.indexed ? 1u : 0u);
        ASSERT_EQ(tasks.size(), c.task ? 1u : 0u);
        if (c.task) {
            EXPECT_EQ(tasks[0].type, 1300);
            EXPECT_EQ(tasks[0].docID, 1);
            EXPECT_GE(before.msecsTo(tasks[0].taskDate), 600000);
            EXPECT_LE(before.msecsTo(tasks[0].taskDate), 610000);
            EXPECT_EQ(tasks[0].value1, QString());
            EXPECT_EQ(tasks[0].valueI, 0);
            EXPECT_EQ(tasks[0].ownerName, QStringLiteral("meier"));
        }
        ASSERT_EQ(place.ui.dialogs().size() - dialogsBefore, c.fileExists ? 0u : 1u);
        if (!c.fileExists) {
            EXPECT_EQ(place.ui.dialogs().back().text,
                      QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(missing) + kCrLf +
                          QStringLiteral("(DoAfterFileCreate)"));
        }
    }
    EXPECT_TRUE(auditRows().empty()) << "no revision row for a replaced file";
}

// The bound command runs when the type has bound commands; the script event when scripting is
// allowed; the last call's veto is the answer.
TEST_P(DocumentAuditSQLite, ExecuteExecEvent)
{
    // The command definitions live in a separate application database, which is created and filled
    // through its own connection and then opened for use.
    place.applDB.SetDBFileName(place.dir.filePath(QStringLiteral("Anwendung.aplsl")));
    ASSERT_TRUE(place.applDB.CreateNewDatabase(false));
    TFDConnection& appl = place.applDB.Connection();
    appl.Open();
    // "hasexecevent" decides whether bound commands are run for a type: 'T' for "Datei", 'F' for
    // "Notiz".
    appl.ExecSQL(QStringLiteral("INSERT INTO appl (applname, doctype, hasexecevent) VALUES ('Datei', 'D', 'T')"));
    appl.ExecSQL(QStringLiteral("INSERT INTO appl (applname, doctype, hasexecevent) VALUES ('Notiz', 'O', 'F')"));
    appl.ExecSQL(QStringLiteral("INSERT INTO applcmd (applname, cmdname, cmdcaption, execevent) VALUES "
                                "('Datei', 'Stempeln', 'Stempeln', 'OnFileChange')"));
    // "Notiz" gets a bound command as well, although its flag is 'F'. The case without bound
    // commands thus shows that the flag decides, and not whether a matching row exists.
    appl.ExecSQL(QStringLiteral("INSERT INTO applcmd (applname, cmdname, cmdcaption, execevent) VALUES "
                                "('Notiz', 'Melden', 'Melden', 'OnFileChange')"));
    appl.Close();
    place.applDB.Open();
    const QVariantList params{1, file};

    struct Case {
        const char* title;
        const char* applType;   // the application database's current type
        const char* docType;    // "applname" of the document
        bool scripting;
        const char* vetoed;
        std::vector<std::pair<bool, QString>> calls;
        bool result;
    };
    // In the second case the command is answered with true and the script event, called last, with
    // false, so the result is false. In the third the script is not called at all and the
    // command's true stands.
    const Case cases[] = {
        {"command, then script", "Datei", "Datei", true, "", {{false, "Stempeln"}, {true, "OnFileChange"}}, true},
        {"the script's veto is the answer", "Datei", "Datei", true, "OnFileChange",
         {{false, "Stempeln"}, {true, "OnFileChange"}}, false},
        {"command only without scripting", "Datei", "Datei", false, "", {{false, "Stempeln"}}, true},
        {"a type without bound commands", "Notiz", "Notiz", true, "", {{true, "OnFileChange"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        connection().ExecSQL(QStringLiteral("UPDATE document SET applname=:parApplName WHERE docid=1"),
                             {QString::fromLatin1(c.docType)});
        openDocument();
        // Makes the type current in the application database; the document's own "applname" was
        // set to the same type just above.
        ASSERT_TRUE(place.applDB.LocateApplication(QString::fromLatin1(c.applType)));
        place.config.AllowEventScripting = c.scripting;
        vetoedEvent = QString::fromLatin1(c.vetoed);
        commands.clear();
        EXPECT_EQ(archive->ExecuteExecEvent(QStringLiteral("OnFileChange"), params), c.result);
        ASSERT_EQ(commands.size(), c.calls.size());
        for (size_t i = 0; i < commands.size(); ++i) {
            EXPECT_EQ(commands[i].isEventScripting, c.calls[i].first) << i;
            EXPECT_EQ(commands[i].name, c.calls[i].second) << i;
            // The event's parameters go to the script alone; a bound command is called with an
            // empty list.
            EXPECT_EQ(commands[i].params, commands[i].isEventScripting ? params : QVariantList()) << i;
        }
    }
    // With no handler there is nobody to object, so the answer is true.
    archive->OnExecuteCommand = nullptr;
    EXPECT_TRUE(archive->ExecuteExecEvent(QStringLiteral("OnFileChange"), params));
}

// Revision fields: empty old values only with checkFillEmpty, dates by calendar day, a line per
// change; nothing for a document being inserted.
TEST_P(DocumentAuditSQLite, RevisionFieldModified)
{
    // The same moment that SetUp() stored as "receiptdate", so the cases can be built relative to
    // the old value.
    const QDateTime received(QDate(2024, 3, 5), QTime(10, 0));
    struct Case {
        const char* title;
        const char* field;
        QVariant value;
        bool checkFillEmpty;
        bool modified;
        QStringList lines;
    };
    const TField& receiptDate = archive->QueryDoc().FieldByName(QStringLiteral("receiptdate"));
    // The expected line is formed with the field's own display text, which keeps the test
    // independent of the date format in use.
    const QString oldDate = receiptDate.DisplayTextOf(received);
    const QDateTime nextDay = received.addDays(1);
    // "receiptdate" moved from 10:00 to 18:00 on 5 March is no change, moved to 6 March it is.
    // "DOCNO" is written in capitals on purpose: the field is found regardless of case, and the
    // line names it "docno". "name" does not count even with checkFillEmpty.
    const Case cases[] = {
        {"filling an empty field", "project", QStringLiteral("A"), false, false, {}},
        {"filling counts when asked", "project", QStringLiteral("A"), true, true, {"project \"\"=>\"A\""}},
        {"same day, other time", "receiptdate", QDateTime(received.date(), QTime(18, 0)), false, false, {}},
        {"another day", "receiptdate", nextDay, false, true,
         {"receiptdate \"" + oldDate + "\"=>\"" + receiptDate.DisplayTextOf(nextDay) + "\""}},
        {"changed number", "DOCNO", QStringLiteral("R-2"), false, true, {"docno \"R-1\"=>\"R-2\""}},
        {"no revision field", "name", QStringLiteral("Rechnung"), true, false, {}},
    };
    TFDQueryDocument& query = archive->QueryDoc();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        query.Edit();
        query.FieldByName(QString::fromLatin1(c.field)).SetValue(c.value);
        QStringList changes;
        EXPECT_EQ(doc().RevisionFieldModified(c.checkFillEmpty, &changes), c.modified);
        EXPECT_EQ(changes, c.lines);
        // The list is optional. Without it the answer has to be the same as with it.
        EXPECT_EQ(doc().RevisionFieldModified(c.checkFillEmpty, nullptr), c.modified);
        // Discards the edit, so the next case compares against the stored values again and not
        // against this case's change.
        query.Cancel();
    }
    // Every change is listed.
    query.Edit();
    query.FieldByName(QStringLiteral("docno")).SetAsString(QStringLiteral("R-2"));
    query.FieldByName(QStringLiteral("receiptdate")).SetAsDateTime(nextDay);
    QStringList changes;
    EXPECT_TRUE(doc().RevisionFieldModified(false, &changes));
    EXPECT_EQ(changes.size(), 2);
    query.Cancel();

    // A document being inserted has no earlier state to compare with. "docno" is filled from empty
    // and checkFillEmpty is true, which would count for an existing row, yet the answer is false.
    query.Insert();
    query.FieldByName(QStringLiteral("docid")).SetAsInteger(0);
    query.FieldByName(QStringLiteral("docno")).SetAsString(QStringLiteral("R-9"));
    EXPECT_TRUE(archive->DocRecentlyAdded(-1));
    EXPECT_FALSE(doc().RevisionFieldModified(true, nullptr));
    query.Cancel();
    // Cancelling ends the insertion, and with it the state that -1 asks about; document 1 was not
    // added in this way either.
    EXPECT_FALSE(archive->DocRecentlyAdded(-1));
    EXPECT_FALSE(archive->DocRecentlyAdded(1));
}

// A second update started from within a running one returns false at once.
TEST_P(DocumentAuditSQLite, UpdateAttributesFromFileIsNotReentered)
{
    std::vector<bool> inner;
    // The page count is asked for in the middle of an update, which makes the hook a convenient
    // place to start a second one. The lambda refers to the local "inner", so it has to be
    // replaced before the test ends, as happens below.
    DocFileHooks().GetDocumentPageCount = [&](const QString&) {
        inner.push_back(doc().UpdateAttributesFromFile(QStringLiteral("innen"), false, QString(), false));
        return 1;
    };
    EXPECT_TRUE(doc().UpdateAttributesFromFile(QStringLiteral("aussen"), false, QString(), false));
    // Exactly one entry: the inner call returned before asking for the page count itself,
    // otherwise the hook would have called itself without end.
    EXPECT_EQ(inner, std::vector<bool>{false});
    EXPECT_EQ(stored("filehashmd5").toString(), FileMD5Hex(file));
    // The outer update went on after the refused inner one and stored the hook's return value.
    EXPECT_EQ(stored("filepagecount").toInt(), 1);

    // The guard is cleared afterwards.
    DocFileHooks().GetDocumentPageCount = [](const QString&) { return 2; };
    EXPECT_TRUE(doc().UpdateAttributesFromFile(QString(), false, QString(), true));
    EXPECT_EQ(stored("filepagecount").toInt(), 2);
}

// The version count goes into the table, and into the edit buffer while editing, so that a
// cancelled edit keeps the new count.
TEST_P(DocumentAuditSQLite, UpdateAttributesFromDetail)
{
    // The new archive has no such column, so the test adds it; openDocument() below then gives the
    // query a matching field.
    connection().ExecSQL(QStringLiteral("ALTER TABLE document ADD versioncount INTEGER"));
    for (int version : {1, 2})
        connection().ExecSQL(QStringLiteral("INSERT INTO docvers (docid, docvers, name) VALUES (1, :parVers, 'V')"),
                             {version});
    openDocument();
    TFDQueryDocument& query = archive->QueryDoc();
    doc().UpdateAttributesFromDetail();
    EXPECT_EQ(stored("versioncount"), QVariant(2));
    // The count was written by a direct update, so table and open query differ until the document
    // is opened again.
    EXPECT_TRUE(query.FieldByName(QStringLiteral("versioncount")).IsNull()) << "the row is not read again";

    connection().ExecSQL(QStringLiteral("INSERT INTO docvers (docid, docvers, name) VALUES (1, 3, 'V')"));
    query.Edit();
    doc().UpdateAttributesFromDetail();
    EXPECT_EQ(query.FieldByName(QStringLiteral("versioncount")).AsInteger(), 3);
    EXPECT_EQ(stored("versioncount"), QVariant(3));
    // Posting must not bring back an old count. It holds because the edit buffer was given the 3
    // as well.
    query.Post();
    EXPECT_EQ(stored("versioncount"), QVariant(3));

    connection().ExecSQL(QStringLiteral("INSERT INTO docvers (docid, docvers, name) VALUES (1, 4, 'V')"));
    query.Edit();
    doc().UpdateAttributesFromDetail();
    // Cancelling throws away the buffer with its 4, but the table had already received that value
    // directly.
    query.Cancel();
    EXPECT_EQ(stored("versioncount"), QVariant(4)) << "a cancelled edit keeps the count of the stored versions";
}

// Access rights on a file in a temporary folder: applied, refused for a definition naming an
// unknown account, and reported for a missing file; the row keeps its rights, and rows sharing
// the file get them.
TEST_P(DocumentAuditSQLite, SetFileAccessRights)
{
    // Set before reopening, so that the archive is opened with the feature switched on; the ASSERT
    // below confirms it.
    place.config.DefineAccessRights = true;
    reopen(QStringLiteral("AuditProof"));
    ASSERT_TRUE(archive->DefineAccessRights());
    TFileSecurity security(place.dir.filePath(QStringLiteral("access.ini")));
    // The account running the test is sure to exist on the machine, so the "Lesen" definition can
    // be applied without special preparation.
    const QString user = QString::fromLocal8Bit(getpwuid(geteuid())->pw_name);
    security.AddDefinition(QStringLiteral("Lesen"))->SetAccountLine(user + QStringLiteral("=R"));
    security.AddDefinition(QStringLiteral("Fremd"))->SetAccountLine(QStringLiteral("kein_konto_zv=R"));
    // Hands over the address of a local object. It is taken back with a null pointer near the end,
    // before the object goes out of scope.
    SetFileSecurity(&security);
    const QString missing = place.dir.filePath(QStringLiteral("Akte/fehlt.txt"));

    struct Case {
        const char* title;
        const char* rights;
        bool fileExists;
        bool force;
        bool result;
        bool statusShown;
        QString message;  // empty: none shown
    };
    // An empty rights name shows no status and no dialog; there the result is true for the
    // existing file without force and false for the missing file with it. A named definition on a
    // missing file is reported before any status text appears.
    const Case cases[] = {
        {"applied", "Lesen", true, false, true, true, {}},
        {"unknown account", "Fremd", true, false, false, true, QStringLiteral("kein_konto_zv")},
        {"missing file", "Lesen", false, true, false, false,
         QStringLiteral("Datei-Zugriffsrechte konnten nicht gesetzt werden.") + kCrLf +
             QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(missing)},
        {"no rights, not forced", "", true, false, true, false, {}},
        {"no rights on a missing file", "", false, true, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        connection().ExecSQL(
            QStringLiteral("UPDATE document SET accessrights=:parRights, filename=:parFileName WHERE docid=1"),
            {QString::fromLatin1(c.rights), c.fileExists ? file : missing});
        openDocument();
        statusTexts.clear();
        const size_t dialogsBefore = place.ui.dialogs().size();
        // An answer is supplied just for the cases that expect a dialog.
        if (!c.message.isEmpty())
            place.ui.answer(mrOk);
        EXPECT_EQ(doc().SetFileAccessRights(c.force), c.result);
        // The second, empty text clears the status bar. It is expected after the refused account
        // too, so a failure may not leave the message standing.
        const QStringList status{QStringLiteral("Setze Datei-Zugriffsrechte \"%1\"...").arg(QString::fromLatin1(c.rights)),
                                 QString()};
        EXPECT_EQ(statusTexts, c.statusShown ? status : QStringList());
        ASSERT_EQ(place.ui.dialogs().size() - dialogsBefore, c.message.isEmpty() ? 0u : 1u);
        if (!c.message.isEmpty()) {
            const TaskDialogRequest& shown = place.ui.dialogs().back();
            EXPECT_TRUE(shown.text.contains(c.message)) << shown.text.toStdString();
            EXPECT_EQ(shown.title, QStringLiteral("Zugriffsrechte"));
            EXPECT_EQ(shown.helpContext, 16300);
        }
        // The row keeps the name of its rights even when they could not be applied to the file.
        EXPECT_EQ(stored("accessrights").toString(), QString::fromLatin1(c.rights));
    }

    // Rows sharing the file in "document" and "docarch" take the row's rights.
    for (const char* table : {"document", "docarch"})
        connection().ExecSQL(QStringLiteral("ALTER TABLE %1 ADD clonegrp VARCHAR(20)").arg(QLatin1String(table)));
    // Both rows start with rights "Alt" and clone group 7, on the same file as document 1. One
    // lies in "document" and the other in "docarch", since the rights have to reach both tables.
    const QString insert = QStringLiteral(
        "INSERT INTO %1 (docid, applname, doctype, filename, clonegrp, accessrights) VALUES (:parDocID, 'Datei', "
        "'D', :parFileName, 7, 'Alt')");
    connection().ExecSQL(insert.arg(QStringLiteral("document")), {2, file});
    connection().ExecSQL(insert.arg(QStringLiteral("docarch")), {3, file});
    // Document 1 joins group 7 here; before this it had no group, so the cases above concerned a
    // single row.
    connection().ExecSQL(QStringLiteral("UPDATE document SET accessrights='Lesen', filename=:parFileName, "
                                        "clonegrp=7 WHERE docid=1"),
                         {file});
    openDocument();
    EXPECT_TRUE(doc().SetFileAccessRights(false));
    // "Alt" has been replaced, although the call was not forced and named no other row.
    EXPECT_EQ(stored("accessrights", 2).toString(), QStringLiteral("Lesen"));
    EXPECT_EQ(connection().ExecSQLScalar(QStringLiteral("SELECT accessrights FROM docarch WHERE docid=3")).toString(),
              QStringLiteral("Lesen"));

    // Without a file-security object there is nothing to apply.
    SetFileSecurity(nullptr);
    // "Fremd" failed further up, so the true result now shows that the definition is not even
    // looked at, despite the forced call.
    connection().ExecSQL(QStringLiteral("UPDATE document SET accessrights='Fremd' WHERE docid=1"));
    openDocument();
    EXPECT_TRUE(doc().SetFileAccessRights(true));
}

}  // namespace
}  // namespace zv
