// Deleting documents and their versions, renaming projects.

#include <memory>
#include <optional>
#include <vector>

#include <QFileInfo>
#include <QScopeGuard>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "archive/fti_update_queue.h"
#include "archive/fulltext_retrieval.h"
#include "archive/ocr_hooks.h"
#include "database/application/appl_database.h"
#include "database/dataaccess/fd_connection.h"
#include "database/history_writer.h"
#include "database/recognition_phrases.h"
#include "database/sql_helpers.h"
#include "foundation/common_helpers.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

ZV_RESTEXT(rsArchiveAdminDeletion, "Administrative Löschung");
ZV_RESTEXT(rsArchiveDeletionRefused, "Löschen verweigert");
ZV_RESTEXT(rsArchiveScriptKeepsFile, "Skript-Ereignis OnFileDelete verhindert das Löschen der Datei.");
ZV_RESTEXT(rsArchiveDocMovedToTrash, "Dokument gelöscht (Papierkorb)");
ZV_RESTEXT(rsArchiveDocErased, "Dokument endgültig gelöscht");
ZV_RESTEXT(rsArchiveDsgvoSuffix, " (DSGVO)");
ZV_RESTEXT(rsArchiveDocDeletedLog, "Dokument \"%s\" gelöscht");
ZV_RESTEXT(rsArchiveVersionsNotRead,
           "Die Versionen des Dokuments %s konnten nicht gelesen werden. Das Dokument wurde nicht gelöscht.");

namespace {

const QString kDocID = QStringLiteral("docid");
const QString kProject = QStringLiteral("project");
const QString kDocTrash = QStringLiteral("doctrash");
const QString kDataProtectionState = QStringLiteral("(*Data Protection*)");
// The columns a data-protection stub keeps of the document.
const QString kStubColumns = QStringLiteral(
    "docid,applname,docno,project,category,username,filename,doctype,accessrights,docguid,receiptdate,filehashmd5,"
    "storemode");

// The kinds of file the script event "OnFileDelete" is told about.
constexpr int kDocumentFile = 1;
constexpr int kVersionFile = 2;

// Raises "OnFileDelete" for the file of the row when event scripts are allowed; false when the
// script keeps the file.
bool fileDeleteAllowedByScript(TArchiveDB& archive, int fileKind, const QString& fileName, TDataSet& row)
{
    const TConfiguration* config = Configuration();
    bool result = true;
    if (config && config->AllowEventScripting && archive.OnExecuteCommand)
        archive.OnExecuteCommand(&archive, true, QStringLiteral("OnFileDelete"),
                                 {fileKind, fileName, QVariant::fromValue(&row)}, result);
    return result;
}

// Moves a document or version file to the desktop's trash without asking, a failure shown and
// logged (the file then stays where it is); its folder goes when left empty and the
// configuration asks for it.
void deleteFileToTrash(const QString& fileName)
{
    if (!ShellDeleteFiles(fileName, false, true, true)) {
        WriteErrorLog(SafeFormat(LoadResString(rsFtiFileNotDeleted), {fileName}));
        return;
    }
    const TConfiguration* config = Configuration();
    if (config && config->DeleteOrphanedFolder)
        RemoveFolderIfEmpty(QFileInfo(fileName).absolutePath() + u'/');
}

// Whether a row other than the one being deleted names the file: the rows of all four tables
// that name it, the deleted row among them, are counted.
bool namedByAnotherRow(TArchiveDB& archive, const QString& fileName)
{
    int inDocument = 0;
    int inDocArch = 0;
    int inTrash = 0;
    int inVersions = 0;
    archive.FileNameExistsInArchive(fileName, inDocument, inDocArch, inTrash, inVersions, true, true, true, true);
    return inDocument + inDocArch + inTrash + inVersions > 1;
}

// Whether the document's words are to leave the program's own word index.
bool removesIndexWords(TArchiveDB& archive, bool dsgvo)
{
    if (archive.FullTextRetrieval().FtiEngine() != ftieClient)
        return false;
    const TConfiguration* config = Configuration();
    return dsgvo || !config || config->FtiMode != fcmNone;
}

// The reason of a data-protection stub cut to the size of the trash's column "name".
QString stubReason(TFDConnection& connection, const QString& reason)
{
    for (const TFDFieldDef& column : connection.GetFieldDefs(kDocTrash))
        if (column.Name.compare(QLatin1String("name"), Qt::CaseInsensitive) == 0 && column.Size > 0)
            return reason.left(column.Size);
    return reason;
}

// The stub columns of a trash row, with the types they were read with.
struct TStubRow {
    QVariantList values;
    std::vector<TFieldType> types;
};

TStubRow readStubRow(TFDConnection& connection, int docID)
{
    TFDQuery row(&connection);
    row.SetSQL(QStringLiteral("SELECT %1 FROM %2 WHERE %3=:parDocID").arg(kStubColumns, kDocTrash, kDocID));
    row.ParamByName(QStringLiteral("parDocID")).SetAsInteger(docID);
    row.Open();
    TStubRow stub;
    for (const QString& column : kStubColumns.split(u',')) {
        const TField& field = row.FieldByName(column);
        stub.values << field.Value();
        stub.types.push_back(field.DataType());
    }
    return stub;
}

// Writes the stub of a data-protection deletion into the trash from values read before, every
// value a bound parameter.
void insertStubRow(TFDConnection& connection, TStubRow stub, const QString& reason)
{
    QStringList markers;
    for (const QString& column : kStubColumns.split(u','))
        markers << QStringLiteral(":par") + column;
    stub.values << QDateTime::currentDateTime() << stubReason(connection, reason) << kDataProtectionState;
    stub.types.insert(stub.types.end(), {ftDateTime, ftWideString, ftWideString});
    connection.ExecSQL(QStringLiteral("INSERT INTO %1 (%2,deletedate,name,state) VALUES (%3,:parNow,:parName,:parState)")
                           .arg(kDocTrash, kStubColumns, markers.join(u',')),
                       stub.values, stub.types);
}

}  // namespace

bool TArchiveDB::DeleteCurrDocument(bool useTrash, bool deleteFiles, bool dsgvo, const QString& dsgvoReason)
{
    // Without a stored current row there is nothing to delete: a row being inserted has no docid
    // yet, and docid 0 would stand for the whole archive (its protocol would be deleted).
    if (!m_queryDoc->Active() || m_queryDoc->IsEmpty() || m_queryDoc->State() == dsInsert ||
        m_currDocument->DocID() <= 0)
        return false;
    TDocDeleteMode mode = ddmNone;
    if (dsgvo) {
        if (!AdminActive || !useTrash)
            throw EZeError(LoadResString(rsArchiveAdminDeletion) + QStringLiteral(": ") +
                           LoadResString(rsArchiveDeletionRefused));
        mode = ddmPermanently;
    } else {
        mode = AllowUserToDeleteCurrDoc(true);
    }
    // A row of the trash has no further trash to go to: deleting it there is for good or not at all.
    const bool fromTrash = m_docTableSource == dtsDocTrash;
    if (fromTrash && !dsgvo)
        useTrash = false;
    if (mode == ddmNone || (mode == ddmMoveToTrash && !useTrash))
        return false;

    TArchiveDocument& doc = *m_currDocument;
    const int docID = doc.DocID();
    TFDConnection& connection = Connection();
    // A data-protection stub of a trash row is written after the row is gone: its values are read now.
    std::optional<TStubRow> trashStub;
    if (dsgvo && fromTrash)
        trashStub = readStubRow(connection, docID);

    // The file goes first, before any row changes: a rollback later does not bring it back.
    if (deleteFiles && doc.FileExists() && doc.CloneCount() < 2) {
        const QString fileName = doc.FileName();
        if (!fileDeleteAllowedByScript(*this, kDocumentFile, fileName, *m_queryDoc)) {
            if (dsgvo)
                throw EZeError(LoadResString(rsArchiveScriptKeepsFile));
            deleteFiles = false;
        } else if (namedByAnotherRow(*this, fileName)) {
            deleteFiles = false;
        }
        if (deleteFiles) {
            // Nothing of a document deleted for data protection may stay: the OCR's "~" copy goes too.
            if (dsgvo)
                DeleteTildeCopy(fileName);
            deleteFileToTrash(fileName);
        }
    }

    bool queueIndexRemoval = false;
    connection.StartTransaction();
    try {
        if (useTrash && !dsgvo) {
            MoveDocumentRow(docID, m_docTableSource, dtsDocTrash);
            WriteProtocol(docID, LoadResString(rsArchiveDocMovedToTrash), jtInfo, true);
            connection.ExecSQL(QStringLiteral("UPDATE %1 SET deletedate=:parNow WHERE %2=:parDocID").arg(kDocTrash, kDocID),
                               {QDateTime::currentDateTime(), docID});
        } else {
            if (dsgvo && !trashStub) {
                connection.ExecSQL(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 WHERE %4=%5")
                                       .arg(kDocTrash, kStubColumns, m_docTableName, kDocID)
                                       .arg(docID));
                connection.ExecSQL(QStringLiteral("UPDATE %1 SET deletedate=:parNow,name=:parName ,state=:parState "
                                                  "WHERE %2=:parDocID")
                                       .arg(kDocTrash, kDocID),
                                   {QDateTime::currentDateTime(), stubReason(connection, dsgvoReason),
                                    kDataProtectionState, docID});
            }
            // Version files go only where the document's file went (or never had to be asked).
            if (deleteFiles) {
                SelectDocVersions(docID, nullptr);
                // The selection only logs its error: deleting on without the versions would leave their rows.
                if (!m_queryDocVers->Active())
                    throw EZeError(SafeFormat(LoadResString(rsArchiveVersionsNotRead), {QString::number(docID)}));
                while (!m_queryDocVers->IsEmpty())
                    DeleteCurrDocVersion(true);
            } else {
                DeleteRowsByIntKey(QStringLiteral("docvers"), kDocID, docID);
            }
            if (m_applDB && m_applDB->GetConnected())
                m_applDB->DeleteTodos(DBGuid(), DocIDToGuid(docID));
            queueIndexRemoval = removesIndexWords(*this, dsgvo);
            if (doc.IsCombined()) {
                const QStringList docIDs{QString::number(docID)};
                QStringList linkNames;
                GetCombinationLinkNames(linkNames, &docIDs);
                for (const QString& linkName : std::as_const(linkNames))
                    UncombineDocuments(docIDs, linkName, true);
            }
            HistoryWriter().DeleteProtocol(DocIDToGuid(docID));
            WriteProtocol(docID,
                          dsgvo ? LoadResString(rsArchiveAdminDeletion) + LoadResString(rsArchiveDsgvoSuffix)
                                : LoadResString(rsArchiveDocErased),
                          jtErased, true);
            WriteErrorLog(QFileInfo(DBFileName()).fileName() + u' ' +
                          SafeFormat(LoadResString(rsArchiveDocDeletedLog), {QString::number(docID)}));
            const TConfiguration* config = Configuration();
            if (config && config->AllowEventScripting && OnExecuteCommand) {
                bool ignored = true;
                OnExecuteCommand(this, true, QStringLiteral("DatasetDocBeforeDelete"),
                                 {QVariant::fromValue(static_cast<TDataSet*>(m_queryDoc.get()))}, ignored);
            }
            m_queryDoc->Delete();
            if (trashStub)
                insertStubRow(connection, *trashStub, dsgvoReason);
        }
        connection.Commit();
    } catch (...) {
        if (connection.InTransaction()) {
            try {
                connection.Rollback();
                // The query may have dropped a row that the rollback brought back.
                m_queryDoc->Close();
                m_queryDoc->Open();
                LocateDocID(docID);
            } catch (const EZeError& e) {
                WriteErrorLog(QStringLiteral("TArchiveDB.DeleteCurrDocument: ") + e.message());
            }
        }
        throw;
    }
    // Only a committed deletion takes the words out: the worker cannot be called back. The
    // deletion stands whatever happens here, so an error is only logged.
    if (queueIndexRemoval) {
        try {
            FullTextRetrieval().UpdateFtiList().Add(std::make_unique<TUpdateFtiItem>(docID, false, QString(), ufmDelDoc));
            FullTextRetrieval().ExecuteUpdateThread();
        } catch (const EZeError& e) {
            WriteErrorLog(QStringLiteral("TArchiveDB.DeleteCurrDocument: ") + e.message());
        }
    }
    return true;
}

void TArchiveDB::DeleteCurrDocVersion(bool deleteFiles)
{
    if (deleteFiles) {
        const QString fileName = CurrDocVersionFileName();
        if (!fileName.isEmpty() && QFileInfo::exists(fileName) &&
            fileDeleteAllowedByScript(*this, kVersionFile, fileName, *m_queryDocVers) &&
            !namedByAnotherRow(*this, fileName))
            deleteFileToTrash(fileName);
    }
    m_queryDocVers->Delete();
}

void TArchiveDB::RenameProject(const QString& oldPrj, const QString& newPrj)
{
    if (oldPrj == newPrj)
        return;
    const TDocTableSource savedSource = m_docTableSource;
    const QString savedSql = m_queryDoc->SQL();
    // Switching the table forgets the user's last search: it comes back with the text.
    const QString savedLastSearch = m_lastDocumentSearch;
    const auto restore = [&] {
        m_queryDoc->Close();
        ChangeDocTableSource(savedSource, false);
        m_queryDoc->SetSQL(savedSql);
        m_lastDocumentSearch = savedLastSearch;
        if (!savedSql.isEmpty())
            m_queryDoc->Open();
    };
    try {
        for (const TDocTableSource table : {dtsDocument, dtsDocArchive}) {
            m_queryDoc->Close();
            ChangeDocTableSource(table, false);
            const QString select = QStringLiteral("SELECT * FROM ") + m_docTableName;
            if (oldPrj.isEmpty()) {
                m_queryDoc->SetSQL(select + QStringLiteral(" WHERE (project = ") + QuotedSqlStr(QString(), DBDriver()) +
                                   QStringLiteral(")\n    OR (project IS NULL)"));
            } else {
                // The name travels as a parameter: only the LIKE pattern needs its wildcards escaped.
                m_queryDoc->SetSQL(select +
                                   QStringLiteral("\nWHERE (project LIKE :parLike ESCAPE '!') OR (project=:parIs)"));
                m_queryDoc->ParamByName(QStringLiteral("parLike")).SetAsWideString(TreePathLikePattern(oldPrj, DBDriver()));
                m_queryDoc->ParamByName(QStringLiteral("parIs")).SetAsWideString(oldPrj);
            }
            m_queryDoc->Open();
            for (m_queryDoc->First(); !m_queryDoc->Eof(); m_queryDoc->Next()) {
                TField& project = m_queryDoc->FieldByName(kProject);
                QString value = project.AsString();
                if (oldPrj.isEmpty()) {
                    value = newPrj;
                } else {
                    const qsizetype at = value.indexOf(oldPrj, 0, Qt::CaseInsensitive);
                    if (at >= 0)
                        value.replace(at, oldPrj.size(), newPrj);
                }
                m_queryDoc->Edit();
                project.SetValue(value);
                m_queryDoc->Post();
            }
        }
    } catch (...) {
        // The caller gets the first error.
        try {
            restore();
        } catch (const EZeError& e) {
            WriteErrorLog(QStringLiteral("TArchiveDB.RenameProject: ") + e.message());
        }
        throw;
    }
    restore();
}

}  // namespace zv
