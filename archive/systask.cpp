/*
 * Puts background tasks into the tmpsystask table and carries them out: text recognition, one SQL
 * command, or a blockchain entry for a document. Queuing needs just a connection and an archive;
 * running also needs a TSysTaskEnvironment with clock and settings, and for recognition a document
 * query. CreateSysTaskOfType makes the object for a row's type, ReadFromDataset fills it, and
 * ExecuteItem does the work, answering true when nothing is left to do and false when it failed. A
 * task that sees no sense in another try sets m_maxTryCount to 0, and m_lastError carries a reason
 * on to LogToManyTrials.
 */
#include "archive/systask.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QScopeGuard>
#include <QTimer>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "archive/blockchain_sender.h"
#include "archive/ocr_hooks.h"
#include "archive/systask_thread.h"
#include "archive/update_fti_thread.h"
#include "database/audit_types.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/db_errors.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "database/doc_file_attributes.h"
#include "database/history_writer.h"
#include "database/query_document.h"
#include "database/sql_clauses.h"
#include "database/sql_scanner.h"
#include "foundation/common_helpers.h"
#include "foundation/confirmations.h"
#include "foundation/exceptions.h"
#include "foundation/files/ciphers.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/accounts.h"
#include "foundation/platform/app_event.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

ZV_RESTEXT(rsSysTaskArchivedView, "Archivierte Dokumente");

namespace {

const QString kFileName = QStringLiteral("filename");
const QString kCrLf = QStringLiteral("\r\n");
// The document table, the one table a task's SQL command may touch, and the one it never may.
const QString kDocumentTable = QStringLiteral("document");
const QString kDocArchTable = QStringLiteral("docarch");
// The caller's name that marks the attribute updates of the OCR task.
const QString kOcrCaller = QStringLiteral("[OCR]");
// The highest result of the OCR that counts as done.
constexpr int kOcrLastDone = kOcrPdfFailed;

bool readsFileProperties(TFtiCreateMode mode)
{
    return mode == fcmDbFile || mode == fcmDbAttr;
}

// The file exists and this program could open it for writing alone now.
bool fileIsFree(const QString& fileName)
{
    return QFileInfo(fileName).isFile() && !IsFileReadOnly(fileName) && !IsFileLocked(fileName, true);
}

class SystemClock : public TSysTaskClock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
    void PostLater(int code, int value, int msecs) override
    {
        // The timer is started on the main thread, whose event loop runs it; the caller goes on.
        QCoreApplication* app = QCoreApplication::instance();
        // Without an application object there is no event loop for the timer, and the message is
        // dropped.
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [code, value, msecs] {
                QTimer::singleShot(msecs, QCoreApplication::instance(), [code, value] { PostAppEvent(code, value); });
            },
            Qt::QueuedConnection);
    }
};

TSqlDialect dialectOf(TFDEngine engine)
{
    switch (engine) {
    case TFDEngine::MySQL:
        return TSqlDialect::MySQL;
    case TFDEngine::Firebird:
        return TSqlDialect::Firebird;
    case TFDEngine::SQLite: case TFDEngine::MSSQL: case TFDEngine::MSAccess: case TFDEngine::Unknown:
        return TSqlDialect::Standard;
    }
    return TSqlDialect::Standard;
}

// A quoted token is a name even when it reads like a keyword, so a column called "set" in quotes
// does not count as SET.
bool isWord(const TSqlToken& token, const char* word)
{
    return !token.quoted && token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isAnyWord(const TSqlToken& token, std::initializer_list<const char*> words)
{
    for (const char* word : words)
        if (isWord(token, word))
            return true;
    return false;
}

// A quoted value is taken for a name as well, so a column written in quotes is not overlooked.
bool isName(const TSqlToken& token)
{
    return token.kind == TSqlTokenKind::FieldName || token.kind == TSqlTokenKind::TableName ||
           (token.kind == TSqlTokenKind::Value && token.quoted);
}

// The columns an UPDATE sets, read on from its verb: the names before each "=" of its SET list
// (also a bracketed list of names), without quotes and table prefix.
QStringList updatedColumns(TSqlScanner& scanner)
{
    TSqlToken t = scanner.NextSignificant();
    while (t.kind != TSqlTokenKind::End && !(t.depth == 0 && isWord(t, "SET")))
        t = scanner.NextSignificant();
    QStringList columns;
    // `target` is true while the names before an "=" are read. For "SET a=b+1, t.c=2" it takes a,
    // goes false at "=", so b is skipped, and true again after the comma, so t.c is read and
    // stored as c. In "(a,b)=(...)" the first bracket is read with `target` still true, so both
    // names are taken.
    bool target = true;
    for (t = scanner.NextSignificant(); t.kind != TSqlTokenKind::End; t = scanner.NextSignificant()) {
        if (t.depth == 0 && (t.kind == TSqlTokenKind::Clause || isAnyWord(t, {"FROM", "RETURNING", "OUTPUT", "LIMIT"})))
            break;
        if (t.depth == 0 && t.afterComma)
            target = true;
        if (!target)
            continue;
        if (t.depth == 0 && t.kind == TSqlTokenKind::Compare) {
            target = false;
            continue;
        }
        if (isName(t)) {
            const QString name = scanner.ReadQualifiedName(t);
            columns << name.mid(name.lastIndexOf(u'.') + 1);
        }
    }
    return columns;
}

}  // namespace

TSysTaskClock& SystemSysTaskClock()
{
    static SystemClock clock;
    return clock;
}

// The settings are a snapshot, so a task works with the same values throughout even if the
// configuration changes during its run. DocumentQuery is left unset and must be supplied before a
// TOcrSysTask runs. The environment points to `clock`, which has to live as long.
TSysTaskEnvironment SysTaskEnvironmentOf(TArchiveDB& archive, TSysTaskClock& clock)
{
    TSysTaskEnvironment environment;
    environment.Clock = &clock;
    const TConfiguration* config = Configuration();
    environment.Settings = config ? config->Snapshot() : std::make_shared<const TConfiguration>();
    environment.FtiEngine = archive.FullTextRetrieval().FtiEngine();
    environment.GuidType = archive.GuidType();
    return environment;
}

QString DefaultSysTaskOwner()
{
    const TProcessIdentity& identity = ProcessIdentity();
    return (identity.DomainUserName + u'@' + identity.WinComputerName).left(kSysTaskOwnerLength);
}

// ---------------------------------------------------------------- TCustomSysTask

TCustomSysTask::TCustomSysTask(TFDConnection& connection, TArchiveDB& archive, const TSysTaskEnvironment* environment)
    : m_connection(connection), m_archive(archive), m_environment(environment),
      m_taskDate(environment && environment->Clock ? environment->Clock->Now() : QDateTime::currentDateTime()),
      m_ownerName(DefaultSysTaskOwner())
{
}

TCustomSysTask::~TCustomSysTask() = default;

// The base class serves for writing rows, as in WriteSysTaskRow; a task that is to run needs a
// derived class.
bool TCustomSysTask::ExecuteItem()
{
    throw EZeError(QStringLiteral("TCustomSysTask.ExecuteItem: invalid"));
}

// Expects the dataset to stand on a row. The owner is not read and stays as set. For recognition
// the protection does not come from here but from CreateSysTaskOfType, which unpacks type and
// value1 itself.
void TCustomSysTask::ReadFromDataset(TDataSet& dataSet)
{
    m_docID = dataSet.FieldByName(QStringLiteral("docid")).AsInteger();
    m_type = dataSet.FieldByName(QStringLiteral("tasktype")).AsInteger();
    m_guid = dataSet.FieldByName(QStringLiteral("tblguid")).AsString();
    m_taskDate = dataSet.FieldByName(QStringLiteral("taskdate")).AsDateTime();
    m_tryCount = dataSet.FieldByName(QStringLiteral("trycount")).AsInteger();
    m_value1 = dataSet.FieldByName(QStringLiteral("value1")).AsString();
    m_valueI = dataSet.FieldByName(QStringLiteral("valuei")).AsInteger();
}

void TCustomSysTask::AddToTaskList()
{
    InsertTask(m_value1, m_valueI);
}

void TCustomSysTask::SetOwnerName(const QString& ownerName)
{
    m_ownerName = ownerName.left(kSysTaskOwnerLength);
}

// Each call makes a new guid, so queuing one object twice gives two rows. The values and the field
// types are two parallel lists in the order of the parameters; trycount is no parameter and starts
// as a literal 0.
void TCustomSysTask::InsertTask(const QString& value1, int valueI)
{
    m_guid = NewGuidText(false);
    const QDateTime now =
        m_environment && m_environment->Clock ? m_environment->Clock->Now() : QDateTime::currentDateTime();
    // The owner comes from settings and macro parameters: it is bound like every other value.
    m_connection.ExecSQL(
        QStringLiteral("INSERT INTO tmpsystask (tblguid,docid,tasktype,taskdate,value1,valuei,createdate,trycount,"
                       "ownername) VALUES (:parTblGuid,:parDocID,:parTaskType,:ParamTaskDate,:ParamValue1,"
                       ":parValueI,:ParamCreateDate,0,:parOwnerName)"),
        {m_guid, m_docID, m_type, m_taskDate, value1, valueI, now, m_ownerName},
        {ftWideString, ftInteger, ftSmallint, ftDateTime, ftWideString, ftInteger, ftDateTime, ftWideString});
}

// A task that is just queued gets by without an environment, so its absence shows up here, at the
// first use during a run.
const TSysTaskEnvironment& TCustomSysTask::Environment() const
{
    if (!m_environment || !m_environment->Clock || !m_environment->Settings)
        throw EZeError(QStringLiteral("TCustomSysTask.Environment: invalid"));
    return *m_environment;
}

void TCustomSysTask::PostNotice(const QString& text)
{
    PostAppEvent(kAppMsgDeferredMessage, text);
}

// Lets no exception out, as it reports a failure that has already happened: a problem while
// writing, a missing environment included, ends in a beep. The error log is written first, so that
// it holds the text even if the history cannot be written.
void TCustomSysTask::LogToManyTrials()
{
    try {
        const QString text = QStringLiteral("TCustomSysTask.LogToManyTrials: ") + QString::number(m_type);
        // The error of the last run, where the task kept one, tells the administrator why.
        WriteErrorLog(m_lastError.isEmpty() ? text : text + QStringLiteral("  ") + m_lastError);
        if (m_docID <= 0)
            return;
        THistoryWriter writer(&m_connection, dbcatDocument);
        writer.SetGuidType(Environment().GuidType);
        writer.WriteProtocolOrRaise(DocIDToGuid(m_docID), text, jtError);
    } catch (...) {
        Beep();
    }
}

// ---------------------------------------------------------------- TOcrSysTask

void QueueOcrTask(TArchiveDB& archive, int docID, const QDateTime& taskDate, bool protectPDF,
                  const TConfiguration& config)
{
    TOcrSysTask task(archive.Connection(), archive);
    task.SetDocID(docID);
    task.SetTaskDate(taskDate);
    if (!config.OcrTaskOwner.isEmpty())
        task.SetOwnerName(config.OcrTaskOwner);
    // An enabled user signature turns the wish for protection into signing; otherwise the PDF is
    // to be encrypted, without further data in the row.
    if (protectPDF) {
        const TSignatureUserOptions& signature = config.UserSignatureOptions;
        if (signature.Enabled)
            task.SetDocumentProtection(dpmSign, signature.PfxFileName, signature.PfxPwEncr);
        else
            task.SetDocumentProtection(dpmEncrypt, QString(), QString());
    }
    task.AddToTaskList();
}

TOcrSysTask::TOcrSysTask(TFDConnection& connection, TArchiveDB& archive, const TSysTaskEnvironment* environment)
    : TCustomSysTask(connection, archive, environment),
      m_ftiEngine(environment ? environment->FtiEngine : archive.FullTextRetrieval().FtiEngine())
{
    m_type = kSysTaskOcr;
}

// The mode is also expressed in m_type because a queued row has no other column for it;
// CreateSysTaskOfType reads it back from the type.
void TOcrSysTask::SetDocumentProtection(TDocProtectionMode mode, const QString& pfxFileName,
                                        const QString& pfxPwEncr)
{
    m_protectPDF = mode;
    m_pfxFileName = pfxFileName;
    m_pfxPwEncr = pfxPwEncr;
    switch (mode) {
    case dpmUnknown:
    case dpmNone:
        m_type = kSysTaskOcr;
        break;
    case dpmEncrypt:
        m_type = kSysTaskOcrEncrypt;
        break;
    case dpmSign:
        m_type = kSysTaskOcrSign;
        break;
    }
}

void TOcrSysTask::AddToTaskList()
{
    // File name and encrypted password share value1, as in "a.pfx,XYZ"; CreateSysTaskOfType
    // divides them at the first comma.
    const bool certificate = !m_pfxFileName.isEmpty() || !m_pfxPwEncr.isEmpty();
    InsertTask(certificate ? m_pfxFileName + u',' + m_pfxPwEncr : QString(), m_valueI);
}

bool TOcrSysTask::ExecuteItem()
{
    const TSysTaskEnvironment& environment = Environment();
    if (!environment.DocumentQuery)
        throw EZeError(QStringLiteral("TOcrSysTask.ExecuteItem: invalid"));
    TFDQueryDocument& query = *environment.DocumentQuery;
    m_ftiWordList.clear();
    query.Close();
    query.Open(QStringLiteral("SELECT * FROM document WHERE docid=") + QString::number(m_docID));
    // The query belongs to the environment and outlives this run, so it is closed on every way
    // out, exceptions included.
    const auto closeQuery = qScopeGuard([&query] { query.Close(); });
    // The document was deleted meanwhile: nothing left to do.
    if (query.IsEmpty())
        return true;

    const QString fileName = query.FieldByName(kFileName).AsString();
    const bool auditProof = m_archive.WormMode() == wormAuditProof;
    // The content hash when the audit trail was asked (in an audit-proof archive only).
    QString auditHash;
    // Also fills auditHash, the state before recognition, which the audit row below needs as the
    // old hash.
    if (!fileMayBeRecognised(query, fileName, auditHash))
        return false;

    const TConfiguration& settings = *environment.Settings;
    const bool protects = m_protectPDF == dpmEncrypt || m_protectPDF == dpmSign;
    bool done = false;
    bool changed = false;
    try {
        const int result = ExecuteOcrToFile(fileName, true, QString(), QString(), m_guid, environment.Settings.get());
        // A run can be done without having changed the file. Then the history, the recognition's
        // audit row and the index are left alone, while a requested protection still follows.
        done = result >= kOcrDone && result <= kOcrLastDone;
        changed = result == kOcrDone || result == kOcrPartlyDone;
        QString newHash;
        // Protocol and audit rows are keyed by the document's number: a row without one gets none.
        const bool numbered = m_docID > 0;
        if (changed) {
            // This hash describes the file after recognition and before protection. It is the new
            // state in the recognition's audit row and the old state in the one for signing or
            // encrypting, so the rows form a chain: auditHash to newHash to the final hash.
            newHash = FileMD5Hex(fileName);
            if (numbered) {
                THistoryWriter writer(&m_connection, dbcatDocument);
                writer.SetGuidType(environment.GuidType);
                writer.WriteProtocolRegardless(DocIDToGuid(m_docID),
                                               LoadResString(rsSysTaskOcrDone) + QStringLiteral(" (SysTask)"),
                                               jtFileModified, newHash);
            }
            if (auditProof && numbered)
                THistoryWriter::WriteDocAuditRecord(m_connection, wormAuditProof, m_docID, adlOCR, fileName, newHash,
                                                    auditHash, QString(), QString(), QString(), 0);
            // The words are gathered while the file is still unprotected. With protection to come,
            // the attributes wait for the call further down, since protecting changes the file
            // once more.
            addDocToFTI(query, !protects);
        }
        if (done && protects) {
            if (newHash.isEmpty())
                newHash = FileMD5Hex(fileName);
            // A failed protection is reported by notice and log, but `done` stays true and the
            // attributes are still brought up to date.
            if (protectFile(fileName)) {
                if (auditProof && numbered)
                    THistoryWriter::WriteDocAuditRecord(m_connection, wormAuditProof, m_docID,
                                                        m_protectPDF == dpmSign ? adlSign : adlCrypt, fileName,
                                                        FileMD5Hex(fileName), newHash, QString(), QString(),
                                                        QString(), 0);
            } else {
                PostNotice(SafeFormat(LoadResString(rsSysTaskNotProtected), {fileName}));
                LogToManyTrials();
            }
            UpdateAttributesFromFile(query, readsFileProperties(settings.FtiMode), kOcrCaller, QString(),
                                     environment.Settings);
        }
    } catch (const std::exception& e) {
        m_ftiWordList.clear();
        PostNotice(ErrorMessageOf(e));
        return false;
    }

    if (changed && !m_ftiWordList.empty()) {
        // One lock covers the whole group, so that no other thread's items come between the
        // removal of the document's old words and the new ones. The items are moved out, and
        // clear() then removes the emptied pointers.
        TUpdateFtiList::Locked locked = m_archive.FullTextRetrieval().UpdateFtiList().LockList();
        for (std::unique_ptr<TUpdateFtiItem>& item : m_ftiWordList)
            locked.items().push_back(std::move(item));
    }
    m_ftiWordList.clear();
    return done;
}

// Returns true when the file can be worked on now: it must be writable and unlocked, and in an
// audit-proof archive its content must agree with the trail. An obstacle gives a notice and then a
// second look, because a blocked file may be free again by then.
bool TOcrSysTask::fileMayBeRecognised(TFDQueryDocument& query, const QString& fileName, QString& auditHash)
{
    const bool auditProof = m_archive.WormMode() == wormAuditProof;
    const QString refusal = SafeFormat(LoadResString(rsDocModificationRefused), {QStringLiteral("OCR")});
    const auto auditVouches = [&] {
        // The content has to match two records at once, the hash in the document row and the
        // newest state in the audit trail. auditHash is filled even when they disagree.
        auditHash = GetDocContentHash(query, false);
        return auditHash == query.FieldByName(QStringLiteral("filehashmd5")).AsString() &&
               auditHash == NewestFileStateAuditHash(m_connection, m_docID);
    };
    const auto postOcrNotice = [&fileName](const QString& message) {
        PostNotice(SafeFormat(LoadResString(rsFtiCouldNotRun), {QStringLiteral("{icon:2}\"OCR: ") + fileName + u'"'}) +
                   kCrLf + message);
    };

    bool auditRefused = false;
    QString message;
    if (QFileInfo(fileName).isFile()) {
        if (IsFileReadOnly(fileName)) {
            message = SafeFormat(LoadResString(rsSysTaskFileReadOnly), {QFileInfo(fileName).fileName()});
            // On the first try a read-only file may still be released; from the second on, no
            // further try is wanted.
            if (m_tryCount > 0)
                m_maxTryCount = 0;
        } else if (IsFileLocked(fileName, true)) {
            message = LoadResString(rsCloseFileIfOpen);
        } else if (auditProof && !auditVouches()) {
            auditRefused = true;
            m_maxTryCount = 0;
            message = refusal;
        } else {
            return true;
        }
    } else if (m_tryCount == 1) {
        // Said at one try count alone, so a file that stays missing does not bring a notice with
        // each try. At the other counts the message is empty and the method ends silently.
        message = SafeFormat(LoadResString(rsSysTaskNotFound), {LoadResString(rsSysTaskFile)});
    }
    if (message.isEmpty())
        return false;
    postOcrNotice(message);
    Environment().Clock->PostLater(kAppMsgHideBalloon, 0, kSysTaskNoticeMs);
    // A second look: the user may have closed or brought back the file meanwhile. The first look
    // did not get as far as the audit trail then, so it is asked now.
    if (auditRefused || !fileIsFree(fileName))
        return false;
    if (auditProof && !auditVouches()) {
        m_maxTryCount = 0;
        postOcrNotice(refusal);
        return false;
    }
    return true;
}

// The two hooks report success differently, 0 for encrypting and true for signing; both become
// true here.
bool TOcrSysTask::protectFile(const QString& fileName)
{
    const TDocFileHooks& hooks = DocFileHooks();
    try {
        if (m_protectPDF == dpmEncrypt)
            return hooks.ProtectPdfFile(fileName, QStringList(), false) == 0;
        return hooks.SignPdfFile(fileName, m_pfxFileName, DecryptText(m_pfxPwEncr), TPdfSignOptions());
    } catch (const std::exception& e) {
        // A signature's message could name the certificate's password; its failure is reported
        // without it.
        if (m_protectPDF == dpmEncrypt)
            WriteErrorLog(QStringLiteral("TOcrSysTask.ExecuteItem: ") + ErrorMessageOf(e));
        return false;
    }
}

// Gathers text from the file's properties and content and passes it on in the form the index
// engine needs: for ftieClient as word items in m_ftiWordList, which ExecuteItem hands over at the
// end, for the SQL engines at once into the document row.
void TOcrSysTask::addDocToFTI(TFDQueryDocument& query, bool updateAttributes)
{
    const TSysTaskEnvironment& environment = Environment();
    const TConfiguration& settings = *environment.Settings;
    const TFtiWordSettings wordSettings = TFtiWordSettings::Of(&settings);
    const TFtiCreateMode mode = settings.FtiMode;
    const QString fileName = query.FieldByName(kFileName).AsString();
    QString text;
    if (readsFileProperties(mode))
        TFullTextRetrieval::GetFilePropertiesText(fileName, text, false, wordSettings);
    if (mode == fcmDbFile && !TFullTextRetrieval::IgnoreDocFile(fileName, wordSettings)) {
        try {
            // If extracted text of the document exists, its words are taken instead of reading the
            // document. `text` then becomes a list of words that already holds those from the
            // properties.
            if (QFileInfo::exists(ExtractedTextFileName(fileName, false))) {
                QString wordList = QStringLiteral(".");
                TFullTextRetrieval::GetKeyWordsFromString(text, wordList, kwuUpdate, nullptr, wordSettings);
                TFullTextRetrieval::AddSidecarWords(fileName, wordList, wordSettings);
                text = wordList;
            } else if (QFileInfo(fileName).isFile()) {
                DocFileHooks().GetDocumentFileText(fileName, text, true, environment.Settings);
            }
        } catch (const std::exception& e) {
            WriteErrorLog(SafeFormat(LoadResString(rsFileNotIndexed), {fileName}) + u' ' + ErrorMessageOf(e));
        }
    }
    // Stands before the check for fcmNone, because the attributes of the document are kept up to
    // date even without an index.
    if (updateAttributes)
        UpdateAttributesFromFile(query, readsFileProperties(mode), kOcrCaller, QString(), environment.Settings);
    // Without an index the words go nowhere.
    if (mode == fcmNone)
        return;
    switch (m_ftiEngine) {
    case ftieClient: {
        QString wordList = QStringLiteral(".");
        TFullTextRetrieval::AddFieldWords(query, wordList, wordSettings);
        TFullTextRetrieval::GetKeyWordsFromString(text, wordList, kwuUpdate, nullptr, wordSettings);
        // The list is words between dots, begun with a single dot: ".rechnung.2024." gives
        // "rechnung" and "2024". The empty part after the last dot is skipped.
        const QStringList words = wordList.mid(1).split(u'.', Qt::SkipEmptyParts);
        if (words.isEmpty())
            return;
        // The removal goes ahead of the new words, so that they replace the old ones instead of
        // being taken out with them.
        m_ftiWordList.push_back(std::make_unique<TUpdateFtiItem>(m_docID, true, QString(), ufmDelDoc));
        for (const QString& word : words)
            m_ftiWordList.push_back(std::make_unique<TUpdateFtiItem>(m_docID, true, word, ufmAddWord));
        break;
    }
    case ftieSQLite:
    case ftieSqlEngine:
        if (m_docID <= 0) {
            ShowErrorMessage(LoadResString(rsDbInternalError) + QStringLiteral(" docid=") + QString::number(m_docID),
                             QString(), 0, true);
            break;
        }
        m_connection.ExecSQL(SafeFormat(QStringLiteral("UPDATE %s SET %s=:padValue  WHERE %s=:parDocID"),
                                        {kDocumentTable, QStringLiteral("contenttext"), QStringLiteral("docid")}),
                             {text.trimmed(), m_docID}, {ftWideMemo, ftInteger});
        break;
    }
}

// ---------------------------------------------------------------- TSqlCommandSysTask

TSqlCommandSysTask::TSqlCommandSysTask(TFDConnection& connection, TArchiveDB& archive,
                                       const TSysTaskEnvironment* environment)
    : TCustomSysTask(connection, archive, environment)
{
    m_type = kSysTaskSqlCommand;
}

// The command travels in value1: read from there here, written back there by AddToTaskList.
void TSqlCommandSysTask::ReadFromDataset(TDataSet& dataSet)
{
    TCustomSysTask::ReadFromDataset(dataSet);
    m_commandText = m_value1;
}

void TSqlCommandSysTask::AddToTaskList()
{
    InsertTask(m_commandText, m_valueI);
}

bool TSqlCommandSysTask::ExecuteItem()
{
    if (m_commandText.trimmed().isEmpty())
        return true;
    try {
        checkCommand(m_commandText);
    } catch (const EZeError& refusal) {
        m_lastError = refusal.message();
        // A refused command would be refused again, so no further try is wanted. An error from the
        // database below leaves m_maxTryCount alone, because its cause may pass, such as a lock
        // held by another user.
        m_maxTryCount = 0;
        WriteErrorLog(QStringLiteral("TSqlCommandSysTask.ExecuteItem: ") + m_lastError);
        return false;
    }
    try {
        m_connection.ExecSQL(m_commandText);
    } catch (const std::exception& e) {
        m_lastError = ErrorMessageOf(e);
        return false;
    }
    return true;
}

// Raises EZeError for a command that may not run and returns silently otherwise. The checks go
// from coarse to fine: a single statement, nothing marked as a drop, access to the document table
// alone, one of four verbs, and then the stricter rules of an audit-proof archive.
void TSqlCommandSysTask::checkCommand(const QString& command) const
{
    // The row is shared and editable by every workstation, so its command gets the guard of
    // the macro language's SQL command and more: every statement, not only DELETE and UPDATE.
    const TFDEngine engine = m_connection.Engine();
    const std::vector<TSqlStatement> statements = PreprocessSql(command, engine);
    if (statements.size() > 1)
        throw EZeError(LoadResString(rsSqlSecondStatement));
    if (ScanSqlForDestructive(command).drop)
        throw EZeError(LoadResString(rsNotAllowedInArchiveView));
    CheckSqlTableAccess(command, kDocumentTable, LoadResString(rsSysTaskArchivedView), kDocArchTable, false);
    if (statements.empty())
        return;
    // The guard judges a statement by the tables it reads and writes. A statement of any other
    // kind than these four (a trigger, a view, a table made from a query) acts beyond that
    // reading, even where a verb word of the four stands inside it.
    const TSqlDialect dialect = dialectOf(engine);
    const QString& statement = statements.front().text;
    const TSqlStatementKind kind = ReadSqlStatementKind(statement, dialect);
    static const QStringList kTaskVerbs{QStringLiteral("SELECT"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                                        QStringLiteral("DELETE")};
    if (!kind.verb.isEmpty() && !kTaskVerbs.contains(kind.verb))
        throw EZeError(SafeFormat(LoadResString(rsSqlNotAllowed), {kind.construct}));
    if (m_archive.WormMode() != wormAuditProof)
        return;
    // In an audit-proof archive the posting handlers write the audit rows of a document; a
    // statement on the table passes them by, so it may neither add nor remove a document nor
    // change what the audit trail records.
    const QString goBD = LoadResString(rsWormGoBD);
    if (kind.verb == u"UPDATE") {
        // Scanning starts at the verb, so that whatever stands before it, such as a WITH part, is
        // not mistaken for the SET list. One revision field among the columns refuses the whole
        // command.
        TSqlScanner scanner(statement.mid(kind.verbStart), dialect);
        for (const QString& column : updatedColumns(scanner))
            if (TArchiveDB::IsRevisionField(column))
                throw EZeError(SafeFormat(LoadResString(rsSysTaskRevisionFieldRefused), {column, goBD}));
    } else if (kind.verb == u"INSERT" || kind.verb == u"DELETE") {
        throw EZeError(SafeFormat(LoadResString(rsSysTaskDocTableRefused), {kDocumentTable, goBD}));
    }
}

// ---------------------------------------------------------------- TBlockchainSysTask

TBlockchainSysTask::TBlockchainSysTask(TFDConnection& connection, TArchiveDB& archive,
                                       const TSysTaskEnvironment* environment)
    : TCustomSysTask(connection, archive, environment)
{
    m_type = kSysTaskBlockchain;
}

// An empty answer from SendToBlockchain counts as failure and shares its notice with the
// exceptions, which are logged as well. A document that no longer exists ends the task as done,
// since there is nothing to send.
bool TBlockchainSysTask::ExecuteItem()
{
    const TConfiguration& settings = *Environment().Settings;
    try {
        if (!SendToBlockchain(settings.Blockchain, settings.BlockchainWebAPI, m_docID, m_connection, settings).isEmpty())
            return true;
    } catch (const EDocumentNotFound&) {
        return true;
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("TBlockchainSysTask.ExecuteItem: ") + ErrorMessageOf(e));
    }
    PostNotice(SafeFormat(LoadResString(rsFtiCouldNotRun), {LoadResString(rsSysTaskBlockchainRevision)}) +
               QStringLiteral(" ID ") + QString::number(m_docID));
    return false;
}

// ---------------------------------------------------------------- making and queuing tasks

std::unique_ptr<TCustomSysTask> CreateSysTaskOfType(int type, const QString& value1, TFDConnection& connection,
                                                    TArchiveDB& archive, const TSysTaskEnvironment& environment)
{
    // The environment is passed by address and kept by the task, so it has to outlive it. An
    // unknown type gives null, which the caller must check for.
    switch (type) {
    case kSysTaskOcr:
    case kSysTaskOcrEncrypt:
    case kSysTaskOcrSign: {
        auto task = std::make_unique<TOcrSysTask>(connection, archive, &environment);
        if (type == kSysTaskOcrEncrypt) {
            task->SetDocumentProtection(dpmEncrypt, QString(), QString());
        } else if (type == kSysTaskOcrSign) {
            // "a.pfx,XYZ" gives the file "a.pfx" and the encrypted password "XYZ". Without a comma
            // the whole text is the file name and the password stays empty.
            const qsizetype comma = value1.indexOf(u',');
            task->SetDocumentProtection(dpmSign, comma < 0 ? value1 : value1.left(comma),
                                        comma < 0 ? QString() : value1.mid(comma + 1));
        }
        return task;
    }
    case kSysTaskSqlCommand:
        // value1 is not needed here: the command arrives with ReadFromDataset.
        return std::make_unique<TSqlCommandSysTask>(connection, archive, &environment);
    case kSysTaskBlockchain:
        return std::make_unique<TBlockchainSysTask>(connection, archive, &environment);
    default:
        return nullptr;
    }
}

// Writes a row of whatever type through the base class, so value1 must already have the form the
// type expects, for example file and password joined by a comma for signing. An invalid date
// leaves the time of the call in place, an empty owner the default one.
void WriteSysTaskRow(TArchiveDB& archive, const TSysTaskRequest& request)
{
    TCustomSysTask task(archive.Connection(), archive);
    task.SetValue1(request.value1);
    task.SetValueI(request.valueI);
    task.SetDocID(request.docID);
    if (request.taskDate.isValid())
        task.SetTaskDate(request.taskDate);
    if (!request.ownerName.isEmpty())
        task.SetOwnerName(request.ownerName);
    task.SetType(request.type);
    task.AddToTaskList();
}

}  // namespace zv
