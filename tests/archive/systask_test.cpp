// Units: systask (the task row and the task kinds), blockchain_sender

#include <gtest/gtest.h>

#include <algorithm>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "archive/blockchain_sender.h"
#include "archive/fulltext_retrieval.h"
#include "archive/ocr_hooks.h"
#include "archive/systask.h"
#include "archive/systask_thread.h"
#include "database/dataaccess/fd_params.h"
#include "database/doc_file_attributes.h"
#include "foundation/exceptions.h"
#include "foundation/files/ciphers.h"
#include "foundation/files/file_contents.h"
#include "foundation/platform/app_event.h"
#include "tests/archive/systask_support.h"

namespace zv {
namespace {

using test::Engine;
using test::SysTaskPlace;

const QString kCrLf = QStringLiteral("\r\n");

void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QString ocrNotice(const QString& file, const QString& message)
{
    return QStringLiteral("{icon:2}\"OCR: ") + file + QStringLiteral("\" konnte nicht ausgeführt werden.") + kCrLf +
           message;
}

class SysTaskKinds : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(t.ready());
        // The file's text, as capture would extract it.
        DocFileHooks().GetDocumentFileText = [this](const QString& fileName, QString& text, bool,
                                                    const TConfigurationSnapshot& settings) {
            extractionSettings = settings;
            QFile f(fileName);
            if (f.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(f.readAll());
        };
        InstallExecuteOcrToFileHook([this](const QString& fileName, bool inThread, const QString& program,
                                           const QString& resultSuffix, const QString& guid,
                                           const TConfiguration* settings) {
            ocrCalls << QStringList{fileName, inThread ? QStringLiteral("thread") : QString(), program, resultSuffix, guid};
            ocrSettings = settings;
            if (ocrResult == kOcrDone || ocrResult == kOcrPartlyDone)
                writeFile(fileName, ocrText);
            return ocrResult;
        });
    }

    // Runs an OCR task for document 1 (with the protection) on the task's connection.
    bool runOcr(TDocProtectionMode mode = dpmNone, const QString& pfx = {}, const QString& pwEncr = {})
    {
        TOcrSysTask task(t.connection, *t.archive, &t.environment);
        task.SetDocID(1);
        task.SetDocumentProtection(mode, pfx, pwEncr);
        return task.ExecuteItem();
    }

    // The OCR's own protocol entries of document 1.
    std::vector<test::ProtocolEntry> ocrEntries()
    {
        std::vector<test::ProtocolEntry> entries;
        for (const test::ProtocolEntry& entry : t.protocol())
            if (entry.text == QStringLiteral("OCR ausgeführt (SysTask)"))
                entries.push_back(entry);
        return entries;
    }

    SysTaskPlace t{Engine::SQLite};
    int ocrResult = kOcrDone;
    QByteArray ocrText = "erkannter Text";
    QList<QStringList> ocrCalls;
    // The settings the OCR was last handed.
    const TConfiguration* ocrSettings = nullptr;
    // The settings the text extraction was last handed.
    TConfigurationSnapshot extractionSettings;
};

// AddSysTask writes the row through the installed writer: the values as given, a new GUID,
// no failed run, the default owner or the given one, which is bound and kept to 254 characters.
TEST_F(SysTaskKinds, QueuedRowsKeepTheirValuesAndTheirOwner)
{
    const QDateTime due(QDate(2026, 5, 1), QTime(8, 30));
    const QString guid = t.addTask(kSysTaskSqlCommand, QStringLiteral("UPDATE document SET name='x'"), 7, {}, due);
    const QString hostile = QStringLiteral("o'brien\\'; DROP TABLE document; --@pc") + QString(300, u'x');
    const QString second = t.addTask(kSysTaskBlockchain, {}, 8, hostile);

    const std::optional<test::SysTaskRow> row = t.row(guid);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->guid.size(), 38);
    EXPECT_EQ(row->guid, row->guid.toUpper());
    EXPECT_TRUE(row->guid.startsWith(u'{'));
    EXPECT_EQ(row->docID, 7);
    EXPECT_EQ(row->type, kSysTaskSqlCommand);
    EXPECT_EQ(row->taskDate, due);
    EXPECT_EQ(row->value1, QStringLiteral("UPDATE document SET name='x'"));
    EXPECT_EQ(row->tryCount, 0);
    EXPECT_EQ(row->owner, DefaultSysTaskOwner());
    EXPECT_TRUE(row->lockedBy.isEmpty());
    EXPECT_EQ(t.row(second)->owner, hostile.left(254));
    EXPECT_EQ(t.archive->SysTaskCount(0, false), 2);
}

// The OCR task's protection decides its kind and what "value1" holds; the task thread splits a
// signature's value at its first comma, so an enciphered password may hold commas.
TEST_F(SysTaskKinds, ProtectionIsWrittenAndReadBackByKind)
{
    struct Case {
        TDocProtectionMode mode;
        const char* pfx;
        const char* password;
        int type;
        const char* value1;
    };
    const Case cases[] = {
        {dpmNone, "", "", kSysTaskOcr, ""},
        {dpmEncrypt, "", "", kSysTaskOcrEncrypt, ""},
        {dpmSign, "/zert/ich.pfx", "QUJD,REVG", kSysTaskOcrSign, "/zert/ich.pfx,QUJD,REVG"},
        {dpmSign, "/zert/ohne.pfx", "", kSysTaskOcrSign, "/zert/ohne.pfx,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value1);
        TOcrSysTask task(t.archive->Connection(), *t.archive);
        task.SetDocID(1);
        task.SetDocumentProtection(c.mode, QString::fromUtf8(c.pfx), QString::fromUtf8(c.password));
        EXPECT_EQ(task.Type(), c.type);
        task.AddToTaskList();
        const test::SysTaskRow row = *t.row(task.GUID());
        EXPECT_EQ(row.type, c.type);
        EXPECT_EQ(row.value1, QString::fromUtf8(c.value1));

        const std::unique_ptr<TCustomSysTask> read =
            CreateSysTaskOfType(row.type, row.value1, t.connection, *t.archive, t.environment);
        const auto* ocr = dynamic_cast<const TOcrSysTask*>(read.get());
        ASSERT_NE(ocr, nullptr);
        EXPECT_EQ(ocr->ProtectPDF(), c.mode);
        EXPECT_EQ(ocr->PfxFileName(), QString::fromUtf8(c.pfx));
        EXPECT_EQ(ocr->PfxPwEncr(), QString::fromUtf8(c.password));
    }
    EXPECT_NE(dynamic_cast<TSqlCommandSysTask*>(
                  CreateSysTaskOfType(kSysTaskSqlCommand, {}, t.connection, *t.archive, t.environment).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<TBlockchainSysTask*>(
                  CreateSysTaskOfType(kSysTaskBlockchain, {}, t.connection, *t.archive, t.environment).get()),
              nullptr);
    EXPECT_EQ(CreateSysTaskOfType(1400, {}, t.connection, *t.archive, t.environment), nullptr);
}

// The OCR's results 0 to 3 finish the task; only 0 and 2 changed the file, which then gets its
// protocol entry, its new hash and its text in the content (SQLite's own index).
TEST_F(SysTaskKinds, OcrResultsDecideDoneAndWhatIsStored)
{
    struct Case {
        int result;
        bool done;
        bool changed;
    };
    const Case cases[] = {{kOcrDone, true, true},
                          {kOcrNothingRecognised, true, false},
                          {kOcrPartlyDone, true, true},
                          {3, true, false},
                          {kOcrFailed, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        ocrResult = c.result;
        ocrText = "Seite " + QByteArray::number(c.result);
        const QString hashBefore = t.stored("filehashmd5").toString();
        const QString textBefore = t.stored("contenttext").toString();
        const std::vector<test::ProtocolEntry> entriesBefore = ocrEntries();

        EXPECT_EQ(runOcr(), c.done);
        ASSERT_FALSE(ocrCalls.isEmpty());
        EXPECT_EQ(ocrCalls.last().mid(0, 4), (QStringList{t.file, QStringLiteral("thread"), QString(), QString()}));
        EXPECT_EQ(ocrSettings, t.environment.Settings.get()) << "the task's snapshot, not the running settings";
        const std::vector<test::ProtocolEntry> entries = ocrEntries();
        if (c.changed) {
            const QString hash = FileMD5Hex(t.file);
            ASSERT_EQ(entries.size(), entriesBefore.size() + 1);
            EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                                    [&hash](const test::ProtocolEntry& e) {
                                        return e.type == int(jtFileModified) && e.hash == hash;
                                    }),
                      1);
            EXPECT_EQ(t.stored("filehashmd5").toString(), hash);
            EXPECT_EQ(t.stored("contenttext").toString(), QString::fromUtf8(ocrText));
            EXPECT_EQ(extractionSettings, t.environment.Settings) << "the task's snapshot, not the running settings";
        } else {
            EXPECT_EQ(entries.size(), entriesBefore.size());
            EXPECT_EQ(t.stored("filehashmd5").toString(), hashBefore);
            EXPECT_EQ(t.stored("contenttext").toString(), textBefore);
        }
    }
    EXPECT_TRUE(t.events.texts(kAppMsgDeferredMessage).empty());
}

// A document deleted meanwhile is done without an OCR run.
TEST_F(SysTaskKinds, OcrOfAVanishedDocumentIsDone)
{
    TOcrSysTask task(t.connection, *t.archive, &t.environment);
    task.SetDocID(99);
    EXPECT_TRUE(task.ExecuteItem());
    EXPECT_TRUE(ocrCalls.isEmpty());
}

// A document row without a number gets no content text: the central error message says so,
// deferred since it comes from the task thread.
TEST_F(SysTaskKinds, DocumentWithoutNumberIsAnInternalError)
{
    t.connection.ExecSQL(QStringLiteral("UPDATE document SET docid=0 WHERE docid=1"));
    TOcrSysTask task(t.connection, *t.archive, &t.environment);
    task.SetDocID(0);
    EXPECT_TRUE(task.ExecuteItem());
    EXPECT_EQ(t.place.ui.deferredMessages(), QStringList{QStringLiteral("Interner Fehler. docid=0")});
    EXPECT_TRUE(t.stored("contenttext", 0).toString().isEmpty());
    EXPECT_TRUE(ocrEntries().empty());
}

// The program's own word tables: the words of the fields and of the recognised text are handed
// to the full-text queue after one item that takes out the document's old words; the runner
// then has the main thread start the worker.
TEST_F(SysTaskKinds, ClientIndexGetsTheWordsAndTheWorkerIsStarted)
{
    test::RestoreInstallPoints points{"UpdateFtiThreadFactory"};
    int workersMade = 0;
    InstallUpdateFtiThreadFactory([&workersMade](TArchiveDB&, TFtiWorkerShared&) -> QThread* {
        ++workersMade;
        return QThread::create([] {});
    });
    t.environment.FtiEngine = ftieClient;
    ocrText = "Rechnung Zahlung";
    t.addTask(kSysTaskOcr);

    EXPECT_EQ(t.runner->LookAndRun(), 1);
    std::vector<std::pair<TUpdateFtiMode, QString>> queued;
    {
        auto locked = t.archive->FullTextRetrieval().UpdateFtiList().LockList();
        for (const auto& item : locked.items()) {
            EXPECT_EQ(item->DocID, 1);
            queued.emplace_back(item->UpdateMode, item->KeyWord);
        }
    }
    ASSERT_GE(queued.size(), 3u);
    EXPECT_EQ(queued.front(), std::make_pair(ufmDelDoc, QString()));
    EXPECT_EQ(queued[queued.size() - 2], std::make_pair(ufmAddWord, QStringLiteral("rechnung")));
    EXPECT_EQ(queued.back(), std::make_pair(ufmAddWord, QStringLiteral("zahlung")));
    EXPECT_TRUE(std::find(queued.begin(), queued.end(), std::make_pair(ufmAddWord, QStringLiteral("scan"))) !=
                queued.end());
    EXPECT_EQ(workersMade, 0) << "the worker is started by a queued call, not by the task thread";
    QCoreApplication::processEvents();
    EXPECT_EQ(workersMade, 1);
    t.archive->FullTextRetrieval().StopUpdateThread();
}

// A read-only file: every run shows the notice (closed 30 s later); from the second run on a
// failed run gives the task up at once, without the too-many-runs entries.
TEST_F(SysTaskKinds, ReadOnlyFileIsGivenUpAtItsSecondRun)
{
    QFile::setPermissions(t.file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QString guid = t.addTask(kSysTaskOcr);
    const QString notice = ocrNotice(t.file, QStringLiteral("Die Datei \"scan.txt\" ist schreibgeschützt."));

    t.runner->LookAndRun();
    EXPECT_EQ(t.row(guid)->tryCount, 1);
    t.clock.now = t.row(guid)->taskDate.addSecs(1);
    t.runner->LookAndRun();
    EXPECT_FALSE(t.row(guid));
    EXPECT_EQ(t.events.texts(kAppMsgDeferredMessage), (std::vector<QString>{notice, notice}));
    EXPECT_EQ(t.clock.later.size(), 2u);
    EXPECT_EQ(t.clock.later.front(), std::make_tuple(kAppMsgHideBalloon, 0, 30000));
    EXPECT_TRUE(ocrCalls.isEmpty());
    EXPECT_TRUE(t.place.ui.errorLogLines().isEmpty());
}

// A missing file: silent on the first run, the notice on the second, silent afterwards.
TEST_F(SysTaskKinds, MissingFileIsNamedOnlyAtItsSecondRun)
{
    QFile::remove(t.file);
    const QString guid = t.addTask(kSysTaskOcr);
    for (int run = 1; run <= 3; ++run) {
        t.runner->LookAndRun();
        t.clock.now = t.row(guid)->taskDate.addSecs(1);
    }
    EXPECT_EQ(t.row(guid)->tryCount, 3);
    EXPECT_EQ(t.events.texts(kAppMsgDeferredMessage),
              (std::vector<QString>{ocrNotice(t.file, QStringLiteral("Datei wurde nicht gefunden."))}));
}

// A file another program holds open is not touched; the user is asked to close it.
TEST_F(SysTaskKinds, FileOpenElsewhereWaitsForTheNextRun)
{
    QProcess holder;
    holder.setStandardInputFile(t.file);
    holder.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(holder.waitForStarted());

    EXPECT_FALSE(runOcr());
    holder.kill();
    holder.waitForFinished();
    EXPECT_TRUE(ocrCalls.isEmpty());
    EXPECT_EQ(t.events.texts(kAppMsgDeferredMessage),
              (std::vector<QString>{
                  ocrNotice(t.file, QStringLiteral("Schließen Sie bitte die Datei, falls sie noch geöffnet ist."))}));
}

// In an audit-proof archive the OCR runs only on a file the audit trail vouches for, and its
// change gets an audit row chained to the file's state before.
TEST_F(SysTaskKinds, AuditProofOcrNeedsAVouchedFileAndWritesItsRow)
{
    t.makeAuditProof();
    const QString before = FileMD5Hex(t.file);
    EXPECT_TRUE(runOcr());
    const QString after = FileMD5Hex(t.file);
    ASSERT_EQ(t.auditRows().size(), 2u);
    EXPECT_EQ(t.auditRows().back(), std::make_tuple(int(adlOCR), after, before));

    // Changed outside the program: refused for good, the file stays as it is.
    writeFile(t.file, "von außen");
    TOcrSysTask task(t.connection, *t.archive, &t.environment);
    task.SetDocID(1);
    EXPECT_FALSE(task.ExecuteItem());
    EXPECT_EQ(task.MaxTryCount(), 0);
    EXPECT_EQ(ocrCalls.size(), 1);
    EXPECT_EQ(t.events.texts(kAppMsgDeferredMessage),
              (std::vector<QString>{ocrNotice(
                  t.file,
                  QStringLiteral("Dokumentenänderung erkannt. OCR wurde wegen Verstoßes gegen Revisionssicherheit "
                                 "verweigert."))}));
}

// An audit row that cannot be written leaves the run not done and drops the words collected.
TEST_F(SysTaskKinds, AuditRowThatCannotBeWrittenFailsTheRun)
{
    t.makeAuditProof();
    t.environment.FtiEngine = ftieClient;
    t.connection.ExecSQL(
        QStringLiteral("CREATE TRIGGER nomore BEFORE INSERT ON docaudit BEGIN SELECT RAISE(FAIL, 'voll'); END"));
    EXPECT_FALSE(runOcr());
    EXPECT_EQ(t.archive->FullTextRetrieval().QueuedItemCount(), 0);
    const std::vector<QString> notices = t.events.texts(kAppMsgDeferredMessage);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices.front().startsWith(QStringLiteral("Der Revisionseintrag konnte nicht erstellt werden.")))
        << notices.front().toStdString();
}

// Encrypting or signing follows a done OCR: its success is an audit row chained to the OCR's
// hash, its failure a notice and the too-many-runs entries while the task still counts as done;
// the error an encryption raises is logged, the one a signature raises is not, since it may name
// the password. The certificate's password reaches the signature deciphered and appears nowhere
// else, neither plain nor enciphered.
TEST_F(SysTaskKinds, ProtectionAfterTheOcr)
{
    enum Outcome { succeeds, fails, raises };
    struct Case {
        TDocProtectionMode mode;
        Outcome outcome;
        TAuditLogType audit;
        QStringList logLines;
    };
    const Case cases[] = {
        {dpmEncrypt, succeeds, adlCrypt, {}},
        {dpmSign, succeeds, adlSign, {}},
        {dpmEncrypt, fails, adlNone, {QStringLiteral("TCustomSysTask.LogToManyTrials: 1101")}},
        {dpmSign, fails, adlNone, {QStringLiteral("TCustomSysTask.LogToManyTrials: 1102")}},
        {dpmEncrypt,
         raises,
         adlNone,
         {QStringLiteral("TOcrSysTask.ExecuteItem: PDF beschädigt"),
          QStringLiteral("TCustomSysTask.LogToManyTrials: 1101")}},
        {dpmSign, raises, adlNone, {QStringLiteral("TCustomSysTask.LogToManyTrials: 1102")}},
    };
    t.makeAuditProof();
    const QString password = QStringLiteral("Zert-Geheimnis");
    const QString enciphered = EncryptText(password);
    Outcome outcome = succeeds;
    QString passwordSeen;
    DocFileHooks().ProtectPdfFile = [&outcome](const QString& fileName, const QStringList&, bool) {
        if (outcome == raises)
            throw EZeError(QStringLiteral("PDF beschädigt"));
        if (outcome == succeeds)
            writeFile(fileName, "verschlüsselt");
        return outcome == succeeds ? 0 : 1;
    };
    DocFileHooks().SignPdfFile = [&](const QString& fileName, const QString& pfx, const QString& pw,
                                     const TPdfSignOptions&) {
        EXPECT_EQ(pfx, QStringLiteral("/zert/ich.pfx"));
        passwordSeen = pw;
        if (outcome == raises)
            throw EZeError(QStringLiteral("Kennwort \"%1\" (%2) passt nicht").arg(pw, enciphered));
        if (outcome == succeeds)
            writeFile(fileName, "signiert");
        return outcome == succeeds;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode) * 10 + int(c.outcome));
        outcome = c.outcome;
        ocrText = "Text " + QByteArray::number(int(c.mode) * 10 + int(c.outcome));
        const size_t rowsBefore = t.auditRows().size();
        const size_t noticesBefore = t.events.texts(kAppMsgDeferredMessage).size();
        const qsizetype logBefore = t.place.ui.errorLogLines().size();
        const auto givenUpEntries = [&] {
            const std::vector<test::ProtocolEntry> entries = t.protocol();
            return std::count_if(entries.begin(), entries.end(), [&c](const test::ProtocolEntry& e) {
                return e.type == int(jtError) && !c.logLines.isEmpty() && e.text == c.logLines.last();
            });
        };
        const auto givenUpBefore = givenUpEntries();

        // Queued as the program queues it and run by the task thread's runner: done, its row is gone.
        const QString guid = t.addTask(c.mode == dpmSign ? kSysTaskOcrSign : kSysTaskOcrEncrypt,
                                       c.mode == dpmSign ? QStringLiteral("/zert/ich.pfx,") + enciphered : QString());
        EXPECT_EQ(t.runner->LookAndRun(), 1);
        EXPECT_FALSE(t.row(guid));
        const auto rows = t.auditRows();
        const QString ocrHash = std::get<1>(rows[rowsBefore]);
        EXPECT_EQ(std::get<0>(rows[rowsBefore]), int(adlOCR));
        EXPECT_EQ(t.place.ui.errorLogLines().mid(logBefore), c.logLines);
        if (c.outcome == succeeds) {
            ASSERT_EQ(rows.size(), rowsBefore + 2);
            EXPECT_EQ(rows.back(), std::make_tuple(int(c.audit), FileMD5Hex(t.file), ocrHash));
            EXPECT_EQ(t.events.texts(kAppMsgDeferredMessage).size(), noticesBefore);
        } else {
            EXPECT_EQ(rows.size(), rowsBefore + 1);
            EXPECT_EQ(t.events.texts(kAppMsgDeferredMessage).back(),
                      QStringLiteral("Dokument \"") + t.file + QStringLiteral("\" konnte nicht geschützt werden."));
            EXPECT_EQ(givenUpEntries(), givenUpBefore + 1);
        }
        // Either way the row knows the file as it is now.
        EXPECT_EQ(t.stored("filehashmd5").toString(), FileMD5Hex(t.file));
    }
    EXPECT_EQ(passwordSeen, password);
    QStringList seen = t.place.ui.errorLogLines() + t.trace + t.place.ui.deferredMessages();
    for (const QString& notice : t.events.texts(kAppMsgDeferredMessage))
        seen << notice;
    for (const test::ProtocolEntry& entry : t.protocol())
        seen << entry.text;
    ASSERT_FALSE(t.trace.isEmpty());
    for (const QString& line : std::as_const(seen)) {
        EXPECT_FALSE(line.contains(password)) << line.toStdString();
        EXPECT_FALSE(line.contains(enciphered)) << line.toStdString();
    }
}

// The command of an SQL task runs only when it is one statement on "document" alone; in an
// audit-proof archive it may neither add nor remove a document nor change a revision field.
// A refused command does not run and gets no further run; an engine error is tried again.
TEST_F(SysTaskKinds, SqlCommandGuards)
{
    const QString second = QStringLiteral("Mehrere SQL-Anweisungen in einem Text sind nicht zulässig.");
    const QString dropped = QStringLiteral("Diese Funktion ist in der Ansicht \"Archivierte Dokumente\" nicht erlaubt.");
    const auto notInView = [](const char* table) {
        return QStringLiteral("Die Tabelle %1 darf in der Ansicht \"Archivierte Dokumente\" nicht verwendet werden.")
            .arg(QLatin1String(table));
    };
    const auto field = [](const char* name) {
        return QStringLiteral("Das Feld \"%1\" darf in einem GoBD-Archiv nicht per SQL-Systemaufgabe geändert werden.")
            .arg(QLatin1String(name));
    };
    const QString table =
        QStringLiteral("Das Dokumentarchiv document darf in einem GoBD-Archiv nicht per SQL-Systemaufgabe geändert "
                       "werden.");
    const auto notAllowed = [](const char* construct) {
        return QStringLiteral("%1 ist nicht zulässig").arg(QLatin1String(construct));
    };
    const QString engineError = QStringLiteral("<engine>");
    struct Case {
        QString sql;
        QString plain;  // empty: runs
        QString gobd;
    };
    const Case cases[] = {
        {QStringLiteral("UPDATE document SET name='neu' WHERE docid=1"), {}, {}},
        {QStringLiteral("UPDATE document SET name=docno, filename=filename WHERE docid=1"), {}, {}},
        {QStringLiteral("UPDATE document SET docno='R-2' WHERE docid=1"), {}, field("docno")},
        {QStringLiteral("UPDATE document SET name='a', \"Project\"='P' WHERE docid=1"), {}, field("Project")},
        {QStringLiteral("UPDATE document SET \"CATEGORY\"='K' WHERE docid=1"), {}, field("CATEGORY")},
        {QStringLiteral("UPDATE document SET name='a', /* x */ docno='R-3' WHERE docid=1"), {}, field("docno")},
        {QStringLiteral("UPDATE document SET name='a', -- x\n receiptdate=NULL WHERE docid=1"), {},
         field("receiptdate")},
        {QStringLiteral("UPDATE document SET document.category='K' WHERE docid=1"), engineError, field("category")},
        {QStringLiteral("UPDATE document SET (name, receiptdate)=('b', NULL) WHERE docid=1"), {}, field("receiptdate")},
        {QStringLiteral("UPDATE \"document\" SET \"name\"='c', `receiptdate`=NULL WHERE docid=1"), {},
         field("receiptdate")},
        {QStringLiteral("WITH d AS (SELECT docid FROM document) UPDATE document SET docno='R-4' WHERE docid=1"), {},
         field("docno")},
        {QStringLiteral("INSERT INTO \"document\" (docid, applname, doctype, name) VALUES (6, 'Datei', 'D', 'q')"), {},
         table},
        {QStringLiteral("DELETE FROM \"document\" WHERE docid=6"), {}, table},
        {QStringLiteral("INSERT INTO document (docid, applname, doctype, name) VALUES (5, 'Datei', 'D', 'neu')"), {},
         table},
        {QStringLiteral("DELETE FROM document WHERE docid=5"), {}, table},
        {QStringLiteral("DELETE FROM document WHERE docid IN (SELECT docid FROM document WHERE docno='X')"), {},
         table},
        {QStringLiteral("SELECT COUNT(*) FROM document"), {}, {}},
        {QStringLiteral("UPDATE document SET nichtda=1"), engineError, engineError},
        {QStringLiteral("UPDATE docarch SET name='x'"), QStringLiteral("UPDATE docarch ist nicht zulässig"),
         QStringLiteral("UPDATE docarch ist nicht zulässig")},
        {QStringLiteral("UPDATE history SET protocol='x'"), notInView("history"), notInView("history")},
        {QStringLiteral("UPDATE document SET name=(SELECT MAX(protocol) FROM history)"), notInView("history"),
         notInView("history")},
        {QStringLiteral("SELECT name FROM document UNION SELECT name FROM docarch"), notInView("docarch"),
         notInView("docarch")},
        {QStringLiteral("DROP TABLE document"), dropped, dropped},
        // The statement's own verb decides, not a verb word within it.
        {QStringLiteral("CREATE TRIGGER t AFTER UPDATE ON document BEGIN DELETE FROM document WHERE 0; "
                        "DELETE FROM docaudit; END"),
         notAllowed("CREATE TRIGGER"), notAllowed("CREATE TRIGGER")},
        {QStringLiteral("CREATE VIEW v AS SELECT * FROM document"), notAllowed("CREATE VIEW"),
         notAllowed("CREATE VIEW")},
        {QStringLiteral("CREATE TABLE kopie AS SELECT * FROM document"), notAllowed("CREATE TABLE"),
         notAllowed("CREATE TABLE")},
        {QStringLiteral("WITH d AS (SELECT docid FROM document) CREATE VIEW w AS SELECT * FROM document"),
         notAllowed("CREATE VIEW"), notAllowed("CREATE VIEW")},
        {QStringLiteral("TRUNCATE TABLE history"), dropped, dropped},
        {QStringLiteral("UPDATE document SET name='x'; DROP TABLE docarch"), second, second},
        {QStringLiteral("UPDATE document SET name='x' WHERE docid=1; UPDATE document SET name='y'"), second, second},
    };
    const QString snapshot = QStringLiteral("SELECT group_concat(docid || name || docno || ifnull(project, '') || "
                                            "ifnull(category, ''), ';') FROM (SELECT * FROM document ORDER BY docid)");
    for (const bool auditProof : {false, true}) {
        if (auditProof)
            t.makeAuditProof();
        for (const Case& c : cases) {
            SCOPED_TRACE((auditProof ? "GoBD: " : "") + c.sql.toStdString());
            const QString expected = auditProof ? c.gobd : c.plain;
            const QString before = t.connection.ExecSQLScalar(snapshot).toString();
            TSqlCommandSysTask task(t.connection, *t.archive, &t.environment);
            task.SetCommandText(c.sql);
            const bool done = task.ExecuteItem();
            if (expected.isEmpty()) {
                EXPECT_TRUE(done) << task.LastError().toStdString();
            } else if (expected == engineError) {
                EXPECT_FALSE(done);
                EXPECT_FALSE(task.LastError().isEmpty());
                EXPECT_EQ(task.MaxTryCount(), 10);
            } else {
                EXPECT_FALSE(done);
                EXPECT_EQ(task.LastError(), expected);
                EXPECT_EQ(task.MaxTryCount(), 0);
                EXPECT_TRUE(t.place.ui.errorLogLines().last().endsWith(expected));
                EXPECT_EQ(t.connection.ExecSQLScalar(snapshot).toString(), before);
            }
        }
    }
    TSqlCommandSysTask empty(t.connection, *t.archive, &t.environment);
    EXPECT_TRUE(empty.ExecuteItem());

    // What the other guards let pass, read as MySQL (names in backticks) and Firebird (names in
    // double quotes) read it. The check needs no server: a connection of the engine that is
    // never opened refuses the same commands, and one that passes fails as not connected.
    struct Spelling {
        TFDEngine engine;
        QChar quote;
    };
    for (const Spelling& spelling : {Spelling{TFDEngine::MySQL, u'`'}, Spelling{TFDEngine::Firebird, u'"'}}) {
        TFDConnection unopened;
        unopened.Params().SetValue(QStringLiteral("DriverID"), DriverIDOfEngine(spelling.engine));
        for (const Case& c : cases) {
            if (!c.plain.isEmpty() && c.plain != engineError)
                continue;
            const QString sql = QString(c.sql).replace(u'"', spelling.quote);
            SCOPED_TRACE(DriverIDOfEngine(spelling.engine).toStdString() + ": " + sql.toStdString());
            TSqlCommandSysTask task(unopened, *t.archive, &t.environment);
            task.SetCommandText(sql);
            EXPECT_FALSE(task.ExecuteItem());
            if (c.gobd.isEmpty() || c.gobd == engineError) {
                EXPECT_EQ(task.MaxTryCount(), 10) << task.LastError().toStdString();
            } else {
                EXPECT_EQ(task.LastError(), c.gobd);
                EXPECT_EQ(task.MaxTryCount(), 0);
            }
        }
    }
}

// The blockchain proof through the installed sender: stored is done, a vanished document is
// done, everything else is tried again with a notice. Without a sender nothing is stored.
TEST_F(SysTaskKinds, BlockchainProofThroughTheSender)
{
    struct Case {
        const char* answer;  // nullptr: raises
        bool documentGone;
        bool done;
    };
    const Case cases[] = {{"TESTNET:4711", false, true}, {"", false, false}, {nullptr, true, true}, {nullptr, false, false}};
    const QString notice = QStringLiteral("Blockchain-Revision konnte nicht ausgeführt werden. ID 1");
    t.place.config.Blockchain = bcnwIxaMainnet;
    t.place.config.BlockchainWebAPI = false;
    t.refreshSettings();
    TBlockchainSysTask unsent(t.connection, *t.archive, &t.environment);
    unsent.SetDocID(1);
    EXPECT_FALSE(unsent.ExecuteItem());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : c.documentGone ? "gone" : "error");
        const qsizetype logBefore = t.place.ui.errorLogLines().size();
        InstallBlockchainSender([&](TBlockchainNetwork network, bool webAPI, int docID, TFDConnection& connection,
                                    const TConfiguration& settings) {
            EXPECT_EQ(&settings, t.environment.Settings.get());
            EXPECT_EQ(network, bcnwIxaMainnet);
            EXPECT_FALSE(webAPI);
            EXPECT_EQ(docID, 1);
            EXPECT_EQ(&connection, &t.connection);
            if (c.answer)
                return QString::fromUtf8(c.answer);
            if (c.documentGone)
                throw EDocumentNotFound(docID);
            throw EZeError(QStringLiteral("Netz nicht erreichbar"));
        });
        const size_t before = t.events.texts(kAppMsgDeferredMessage).size();
        TBlockchainSysTask task(t.connection, *t.archive, &t.environment);
        task.SetDocID(1);
        EXPECT_EQ(task.ExecuteItem(), c.done);
        const std::vector<QString> notices = t.events.texts(kAppMsgDeferredMessage);
        EXPECT_EQ(notices.size(), before + (c.done ? 0 : 1));
        if (!c.done) {
            EXPECT_EQ(notices.back(), notice);
        }
        // The sender's own error goes to the error log.
        const QStringList logged = t.place.ui.errorLogLines().mid(logBefore);
        if (c.answer || c.documentGone)
            EXPECT_TRUE(logged.isEmpty());
        else
            EXPECT_EQ(logged, QStringList{QStringLiteral("TBlockchainSysTask.ExecuteItem: Netz nicht erreichbar")});
    }
}

}  // namespace
}  // namespace zv
