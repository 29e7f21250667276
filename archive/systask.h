#pragma once

// The queued system tasks of an archive: the row of "tmpsystask" that names a task, how a task
// is queued, and what each kind does when the task thread runs it (OCR of a document file with
// an optional protection of the resulting PDF, a deferred SQL command, the blockchain proof).
//
// Thread rule: a task is made, queued and run on one thread with the connection it is given:
// AddToTaskList on the main thread on the archive's connection, ReadFromDataset, ExecuteItem and
// LogToManyTrials on the task thread on its own connection.

#include <exception>
#include <memory>
#include <vector>

#include <QDateTime>
#include <QString>

#include "archive/fti_update_queue.h"
#include "archive/fulltext_retrieval.h"
#include "database/dataaccess/data_types.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"

namespace zv {

class TArchiveDB;
class TDataSet;
class TFDConnection;
class TFDQueryDocument;
struct TSysTaskRequest;

ZV_RESTEXT(rsSysTaskFileReadOnly, "Die Datei \"%s\" ist schreibgeschützt.");
ZV_RESTEXT(rsSysTaskNotFound, "%s wurde nicht gefunden.");
ZV_RESTEXT(rsSysTaskFile, "Datei");
ZV_RESTEXT(rsSysTaskOcrDone, "OCR ausgeführt");
ZV_RESTEXT(rsSysTaskNotProtected, "Dokument \"%s\" konnte nicht geschützt werden.");
ZV_RESTEXT(rsSysTaskBlockchainRevision, "Blockchain-Revision");
ZV_RESTEXT(rsSysTaskRevisionFieldRefused,
           "Das Feld \"%0:s\" darf in einem %1:s-Archiv nicht per SQL-Systemaufgabe geändert werden.");
ZV_RESTEXT(rsSysTaskDocTableRefused,
           "Das Dokumentarchiv %0:s darf in einem %1:s-Archiv nicht per SQL-Systemaufgabe geändert werden.");

// The kinds of task ("tasktype").
inline constexpr int kSysTaskOcr = 1100;
inline constexpr int kSysTaskOcrEncrypt = 1101;
inline constexpr int kSysTaskOcrSign = 1102;
inline constexpr int kSysTaskSqlCommand = 1200;
inline constexpr int kSysTaskBlockchain = 1300;

// How often a failed task runs again: the first run and this many more.
inline constexpr int kSysTaskMaxTryCount = 10;
// The longest owner name a row keeps.
inline constexpr int kSysTaskOwnerLength = 254;
// How long a notice of the OCR task stays before the main window is told to close it.
inline constexpr int kSysTaskNoticeMs = 30000;

// The time of the task thread and the posts it makes later; tests give a clock of their own so
// that the look and the run can be driven without waiting.
class TSysTaskClock {
public:
    virtual ~TSysTaskClock() = default;
    // Now.
    virtual QDateTime Now() const = 0;
    // Posts the application event (code and value) to the main window after msecs, without
    // holding the caller. Any thread.
    virtual void PostLater(int code, int value, int msecs) = 0;
};

// The system's clock; a later post runs from a timer started on the main thread. Any thread.
TSysTaskClock& SystemSysTaskClock();

// What a task reads on the task thread besides its connection: taken on the main thread when
// the task thread is made, so that the thread reads no setting of the running configuration.
struct TSysTaskEnvironment {
    TSysTaskClock* Clock = nullptr;
    // Never null.
    TConfigurationSnapshot Settings;
    // The archive's full-text technique.
    TFtiEngine FtiEngine = ftieClient;
    // The type of the protocol's GUID columns on the archive's engine.
    TFieldType GuidType = ftUnknown;
    // The OCR task's document query, on the task's connection; the archive's posting handlers
    // are not on it. Null where no OCR task runs.
    TFDQueryDocument* DocumentQuery = nullptr;
};

// The environment of the open archive with the clock (its snapshot of the configuration, or the
// defaults without one). Main thread.
TSysTaskEnvironment SysTaskEnvironmentOf(TArchiveDB& archive, TSysTaskClock& clock);

// The owner of a task queued without one: the user (with its domain when one is known), "@" and
// the computer, cut to 254 characters.
QString DefaultSysTaskOwner();

// A queued task: the values of its row and what is common to every kind. A task made on the
// main thread only writes its row; a task that runs needs the environment.
class TCustomSysTask {
public:
    // The values of a new task: no kind, no document (-1), due now, 10 runs after the first,
    // the default owner.
    TCustomSysTask(TFDConnection& connection, TArchiveDB& archive, const TSysTaskEnvironment* environment = nullptr);
    virtual ~TCustomSysTask();
    TCustomSysTask(const TCustomSysTask&) = delete;
    TCustomSysTask& operator=(const TCustomSysTask&) = delete;

    // Runs the task on the task thread; true when it is done. A failed run is reported through
    // the result where it can be; the kinds' own errors may raise. The base has no work and
    // raises "TCustomSysTask.ExecuteItem: invalid".
    virtual bool ExecuteItem();
    // Takes "docid", "tasktype", "tblguid", "taskdate", "trycount", "value1" and "valuei" of the
    // dataset's current row. The data layer's errors pass on.
    virtual void ReadFromDataset(TDataSet& dataSet);
    // Writes the task as a new row (InsertTask with the kind's values). Database errors pass on.
    virtual void AddToTaskList();
    // The task is given up: "TCustomSysTask.LogToManyTrials: " and the kind to the error log
    // (followed by two blanks and the last error where the task kept one) and, for a document,
    // the same text without the error as an important protocol entry of type jtError on the
    // task's connection. A failure only beeps.
    void LogToManyTrials();

    int Type() const { return m_type; }
    void SetType(int type) { m_type = type; }
    const QString& GUID() const { return m_guid; }
    int DocID() const { return m_docID; }
    void SetDocID(int docID) { m_docID = docID; }
    const QDateTime& TaskDate() const { return m_taskDate; }
    void SetTaskDate(const QDateTime& taskDate) { m_taskDate = taskDate; }
    const QString& OwnerName() const { return m_ownerName; }
    // Keeps the first 254 characters.
    void SetOwnerName(const QString& ownerName);
    const QString& Value1() const { return m_value1; }
    void SetValue1(const QString& value1) { m_value1 = value1; }
    int ValueI() const { return m_valueI; }
    void SetValueI(int valueI) { m_valueI = valueI; }
    // How many failed runs the task allows before it is given up; 0: no further run.
    int MaxTryCount() const { return m_maxTryCount; }
    // The failed runs so far, as read from the row.
    int TryCount() const { return m_tryCount; }
    // The error of a failed SQL command, or the refusal of one.
    const QString& LastError() const { return m_lastError; }

protected:
    // Writes the row on the task's connection with a new GUID: document, kind, due date, the
    // values, now as creation date, no failed run and the owner, every value bound.
    void InsertTask(const QString& value1, int valueI);
    // The environment of a running task; raises "<class>: invalid" without one.
    const TSysTaskEnvironment& Environment() const;
    // Posts the text as a deferred message to the main window.
    static void PostNotice(const QString& text);

    TFDConnection& m_connection;
    TArchiveDB& m_archive;
    const TSysTaskEnvironment* m_environment;
    int m_type = 0;
    QString m_guid;
    int m_docID = -1;
    QString m_value1;
    int m_valueI = 0;
    int m_maxTryCount = kSysTaskMaxTryCount;
    int m_tryCount = 0;
    QDateTime m_taskDate;
    QString m_ownerName;
    QString m_lastError;
};

// OCR of the document's file, then, when asked, its encryption or signature.
class TOcrSysTask : public TCustomSysTask {
public:
    // Kind 1100, the archive's full-text technique, no protection.
    TOcrSysTask(TFDConnection& connection, TArchiveDB& archive, const TSysTaskEnvironment* environment = nullptr);

    // The protection that follows the OCR and its kind: dpmNone 1100, dpmEncrypt 1101, dpmSign
    // 1102 with the certificate file and its password in the program's enciphered form, which
    // is passed on as it stands and never logged.
    void SetDocumentProtection(TDocProtectionMode mode, const QString& pfxFileName, const QString& pfxPwEncr);
    TDocProtectionMode ProtectPDF() const { return m_protectPDF; }
    const QString& PfxFileName() const { return m_pfxFileName; }
    const QString& PfxPwEncr() const { return m_pfxPwEncr; }

    // The OCR of the document's file on the environment's document query. Done at once when the
    // document is gone. A read-only, locked or missing file, and in an audit-proof archive a
    // file the audit trail does not vouch for, is not done (posting a notice where the file
    // has one; no further run for a read-only file from the second run on and for a refused
    // audit check). The OCR's results 0 to 3 are done; a changed file gets its protocol entry,
    // in GoBD mode its audit row, and its words for the index; the protection follows, and its
    // failure is posted and logged while the task counts as done (the error an encryption
    // raises is logged too, the one a signature raises is not: it may name the password). An
    // error while the OCR's result is stored (an audit row that cannot be written among them)
    // makes the run not done and is posted. The words collected go to the archive's full-text
    // queue.
    bool ExecuteItem() override;
    // "value1": the certificate file, "," and the enciphered password when either is given.
    void AddToTaskList() override;

private:
    // Whether the OCR may run on the file: it exists, is writable, is not open elsewhere and, in
    // an audit-proof archive, is vouched for by the audit trail (its hash left in auditHash).
    // Otherwise posts the notice the case has, first looks at the file once more, and marks
    // the cases that get no further run.
    bool fileMayBeRecognised(TFDQueryDocument& query, const QString& fileName, QString& auditHash);
    // The words of the document for the index: word items for the program's own word tables,
    // else the content text stored on the task's connection.
    void addDocToFTI(TFDQueryDocument& query, bool updateAttributes);
    // Encrypts or signs the PDF; false when that failed.
    bool protectFile(const QString& fileName);

    TFtiEngine m_ftiEngine;
    std::vector<std::unique_ptr<TUpdateFtiItem>> m_ftiWordList;
    TDocProtectionMode m_protectPDF = dpmNone;
    QString m_pfxFileName;
    QString m_pfxPwEncr;
};

// Queues the OCR of the document on the archive's connection: due at `taskDate`, for the
// configured task owner when one is set and, with `protectPDF`, followed by the protection of
// the user's signature options (a signature while they are enabled, else encryption).
// Database errors pass on.
void QueueOcrTask(TArchiveDB& archive, int docID, const QDateTime& taskDate, bool protectPDF,
                  const TConfiguration& config);

// A deferred SQL command on the archive.
class TSqlCommandSysTask : public TCustomSysTask {
public:
    // Kind 1200.
    TSqlCommandSysTask(TFDConnection& connection, TArchiveDB& archive, const TSysTaskEnvironment* environment = nullptr);

    const QString& CommandText() const { return m_commandText; }
    void SetCommandText(const QString& commandText) { m_commandText = commandText; }

    // An empty command is done. Any other runs only when it is a single statement without DROP
    // or TRUNCATE that only touches "document" (never "docarch", never another table), and in an
    // audit-proof archive neither adds nor removes a document nor changes a revision field; a
    // refused command is kept in LastError, written to the error log and gets no further run.
    // An engine error is kept in LastError and the run is not done.
    bool ExecuteItem() override;
    // Also takes "value1" as the command.
    void ReadFromDataset(TDataSet& dataSet) override;
    // "value1": the command.
    void AddToTaskList() override;

private:
    // Raises EZeError with the refusal of a command that may not run as a task.
    void checkCommand(const QString& command) const;

    QString m_commandText;
};

// The blockchain proof of the document through the installed sender.
class TBlockchainSysTask : public TCustomSysTask {
public:
    // Kind 1300.
    TBlockchainSysTask(TFDConnection& connection, TArchiveDB& archive, const TSysTaskEnvironment* environment = nullptr);

    // Done when the sender stored the proof, or when the document no longer exists; any other
    // outcome is not done and posts "Blockchain-Revision konnte nicht ausgeführt werden. ID "
    // with the document, and an error the sender raised goes to the error log.
    bool ExecuteItem() override;
};

// The task of a row's kind for the task thread: 1100 to 1102 the OCR task (1102 with the
// certificate file before the first "," of value1 and the enciphered password after it), 1200
// and 1300; null for any other kind.
std::unique_ptr<TCustomSysTask> CreateSysTaskOfType(int type, const QString& value1, TFDConnection& connection,
                                                    TArchiveDB& archive, const TSysTaskEnvironment& environment);

// Writes the row of a queued task on the archive's connection (the queue writer that
// TArchiveDB::AddSysTask hands its tasks to). Main thread; database errors pass on.
void WriteSysTaskRow(TArchiveDB& archive, const TSysTaskRequest& task);

}  // namespace zv
