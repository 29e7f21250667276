// Units: archive_db_synchronize (synchronising an archive with one of its synchronous copies).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "archive/archive_db.h"
#include "archive/sync_file_choice.h"
#include "archive/sync_progress.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/date_text.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui_seams.h"
#include "tests/archive/archive_support.h"
#include "tests/support/scoped_env.h"

namespace zv {
namespace {

using test::bytesOf;
using test::Engine;

// Runs the synchronisation of a main archive with its synchronous copy against real databases and
// files in a temporary folder, and checks rows, file contents, log lines and progress afterwards.
// SyncFixture builds the main archive, fills it, makes the copy and starts the run; scripted
// dialog answers stand in for the user. Order matters: rows are added, a search selects them, the
// copy is made from that search, then differences are arranged and the run follows. Documents are
// matched across the two archives by these GUIDs, because an appended document gets a new docid on
// the other side.
const QString kGuid1 = QStringLiteral("{11111111-1111-1111-1111-111111111111}");
const QString kGuid2 = QStringLiteral("{22222222-2222-2222-2222-222222222222}");
const QString kGuid3 = QStringLiteral("{33333333-3333-3333-3333-333333333333}");
const QString kGuid4 = QStringLiteral("{44444444-4444-4444-4444-444444444444}");

// Creates the folder and replaces the file's content. Without a valid time the file keeps the
// moment of writing, which is about two days newer than the fixture's stamp. The ASSERTs leave
// only this helper, so a caller goes on unless it checks for the failure itself.
void writeFile(const QString& fileName, const QByteArray& bytes, const QDateTime& modified = {})
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    // The buffered bytes must reach the file before its time is set, as a later write would move
    // the modification time to now again.
    f.flush();
    if (modified.isValid()) {
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
}

// Changes the time alone and leaves the bytes as they are.
void setModified(const QString& fileName, const QDateTime& modified)
{
    QFile f(fileName);
    // ReadWrite opens without truncating, where WriteOnly would empty the file. It also creates a
    // missing file, so a wrong name gives an empty new file rather than a failure here.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

// Keeps what the run last reported, so a test can compare position and maximum after the end.
class Progress : public ISyncProgress {
public:
    int Maximum() const override { return maximum; }
    void SetMaximum(int value) override { maximum = value; }
    int Position() const override { return position; }
    void SetPosition(int value) override { position = value; }
    // Both start at -1, which tells a value that was never set from a reported 0.
    int maximum = -1;
    int position = -1;
};

// Answers the file choice from a list and counts the objects made and freed.
struct ChoiceScript {
    // Used up from the front, one answer for each question.
    std::vector<quint8> answers;
    // One entry per question in the form "a.pdf|1-a.pdf", the file of the opened archive first.
    QStringList asked;
    int made = 0;
    int freed = 0;
};

// Holds only a reference to the script, so the counts and questions can still be read after the
// run has freed the dialog. The script must outlive it.
class ScriptedChoice : public ISyncFileChoice {
public:
    explicit ScriptedChoice(ChoiceScript& script) : m_script(script) { ++m_script.made; }
    ~ScriptedChoice() override { ++m_script.freed; }
    quint8 Execute(const QString& fileOpenedDB, const QString& fileSyncDB) override
    {
        // Only the bare file names are kept, which makes the expected text independent of the
        // temporary folder.
        m_script.asked << QFileInfo(fileOpenedDB).fileName() + u'|' + QFileInfo(fileSyncDB).fileName();
        // Taking the front of an empty list would be undefined, so an unplanned question gets 4, a
        // value that no case here queues.
        if (m_script.answers.empty())
            return 4;
        const quint8 answer = m_script.answers.front();
        m_script.answers.erase(m_script.answers.begin());
        return answer;
    }

private:
    ChoiceScript& m_script;
};

// A main archive on the engine with protocolling on and every user allowed to edit, a local
// copy of the common files of its own, and its synchronous copy "Kopie.zesl".
class SyncFixture {
public:
    explicit SyncFixture(Engine engine) : place(engine)
    {
        // The factory captures this fixture, so it may stay installed only as long as the fixture
        // lives. The one that was installed before is kept for the destructor.
        previousChoice = InstallSyncFileChoiceFactory([this] { return std::make_unique<ScriptedChoice>(choice); });
    }
    // Puts the earlier factory back even when a case has replaced the scripted one with an empty
    // factory.
    ~SyncFixture() { InstallSyncFileChoiceFactory(previousChoice); }

    // Separate from the constructor because ASSERT needs a void function. A caller must check for
    // fatal failures, or call it from SetUp, where a failure skips the test body.
    void open()
    {
        ASSERT_TRUE(place.ready());
        place.config.CreateProtocol = true;
        place.config.AllowEditAll = true;
        // Folder and name for files that come from the copy into the main archive. The extension
        // follows the source, so d.pdf arrives as ablage/Eingang.pdf.
        place.config.generalDocumentPath = place.dir.filePath(QStringLiteral("ablage")) + u'/';
        place.config.generalFileNameSyntax = QStringLiteral("Eingang");
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        // Set on the opened archive here and on the copy in makeCopy, since both sides can receive
        // new rows during a run.
        withReceiptDate(*archive);
    }

    // The macro language's part: the receipt date's default value.
    static void withReceiptDate(TArchiveDB& db)
    {
        db.OnConvertCmdStr = [](TCustomZeDatabase*, const QString& src, QString& value) {
            value = src;
            // A fixed day instead of today keeps the result independent of when the test runs.
            value.replace(QLatin1String("{Doc:CreateDate}"), DateToText(QDate(2024, 3, 5)));
        };
    }

    // A document row of the main archive; file relative to the place's folder, no content: no file.
    void addDoc(const char* table, int docID, const QString& guid, const QString& project, const QString& file,
                const QByteArray& content = {})
    {
        // An empty name must stay empty, because filePath would turn it into the path of the
        // folder itself.
        const QString fileName = file.isEmpty() ? QString() : place.dir.filePath(file);
        // Null and empty differ here: the default argument is null and writes nothing, while an
        // empty but non-null content would create an empty file. The file gets the common stamp,
        // so times can be set relative to it later.
        if (!content.isNull())
            writeFile(fileName, content, stamp);
        archive->Connection().ExecSQL(
            QStringLiteral("INSERT INTO %1 (docid, docguid, applname, doctype, name, project, filename) "
                           "VALUES (:parID, :parGuid, 'Datei', :parType, :parName, :parProject, :parFile)")
                .arg(QLatin1String(table)),
            {docID, guid, file.isEmpty() ? QStringLiteral("O") : QStringLiteral("D"), QStringLiteral("Dokument %1").arg(docID), project, fileName});
    }

    // Selects the documents that the following copy or run works on. The condition is put between
    // the table name and the ORDER BY, so it must bring its own WHERE.
    void search(const QString& where = {})
    {
        // The rows were inserted by plain SQL with fixed docids, so the table of identifiers is
        // brought up to date before the archive hands out new ones.
        archive->UpdateIdentTable();
        // Sorting by docid fixes the order in which documents are treated, and with it the order
        // of the expected log lines.
        archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document ") + where + QStringLiteral(" ORDER BY docid"),
                                 semOpen);
    }

    // Makes the copy of the current search and opens it.
    void makeCopy()
    {
        // Takes in what the last search() found, so a document added afterwards exists in the main
        // archive only.
        ASSERT_EQ(archive->CreateSynchronArchive(copyName, false), 0);
        // The copy is an SQLite file whatever engine holds the main archive, so the MariaDB run
        // also covers a pair on two different engines.
        copy = place.sqliteArchive(QStringLiteral("Kopie.zesl"));
        copy->Open();
        withReceiptDate(*copy);
        // Making the copy noted it; a run notes it again only when it is complete.
        archive->WriteOption(QStringLiteral("LastSyncDB-") + GetWinComputerName(), QStringLiteral("vorher"));
    }

    // Does no search of its own. Whoever changed rows of the main archive beforehand must call
    // search() again if the run is to see them.
    void run()
    {
        archive->Synchronize(*copy, &progress);
    }

    static QVariant valueOf(TArchiveDB& db, const QString& sql) { return db.Connection().ExecSQLScalar(sql); }
    // Looks the row up by GUID, since its docid may differ between the archives. Table and field
    // are put into the text because names can't be bound as parameters; only the GUID is bound.
    static QString fieldOf(TArchiveDB& db, const char* table, const QString& guid, const char* field)
    {
        return db.Connection()
            .ExecSQLScalar(QStringLiteral("SELECT %1 FROM %2 WHERE docguid=:parGuid").arg(QLatin1String(field),
                                                                                       QLatin1String(table)),
                           {guid})
            .toString();
    }
    // Counts one table at a time, so a document that was moved to the archived ones or to the
    // trash counts 0 in "document".
    static int countOf(TArchiveDB& db, const char* table, const QString& guid)
    {
        return db.Connection()
            .ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE docguid=:parGuid").arg(QLatin1String(table)),
                           {guid})
            .toInt();
    }
    void execCopy(const QString& sql, const QVariantList& values = {}) { copy->Connection().ExecSQL(sql, values); }
    void execMain(const QString& sql, const QVariantList& values = {}) { archive->Connection().ExecSQL(sql, values); }

    // Gives the copy's path after a complete run and still "vorher" after one that was cancelled
    // or refused.
    QString lastSync() { return archive->ReadOption(QStringLiteral("LastSyncDB-") + GetWinComputerName()); }

    // Must stay the first member: the initialisers below take their paths and the archive from it,
    // and members are destroyed in reverse order, so the archives go before their folder does.
    test::ArchivePlace place;
    // The three variables are set before the archive is made and point into the temporary folder,
    // which keeps the user's own settings and data out of the test.
    test::ScopedEnv configHome{"XDG_CONFIG_HOME", place.dir.filePath(QStringLiteral("config"))};
    test::ScopedEnv configDirs{"XDG_CONFIG_DIRS", place.dir.filePath(QStringLiteral("etc"))};
    test::ScopedEnv dataHome{"XDG_DATA_HOME", place.dir.filePath(QStringLiteral("data"))};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    std::unique_ptr<TArchiveDB> copy;
    const QString copyName = place.dir.filePath(QStringLiteral("Kopie.zesl"));
    // Where the copy keeps its documents: below the data home set above, in a folder named after
    // the copy's file without its extension.
    const QString docFolder = place.dir.filePath(QStringLiteral("data/Zevara Synchron/Dokumente/Kopie/"));
    // Two days back, so that a file written without an explicit time is clearly newer than one
    // that carries the stamp.
    const QDateTime stamp = QDateTime::currentDateTime().addDays(-2);
    Progress progress;
    ChoiceScript choice;
    TSyncFileChoiceFactory previousChoice;
};

class SynchronizeOnEngine : public SyncFixture, public ::testing::TestWithParam<Engine> {
protected:
    SynchronizeOnEngine() : SyncFixture(GetParam()) {}
    void SetUp() override { open(); }
};

// Changed data of a pair travel to the copy, a document of either side only is appended to the
// other through its document query (new docid, same GUID) with its file, and a complete run
// notes the copy as the last one synchronised.
TEST_P(SynchronizeOnEngine, DataAndNewDocumentsTravelBothWays)
{
    // Documents 1 and 2 are in the copy from the start. Only 1 gets changed, so 2 must leave no
    // log line.
    addDoc("document", 1, kGuid1, QString(), QStringLiteral("quellen/a.pdf"), "haupt");
    addDoc("document", 2, kGuid2, QString(), QString());
    search();
    ASSERT_NO_FATAL_FAILURE(makeCopy());
    // The data priority is left untouched, and the log below shows that the main archive's data
    // win in that case.
    execMain(QStringLiteral("UPDATE document SET name='Neu' WHERE docid=1"));
    addDoc("document", 3, kGuid3, QStringLiteral("Kunden"), QStringLiteral("quellen/c.pdf"), "neu im Haupt");
    writeFile(docFolder + QStringLiteral("d.pdf"), "neu in der Kopie", stamp);
    // Docid 7 leaves a gap after 1 and 2, so the next number in the copy is 8 and can't be
    // mistaken for the main archive's 3.
    execCopy(QStringLiteral("INSERT INTO document (docid, docguid, applname, doctype, name, filename) "
                            "VALUES (7, :parGuid, 'Datei', 'D', 'Aus der Kopie', :parFile)"),
             {kGuid4, docFolder + QStringLiteral("d.pdf")});
    // The insert bypassed the archive, so its identifiers are brought up to date, or the next
    // docid wouldn't follow the 7.
    copy->UpdateIdentTable();
    // Repeats the search so that document 3 and the new name of document 1 are part of it.
    search();

    run();

    EXPECT_EQ(fieldOf(*copy, "document", kGuid1, "name"), "Neu");
    // The file's prefix is the main archive's docid 3 although the copy's row gets docid 8. The
    // project becomes a folder below the copy's documents.
    const QString newCopyFile = docFolder + QStringLiteral("Kunden/3-c.pdf");
    EXPECT_EQ(fieldOf(*copy, "document", kGuid3, "filename"), newCopyFile);
    EXPECT_EQ(fieldOf(*copy, "document", kGuid3, "docid"), "8");
    EXPECT_EQ(bytesOf(newCopyFile), "neu im Haupt");
    const QString newMainFile = fieldOf(*archive, "document", kGuid4, "filename");
    EXPECT_EQ(fieldOf(*archive, "document", kGuid4, "docid"), "4");
    EXPECT_EQ(fieldOf(*archive, "document", kGuid4, "name"), "Aus der Kopie");
    EXPECT_EQ(newMainFile, place.dir.filePath(QStringLiteral("ablage/Eingang.pdf")));
    EXPECT_EQ(bytesOf(newMainFile), "neu in der Kopie");
    // The order shows the two passes: first the main archive's documents 1 and 3, then document 4,
    // which only the copy had. A file's line comes before the line of the document it belongs to.
    EXPECT_EQ(archive->SyncLog.join(u'\n').toStdString(),
              QStringList({kGuid1 + QStringLiteral(": Synchronisierung: Daten aus Hauptarchiv übernommen"),
                           kGuid3 + QStringLiteral(": Datei \"") + place.dir.filePath(QStringLiteral("quellen/c.pdf")) +
                               QStringLiteral("\" nach \"") + newCopyFile + QStringLiteral("\" kopiert"),
                           kGuid3 + QStringLiteral(": Synchronisierung: neues Dokument aus Hauptarchiv übernommen"),
                           kGuid4 + QStringLiteral(": Datei \"") + docFolder + QStringLiteral("d.pdf\" nach \"") +
                               newMainFile + QStringLiteral("\" kopiert"),
                           kGuid4 + QStringLiteral(": Synchronisierung: neues Dokument aus Synchronarchiv übernommen")})
                  .join(u'\n')
                  .toStdString());
    // The receiving side holds the history: changed data of document 1 and new document 3 make two
    // entries in the copy, document 4 makes one in the main archive. File copies don't start with
    // this text and aren't counted.
    EXPECT_EQ(valueOf(*copy, QStringLiteral("SELECT COUNT(*) FROM history WHERE protocol LIKE 'Synchronisierung:%'"))
                  .toInt(),
              2);
    EXPECT_EQ(valueOf(*archive, QStringLiteral("SELECT COUNT(*) FROM history WHERE protocol LIKE 'Synchronisierung:%'"))
                  .toInt(),
              1);
    EXPECT_EQ(lastSync(), copyName);
    // Three documents of the main archive (1, 2, 3) plus three that the copy had before the run
    // (1, 2, 7).
    EXPECT_EQ(progress.maximum, 3 + 3);
    EXPECT_EQ(progress.position, progress.maximum);
    // No pair had files that differed, so no dialog object was made at all.
    EXPECT_EQ(choice.made, 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, SynchronizeOnEngine, ::testing::Values(Engine::SQLite, Engine::MariaDB),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });


// One situation after the copy of document 1 ("quellen/a.pdf", "haupt") was made; the run
// follows with the case's priorities.
struct EdgeCase {
    // Becomes part of the test's name, so it must be unique and consist of letters, digits and
    // underscores.
    const char* name;
    // Runs between making the copy and the run. A case that adds main rows here has to repeat the
    // search itself.
    std::function<void(SyncFixture&)> arrange;
    std::function<void(SyncFixture&)> check;
};

QString mainFileA(SyncFixture& f) { return f.place.dir.filePath(QStringLiteral("quellen/a.pdf")); }
// The copy puts the main docid before the file name, so a.pdf of document 1 is 1-a.pdf.
QString copyFileA(SyncFixture& f) { return f.docFolder + QStringLiteral("1-a.pdf"); }

// The copy's file of document 1 with new content, modified `seconds` after the main file.
void changeCopyFile(SyncFixture& f, int seconds)
{
    writeFile(copyFileA(f), "kopie", f.stamp.addSecs(seconds));
}

// Main document 1 in a state that locks the action for every user.
void lockMainDocument(SyncFixture& f, const char* action)
{
    f.place.config.AllowEditAll = true;
    // An entry names the state, then the locked action between dots, for example
    // "fest=.acthiddendoceditfile.".
    f.place.config.LockedDocuments = {QStringLiteral("fest=.") + QLatin1String(action) + u'.'};
    f.execMain(QStringLiteral("UPDATE document SET state='fest' WHERE docid=1"));
    // Both sides get the state, otherwise the state itself would be a difference in the data.
    f.execCopy(QStringLiteral("UPDATE document SET state='fest' WHERE docid=1"));
    f.search();
}

QString log(SyncFixture& f) { return f.archive->SyncLog.join(u'\n'); }

// Source comes before target, so a comparison with this line also proves the direction of the
// copy.
QString copiedLine(const QString& guid, const QString& source, const QString& target)
{
    return guid + QStringLiteral(": Datei \"") + source + QStringLiteral("\" nach \"") + target + QStringLiteral("\" kopiert");
}

const std::vector<EdgeCase> kEdgeCases = {
    {"UnchangedPairStaysAlone", [](SyncFixture&) {},
     [](SyncFixture& f) {
         // The file copied with the copy kept its time.
         EXPECT_EQ(log(f), QString());
         EXPECT_EQ(f.lastSync(), f.copyName);
     }},
    {"FieldsOfTheFileAreNoDifference",
     [](SyncFixture& f) {
         f.execCopy(QStringLiteral("UPDATE document SET contenttext='x', createdate=NULL WHERE docid=1"));
     },
     [](SyncFixture& f) { EXPECT_EQ(log(f), QString()); }},
    {"OutsideTheSearchNeitherComparedNorCopied",
     [](SyncFixture& f) {
         f.addDoc("document", 2, kGuid2, QString(), QString());
         f.execCopy(QStringLiteral("INSERT INTO document (docid, docguid, applname, doctype, name) "
                                   "VALUES (2, :parGuid, 'Datei', 'O', 'Kopie')"),
                    {kGuid2});
         f.copy->UpdateIdentTable();
         // With this priority the copy's name "Kopie" would replace "Dokument 2" if the pair were
         // compared, so the unchanged name proves that it wasn't.
         f.archive->SyncDataPriority = sdpSyncDB;
         f.search(QStringLiteral("WHERE docid=1"));
     },
     [](SyncFixture& f) {
         EXPECT_EQ(SyncFixture::countOf(*f.archive, "document", kGuid2), 1);
         EXPECT_EQ(SyncFixture::fieldOf(*f.archive, "document", kGuid2, "name"), "Dokument 2");
         EXPECT_EQ(log(f), QString());
     }},
    {"MovedToDocarchNotCopiedBack",
     [](SyncFixture& f) {
         // The copy still has the document in its normal table. It counts as present in the main
         // archive all the same, so it isn't appended again.
         f.archive->MoveDocumentRow(1, dtsDocument, dtsDocArchive);
         f.search();
     },
     [](SyncFixture& f) {
         EXPECT_EQ(SyncFixture::countOf(*f.archive, "document", kGuid1), 0);
         EXPECT_EQ(log(f), QString());
     }},
    {"OnlyInTrashCopiedBackAsNew",
     [](SyncFixture& f) {
         f.archive->MoveDocumentRow(1, dtsDocument, dtsDocTrash);
         f.search();
     },
     [](SyncFixture& f) {
         EXPECT_EQ(SyncFixture::countOf(*f.archive, "document", kGuid1), 1);
         // The row in the trash keeps docid 1, so the document that comes back gets 2.
         EXPECT_EQ(SyncFixture::fieldOf(*f.archive, "document", kGuid1, "docid"), "2");
         const QString target = f.place.dir.filePath(QStringLiteral("ablage/Eingang.pdf"));
         EXPECT_EQ(bytesOf(target), "haupt");
         EXPECT_EQ(log(f), QStringList({copiedLine(kGuid1, copyFileA(f), target),
                                        kGuid1 + QStringLiteral(": Synchronisierung: neues Dokument aus "
                                                                "Synchronarchiv übernommen")})
                               .join(u'\n'));
     }},
    {"CopyHoldsItOnlyInTrash",
     [](SyncFixture& f) {
         f.copy->MoveDocumentRow(1, dtsDocument, dtsDocTrash);
         QFile::remove(copyFileA(f));
     },
     [](SyncFixture& f) {
         // The new row gets docid 2 because the trash still holds 1, but the file name is built
         // from the main docid and so is 1-a.pdf again.
         EXPECT_EQ(SyncFixture::fieldOf(*f.copy, "document", kGuid1, "docid"), "2");
         EXPECT_EQ(SyncFixture::fieldOf(*f.copy, "document", kGuid1, "filename"), copyFileA(f));
         EXPECT_EQ(bytesOf(copyFileA(f)), "haupt");
     }},
    {"HourApartCountsAsEqual",
     [](SyncFixture& f) {
         // A difference of exactly 3600 seconds must not count as newer; otherwise this priority
         // would bring "kopie" into the main archive.
         changeCopyFile(f, 3600);
         f.archive->SyncFilePriority = sfpNewest;
     },
     [](SyncFixture& f) {
         EXPECT_EQ(bytesOf(mainFileA(f)), "haupt");
         EXPECT_EQ(log(f), QString());
     }},
    {"SixSecondsApartNewerWins",
     [](SyncFixture& f) {
         changeCopyFile(f, 6);
         f.archive->SyncFilePriority = sfpNewest;
     },
     [](SyncFixture& f) {
         EXPECT_EQ(bytesOf(mainFileA(f)), "kopie");
         // The name a backup would have. None was asked for, so the old file is simply
         // overwritten.
         EXPECT_FALSE(QFileInfo::exists(f.place.dir.filePath(QStringLiteral("quellen/a.~pdf"))));
         EXPECT_EQ(log(f), copiedLine(kGuid1, copyFileA(f), mainFileA(f)));
     }},
    {"MainPriorityOverwritesTheNewerCopy",
     [](SyncFixture& f) {
         changeCopyFile(f, 60);
         f.archive->SyncFilePriority = sfpMainDB;
     },
     [](SyncFixture& f) {
         EXPECT_EQ(bytesOf(copyFileA(f)), "haupt");
         EXPECT_EQ(log(f), copiedLine(kGuid1, mainFileA(f), copyFileA(f)));
     }},
    {"BackupBeforeOverwriting",
     [](SyncFixture& f) {
         // The copy's file is older by a minute and is taken anyway, because this priority looks
         // at the side and not at the time.
         changeCopyFile(f, -60);
         f.archive->SyncFilePriority = sfpSyncDB;
         f.archive->SyncCreateBackup = true;
     },
     [](SyncFixture& f) {
         const QString backup = f.place.dir.filePath(QStringLiteral("quellen/a.~pdf"));
         // The backup holds the content from before the copy, so it has to be made first; the log
         // lines have the same order.
         EXPECT_EQ(bytesOf(backup), "haupt");
         EXPECT_EQ(bytesOf(mainFileA(f)), "kopie");
         EXPECT_EQ(log(f), QStringList({kGuid1 + QStringLiteral(": Sicherungskopie von ") + mainFileA(f) +
                                            QStringLiteral(" erstellt"),
                                        copiedLine(kGuid1, copyFileA(f), mainFileA(f))})
                               .join(u'\n'));
     }},
    {"MainFileLockedNewerCopyRefused",
     [](SyncFixture& f) {
         lockMainDocument(f, "acthiddendoceditfile");
         changeCopyFile(f, 60);
         f.archive->SyncFilePriority = sfpNewest;
     },
     [](SyncFixture& f) {
         EXPECT_EQ(bytesOf(mainFileA(f)), "haupt");
         EXPECT_EQ(log(f), kGuid1 + QStringLiteral(": Dokumentkopie ins Hauptarchiv verweigert"));
         // A refusal is logged but doesn't break off the run, so the copy is still noted as
         // synchronised.
         EXPECT_EQ(f.lastSync(), f.copyName);
     }},
    {"MainFileLockedAndMissingRefused",
     [](SyncFixture& f) {
         lockMainDocument(f, "acthiddendoceditfile");
         // Putting a missing file back is also a change of the file, so the lock applies to it as
         // well.
         QFile::remove(mainFileA(f));
     },
     [](SyncFixture& f) {
         EXPECT_FALSE(QFileInfo::exists(mainFileA(f)));
         EXPECT_EQ(log(f), kGuid1 + QStringLiteral(": Dokumentkopie ins Hauptarchiv verweigert"));
     }},
    {"MainFileMissingTakenFromTheCopy", [](SyncFixture& f) { QFile::remove(mainFileA(f)); },
     [](SyncFixture& f) {
         EXPECT_EQ(bytesOf(mainFileA(f)), "haupt");
         EXPECT_EQ(log(f), copiedLine(kGuid1, copyFileA(f), mainFileA(f)));
     }},
    {"ProjectCannotLeadOutOfTheCopysFolder",
     [](SyncFixture& f) {
         f.addDoc("document", 2, kGuid2, QStringLiteral("..\\..\\etc"), QStringLiteral("quellen/passwd"), "geheim");
         f.search();
     },
     [](SyncFixture& f) {
         const QString target = f.docFolder + QStringLiteral("etc/2-passwd");
         // Of the project "..\..\etc" only the folder "etc" remains, so the target is etc/2-passwd
         // below the copy's documents.
         EXPECT_EQ(SyncFixture::fieldOf(*f.copy, "document", kGuid2, "filename"), target);
         EXPECT_EQ(bytesOf(target), "geheim");
     }},
    {"DataOfTheCopyTaken",
     [](SyncFixture& f) {
         f.execCopy(QStringLiteral("UPDATE document SET name='Aus der Kopie' WHERE docid=1"));
         f.archive->SyncDataPriority = sdpSyncDB;
     },
     [](SyncFixture& f) {
         EXPECT_EQ(SyncFixture::fieldOf(*f.archive, "document", kGuid1, "name"), "Aus der Kopie");
         EXPECT_EQ(log(f), kGuid1 + QStringLiteral(": Synchronisierung: Daten aus Synchronarchiv übernommen"));
     }},
    {"RecordLockedWarningCancelStopsTheRun",
     [](SyncFixture& f) {
         lockMainDocument(f, "acthiddendoceditatt");
         f.execCopy(QStringLiteral("UPDATE document SET name='Aus der Kopie' WHERE docid=1"));
         // Comes after document 1 in the search, so its absence from the copy shows that the run
         // stopped there.
         f.addDoc("document", 2, kGuid2, QString(), QString());
         f.search();
         f.archive->SyncDataPriority = sdpSyncDB;
         f.place.ui.answer(mrCancel);
     },
     [](SyncFixture& f) {
         const QString refused = kGuid1 + QStringLiteral(": Datensatzänderung im Hauptarchiv verweigert");
         ASSERT_EQ(f.place.ui.dialogs().size(), 1u);
         EXPECT_EQ(f.place.ui.dialogs()[0].text, refused);
         EXPECT_EQ(f.place.ui.dialogs()[0].type, TMsgDlgType::mtWarning);
         EXPECT_EQ(f.place.ui.dialogs()[0].helpContext, 16901);
         EXPECT_EQ(SyncFixture::fieldOf(*f.archive, "document", kGuid1, "name"), "Dokument 1");
         EXPECT_EQ(SyncFixture::countOf(*f.copy, "document", kGuid2), 0);
         // Cancelling the warning adds a closing line to the log, unlike cancelling the error
         // dialog, which ends the run without one.
         EXPECT_EQ(log(f), refused + QStringLiteral("\n**** Abbruch durch Benutzer ****"));
         EXPECT_EQ(f.lastSync(), QStringLiteral("vorher"));
     }},
    {"DifferentExtensionsIgnoredRunGoesOn",
     [](SyncFixture& f) {
         QFile::rename(copyFileA(f), f.docFolder + QStringLiteral("1-a.txt"));
         f.execCopy(QStringLiteral("UPDATE document SET filename=:parFile WHERE docid=1"),
                    {f.docFolder + QStringLiteral("1-a.txt")});
         // Newer than a.pdf by a minute, so the run tries to copy 1-a.txt over a.pdf and fails on
         // the extension.
         setModified(f.docFolder + QStringLiteral("1-a.txt"), f.stamp.addSecs(60));
         f.addDoc("document", 2, kGuid2, QString(), QString());
         f.search();
         f.archive->SyncFilePriority = sfpNewest;
         f.place.ui.answer(mrIgnore);
     },
     [](SyncFixture& f) {
         const QString error = QStringLiteral("Fehler beim Synchronisieren von Dokument \"Dokument 1\" der "
                                              "Hauptdatenbank:\r\nKopieren der Datei \"") +
                               f.docFolder + QStringLiteral("1-a.txt\" nach \"") + mainFileA(f) +
                               QStringLiteral("\" wegen unterschiedlicher Dateiendung verweigert.");
         ASSERT_EQ(f.place.ui.dialogs().size(), 1u);
         const TaskDialogRequest& dialog = f.place.ui.dialogs()[0];
         EXPECT_EQ(dialog.text, error);
         EXPECT_EQ(dialog.helpContext, 5640);
         EXPECT_EQ(dialog.defaultButton, TMsgDlgBtn::mbIgnore);
         EXPECT_EQ(dialog.buttons, TMsgDlgButtons({TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbIgnore,
                                                   TMsgDlgBtn::mbHelp}));
         // The error log keeps the text's two lines.
         EXPECT_EQ(f.place.ui.errorLogLines().join(QStringLiteral("\r\n")), error);
         EXPECT_EQ(bytesOf(mainFileA(f)), "haupt");
         // Ignore skips only the failed document; document 2 is still appended and the run counts
         // as complete.
         EXPECT_EQ(SyncFixture::countOf(*f.copy, "document", kGuid2), 1);
         EXPECT_EQ(log(f), QStringList({kGuid1 + QStringLiteral(": ") + error,
                                        kGuid2 + QStringLiteral(": Synchronisierung: neues Dokument aus Hauptarchiv "
                                                                "übernommen")})
                               .join(u'\n'));
         EXPECT_EQ(f.lastSync(), f.copyName);
     }},
    {"RetryTreatsTheSameDocumentAgain",
     [](SyncFixture& f) {
         QFile::rename(copyFileA(f), f.docFolder + QStringLiteral("1-a.txt"));
         f.execCopy(QStringLiteral("UPDATE document SET filename=:parFile WHERE docid=1"),
                    {f.docFolder + QStringLiteral("1-a.txt")});
         setModified(f.docFolder + QStringLiteral("1-a.txt"), f.stamp.addSecs(60));
         f.archive->SyncFilePriority = sfpNewest;
         // The cause is still there at the second attempt, so the same error comes again and needs
         // the second answer to end. That gives two dialogs and two log lines.
         f.place.ui.answer(mrRetry);
         f.place.ui.answer(mrIgnore);
     },
     [](SyncFixture& f) {
         EXPECT_EQ(f.place.ui.dialogs().size(), 2u);
         EXPECT_EQ(f.archive->SyncLog.size(), 2);
         EXPECT_EQ(f.lastSync(), f.copyName);
     }},
    {"NewMainDocumentNeverReplacesAFile",
     [](SyncFixture& f) {
         writeFile(f.docFolder + QStringLiteral("d.pdf"), "neu in der Kopie");
         f.execCopy(QStringLiteral("INSERT INTO document (docid, docguid, applname, doctype, name, filename) "
                                   "VALUES (2, :parGuid, 'Datei', 'D', 'Aus der Kopie', :parFile)"),
                    {kGuid2, f.docFolder + QStringLiteral("d.pdf")});
         f.copy->UpdateIdentTable();
         // Occupies the very name that the incoming file would get by the settings, so the run has
         // to choose another.
         writeFile(f.place.dir.filePath(QStringLiteral("ablage/Eingang.pdf")), "schon da");
     },
     [](SyncFixture& f) {
         const QString mainName = SyncFixture::fieldOf(*f.archive, "document", kGuid2, "filename");
         EXPECT_NE(mainName, f.place.dir.filePath(QStringLiteral("ablage/Eingang.pdf")));
         EXPECT_EQ(bytesOf(f.place.dir.filePath(QStringLiteral("ablage/Eingang.pdf"))), "schon da");
         EXPECT_EQ(bytesOf(mainName), "neu in der Kopie");
     }},
    {"CancelInTheErrorDialogLeavesAtOnce",
     [](SyncFixture& f) {
         f.execCopy(QStringLiteral("UPDATE document SET filename=:parFile WHERE docid=1"),
                    {f.docFolder + QStringLiteral("1-a.txt")});
         writeFile(f.docFolder + QStringLiteral("1-a.txt"), "text");
         f.addDoc("document", 2, kGuid2, QString(), QString());
         f.search();
         f.archive->SyncFilePriority = sfpUserDlg;
         // Answer 1 starts a copy between 1-a.txt and a.pdf, which is refused for the different
         // extensions and so brings up the error dialog.
         f.choice.answers = {1};
         f.place.ui.answer(mrCancel);
     },
     [](SyncFixture& f) {
         EXPECT_EQ(f.place.ui.dialogs().size(), 1u);
         EXPECT_EQ(SyncFixture::countOf(*f.copy, "document", kGuid2), 0);
         EXPECT_FALSE(log(f).contains(QStringLiteral("Abbruch durch Benutzer")));
         EXPECT_EQ(f.lastSync(), QStringLiteral("vorher"));
         EXPECT_EQ(f.choice.made, 1);
         // The choice dialog has to be freed on this early way out too.
         EXPECT_EQ(f.choice.freed, 1);
     }},
    {"WithoutAFileChoiceNothingIsCopied",
     [](SyncFixture& f) {
         changeCopyFile(f, 60);
         // The file priority isn't set in this case, so the differing files would be put to the
         // choice. Without a factory there is no one to ask, and both files stay as they are.
         InstallSyncFileChoiceFactory({});
     },
     [](SyncFixture& f) {
         EXPECT_EQ(bytesOf(mainFileA(f)), "haupt");
         EXPECT_EQ(bytesOf(copyFileA(f)), "kopie");
         EXPECT_EQ(f.lastSync(), f.copyName);
     }},
    {"CancelInTheFileChoice",
     [](SyncFixture& f) {
         changeCopyFile(f, 60);
         f.addDoc("document", 2, kGuid2, QString(), QString());
         f.search();
         // Answer 0 cancels the whole run and not just this file: document 2 is no longer treated,
         // and the copy isn't noted.
         f.choice.answers = {0};
     },
     [](SyncFixture& f) {
         EXPECT_EQ(f.choice.asked, QStringList({QStringLiteral("a.pdf|1-a.pdf")}));
         EXPECT_EQ(f.choice.freed, 1);
         EXPECT_EQ(SyncFixture::countOf(*f.copy, "document", kGuid2), 0);
         EXPECT_EQ(log(f), QStringLiteral("**** Abbruch durch Benutzer ****"));
         EXPECT_EQ(f.lastSync(), QStringLiteral("vorher"));
     }},
    {"FileChoiceAnswers",
     [](SyncFixture& f) {
         changeCopyFile(f, 60);
         f.addDoc("document", 2, kGuid2, QString(), QStringLiteral("quellen/b.pdf"), "haupt b");
         f.search();
         QFile::remove(f.docFolder + QStringLiteral("2-b.pdf"));
         // Answer 2 takes the copy's file, so "kopie" ends up in the main archive.
         f.choice.answers = {2};
     },
     [](SyncFixture& f) {
         // One dialog serves the run; a file of one side only asks nothing.
         EXPECT_EQ(f.choice.made, 1);
         EXPECT_EQ(f.choice.freed, 1);
         EXPECT_EQ(f.choice.asked.size(), 1);
         EXPECT_EQ(bytesOf(mainFileA(f)), "kopie");
         EXPECT_EQ(f.lastSync(), f.copyName);
     }},
};

class SynchronizeEdges : public SyncFixture, public ::testing::TestWithParam<EdgeCase> {
public:
    // The cases are about the rules of the run and not the engine, so SQLite alone is enough.
    SynchronizeEdges() : SyncFixture(Engine::SQLite) {}
};

TEST_P(SynchronizeEdges, Case)
{
    // Called here and not in SetUp, so its failure has to be passed on by hand; the same goes for
    // makeCopy below.
    ASSERT_NO_FATAL_FAILURE(open());
    addDoc("document", 1, kGuid1, QString(), QStringLiteral("quellen/a.pdf"), "haupt");
    search();
    ASSERT_NO_FATAL_FAILURE(makeCopy());
    // Starts from a complete, equal pair, so what the run finds to do comes from the case alone.
    GetParam().arrange(*this);
    run();
    GetParam().check(*this);
}

// The archived documents shown: the run is refused before anything changes.
TEST(SynchronizeRefusal, ArchivedViewShown)
{
    struct Place : SyncFixture {
        Place() : SyncFixture(Engine::SQLite) {}
    } f;
    ASSERT_NO_FATAL_FAILURE(f.open());
    f.addDoc("document", 1, kGuid1, QString(), QStringLiteral("quellen/a.pdf"), "haupt");
    f.search();
    ASSERT_NO_FATAL_FAILURE(f.makeCopy());
    // A difference that a run could act on, so the unchanged names below prove that nothing was
    // transferred in either direction.
    f.execCopy(QStringLiteral("UPDATE document SET name='Kopie' WHERE docid=1"));
    f.archive->SetDocTableSource(dtsDocArchive);
    // Left over as if from an earlier cancelled run. The check below shows that the flag is reset
    // even when the run is refused.
    f.archive->SyncCancel = true;
    EXPECT_EQ(test::errorOf([&] { f.run(); }),
              "Synchronisierung ist nicht möglich, weil die Ansicht \"Archivierte Dokumente\" geöffnet ist.");
    EXPECT_FALSE(f.archive->SyncCancel);
    EXPECT_EQ(SyncFixture::fieldOf(*f.archive, "document", kGuid1, "name"), "Dokument 1");
    EXPECT_EQ(SyncFixture::fieldOf(*f.copy, "document", kGuid1, "name"), "Kopie");
    EXPECT_EQ(f.lastSync(), "vorher");
}

// The case's own name replaces the running number, so a failure can be told from the test's name.
INSTANTIATE_TEST_SUITE_P(Cases, SynchronizeEdges, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zv
