// Unit: fulltext_retrieval (rebuilding the index, its statistics and the sidecar files).
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <ostream>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>

#include "archive/archive_db.h"
#include "archive/fulltext_retrieval.h"
#include "archive/update_fti_thread.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dmodul.h"
#include "database/doc_file_attributes.h"
#include "foundation/files/text_encoding.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

using test::ArchivePlace;
using test::Engine;

// The protocol() query filters on the word Volltextindex, which all three texts contain. Its
// result is sorted, so "Fertig" and "Abbruch" come before "Start" in the expected lists although
// they are written later.
const QString kProtocolStart = QStringLiteral("Start: Volltextindex löschen und komplett neu erstellen");
const QString kProtocolDone = QStringLiteral("Fertig: Volltextindex löschen und komplett neu erstellen");
const QString kProtocolCancelled = QStringLiteral("Abbruch: Volltextindex löschen und komplett neu erstellen");

// A worker that runs until it is released.
class BusyWorker : public QThread {
public:
    // Static, so a test can end a worker it holds no pointer to, and atomic, because the main
    // thread writes it while run() reads it. It outlives a single test and has to be set back to
    // false, or the next BusyWorker ends at once.
    static inline std::atomic<bool> release{false};

protected:
    void run() override
    {
        // There is no event loop here, so quit() would not end this thread; it leaves only when
        // release is set, at most about 5 ms later.
        while (!release)
            QThread::msleep(5);
    }
};

// An archive on one engine, opened, with the program's own word tables as its index. Document
// files are missing, so a document's words are those of its fields.
class FtiRebuildBase {
protected:
    // Only the place is made here. The archive waits for open(), so that a test can still set
    // options in place.config which creating the database depends on.
    explicit FtiRebuildBase(Engine engine) : place(engine) {}

    // Call it after the configuration is set, because the word tables get their numbering when the
    // database is created. A failed ASSERT leaves this function only; the calling test goes on.
    void open()
    {
        ASSERT_TRUE(place.ready());
        archive = place.archive();
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        fti().SetFtiEngine(ftieClient);
    }
    TFullTextRetrieval& fti() { return archive->FullTextRetrieval(); }
    TFDConnection& db() { return archive->Connection(); }
    QVariant scalar(const QString& sql) { return db().ExecSQLScalar(sql); }

    // Each row gets the applname 'Datei' and a .txt file, so each indexed document brings the
    // words "datei" and "txt" besides those of its name. The one-letter doctype and file stem show
    // up in no expected link. The table name is put into the text because SQL cannot bind
    // identifiers; the values are bound.
    void addRow(const char* table, int docID, const QString& name, const QString& fileName)
    {
        db().ExecSQL(QStringLiteral("INSERT INTO %1 (docid, applname, name, doctype, filename) "
                                    "VALUES (:parDocID, 'Datei', :parName, 'D', :parFileName)")
                         .arg(QLatin1String(table)),
                     {docID, name, fileName});
    }
    // "word:docid" of every link, sorted.
    QStringList links()
    {
        // The inner join leaves out a link whose word id has no row in ftiword. Sorting makes the
        // result independent of the order in which the database returns rows; the word "mai" in
        // document 1 becomes "mai:1".
        TFDQuery q(&db());
        q.Open(QStringLiteral("SELECT w.word, i.docid FROM ftiwid i JOIN ftiword w ON w.wordid = i.wordid"));
        QStringList result;
        for (q.First(); !q.Eof(); q.Next())
            result << q.Fields(0).AsString() + u':' + q.Fields(1).AsString();
        result.sort();
        return result;
    }
    // The protocol entries of the rebuild, sorted (entries of one second have no order).
    QStringList protocol()
    {
        TFDQuery q(&db());
        q.Open(QStringLiteral("SELECT protocol FROM history WHERE protocol LIKE '%Volltextindex%'"));
        QStringList texts;
        for (q.First(); !q.Eof(); q.Next())
            texts << q.Fields(0).AsString();
        texts.sort();
        return texts;
    }
    // The lines of the rebuild's user logs, stamps removed.
    QStringList userLogLines()
    {
        // The file name is asked for its folder alone; the pattern then gathers every log of the
        // rebuild there. The files are read in the directory's default order, by name, and their
        // lines are joined into one list.
        const QFileInfo first(place.config.GetUserLogFileName(QStringLiteral("FtiRebuild"), false));
        QStringList lines;
        for (const QFileInfo& log : first.dir().entryInfoList({QStringLiteral("FtiRebuild*.log")}, QDir::Files)) {
            QFile file(log.filePath());
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            // The stamp "[Test]: " is 8 characters long, hence mid(8). A line without it is kept
            // whole, and empty lines are skipped.
            for (const QString& line : DecodeTextFile(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
                lines << (line.startsWith(QLatin1String("[Test]: ")) ? line.mid(8) : line);
        }
        return lines;
    }
    // Serves the main thread's events until no worker runs and nothing waits.
    void drainQueue()
    {
        // The end of a worker reaches the engine through the main thread's event loop, so a plain
        // wait would not see it. If a worker has ended and items are left, another one is started.
        // The limit of two minutes keeps a hanging worker from blocking the whole test run.
        QElapsedTimer timer;
        timer.start();
        while ((fti().UpdateThreadRunning() || fti().QueuedItemCount() > 0) && timer.elapsed() < 120000) {
            if (!fti().UpdateThreadRunning())
                fti().ExecuteUpdateThread();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        ASSERT_FALSE(fti().UpdateThreadRunning()) << "the worker did not end";
    }
    // The rebuild writes this line both to the error log and as the first line of its user log. It
    // contains the archive's file name, so it can only be built once the archive exists.
    QString startLine()
    {
        return QStringLiteral("Volltextindex wird gelöscht und neu aufgebaut, Mode 2, Archiv ") + archive->DBFileName();
    }

    // Declared before the archive, which is obtained from it: members are destroyed in reverse
    // order, so the archive goes first.
    ArchivePlace place;
    std::unique_ptr<TArchiveDB> archive;
};

// An engine and whether the word ids are numbered by the database when the archive is made and
// when its index is rebuilt.
struct RebuildCase {
    Engine engine;
    bool autoInc;
    // It matters where it differs from autoInc: a table that is dropped and made again takes this
    // numbering, a table that is merely emptied keeps the one it was created with.
    bool autoIncAtRebuild;
};

// GoogleTest finds this by argument-dependent lookup and prints the case in words instead of raw
// bytes, so it has to stay in the namespace of RebuildCase.
void PrintTo(const RebuildCase& c, std::ostream* os)
{
    *os << test::engineName(c.engine).toStdString() << (c.autoInc ? " auto-increment" : " counter")
        << (c.autoIncAtRebuild ? ", rebuilt with auto-increment" : ", rebuilt with counter");
}

// GoogleTest needs names that are unique and free of blanks or punctuation, which is why PrintTo's
// text cannot serve here. The second numbering is added only when it changes: true then false ends
// in "AutoIncToCounter", true twice in "AutoInc".
std::string caseName(const ::testing::TestParamInfo<RebuildCase>& info)
{
    const auto numbering = [](bool autoInc) { return autoInc ? std::string("AutoInc") : std::string("Counter"); };
    std::string name = test::engineName(info.param.engine).toStdString() + numbering(info.param.autoInc);
    if (info.param.autoIncAtRebuild != info.param.autoInc)
        name += "To" + numbering(info.param.autoIncAtRebuild);
    return name;
}

class FtiRebuild : public FtiRebuildBase, public ::testing::TestWithParam<RebuildCase> {
protected:
    // GetParam() may be used in the constructor already, since GoogleTest sets the parameter
    // before it makes the fixture.
    FtiRebuild() : FtiRebuildBase(GetParam().engine) {}
    void SetUp() override
    {
        // Both switches must be set before open() creates the tables. The SQLite one lies outside
        // the place's configuration, so its former value is kept and given back in TearDown.
        place.config.FtiUseAutoInc = GetParam().autoInc;
        previousSQLiteAutoInc = SetFtiSQLiteAutoInc(GetParam().autoInc);
        open();
    }
    void TearDown() override
    {
        // The archive is closed first, so it does not live on under the restored setting.
        archive.reset();
        SetFtiSQLiteAutoInc(previousSQLiteAutoInc);
    }
    bool previousSQLiteAutoInc = true;
};

// The whole index is made anew: the old words and links go, the word ids start at 1 again, the
// archived documents come first, and the protocol, the logs, the progress and the shown table
// tell of it. Firebird keeps its word tables and empties them; the others make them again, with
// the numbering set now, and the words still reach them.
TEST_P(FtiRebuild, TheWholeIndexIsMadeAnew)
{
    // On the two servers the database can number the words itself; the SQLite cases expect the
    // counter.
    const bool firebird = GetParam().engine == Engine::Firebird;
    const bool server = GetParam().engine == Engine::MariaDB || firebird;
    addRow("document", 1, QStringLiteral("Rechnung Mai"), QStringLiteral("a.txt"));
    addRow("document", 2, QStringLiteral("Angebot"), QStringLiteral("b.txt"));
    addRow("docarch", 3, QStringLiteral("Mahnung"), QStringLiteral("c.txt"));
    // Word 41 and its link stand for the old index. Either of them surviving would show in
    // links(), in the highest word id or in the word count.
    db().ExecSQL(QStringLiteral("INSERT INTO ftiword (word, wordid) VALUES ('alt', 41)"));
    db().ExecSQL(QStringLiteral("INSERT INTO ftiwid (wordid, docid) VALUES (41, 1)"));
    // The additional column is a marker: emptying the table keeps it, dropping and making the
    // table again loses it.
    db().ExecSQL(QStringLiteral("ALTER TABLE ftiword ADD extra INTEGER"));
    // The counter is moved far ahead, so that a rebuild which did not reset it could not give the
    // first word the id 1.
    ASSERT_TRUE(archive->WriteIdentValue(QStringLiteral("ftiwordid"), 500));
    // The document list is set to the archived documents and narrowed to one row. The rebuild must
    // reach the rows of both tables regardless, and must leave this source selected afterwards.
    archive->SetDocTableSource(dtsDocArchive);
    archive->SearchDocuments(QStringLiteral("WHERE docid=3"));
    // Changed after the tables were created, so only tables made during the rebuild can take it
    // up.
    place.config.FtiUseAutoInc = GetParam().autoIncAtRebuild;

    // RebuildIndex empties the index and queues the documents; the words are written by the
    // worker, so links() is complete only after drainQueue().
    ASSERT_TRUE(fti().RebuildIndex());
    EXPECT_EQ(archive->DocTableSource(), dtsDocArchive);
    drainQueue();

    // Document 1 gives rechnung, mai, datei and txt, documents 2 and 3 give three words each: ten
    // links over six different words. With the lowest id 1, the highest 6 and a count of 6, the
    // numbering has no gap.
    const QStringList expected{"angebot:2", "datei:1", "datei:2", "datei:3", "mahnung:3",
                               "mai:1",     "rechnung:1", "txt:1", "txt:2",  "txt:3"};
    EXPECT_EQ(links(), expected) << place.ui.errorLogLines().join(u'|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT MIN(wordid) FROM ftiword")).toInt(), 1) << "the counter starts at 1";
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAX(wordid) FROM ftiword")).toInt(), 6);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ftiword")).toInt(), 6);
    EXPECT_EQ(archive->FieldExists(QStringLiteral("ftiword"), QStringLiteral("extra")), firebird)
        << "dropped and made again everywhere but on Firebird";
    // SQLite stays with the counter. Firebird keeps its table and with it the first numbering;
    // MariaDB makes a new one with the present setting. A MariaDB case of true, then false,
    // therefore expects false.
    const bool autoInc = server && (firebird ? GetParam().autoInc : GetParam().autoIncAtRebuild);
    EXPECT_EQ(fti().HasAutoIncFTIWORD(), autoInc);
    EXPECT_EQ(archive->FtiWordIdIsAutoInc(), autoInc) << "the word procedure follows the table";

    EXPECT_EQ(protocol(), (QStringList{kProtocolDone, kProtocolStart})) << protocol().join(u'|').toStdString();
    EXPECT_TRUE(place.ui.errorLogLines().contains(startLine())) << place.ui.errorLogLines().join(u'\n').toStdString();
    QStringList log{startLine()};
    if (!firebird)
        log << QStringLiteral("Erstelle Tabelle...");
    // One line per document, in the order of work: c.txt belongs to the archived document 3, which
    // precedes the two from the document table.
    log << QStringLiteral("c.txt") << QStringLiteral("a.txt") << QStringLiteral("b.txt");
    EXPECT_EQ(userLogLines(), log) << userLogLines().join(u'|').toStdString();

    ASSERT_EQ(place.ui.progressWindows().size(), 1u);
    const test::ProgressRecord& progress = *place.ui.progressWindows().front();
    EXPECT_EQ(progress.request.topText, QStringLiteral("Gesamtindex wird erstellt"));
    EXPECT_EQ(progress.request.bottomText, QString());
    EXPECT_TRUE(progress.request.showCancelButton);
    // The 3 is the number of rows in both tables together. The other summand is the same for each
    // engine, although Firebird skips the making of tables.
    EXPECT_EQ(progress.maximum, 3 + 29);
    ASSERT_FALSE(progress.positions.empty());
    EXPECT_EQ(progress.positions.back(), progress.maximum) << "every step is counted";
    // The labels in the order they are shown. The empty one clears the text of the preparing steps
    // before the documents begin, and the document numbers start again at 1 for each table.
    QStringList labels{QStringLiteral("Gesamtindex wird erstellt"),
                       firebird ? QStringLiteral("lösche Datensätze...") : QStringLiteral("lösche Tabellen..."),
                       QStringLiteral("lösche ftiupdate..."), QStringLiteral("ftiwordid = 1...")};
    if (!firebird)
        labels << QStringLiteral("Erstelle Tabelle...");
    labels << QString() << QStringLiteral("docarch: 1 von 1") << QStringLiteral("document: 1 von 2")
           << QStringLiteral("document: 2 von 2");
    EXPECT_EQ(progress.topLabels, labels) << progress.topLabels.join(u'|').toStdString();
    EXPECT_TRUE(progress.closed);
    EXPECT_TRUE(place.ui.dialogs().empty());
}

// MariaDB runs all four combinations, because its tables are made again and can change their
// numbering. The SQLite cases use the counter alone, and the Firebird cases keep one setting
// throughout.
INSTANTIATE_TEST_SUITE_P(Engines, FtiRebuild,
                         ::testing::Values(RebuildCase{Engine::SQLite, false, false},
                                           RebuildCase{Engine::SQLiteEncrypted, false, false},
                                           RebuildCase{Engine::MariaDB, true, true}, RebuildCase{Engine::MariaDB, false, false},
                                           RebuildCase{Engine::MariaDB, true, false}, RebuildCase{Engine::MariaDB, false, true},
                                           RebuildCase{Engine::Firebird, false, false},
                                           RebuildCase{Engine::Firebird, true, true}),
                         caseName);

// There is no SetUp here: the test calls open() itself, after it has chosen the numbering.
class FtiRebuildOnMariaDB : public FtiRebuildBase, public ::testing::Test {
protected:
    FtiRebuildOnMariaDB() : FtiRebuildBase(Engine::MariaDB) {}
};

// A word table the server refuses to drop (another table refers to it) is emptied instead, and
// its partner with it: no old word or link stays behind and the new word ids start at 1 again.
TEST_F(FtiRebuildOnMariaDB, AWordTableThatCannotBeDroppedIsEmptied)
{
    place.config.FtiUseAutoInc = false;
    open();
    addRow("document", 1, QStringLiteral("Rechnung"), QStringLiteral("a.txt"));
    db().ExecSQL(QStringLiteral("INSERT INTO ftiword (word, wordid) VALUES ('alt', 41)"));
    db().ExecSQL(QStringLiteral("INSERT INTO ftiwid (wordid, docid) VALUES (41, 1)"));
    // The condition 1=0 copies the type of the word column but no rows. The foreign key needs a
    // matching type, and an empty table holds no reference to any old word.
    db().ExecSQL(QStringLiteral("CREATE TABLE wordref AS SELECT word FROM ftiword WHERE 1=0"));
    // This reference makes the server refuse to drop ftiword, which sends the rebuild down the
    // path of emptying.
    db().ExecSQL(QStringLiteral("ALTER TABLE wordref ADD FOREIGN KEY (word) REFERENCES ftiword (word)"));
    ASSERT_TRUE(archive->WriteIdentValue(QStringLiteral("ftiwordid"), 500));

    ASSERT_TRUE(fti().RebuildIndex());
    drainQueue();

    // The name, the applname and the file extension give one word each. Their ids run from 1 to 3,
    // although the old word had 41 and the counter stood at 500, so both were cleared.
    EXPECT_EQ(links(), (QStringList{"datei:1", "rechnung:1", "txt:1"})) << place.ui.errorLogLines().join(u'|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT MIN(wordid) FROM ftiword")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAX(wordid) FROM ftiword")).toInt(), 3);
    const QString kept = QStringLiteral("Die Tabelle \"ftiword\" konnte nicht gelöscht werden und wird geleert.");
    EXPECT_TRUE(place.ui.errorLogLines().contains(kept)) << place.ui.errorLogLines().join(u'|').toStdString();
    EXPECT_TRUE(userLogLines().contains(kept));
    EXPECT_FALSE(userLogLines().contains(QStringLiteral("Erstelle Tabelle..."))) << "nothing to make again";
}

// SQLite archives with the program's own word tables; no worker runs, so the queue shows what the
// rebuild handed over. The file text comes from a stub that counts its reads.
class FtiMaintenance : public FtiRebuildBase, public ::testing::Test {
protected:
    FtiMaintenance() : FtiRebuildBase(Engine::SQLite) {}
    // The temporary folder becomes the current one, because the tests make their files by relative
    // names. The previous folder and the previous factory are kept for TearDown, as both hold for
    // the whole process.
    void SetUp() override
    {
        previousCurrent = QDir::currentPath();
        QDir::setCurrent(place.dir.path());
        open();
        // With a null worker ExecuteUpdateThread starts nothing, so queued items stay where
        // queuedDocIDs() can read them. The lambda reads the static flag at each call, which lets
        // a test switch to a BusyWorker after SetUp.
        previousFactory = InstallUpdateFtiThreadFactory([](TArchiveDB&, TFtiWorkerShared&) -> QThread* {
            return worker ? new BusyWorker : nullptr;
        });
        // The text is appended, not assigned, so anything already in it is kept. The recorded base
        // names let a test tell whether a word came from the file or from its sidecar.
        DocFileHooks().GetDocumentFileText = [this](const QString& fileName, QString& text, bool,
                                                    const TConfigurationSnapshot&) {
            readFiles << QFileInfo(fileName).fileName();
            text += fileText;
        };
    }
    void TearDown() override
    {
        // The order matters: closing the archive waits for a running worker, and a BusyWorker ends
        // only after its release. The flags are reset last, when no worker can read them any more,
        // so the next test starts without one.
        BusyWorker::release = true;
        archive.reset();
        InstallUpdateFtiThreadFactory(previousFactory);
        QDir::setCurrent(previousCurrent);
        BusyWorker::release = false;
        worker = false;
    }
    // The docids of the queued items, in order, each once.
    QList<int> queuedDocIDs()
    {
        QList<int> ids;
        TUpdateFtiList::Locked locked = fti().UpdateFtiList().LockList();
        for (const auto& item : locked.items())
            if (!ids.contains(item->DocID))
                ids << item->DocID;
        return ids;
    }
    // A single byte is enough, because the text of the file comes from the hook. The name is
    // resolved against the current folder, and the absolute path is returned.
    static QString makeFile(const QString& name)
    {
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        return QFileInfo(name).absoluteFilePath();
    }
    // It returns void because ASSERT_TRUE needs that. The QFile closes at the end of the function,
    // so the bytes are written when the caller goes on.
    static void writeBytes(const QString& name, const QByteArray& bytes)
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened gives an empty array, the same as an empty file; the tests
    // check a missing sidecar with QFile::exists instead.
    static QByteArray bytesOf(const QString& name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static inline bool worker = false;
    TUpdateFtiThreadFactory previousFactory;
    QString previousCurrent;
    QStringList readFiles;
    // The order of the words is part of the tests, and the é shows the encoding: it is the single
    // byte E9 in Windows-1252.
    QString fileText = QStringLiteral("Mai Gutschrift Rechnung Café");
};

// A cancel leaves the index incomplete: the archived documents done so far stay queued, the
// others keep their reset stamps and word counts, and the cancel is logged and shown.
TEST_F(FtiMaintenance, ACancelIsLoggedAndShown)
{
    // The word count column is added by hand in this test, so that the rebuild has counts to reset
    // in both tables.
    for (const char* table : {"document", "docarch"})
        db().ExecSQL(QStringLiteral("ALTER TABLE %1 ADD filewordcount INTEGER").arg(QLatin1String(table)));
    addRow("document", 1, QStringLiteral("Rechnung"), QStringLiteral("a.txt"));
    addRow("docarch", 2, QStringLiteral("Mahnung"), QStringLiteral("b.txt"));
    addRow("docarch", 3, QStringLiteral("Angebot"), QStringLiteral("c.txt"));
    // Stamps and counts that differ from the reset state, so the NULL and the 0 checked below must
    // come from the rebuild.
    db().ExecSQL(QStringLiteral("UPDATE document SET ftiupdate='2020-01-01 00:00:00', filewordcount=7"));
    db().ExecSQL(QStringLiteral("UPDATE docarch SET ftiupdate='2020-01-01 00:00:00', filewordcount=7"));
    archive->SelectAllDocumentsAndFields();
    // The cancel takes effect between the two archived documents: 2 is still queued, 3 is not, and
    // the document table is not begun.
    place.ui.cancelProgressAtCheck(1);
    // The answer is laid down beforehand, because the warning appears inside RebuildIndex.
    place.ui.answer(mrOk);

    // A cancelled rebuild returns true as well; false is the answer when it was refused and did
    // not start, as in WhileAWorkerRuns.
    ASSERT_TRUE(fti().RebuildIndex());
    EXPECT_EQ(queuedDocIDs(), QList<int>{2}) << "document was not reached";
    for (const char* table : {"document", "docarch"}) {
        // Leaving out docid 2 leaves one row in each table, document 1 and archived document 3, so
        // a count of 1 means that row was reset and not touched afterwards.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE docid<>2 AND ftiupdate IS NULL AND "
                                        "filewordcount=0")
                             .arg(QLatin1String(table)))
                      .toInt(),
                  1)
            << table;
    }
    EXPECT_EQ(archive->DocTableSource(), dtsDocument);

    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    const TaskDialogRequest& warning = place.ui.dialogs().front();
    EXPECT_EQ(warning.type, TMsgDlgType::mtWarning);
    EXPECT_EQ(warning.title, QStringLiteral("Abgebrochen"));
    EXPECT_EQ(warning.text, QStringLiteral("** Abbruch, der Index ist unvollständig **"));
    // The cancel entry takes the place of the one for completion; there are not both.
    EXPECT_EQ(protocol(), (QStringList{kProtocolCancelled, kProtocolStart}));
    EXPECT_EQ(userLogLines().last(), warning.text);
    EXPECT_TRUE(place.ui.errorLogLines().contains(QStringLiteral("abgebrochen (Gesamtindex wird erstellt)")));
    EXPECT_EQ(place.ui.progressWindows().front()->maximum, 3 + 29 + 2) << "two more steps for the word counts";
}

// When the word tables cannot be made again, the failure is logged and the rebuild goes on.
TEST_F(FtiMaintenance, ATableThatCannotBeMadeAgainIsLogged)
{
    addRow("document", 1, QStringLiteral("Rechnung"), QStringLiteral("a.txt"));
    // A view cannot be dropped as a table and blocks the table's name.
    db().ExecSQL(QStringLiteral("DROP TABLE ftiwid"));
    db().ExecSQL(QStringLiteral("CREATE VIEW ftiwid AS SELECT 1 AS wordid, 1 AS docid"));

    ASSERT_TRUE(fti().RebuildIndex());
    // Only the beginning is compared, since the database's own message follows. Both tables are
    // named because they are made as a pair.
    const QString failure = QStringLiteral("Fehler beim Erstellen der Tabelle \"ftiword,ftiwid\".:\n");
    const auto logged = [&](const QStringList& lines) {
        return std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.startsWith(failure); });
    };
    EXPECT_TRUE(logged(place.ui.errorLogLines())) << place.ui.errorLogLines().join(u'|').toStdString();
    EXPECT_TRUE(logged(userLogLines()));
    // The documents are queued all the same, and the protocol ends with the entry for a completed
    // rebuild.
    EXPECT_EQ(queuedDocIDs(), QList<int>{1});
    EXPECT_EQ(protocol(), (QStringList{kProtocolDone, kProtocolStart}));
}

// A database error after the word tables were dropped passes on, and the archive keeps its word
// tables all the same.
TEST_F(FtiMaintenance, AnErrorAfterTheDropLeavesTheWordTablesInPlace)
{
    addRow("document", 1, QStringLiteral("Rechnung"), QStringLiteral("a.txt"));
    // The trigger makes any UPDATE of the document table fail. The rebuild resets the stamps there
    // after it has dropped the word tables, so the error strikes at the moment when they are
    // missing.
    db().ExecSQL(QStringLiteral("CREATE TRIGGER gesperrt BEFORE UPDATE ON document BEGIN "
                                "SELECT RAISE(ABORT, 'gesperrt'); END"));

    EXPECT_THROW(fti().RebuildIndex(), std::exception);
    // The exception has left RebuildIndex, yet both tables exist again. They are empty, because no
    // document was reached.
    EXPECT_TRUE(archive->TableExists(QStringLiteral("ftiword")));
    EXPECT_TRUE(archive->TableExists(QStringLiteral("ftiwid")));
    EXPECT_EQ(links(), QStringList());
}

// Every row is indexed, whatever fetch limit the document list has otherwise.
TEST_F(FtiMaintenance, TheFetchLimitIsSetAside)
{
    // With a limit of 1 the document list holds one of the three rows. If the rebuild went by the
    // same limit, only one docid would be queued.
    place.config.DocMaxRecords = 1;
    for (int docID : {1, 2, 3})
        addRow("document", docID, QStringLiteral("Rechnung"), QStringLiteral("a.txt"));
    archive->SelectAllDocumentsAndFields();
    ASSERT_EQ(archive->QueryDoc().RecordCount(), 1) << "the limit holds for the document list";

    ASSERT_TRUE(fti().RebuildIndex());
    EXPECT_EQ(queuedDocIDs(), (QList<int>{1, 2, 3}));
}

// While a worker runs, the rebuild is refused (no ignore choice) and the word list of a document
// is empty; nothing is changed.
TEST_F(FtiMaintenance, WhileAWorkerRuns)
{
    // A word and a link are planted so that a rebuild which began its work in spite of the worker
    // would be noticed by their loss.
    db().ExecSQL(QStringLiteral("INSERT INTO ftiword (word, wordid) VALUES ('alt', 1)"));
    db().ExecSQL(QStringLiteral("INSERT INTO ftiwid (wordid, docid) VALUES (1, 5)"));
    // Set before the start, because the factory reads it when it is called. The BusyWorker then
    // runs until TearDown releases it.
    worker = true;
    fti().ExecuteUpdateThread();
    ASSERT_TRUE(fti().UpdateThreadRunning());
    place.ui.answer(mrOk);

    EXPECT_FALSE(fti().RebuildIndex());
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_FALSE(place.ui.dialogs().front().buttons.contains(TMsgDlgBtn::mbIgnore));
    EXPECT_TRUE(place.ui.progressWindows().empty());
    EXPECT_EQ(links(), QStringList{QStringLiteral("alt:5")});
    EXPECT_TRUE(protocol().isEmpty());
    // Document 5 does have a word, so the empty text comes from the running worker and not from a
    // missing entry.
    EXPECT_EQ(fti().GetInfoForDoc(5), QString());
}

// The statistic of the word tables and of one document, per engine and after a failure.
TEST_F(FtiMaintenance, Statistics)
{
    // "verwaist" has no link but still counts as a word. The links are rechnung and mai for
    // document 5 and rechnung for document 6, which makes three.
    db().ExecSQL(QStringLiteral("INSERT INTO ftiword (word, wordid) VALUES ('rechnung', 1)"));
    db().ExecSQL(QStringLiteral("INSERT INTO ftiword (word, wordid) VALUES ('mai', 2)"));
    db().ExecSQL(QStringLiteral("INSERT INTO ftiword (word, wordid) VALUES ('verwaist', 3)"));
    for (const char* link : {"1, 5", "2, 5", "1, 6"})
        db().ExecSQL(QStringLiteral("INSERT INTO ftiwid (wordid, docid) VALUES (%1)").arg(QLatin1String(link)));

    EXPECT_EQ(fti().GetInfo(), QStringLiteral("3 Einträge für 3 Wörter")) << "links first, words second";
    // With the other two engines the answer is a fixed text and does not depend on the word tables
    // filled above.
    fti().SetFtiEngine(ftieSQLite);
    EXPECT_EQ(fti().GetInfo(), QStringLiteral("SQLite Volltextindex"));
    fti().SetFtiEngine(ftieSqlEngine);
    EXPECT_EQ(fti().GetInfo(), QStringLiteral("SQL Server Volltextindex"));
    fti().SetFtiEngine(ftieClient);

    const QString header = QStringLiteral("Wörter des aktuellen Dokuments (%1 Wörter):\n\n");
    const QString five = fti().GetInfoForDoc(5);
    // The word list has no promised order, so both sequences are accepted. Each word is followed
    // by a comma and a blank, the last one too.
    EXPECT_TRUE(five == header.arg(2) + QStringLiteral("rechnung, mai, ") ||
                five == header.arg(2) + QStringLiteral("mai, rechnung, "))
        << five.toStdString();
    EXPECT_EQ(fti().GetInfoForDoc(6), header.arg(1) + QStringLiteral("rechnung, "));
    EXPECT_EQ(fti().GetInfoForDoc(7), QStringLiteral("Das Dokument ist nicht indexiert"));
    EXPECT_TRUE(place.ui.dialogs().empty());

    // Without the link table both queries fail, but differently: GetInfo turns the error into its
    // text, while GetInfoForDoc shows a dialog and returns an empty string.
    db().ExecSQL(QStringLiteral("DROP TABLE ftiwid"));
    EXPECT_EQ(fti().GetInfo(), QStringLiteral("keine Statistik möglich"));
    place.ui.answer(mrOk);
    EXPECT_EQ(fti().GetInfoForDoc(5), QString());
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_TRUE(place.ui.dialogs().front().text.startsWith(QStringLiteral("Fehler beim Erstellen der Wortliste: ")))
        << place.ui.dialogs().front().text.toStdString();
}

// The first use of a file writes its sidecar in Windows-1252; every later use reads it and not
// the file. A missing file gives nothing and no sidecar.
TEST_F(FtiMaintenance, TheSidecarIsWrittenOnFirstUseAndReadAfterwards)
{
    const QString file = makeFile(QStringLiteral("scan.pdf"));
    const QString sidecar = ExtractedTextFileName(file, false);
    // The words of the file are tried in turn, ignoring case: "mai" is not in the list,
    // "gutschrift" is, so the search ends before "rechnung", which stands first in the list.
    EXPECT_EQ(fti().ImpGetFirstCorrespondingWord(file, QStringLiteral(".Rechnung.Gutschrift.")),
              QStringLiteral("Gutschrift"))
        << "the file's order decides, the list's spelling is kept";
    // The words are in lower case, with a dot before, between and after them. The escape ends at
    // the dot, as that is no hexadecimal digit, so é is exactly one byte.
    EXPECT_EQ(bytesOf(sidecar), QByteArray(".mai.gutschrift.rechnung.caf\xe9."));
    // Words are numbered from 1, so 4 is the last of this file. The accent is kept.
    EXPECT_EQ(fti().ImpGetWord(file, 4), QStringLiteral("café"));
    EXPECT_EQ(fti().ImpGetFirstCorrespondingWord(file, QStringLiteral(".Juni.")), QString());
    EXPECT_EQ(fti().ImpGetFirstCorrespondingWord(file, QString()), QString());
    // Four calls have asked for words by now, but the file was read once; the other answers came
    // from the sidecar.
    EXPECT_EQ(readFiles, QStringList{QStringLiteral("scan.pdf")});

    const QString missing = place.dir.filePath(QStringLiteral("fehlt.pdf"));
    EXPECT_EQ(fti().ImpGetWord(missing, 1), QString());
    EXPECT_EQ(fti().ImpGetFirstCorrespondingWord(missing, QStringLiteral(".Mai.")), QString());
    EXPECT_FALSE(QFile::exists(ExtractedTextFileName(missing, false)));

    // Below the sidecar folder, whose levels are made as needed.
    place.config.FtiZeftiPath = place.dir.filePath(QStringLiteral("Sidecars"));
    // Made after the sidecar folder was set, so that its first use writes to the new place.
    const QString other = makeFile(QStringLiteral("brief.pdf"));
    EXPECT_EQ(fti().ImpGetWord(other, 1), QStringLiteral("mai"));
    const QString placed = ExtractedTextFileName(other, false);
    EXPECT_TRUE(placed.startsWith(place.config.FtiZeftiPath + u'/')) << placed.toStdString();
    EXPECT_EQ(bytesOf(placed), QByteArray(".mai.gutschrift.rechnung.caf\xe9."));
    // The second entry is brief.pdf; the missing file never reached the text extraction.
    EXPECT_EQ(readFiles.size(), 2);
}

// A sidecar written by others: words by number, in the encoding its byte-order mark names.
TEST_F(FtiMaintenance, AnExistingSidecarIsReadInItsEncoding)
{
    const QString file = makeFile(QStringLiteral("scan.pdf"));
    const QString sidecar = ExtractedTextFileName(file, false);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The letters ö and ß have different bytes in each of the three encodings, so reading with the
    // wrong one would spoil the third word.
    const QString list = QStringLiteral(".rechnung.mai.größe.");
    const Case cases[] = {
        {"Windows-1252", EncodeText(list, TTextEncoding::Ansi)},
        {"UTF-8 with mark", ByteOrderMark(TTextEncoding::Utf8) + EncodeText(list, TTextEncoding::Utf8)},
        {"UTF-16 LE with mark", ByteOrderMark(TTextEncoding::Utf16LE) + EncodeText(list, TTextEncoding::Utf16LE)},
    };
    // Each round overwrites the same sidecar, so the words must be read from the file anew and not
    // remembered from the round before.
    for (const Case& c : cases) {
        writeBytes(sidecar, c.bytes);
        QElapsedTimer timer;
        timer.start();
        // Words 1 to 3 exist. Number 0, number 4 and the largest int lie outside the list and give
        // an empty string, not an error.
        const QStringList words{fti().ImpGetWord(file, 0), fti().ImpGetWord(file, 1), fti().ImpGetWord(file, 2),
                                fti().ImpGetWord(file, 3), fti().ImpGetWord(file, 4),
                                fti().ImpGetWord(file, std::numeric_limits<int>::max())};
        EXPECT_EQ(words, (QStringList{QString(), QStringLiteral("rechnung"), QStringLiteral("mai"),
                                      QStringLiteral("größe"), QString(), QString()}))
            << c.name;
        EXPECT_LT(timer.elapsed(), 2000) << "a number past the last word stops at the list's end";
        // "rechnung" is not in the given list, so the second word of the sidecar is the first
        // match; it is returned as the list spells it.
        EXPECT_EQ(fti().ImpGetFirstCorrespondingWord(file, QStringLiteral(".MAI.Größe.")), QStringLiteral("MAI"))
            << c.name;
    }
    // The existing sidecar was enough in all rounds: the text of scan.pdf was not asked for.
    EXPECT_TRUE(readFiles.isEmpty());
    EXPECT_EQ(bytesOf(sidecar), cases[2].bytes) << "reading leaves the sidecar as it was";
}

}  // namespace
}  // namespace zv
