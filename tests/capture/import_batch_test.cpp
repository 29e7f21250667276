// Unit: import_batch (the import's batch transactions and the journal of placed files)

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "archive/fti_update_queue.h"
#include "archive/fulltext_retrieval.h"
#include "capture/import/import_batch.h"
#include "database/dataaccess/fd_connection.h"
#include "database/module_hooks.h"
#include "database/module_links.h"
#include "foundation/settings/program_folders.h"
#include "tests/capture/import_support.h"

namespace zv {
namespace {

using test::Engine;
using test::ImportPlace;

// The files below the folder, recursively, without the extracted-text sidecars.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (info.isDir())
            files << filesBelow(info.absoluteFilePath());
        else if (info.suffix() != QLatin1String("zefti"))
            files << info.absoluteFilePath();
    }
    return files;
}

// The file names the document table holds.
QStringList storedFileNames(ImportPlace& p)
{
    TFDQuery q(&p.archive->Connection());
    q.Open(QStringLiteral("SELECT filename FROM document ORDER BY filename"));
    QStringList names;
    for (; !q.Eof(); q.Next())
        names << q.Fields(0).AsString();
    return names;
}

class BatchDialogs : public ::testing::TestWithParam<Engine> { };

// Whatever waits for the user during a run (a duplicate question, the properties dialog, the
// runner's OK/Retry after an error) finds the archive's connection outside any transaction, and
// what was imported before it is stored.
TEST_P(BatchDialogs, NoDialogWaitsInsideATransaction)
{
    ImportPlace p(GetParam());
    ASSERT_TRUE(p.ready());
    TImportProfile& batched = p.addProfile(QStringLiteral("Stapel"), QStringLiteral("Quelle/Stapel"));
    batched.SetShowDlg(false);
    p.addProfile(QStringLiteral("Fehler"), QStringLiteral("Quelle/Fehler"))
        .SetMacroAfterAppend(QStringLiteral("{Fehler}"));
    p.importer->AddFile(p.sourceFile(QStringLiteral("Stapel/a.pdf"), "eins"), ipsFilePaste, nullptr);
    p.importer->AddFile(p.sourceFile(QStringLiteral("Stapel/b.pdf"), "zwei"), ipsFilePaste, nullptr);
    p.importer->AddFile(p.sourceFile(QStringLiteral("Stapel/c.pdf"), "eins"), ipsFilePaste, nullptr);
    p.importer->AddFile(p.sourceFile(QStringLiteral("Fehler/d.pdf"), "vier"), ipsFilePaste, nullptr);
    p.importer->AddFile(p.sourceFile(QStringLiteral("e.pdf"), "fuenf"), ipsFilePaste, nullptr);
    p.place.ui.answer(mrYes);  // import the duplicate c.pdf all the same
    p.place.ui.answer(mrOk);   // the macro's error: go on

    // Each wait: what it shows, whether a transaction was open, the documents stored by then as
    // another connection sees them.
    QStringList waits;
    TFDConnection& connection = p.archive->Connection();
    TFDConnection other;
    other.CopyFrom(connection);
    other.Open();
    const auto note = [&](const QString& what) {
        waits << what + (connection.InTransaction() ? QStringLiteral(" in Transaktion") : QString()) +
                     QStringLiteral(" nach ") + other.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM document")).toString();
    };
    const TaskDialogHandler scripted = InstallTaskDialogHandler({});
    InstallTaskDialogHandler([&](const TaskDialogRequest& request) {
        note(request.text.left(12));
        return scripted(request);
    });
    p.dialog.whileOpen = [&](TImportDialogRequest& request) { note(QFileInfo(request.importSourceFile).fileName()); };

    EXPECT_EQ(p.importer->Execute(nullptr, iomItem, iomItem, {}), 4);
    InstallTaskDialogHandler(scripted);
    EXPECT_EQ(waits, (QStringList{"Das Dokument nach 2", "Makro fehler nach 3", "e.pdf nach 3"}));
    EXPECT_FALSE(connection.InTransaction());
    EXPECT_EQ(p.documents().size(), 4);
}

INSTANTIATE_TEST_SUITE_P(Engines, BatchDialogs, ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// A commit the engine refuses: the engine's message through the central error routine, the
// records of the batch not stored, the files it placed gone, the source of its move still where
// it was, and the run ended.
TEST(ImportBatch, FailingCommitStoresNothingOfItsBatch)
{
    ImportPlace p(Engine::SQLite);
    ASSERT_TRUE(p.ready());
    TFDConnection& connection = p.archive->Connection();
    // The document named "c" breaks a deferred constraint, which only its commit checks.
    connection.ExecSQL(QStringLiteral("PRAGMA foreign_keys=ON"));
    connection.ExecSQL(QStringLiteral("CREATE TABLE sperre (id INTEGER PRIMARY KEY)"));
    connection.ExecSQL(
        QStringLiteral("CREATE TABLE verweis (ref INTEGER REFERENCES sperre(id) DEFERRABLE INITIALLY DEFERRED)"));
    connection.ExecSQLRaw(QStringLiteral("CREATE TRIGGER sperre_c AFTER INSERT ON document WHEN new.name='c' "
                                         "BEGIN INSERT INTO verweis VALUES (1); END"));
    p.addProfile(QStringLiteral("Kopie"), QStringLiteral("Quelle/Kopie")).SetShowDlg(false);
    TImportProfile& move = p.addProfile(QStringLiteral("Ablegen"), QStringLiteral("Quelle/Ablegen"));
    move.SetShowDlg(false);
    move.SetImpFileMove(ifoMove);
    QStringList sources;
    for (const char* name : {"Kopie/a", "Kopie/b", "Kopie/c", "Ablegen/d", "Kopie/e"}) {
        sources << p.sourceFile(QLatin1String(name) + QStringLiteral(".pdf"), name);
        p.importer->AddFile(sources.last(), ipsFilePaste, nullptr);
    }
    p.importer->SetBatchLimits(2, 60000);
    const size_t dialogsBefore = p.place.ui.dialogs().size();
    p.place.ui.answer(mrOk);

    EXPECT_EQ(p.importer->Execute(nullptr, iomItem, iomNever, {}), 2);
    ASSERT_EQ(p.place.ui.dialogs().size(), dialogsBefore + 1);
    EXPECT_TRUE(p.place.ui.dialogs().back().text.contains(QLatin1String("FOREIGN KEY")))
        << p.place.ui.dialogs().back().text.toStdString();
    EXPECT_TRUE(p.place.ui.errorLogLines().join(u'\n').contains(QLatin1String("FOREIGN KEY")));
    const QString folder = p.documentFolder();
    EXPECT_EQ(storedFileNames(p), (QStringList{folder + "a.pdf", folder + "b.pdf"}));
    EXPECT_EQ(filesBelow(folder), (QStringList{folder + "a.pdf", folder + "b.pdf"}));
    for (const QString& source : sources)
        EXPECT_TRUE(QFileInfo::exists(source)) << source.toStdString();
    // The move whose commit failed and the item after it wait in the paused runner.
    EXPECT_EQ(p.importer->ItemCount(), 2);
    EXPECT_TRUE(p.importer->Paused());
    EXPECT_TRUE(p.place.ui.dialogs().back().text.endsWith(
        QStringLiteral("Der Import wurde angehalten; die noch nicht gespeicherten Einträge bleiben in der Importliste.")));
    EXPECT_FALSE(connection.InTransaction());
}

class BatchLost : public ::testing::TestWithParam<Engine> { };

// A batch whose transaction the engine gave up in the middle of an item (emulated by a rollback
// sent past the connection) is reported as a commit that failed: nothing of the batch counts
// as imported, no record and no placed file of it stays, its sources are where they were.
TEST_P(BatchLost, EngineRollbackFailsTheBatch)
{
    ImportPlace p(GetParam());
    ASSERT_TRUE(p.ready());
    TFDConnection& connection = p.archive->Connection();
    p.addProfile(QStringLiteral("Kopie"), QStringLiteral("Quelle/Kopie")).SetShowDlg(false);
    QStringList sources;
    for (const char* name : {"a", "b", "c"}) {
        sources << p.sourceFile(QStringLiteral("Kopie/") + QLatin1String(name) + QStringLiteral(".txt"),
                                QByteArray("Lieferschein Kartoffeln ") + name);
        p.importer->AddFile(sources.last(), ipsFilePaste, nullptr);
    }
    InstallEventScriptCaller([&](const QString& name, const QVariantList& params) {
        if (name == QLatin1String("OnDocumentFileMoved") && params.value(0).toString().endsWith(QLatin1String("b.txt")))
            connection.ExecSQLRaw(QStringLiteral("ROLLBACK"));
        return TEventScriptResult{};
    });
    const size_t dialogsBefore = p.place.ui.dialogs().size();
    p.place.ui.answer(mrOk);

    EXPECT_EQ(p.importer->Execute(nullptr, iomItem, iomNever, {}), 0);
    ASSERT_EQ(p.place.ui.dialogs().size(), dialogsBefore + 1);
    EXPECT_TRUE(p.place.ui.dialogs().back().text.startsWith(QLatin1String("Die Importdaten konnten nicht gespeichert werden.")))
        << p.place.ui.dialogs().back().text.toStdString();
    EXPECT_EQ(storedFileNames(p), QStringList{});
    EXPECT_EQ(filesBelow(p.documentFolder()), QStringList{});
    EXPECT_EQ(p.importer->ItemCount(), 2) << "the item that failed and the one after it";
    for (const QString& source : sources)
        EXPECT_TRUE(QFileInfo::exists(source)) << source.toStdString();
    EXPECT_FALSE(connection.InTransaction());
    // The words the full-text worker entered on its own connection go with the records.
    if (p.archive->FullTextRetrieval().FtiEngine() == ftieClient) {
        TFullTextRetrieval& fti = p.archive->FullTextRetrieval();
        const QDeadlineTimer deadline(30000);
        while ((fti.UpdateThreadRunning() || fti.UpdateFtiList().Count() > 0) && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        EXPECT_EQ(connection.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM ftiwid")).toInt(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, BatchLost, ::testing::Values(Engine::SQLite, Engine::MariaDB),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// A moved source goes when the batch holding its record commits. The batch commits at once after
// a move only for what needs the source gone: event scripting's "OnDocumentFileMoved" and the
// macro after posting; otherwise the next items join the same batch.
TEST(ImportBatch, MovedSourceGoesWithItsBatchsCommit)
{
    struct Case {
        const char* name;
        bool eventScripting;
        const char* macroAfterPost;
        QStringList seen;  // at each macro or event: the first source there or not, records stored
    };
    const Case cases[] = {
        {"batched", false, "", {"{Vorher} a da 0", "{Vorher} a da 0"}},
        {"event scripting", true, "",
         {"{Vorher} a da 0", "OnDocumentFileMoved a weg 1", "{Vorher} a weg 1", "OnDocumentFileMoved a weg 2"}},
        {"macro after posting", false, "{Nachher}",
         {"{Vorher} a da 0", "{Nachher} a weg 1", "{Vorher} a weg 1", "{Nachher} a weg 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportPlace p(Engine::SQLite);
        ASSERT_TRUE(p.ready());
        p.place.config.AllowEventScripting = c.eventScripting;
        TImportProfile& move = p.addProfile(QStringLiteral("Ablegen"), QStringLiteral("Quelle/Ablegen"));
        move.SetShowDlg(false);
        move.SetImpFileMove(ifoMove);
        move.SetMacroBeforePost(QStringLiteral("{Vorher}"));
        move.SetMacroAfterPost(QString::fromLatin1(c.macroAfterPost));
        const QString first = p.sourceFile(QStringLiteral("Ablegen/a.pdf"), "a");
        const QString second = p.sourceFile(QStringLiteral("Ablegen/b.pdf"), "b");
        p.importer->AddFile(first, ipsFilePaste, nullptr);
        p.importer->AddFile(second, ipsFilePaste, nullptr);
        TFDConnection other;
        other.CopyFrom(p.archive->Connection());
        other.Open();
        QStringList seen;
        const auto note = [&](const QString& what) {
            seen << what + (QFileInfo::exists(first) ? QStringLiteral(" a da ") : QStringLiteral(" a weg ")) +
                        other.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM document")).toString();
        };
        InstallMacroLineExpander([&](const QString& line) {
            note(line);
            return QString();
        });
        InstallEventScriptCaller([&](const QString& name, const QVariantList&) {
            if (name == QLatin1String("OnDocumentFileMoved"))
                note(name);
            return TEventScriptResult{};
        });

        EXPECT_EQ(p.importer->Execute(nullptr, iomNever, iomNever, {}), 2);
        EXPECT_EQ(seen.join(u' ').toStdString(), c.seen.join(u' ').toStdString());
        EXPECT_FALSE(QFileInfo::exists(first));
        EXPECT_FALSE(QFileInfo::exists(second));
        EXPECT_EQ(other.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM document")).toInt(), 2);
    }
}

// Recovery removes only what the dead process placed: a listed file no record names. A stored
// file, the sidecar of a stored document, a link, a path that climbs out of its folder and a file
// of the name that is not the one placed stay.
TEST(ImportBatch, RecoveryRemovesOnlyWhatWasPlaced)
{
    ImportPlace p(Engine::SQLite);
    ASSERT_TRUE(p.ready());
    ASSERT_EQ(p.importFile(p.sourceFile(QStringLiteral("Brief.txt"), "gespeichert"), iomNever, iomNever), 1);
    const QString folder = p.documentFolder();
    const QString stored = folder + QStringLiteral("Brief.txt");
    ASSERT_TRUE(QFileInfo::exists(stored));
    const auto make = [](const QString& fileName) {
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        return fileName;
    };
    const auto encoded = [](const QString& fileName) { return fileName.toUtf8().toPercentEncoding("/"); };
    const QString outside = make(p.place.dir.filePath(QStringLiteral("aussen.txt")));
    struct Case {
        QString file;
        QByteArray lines;  // in the journal
        bool kept;
    };
    const QString link = folder + QStringLiteral("Verweis.txt");
    ASSERT_TRUE(QFile::link(outside, link));
    const QString replaced = make(folder + QStringLiteral("Ersetzt.txt"));
    const Case cases[] = {
        {make(folder + QStringLiteral("Waise.txt")), encoded(folder + QStringLiteral("Waise.txt")), false},
        {stored, encoded(stored), true},
        {make(stored + QStringLiteral(".zefti")), encoded(stored + QStringLiteral(".zefti")) + '\t' + encoded(stored), true},
        {link, encoded(link), true},
        {outside, encoded(folder + QStringLiteral("../aussen.txt")), true},
        {replaced, "=1:1\t" + encoded(replaced) + '\n' + encoded(replaced), true},
    };
    QByteArray journal = "archive=" + QFileInfo(p.archive->DBFileName()).absoluteFilePath().toUtf8().toPercentEncoding("/") + '\n';
    for (const Case& c : cases)
        journal += c.lines + '\n';
    QFile file(p.workFolder() + QStringLiteral("import-alt.journal"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(journal);
    file.close();

    TImportBatch::RecoverJournals(*p.archive);
    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(c.file), c.kept) << c.file.toStdString();
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_FALSE(file.exists());
}

// The child of the next test: imports the 50 files named by its environment into the parent's
// archive in batches of five, and kills itself before the 25th file is posted, when the 24th,
// the first it moves, has been placed and its batch is not committed.
TEST(ImportBatchKill, DISABLED_ChildImportsUntilKilled)
{
    const QString archiveFile = qEnvironmentVariable("ZV_IMPORT_KILL_ARCHIVE");
    if (archiveFile.isEmpty())
        return;
    ImportPlace c(Engine::SQLite);
    ASSERT_TRUE(c.ready());
    c.archive->Close();
    c.archive->SetDBFileName(archiveFile);
    c.archive->Open();
    c.archive->SearchDocuments(QString());
    WorkFolder = qEnvironmentVariable("ZV_IMPORT_KILL_WORK");
    c.place.config.generalDocumentPath = qEnvironmentVariable("ZV_IMPORT_KILL_DOCUMENTS");
    const QString sources = qEnvironmentVariable("ZV_IMPORT_KILL_SOURCES");
    for (const auto& [name, operation] : {std::pair{"Kopie", ifoCopy}, std::pair{"Ablegen", ifoMove}}) {
        auto profile = std::make_unique<TImportProfile>(QString::fromLatin1(name));
        profile->PathList() = {sources + u'/' + QLatin1String(name) + u'/'};
        profile->DefaultFields().clear();
        profile->SetAutoCaptureRecs({});
        profile->SetShowDlg(false);
        profile->SetImpFileMove(operation);
        profile->SetMacroBeforePost(QStringLiteral("{Zaehlen}"));
        ImportProfiles().Add(std::move(profile));
    }
    c.place.config.AllowEventScripting = false;
    int posting = 0;
    InstallMacroLineExpander([&posting](const QString&) {
        if (++posting == 25)
            ::kill(::getpid(), SIGKILL);
        return QString();
    });
    for (const QString& file : QString::fromUtf8(qgetenv("ZV_IMPORT_KILL_FILES")).split(u'\n'))
        c.importer->AddFile(file, ipsFilePaste, nullptr);
    c.importer->SetBatchLimits(5, 600000);
    c.importer->Execute(nullptr, iomNever, iomNever, {});
    ADD_FAILURE() << "not killed";
}

// A process killed between two commits of its import leaves, after the next run, every committed
// document with its file, no record without its file, no file in the archive's folders without a
// record, and every source of an uncommitted move where it was.
TEST(ImportBatchKill, NextRunLeavesNoHalfImport)
{
    ImportPlace p(Engine::SQLite);
    ASSERT_TRUE(p.ready());
    QStringList files;
    for (int i = 1; i <= 50; ++i) {
        const QString folder = i < 24 || i % 2 == 1 ? QStringLiteral("Kopie") : QStringLiteral("Ablegen");
        files << p.sourceFile(QStringLiteral("%1/Brief%2.txt").arg(folder).arg(i, 2, 10, QLatin1Char('0')),
                              "Brief " + QByteArray::number(i));
    }
    p.archive->Close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZV_IMPORT_KILL_ARCHIVE"), p.place.fileName);
    environment.insert(QStringLiteral("ZV_IMPORT_KILL_WORK"), p.workFolder());
    environment.insert(QStringLiteral("ZV_IMPORT_KILL_DOCUMENTS"), p.documentFolder());
    environment.insert(QStringLiteral("ZV_IMPORT_KILL_SOURCES"), p.place.dir.filePath(QStringLiteral("Quelle")));
    environment.insert(QStringLiteral("ZV_IMPORT_KILL_FILES"), files.join(u'\n'));
    QDir().mkpath(p.place.dir.filePath(QStringLiteral("Kind")));
    environment.insert(QStringLiteral("TMPDIR"), p.place.dir.filePath(QStringLiteral("Kind")));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=ImportBatchKill.DISABLED_ChildImportsUntilKilled")});
    ASSERT_TRUE(child.waitForFinished(180000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().right(4000).toStdString();
    EXPECT_EQ(QDir(p.workFolder()).entryList({QStringLiteral("import-*.journal")}).size(), 1);
    EXPECT_EQ(filesBelow(p.documentFolder()).size(), 24) << "four files of the open batch placed";

    p.archive->Open();
    p.archive->SearchDocuments(QString());
    EXPECT_EQ(p.importFile(p.sourceFile(QStringLiteral("Neu.txt"), "neu"), iomNever, iomNever), 1);

    const QString folder = p.documentFolder();
    QStringList expected;
    for (int i = 1; i <= 20; ++i)
        expected << folder + QStringLiteral("Brief%1.txt").arg(i, 2, 10, QLatin1Char('0'));
    expected << folder + QStringLiteral("Neu.txt");
    EXPECT_EQ(storedFileNames(p).join(u' ').toStdString(), expected.join(u' ').toStdString());
    QStringList present = filesBelow(folder);
    present.sort();
    EXPECT_EQ(present.join(u' ').toStdString(), expected.join(u' ').toStdString());
    QStringList missing;
    for (const QString& file : files) {
        if (!QFileInfo::exists(file))
            missing << QFileInfo(file).fileName();
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u' ').toStdString();
    EXPECT_TRUE(QDir(p.workFolder()).entryList({QStringLiteral("import-*.journal")}).isEmpty());
}

}  // namespace
}  // namespace zv
