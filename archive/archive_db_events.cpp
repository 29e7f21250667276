// The handlers of the document query and the version query: script events, the fetch limit and
// row filter of the document query, the marker of a new record, scrolling, the repair of a docid
// collision and the file hash of a version. Posting a document record comes with the posting of
// document records.

#include <QFileInfo>
#include <QVariant>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "archive/fulltext_retrieval.h"
#include "database/dataaccess/fd_connection.h"
#include "database/history_writer.h"
#include "database/letter_codes.h"
#include "database/sql_helpers.h"
#include "database/field_attrs.h"
#include "foundation/platform/shell_ops.h"
#include "database/record_routines.h"
#include "foundation/common_helpers.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_paths.h"
#include "foundation/files/file_security.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

// Runs the program's own work around the opening, inserting, editing, scrolling and posting of the
// document and version queries, beside the scripts and callbacks hooked to them. Values travel
// between handlers in members: QueryDocBeforeEdit keeps the old values that the post compares
// against, and QueryDocBeforePost sets m_lastPostedDocIsNewDoc, which the error and after-post
// handlers read. Audit rows belong to a post transaction that an after-post handler commits, and
// that an error handler rolls back unless the post is retried. A docid collision on insert is
// repaired inside the error handler, which then asks for that retry.
Q_DECLARE_METATYPE(zv::TDataSet*)

namespace zv {

ZV_RESTEXT(rsArchiveAutoFileName, "[automatisch]");
ZV_RESTEXT(rsArchiveNoWriteRights,
           "Daten konnten nicht gespeichert werden, weil Sie vermutlich keine Schreibrechte in der "
           "Archivdatenbank besitzen.");
ZV_RESTEXT(rsArchiveClickHelp, "Klicken Sie für weitere Informationen bitte auf \"Hilfe\".");
ZV_RESTEXT(rsArchiveDatabaseTitle, "Datenbank");
ZV_RESTEXT(rsArchiveDocIdRepaired,
           "Beim Speichern des neuen Datensatzes ist ein (Index-)Fehler aufgetreten. Die Ursache lag in der "
           "Datenbanktabelle IDENTNO. Das Problem wurde behoben, der Fehler sollte jetzt nicht mehr auftreten.");
ZV_RESTEXT(rsArchiveDocIdRepairedIds, "(Fehler bei ID=%d, korrigiert in %d)");
ZV_RESTEXT(rsArchiveVersionFileChanged, "Datei der Dokumentenversion mit ID %0:d wurde am %1:s von %2:s geändert");

namespace {

constexpr int kHelpNoWriteRights = 90012;

const QString kDocID = QStringLiteral("docid");

// Raises the script event with the dataset as its object when event scripts are allowed; the
// script's answer is not looked at.
void raiseScriptEvent(TArchiveDB& archive, const char* eventName, TDataSet& dataSet)
{
    const TConfiguration* config = Configuration();
    if (!config || !config->AllowEventScripting || !archive.OnExecuteCommand)
        return;
    bool scriptResult = true;
    // The dataset travels as a pointer inside the QVariant, which needs the metatype declared
    // above; the script therefore works on the live record and not on a copy.
    archive.OnExecuteCommand(&archive, true, QString::fromLatin1(eventName),
                             QVariantList{QVariant::fromValue(&dataSet)}, scriptResult);
}

// Whether an engine refused a write because the user may not write: the texts of the file
// databases, and each server's own refusal.
bool isMissingWriteRight(const EDatabaseError& error, TDBDriver driver)
{
    // The first two texts are the German and English wording of one refusal, so the language of
    // the engine does not matter for it. The error numbers further down count only for dbdMySQL,
    // because another engine may use the same number for something else.
    const QString& text = error.message();
    for (const char* known : {"Operation muss eine aktualisierbare Abfrage verwenden",
                              "Operation must use an updateable query", "attempt to write a readonly database"}) {
        if (text.contains(QLatin1String(known), Qt::CaseInsensitive))
            return true;
    }
    // MariaDB: command denied, server running read-only; Firebird: no permission.
    return (driver == dbdMySQL && (error.nativeError() == 1142 || error.nativeError() == 1290)) ||
           (text.contains(QLatin1String("no permission for"), Qt::CaseInsensitive) &&
            text.contains(QLatin1String("access"), Qt::CaseInsensitive));
}

// The repaired docid of a new record in place of the colliding one it was numbered with, in the
// documents added since Open and in those of the running import: the record stored is the
// repaired one.
void renumberNewDocument(QList<int>& newIDs, QString& importIDs, int oldID, int newID)
{
    // Only the last entry is looked at, since a document that is just being posted can only be the
    // latest one added; a list that ends with another ID stays as it is.
    if (!newIDs.isEmpty() && newIDs.last() == oldID)
        newIDs.last() = newID;
    const QString oldEntry = QString::number(oldID) + u',';
    // The comma in front keeps 42 from matching the end of 142. With old ID 42 and new ID 58,
    // "7,41,42," becomes "7,41,58,", while "7,142," is left alone. The plain comparison covers a
    // list that holds nothing but this one entry.
    if (importIDs == oldEntry || importIDs.endsWith(u',' + oldEntry))
        importIDs.replace(importIDs.size() - oldEntry.size(), oldEntry.size(), QString::number(newID) + u',');
}

}  // namespace

void TArchiveDB::QueryDocBeforeOpen(TDataSet& dataSet)
{
    raiseScriptEvent(*this, "DatasetDocBeforeOpen", dataSet);
    const TConfiguration* config = Configuration();
    // The limit is touched only while the query is closed, and a DocMaxRecords of 0 leaves RecsMax
    // as it stands.
    if (!m_queryDoc->Active() && config && config->DocMaxRecords > 0) {
        // -1 means no limit. It has to be set explicitly, because a limit from an earlier opening
        // would otherwise still apply to an administrator.
        const int limit = (AdminActive || m_ignoreMaxRecords) ? -1 : config->DocMaxRecords;
        if (m_queryDoc->FetchOptions().RecsMax != limit) {
            m_queryDoc->FetchOptions().RecsMax = limit;
            // The limit takes effect with the next preparation of the text.
            m_queryDoc->SetSQL(QString(m_queryDoc->SQL()));
        }
    }
    // The row filter needs all of these at once: access rights defined for the archive, row rights
    // switched on in the configuration, a filter text that is not empty, and no active
    // administrator.
    const TFileSecurity* security = FileSecurity();
    if (m_defineAccessRights && config && config->DBRowAccessRights && security &&
        !security->DBRowAccessFilter().isEmpty() && !AdminActive) {
        m_queryDoc->SetFilter(security->DBRowAccessFilter());
        m_queryDoc->SetFiltered(true);
    } else {
        // Switching off matters as much as switching on: a filter from an earlier opening would go
        // on hiding rows after the administrator mode has been entered.
        m_queryDoc->SetFiltered(false);
        m_queryDoc->SetFilter({});
    }
}

void TArchiveDB::QueryDocAfterOpen(TDataSet& dataSet)
{
    raiseScriptEvent(*this, "DatasetDocAfterOpen", dataSet);
}

void TArchiveDB::QueryDocBeforeInsert(TDataSet& dataSet)
{
    raiseScriptEvent(*this, "DatasetDocBeforeInsert", dataSet);
    // The state may have been locked for the last edited record; a new one sets its own.
    if (TField* state = dataSet.FindField(QStringLiteral("state")))
        state->SetReadOnly(false);
}

void TArchiveDB::QueryDocAfterInsert(TDataSet& dataSet)
{
    dataSet.FieldByName(QStringLiteral("filename")).SetAsString(LoadResString(rsArchiveAutoFileName));
    // The favorite column is optional, so it is looked up with FindField and tested for null,
    // whereas filename has to exist.
    if (TField* favorite = dataSet.FindField(QStringLiteral("favorite")))
        favorite->SetAsBoolean(false);
}

void TArchiveDB::QueryDocBeforeScroll(TDataSet&)
{
    // Abort leaves by an exception, so the cursor stays on its record. The same flag stops a post
    // in QueryDocBeforePost.
    if (m_queryDocDisallowScroll)
        Abort();
}

void TArchiveDB::QueryDocAfterScroll(TDataSet& dataSet)
{
    if (AfterScrollQueryDoc)
        AfterScrollQueryDoc(dataSet);
}

// Decides what becomes of the post transaction once handleDocPostError has chosen the action. With
// daRetry it stays open, so that the audit rows are committed together with the record when the
// second attempt succeeds. An exception from the handling rolls back first and is then passed on.
void TArchiveDB::QueryDocPostError(TDataSet& dataSet, EDatabaseError& error, TDataAction& action)
{
    try {
        handleDocPostError(dataSet, error, action);
    } catch (...) {
        rollbackPostTransaction();
        throw;
    }
    // A record that is not written again takes its audit rows with it.
    if (action != daRetry)
        rollbackPostTransaction();
}

// Works through the causes in order: the general handling, which may already ask for a retry, then
// missing write rights, then a colliding docid. Each early return leaves the action as
// DefaultOnPostError set it, and only a completed repair changes it to daRetry.
void TArchiveDB::handleDocPostError(TDataSet& dataSet, EDatabaseError& error, TDataAction& action)
{
    DefaultOnPostError(dataSet, error, action);
    if (action == daRetry)
        return;
    if (DevActive)
        MessageDlgText(nullptr, QStringLiteral("EDatabaseError\r\n") + error.message(), TMsgDlgType::mtCustom,
                       TMsgDlgButtons{TMsgDlgBtn::mbOK});
    if (isMissingWriteRight(error, DBDriver())) {
        ShowErrorMessage(LoadResString(rsArchiveNoWriteRights) + u'\r' + LoadResString(rsArchiveClickHelp),
                         LoadResString(rsArchiveDatabaseTitle), kHelpNoWriteRights);
        return;
    }
    if (dataSet.State() != dsInsert)
        return;
    // A docid that collides with a stored one: the counter lagged behind the tables.
    int highest = 0;
    // All three tables are searched, because a docid may also be taken by a document that now lies
    // in the archive or in the trash.
    for (const char* table : {"document", "docarch", "doctrash"})
        highest = std::max(highest, GetMaxFieldValue(Connection(), QLatin1String(table), kDocID, {}));
    const int docID = dataSet.FieldByName(kDocID).AsInteger();
    // A docid above the highest stored one cannot have collided, so the error has another cause.
    // Example: the record was numbered 42 and the highest stored ID is 57; the counter is set to
    // 59 and the record gets 58. If the counter cannot be written, the record keeps its number and
    // no retry is asked for.
    if (docID > highest || !WriteIdentValue(kDocID, highest + 2))
        return;
    dataSet.FieldByName(kDocID).SetAsInteger(highest + 1);
    m_newDocID = highest + 1;
    // A record that already had a docid before the post is not counted as new by
    // QueryDocBeforePost, so the lists of new IDs are left alone for it.
    if (m_lastPostedDocIsNewDoc)
        renumberNewDocument(m_newDocIDsSinceOpen, m_docImpNewIDs, docID, highest + 1);
    ShowErrorMessage(LoadResString(rsArchiveDocIdRepaired) + QStringLiteral("\r\n") +
                         SafeFormat(LoadResString(rsArchiveDocIdRepairedIds), {docID, highest + 1}),
                     LoadResString(rsArchiveDatabaseTitle));
    action = daRetry;
}

// Brings the stored file hash up to date and, for a new version in GoBD mode, writes the audit
// record. The hash comes first because the audit record takes it from the field.
void TArchiveDB::QueryDocVersBeforePost(TDataSet& dataSet)
{
    raiseScriptEvent(*this, "DatasetDocversBeforePost", dataSet);
    if (TField* hashField = dataSet.FindField(QStringLiteral("filehashmd5"))) {
        try {
            const QString fileName = dataSet.FieldByName(QStringLiteral("filename")).AsString();
            const QString hash = FileMD5Hex(fileName);
            const QString stored = hashField->AsString();
            if (hash != stored) {
                // An empty stored hash means that none was recorded yet, so it is filled in
                // without a protocol entry. Only a hash that differs from an earlier one is logged
                // as a changed file.
                if (!stored.isEmpty()) {
                    const int version = dataSet.FieldByName(QStringLiteral("docvers")).AsInteger();
                    HistoryWriter().WriteProtocol(
                        DocIDToGuid(dataSet.FieldByName(kDocID).AsInteger()),
                        SafeFormat(LoadResString(rsArchiveVersionFileChanged),
                                   {version, GetFileDateText(fileName), LoadResString(rsUnknown)}),
                        jtFileModified, false, hash);
                }
                hashField->SetAsString(hash);
            }
        } catch (const std::exception&) {
            // A failure while hashing or logging does not stop the post; the hash field then keeps
            // its stored value.
            Beep();
        }
    }
    if (dataSet.State() != dsInsert || !HasGoBDMode(false))
        return;
    const int docID = dataSet.FieldByName(kDocID).AsInteger();
    // The audit record compares the version with the file of the current document. If the version
    // belonged to another document, the comparison would be meaningless, so the post is refused
    // before a transaction begins.
    if (docID != CurrDocID())
        throw EZeError(QStringLiteral("Tabellen document und docvers sind nicht synchron (TArchiveDB.QueryDocVersBeforePost)"));
    const QString versionHash = dataSet.FindField(QStringLiteral("filehashmd5"))
                                    ? dataSet.FieldByName(QStringLiteral("filehashmd5")).AsString()
                                    : QString();
    const QString documentHash = FileMD5Hex(m_currDocument->FileName());
    // The transaction stays open beyond this handler: QueryDocVersAfterPost commits it and
    // QueryDocVersPostError rolls it back, so the audit record and the version row are stored
    // together or not at all.
    beginPostTransaction();
    try {
        THistoryWriter::WriteDocAuditRecord(Connection(), m_wormMode, docID,
                                        versionHash == documentHash ? adlVersArch : adlVersDiff,
                                        dataSet.FieldByName(QStringLiteral("filename")).AsString(), versionHash,
                                        documentHash, {}, dataSet.FieldByName(QStringLiteral("name")).AsString(), {},
                                        dataSet.FieldByName(QStringLiteral("docvers")).AsInteger());
    } catch (...) {
        rollbackPostTransaction();
        throw;
    }
}

void TArchiveDB::QueryDocVersAfterPost(TDataSet& dataSet)
{
    // The commit comes before the script event, so an error in the script can no longer undo the
    // stored version.
    commitPostTransaction();
    raiseScriptEvent(*this, "DatasetDocversAfterPost", dataSet);
}

void TArchiveDB::QueryDocVersPostError(TDataSet&, EDatabaseError&, TDataAction& action)
{
    if (action != daRetry)
        rollbackPostTransaction();
}

void TArchiveDB::QueryDocBeforeEdit(TDataSet& dataSet)
{
    raiseScriptEvent(*this, "DatasetDocBeforeEdit", dataSet);
    m_applNameBeforeEdit = dataSet.FieldByName(QStringLiteral("applname")).AsString();
    const TConfiguration* config = Configuration();
    if (config && config->FtiMode != fcmNone) {
        // The index compares against these values once the record is posted.
        for (int i = 0; i < dataSet.FieldCount(); ++i) {
            const TField& field = dataSet.Fields(i);
            if (IsFullTextField(field))
                m_fullTextRetrieval->KeepFieldValue(field.FieldName(), field.AsString());
        }
    }
    if (m_defineAccessRights)
        m_accessRightOld = m_queryDoc->FieldByName(QStringLiteral("accessrights")).AsString();
    TField& state = dataSet.FieldByName(QStringLiteral("state"));
    m_stateBeforeEdit = state.AsString();
    // The lock sits on the field and outlasts this record; QueryDocBeforeInsert lifts it for a new
    // one.
    state.SetReadOnly(!AllowUserToUnlockCurrDoc());
}
void TArchiveDB::QueryDocBeforePost(TDataSet& dataSet)
{
    raiseScriptEvent(*this, "DatasetDocBeforePost", dataSet);
    if (m_queryDocDisallowScroll)
        Abort();
    TField& docIDField = dataSet.FieldByName(kDocID);
    m_lastPostedDocID = docIDField.AsInteger();
    cutOverlongValues(dataSet);
    // Must be read before numberNewDocument, which supplies the missing docid. An empty docid, not
    // the insert state, is what makes a document new here.
    m_lastPostedDocIsNewDoc = FieldIsEmpty(&docIDField);
    if (m_lastPostedDocIsNewDoc)
        numberNewDocument(dataSet);
    TField* guid = dataSet.FindField(QStringLiteral("docguid"));
    // Only a missing GUID is filled in; an existing one is kept, since protocol entries may refer
    // to it.
    if (guid && guid->AsString().isEmpty())
        guid->SetAsString(NewGuidText(false));
    if (TFieldAttrs* attrs = FieldAttrs())
        attrs->SetDefaultValues(dataSet, m_lastPostedDocIsNewDoc);
    if (m_lastPostedDocIsNewDoc)
        completeNewDocument(dataSet);
    else
        checkEditedDocument(dataSet);
    // Runs after the defaults and the completion of the record, so that the values they put in are
    // normalized as well.
    NormalizeRecordValues(dataSet, true, true);
    renameToDefaultName(dataSet);
    if (m_docTableSource != dtsDocTrash)
        UpdatePickListsFromRecord(dataSet);
    const TConfiguration* config = Configuration();
    if (config && config->FtiMode != fcmNone && m_fullTextRetrieval->FtiEngine() == ftieClient) {
        try {
            m_fullTextRetrieval->ClientUpdateCurrDocAttributes();
        } catch (const std::exception&) {
            // The index catches up with the next update of the document.
        }
    }
    const bool rightsChanged =
        !m_lastPostedDocIsNewDoc && m_queryDoc->FieldByName(QStringLiteral("accessrights")).AsString() != m_accessRightOld;
    if (rightsChanged || m_currDocument->HasClone())
        m_currDocument->SetFileAccessRights(rightsChanged);
    if (BeforePostDocument)
        BeforePostDocument(dataSet);
    warnOfTemporaryFile(dataSet);
    ExecuteExecEvent(QStringLiteral("BeforePostDoc"), {QVariant::fromValue(&dataSet), m_lastPostedDocIsNewDoc});
    // Stands last because the callback and the script event before it receive the live record and
    // may still change it.
    auditChangedAttributes();
}

void TArchiveDB::QueryDocAfterPost(TDataSet& dataSet)
{
    commitPostTransaction();
    raiseScriptEvent(*this, "DatasetDocAfterPost", dataSet);
    const QVariantList params{QVariant::fromValue(&dataSet), m_lastPostedDocIsNewDoc};
    ExecuteExecEvent(QStringLiteral("AfterPostDoc"), params);
    // The flag still holds the answer from QueryDocBeforePost. It cannot be worked out again here,
    // because a new record has its docid by now.
    ExecuteExecEvent(m_lastPostedDocIsNewDoc ? QStringLiteral("AfterPostNewDoc") : QStringLiteral("AfterPostChangedDoc"),
                     params);
    if (AfterPostDocument)
        AfterPostDocument(dataSet);
}

}  // namespace zv
