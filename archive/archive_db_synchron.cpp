// Synchronous copies and auditor archives of an archive.

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include "archive/archive_db.h"
#include "archive/fulltext_retrieval.h"
#include "archive/path_confinement.h"
#include "database/field_attr.h"
#include "database/field_attrs.h"
#include "database/record_routines.h"
#include "database/sql_clauses.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/accounts.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"

namespace zv {

// Builds a new archive database from the open one, either a synchronous copy or a read-only
// archive for auditors. Preconditions are checked first, and a database that already holds
// documents is refused before rows go in. Pick lists and word tables are copied table by table,
// documents one at a time together with their dependent rows. Rows and files are handled apart: a
// row gets its future file name at once, the pairs of source and target collect in one list, and
// the files follow when the database is finished. Small guard classes undo temporary states when
// an error ends the work early.
ZV_RESTEXT(rsSynchronNeedsStandardArchive, "Standardarchiv ohne GoBD-Modus");
ZV_RESTEXT(rsSynchronChangeViewTitle, "Ansicht wechseln");
ZV_RESTEXT(rsSynchronSameFile, "Quelle und Ziel verweisen auf dieselbe Datei.");
ZV_RESTEXT(rsSynchronCountingRecords, "Ermittle Datensatzanzahl...");
ZV_RESTEXT(rsSynchronCreatingDatabase, "Erstelle Datenbank...");
ZV_RESTEXT(rsSynchronDatabaseNotCreated, "Datenbank konnte nicht erstellt werden.");
ZV_RESTEXT(rsSynchronOpeningDatabase, "Datenbank wird geöffnet");
ZV_RESTEXT(rsSynchronHoldsData, "Das Archiv \"%s\" beinhaltet bereits Daten.");
ZV_RESTEXT(rsSynchronCopyingWordTable, "Kopiere Volltextindex-Tabelle %s...");
ZV_RESTEXT(rsSynchronCopying, "Kopiere %s...");
ZV_RESTEXT(rsSynchronPickLists, "Auswahllisten");
ZV_RESTEXT(rsSynchronCopyingDocuments, "Kopiere Dokumentdatensätze, %0:d von %1:d...");
ZV_RESTEXT(rsSynchronDocumentCopied, "Dokument in Synchrondatenbank \"%s\" kopiert");
ZV_RESTEXT(rsAuditorDocumentCopied, "Dokument in Prüfungsarchiv \"%s\" kopiert");
ZV_RESTEXT(rsAuditorArchive, "Archiv zur Prüfungsvorlage");
ZV_RESTEXT(rsSynchronSavingOptions, "Speichere DB-Optionen...");
ZV_RESTEXT(rsSynchronCopyingFiles, "Kopiere Dokumentdateien...");

namespace {

constexpr int kHelpChangeView = 2510;
constexpr int kRowsetSize = 1000;

// Reads forward only, one row set of 1,000 rows at a time, so that a large table is never held
// in memory as a whole.
void fetchOnDemand(TFDQuery& query)
{
    TFDFetchOptions& fetch = query.FetchOptions();
    fetch.Mode = fmOnDemand;
    fetch.RowsetSize = kRowsetSize;
    // The record count then covers just the rows fetched so far, so totals for the progress bar
    // have to come from separate COUNT statements.
    fetch.RecordCountMode = cmFetched;
    // Rows already passed are not kept, so a loop can only move on with Next; reading again means
    // opening the query again.
    fetch.Unidirectional = true;
}

// Switches the configuration's auto-increment word ids off while it lives.
class WordIdsWithoutAutoInc {
public:
    WordIdsWithoutAutoInc() : m_config(Configuration())
    {
        // Without a configuration there is nothing to switch, and the destructor then leaves
        // everything alone as well.
        if (!m_config)
            return;
        // The former value is kept instead of assuming true, so a configuration that already had
        // the setting off gets it back off.
        m_previous = m_config->FtiUseAutoInc;
        m_config->FtiUseAutoInc = false;
    }
    ~WordIdsWithoutAutoInc()
    {
        if (m_config)
            m_config->FtiUseAutoInc = m_previous;
    }
    // A copy would write the former value back a second time, possibly after someone else had
    // changed the setting.
    WordIdsWithoutAutoInc(const WordIdsWithoutAutoInc&) = delete;
    WordIdsWithoutAutoInc& operator=(const WordIdsWithoutAutoInc&) = delete;

private:
    TConfiguration* m_config;
    bool m_previous = true;
};

// Keeps the controls of a dataset disabled while it lives.
class ControlsDisabled {
public:
    explicit ControlsDisabled(TDataSet& dataSet) : m_dataSet(dataSet) { m_dataSet.DisableControls(); }
    // Runs on an exception too, so the view does not stay frozen when the copy breaks off.
    ~ControlsDisabled() { m_dataSet.EnableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    TDataSet& m_dataSet;
};

// The new archive, closed when the operation ends by any way.
class SyncArchive {
public:
    SyncArchive() : m_archive(std::make_unique<TArchiveDB>()) {}
    ~SyncArchive()
    {
        // An exception leaving a destructor would end the program, above all while another one is
        // already unwinding the stack. A failed close is therefore just logged, and the first
        // error stays the one the caller sees.
        try {
            m_archive->Close();
        } catch (const std::exception& e) {
            WriteErrorLog(QString::fromUtf8(e.what()));
        }
    }
    SyncArchive(const SyncArchive&) = delete;
    SyncArchive& operator=(const SyncArchive&) = delete;

    // Hands out a non-const pointer from a const object, which is why syncDB can be declared const
    // and still be filled.
    TArchiveDB* operator->() const { return m_archive.get(); }

private:
    std::unique_ptr<TArchiveDB> m_archive;
};

// The document files to copy and the count of those that are missing.
struct FileCollection {
    // Source path first, target path second, in the order in which the rows were read.
    std::vector<std::pair<QString, QString>> pairs;
    QSet<QString> targets;
    // Counted per row, not per distinct file: a document whose own file and two version files are
    // absent adds 3 in an auditor archive.
    int missing = 0;

    // The name the copy's row gets for the stored file: its place below the copy's document
    // folder when the file exists (then listed for copying once per target), else the stored
    // name, counted as missing for the document types that need a file.
    QString take(const QString& docFolder, const QString& prefix, const QString& project, const QString& stored,
                 TDocType docType)
    {
        // A folder or an empty name is no file either, so such a row keeps its stored name
        // unchanged.
        if (!QFileInfo(stored).isFile()) {
            if (docType == dctFile || docType == dctEMail)
                ++missing;
            return stored;
        }
        // Callers build the prefix from the docid, "12-" for document 12 and "12v3-" for its
        // version 3, so that equal file names of different documents and versions can be told
        // apart.
        const QString target = DocumentCopyTarget(docFolder, prefix, project, stored);
        // The first source to claim a target is the one that gets copied. A later row with the
        // same target receives the name but adds no second pair.
        if (!targets.contains(target)) {
            targets.insert(target);
            pairs.emplace_back(stored, target);
        }
        return target;
    }
};

// Closes the query and opens it on the statement.
void reopen(TFDQuery& query, const QString& sql)
{
    query.Close();
    query.SetSQL(sql);
    query.Open();
}

// Copies the rows of source into target; the first columns of rows that could not be written
// go into the error log under the table's name.
void copyRowsLogged(TFDQuery& source, TFDQuery& target, IProgressWindow* progress, const QString& table)
{
    QStringList failures;
    // Callers hand over the source with its statement set but not yet opened, and the target
    // already open on the matching table. A null progress is passed when the rows are part of a
    // document's own share of the bar.
    CopyTableRecords(source, target, progress, &failures, QString());
    if (!failures.isEmpty())
        WriteErrorLog(QStringLiteral("TArchiveDB.CreateSynchronArchive: Tabelle %1, nicht kopiert: %2")
                          .arg(table, failures.join(QStringLiteral(", "))));
}

// The table name goes into the statement as it is, so pass fixed names only.
int countRows(TFDConnection& connection, const QString& table)
{
    return connection.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

}  // namespace

// Returns the number of document files that were not found, or -1 when a message has already told
// the user why nothing was done. The wrong archive mode, a failed creation and a target that holds
// documents are thrown as EZeError instead. Which documents are copied follows the current view,
// as its WHERE part is reused.
int TArchiveDB::CreateSynchronArchive(const QString& syncDatabaseName, bool auditorArchive)
{
    // The two kinds have opposite conditions: an auditor archive can only come from an audit-proof
    // archive, a synchronous copy only from one that is not. The demand that the view shows the
    // document table applies to the copy alone, since the auditor archive reads the other document
    // tables as well.
    if (auditorArchive) {
        if (WormMode() != wormAuditProof)
            throw EZeError(LoadResString(rsAuditCheckNoGoBD));
    } else {
        if (WormMode() == wormAuditProof)
            throw EZeError(LoadResString(rsSynchronNeedsStandardArchive));
        if (DocTableSource() != dtsDocument) {
            MessageDlgTitled(nullptr, LoadResString(rsSynchronChangeViewTitle),
                             LoadResString(rsSynchronArchivedViewOpen), TMsgDlgType::mtError,
                             {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpChangeView);
            return -1;
        }
    }
    // Has to come before anything is created, because the archive would otherwise become its own
    // target.
    if (SamePath(syncDatabaseName, DBFileName())) {
        MessageDlgText(nullptr, LoadResString(rsSynchronSameFile) + QStringLiteral("\r\n(") + syncDatabaseName + u')',
                       TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return -1;
    }

    TConfiguration* config = Configuration();
    if (config) {
        // Folder and file name are joined without a separator, so both folder paths have to end in
        // one.
        const QString retention = config->CommonFilesPath + QStringLiteral("retention-period.ini");
        if (QFileInfo::exists(retention)) {
            const QString syncCommonFiles = GetSyncCommonFilesPath();
            CreateFolderPath(syncCommonFiles);
            CopyFileShowError(retention, syncCommonFiles + QStringLiteral("retention-period.ini"), true, true);
        }
    }

    // Declared in the reverse order of their clean-up: the cursor goes last.
    const WaitCursor wait;
    const std::unique_ptr<TFDQuery> source = CreateFDQuery();
    const SyncArchive syncDB;
    syncDB->SetApplDatabase(ApplDatabase());
    // Declared after syncDB and so destroyed before it: the query is gone by the time the archive
    // that created it is closed.
    const std::unique_ptr<TFDQuery> target = syncDB->CreateFDQuery();
    fetchOnDemand(*source);
    fetchOnDemand(*target);
    const std::unique_ptr<IProgressWindow> progress =
        CreateProgressWindow(QStringLiteral(" "), QStringLiteral(" "), 100, false, false);
    const ControlsDisabled controls(QueryDoc());

    progress->SetLabelBottomMinimize(syncDatabaseName);
    progress->SetLabelTop(LoadResString(rsSynchronCountingRecords));
    progress->Show();
    // The auditor total adds the other tables' documents; the lower bound of 0 keeps a negative
    // result from shrinking it.
    int docCount = DocRecordCount();
    if (auditorArchive)
        docCount += std::max(0, DocRecordCountOtherTable());
    // One unit for each pick list row and 20 for each document, 2 after its file name is settled
    // and 18 after its rows. The 40 covers the fixed steps: 8, 7, 3 and 20 plus two plain Step
    // calls. With 300 list rows and 50 documents the maximum is 300 + 1000 + 40 = 1340. A new step
    // needs its share here.
    progress->SetMaximum(countRows(Connection(), QStringLiteral("itemlists")) + 20 * docCount + 40);
    progress->SetPosition(8);

    progress->SetLabelTop(LoadResString(rsSynchronCreatingDatabase));
    syncDB->SetDBFileName(syncDatabaseName);
    {
        // The block ends right after the creation, so the setting has its former value again
        // before the archive is opened, also when the creation throws.
        const WordIdsWithoutAutoInc plainWordIds;
        if (!syncDB->CreateNewDatabase(this))
            throw EZeError(LoadResString(rsSynchronDatabaseNotCreated));
    }
    progress->Step(7);

    syncDB->SetApplDB(ApplDB());
    progress->SetLabelTop(LoadResString(rsSynchronOpeningDatabase));
    syncDB->Open();

    // The word tables travel only when both archives keep them themselves.
    const bool copyWords = config && config->FtiMode != fcmNone && FullTextRetrieval().FtiEngine() == ftieClient &&
                           syncDB->FullTextRetrieval().FtiEngine() == ftieClient;
    // The word rows join the maximum this late because the new archive's engine is asked after it
    // has been opened.
    if (copyWords)
        progress->SetMaximum(progress->Maximum() + countRows(Connection(), QStringLiteral("ftiword")));

    // An existing archive can be named as the target, so its document count is checked here,
    // before the first row is written.
    if (syncDB->DocCountTotal() > 0)
        throw EZeError(SafeFormat(LoadResString(rsSynchronHoldsData), {syncDB->DBFileName()}));

    syncDB->BeginDBImport();
    progress->Step(3);
    progress->SetLabelTop(QString());

    if (copyWords) {
        progress->SetLabelTop(SafeFormat(LoadResString(rsSynchronCopyingWordTable), {QStringLiteral("ftiword")}));
        source->SetSQL(QStringLiteral("SELECT * FROM ftiword"));
        reopen(*target, QStringLiteral("SELECT * FROM ftiword"));
        copyRowsLogged(*source, *target, progress.get(), QStringLiteral("ftiword"));
        source->Close();
    }

    progress->SetLabelTop(SafeFormat(LoadResString(rsSynchronCopying), {LoadResString(rsSynchronPickLists)}));
    // The auditor archive's project list holds only the projects of its own documents, added
    // with them below.
    source->SetSQL(auditorArchive ? QStringLiteral("SELECT * FROM itemlists\r\nWHERE NOT itmname LIKE {s project}")
                                  : QStringLiteral("SELECT * FROM itemlists"));
    reopen(*target, QStringLiteral("SELECT * FROM itemlists"));
    copyRowsLogged(*source, *target, progress.get(), QStringLiteral("itemlists"));
    source->Close();
    progress->Step();

    const QString syncFileName = QFileInfo(syncDB->DBFileName()).fileName();
    const QString docFolder = SyncDocumentFolder(syncDatabaseName);
    const QString copiedText =
        SafeFormat(LoadResString(auditorArchive ? rsAuditorDocumentCopied : rsSynchronDocumentCopied), {syncFileName});
    // Null when the new archive has no field attributes or no such field; projects are then simply
    // not added to a list.
    TFieldAttr* projectList =
        syncDB->FieldAttrs() ? syncDB->FieldAttrs()->GetDBFieldByName(QStringLiteral("project")) : nullptr;
    // A third query is needed because source stays open on the document table while the dependent
    // rows of its current document are read.
    const std::unique_ptr<TFDQuery> companion = CreateFDQuery();
    fetchOnDemand(*companion);
    // The same statement opens the rows of one docid on both sides: read here, appended there.
    // Progress is null because the document's 18 units are added in one step afterwards.
    const auto copyCompanionRows = [&](const QString& table, int docID) {
        const QString sql = SafeFormat(QStringLiteral("SELECT * FROM %s WHERE docid="), {table}) + QString::number(docID);
        companion->SetSQL(sql);
        reopen(*target, sql);
        copyRowsLogged(*companion, *target, nullptr, table);
        companion->Close();
    };

    FileCollection files;
    // Everything after the table name is taken from the view's statement and put behind each table
    // in turn. With a tail of "WHERE year=2020", docarch is read by "SELECT * FROM docarch WHERE
    // year=2020", so for an auditor archive the fields used in the tail must exist in all three
    // tables.
    const QString tail = GetSqlTailFromWhere(QueryDoc().SQL());
    QStringList tables{QStringLiteral("document")};
    if (auditorArchive)
        tables << QStringLiteral("docarch") << QStringLiteral("doctrash");
    // Runs on across the tables, as docCount is their common total.
    int k = 0;
    for (const QString& table : tables) {
        reopen(*source, QStringLiteral("SELECT * FROM ") + table + u' ' + tail);
        for (; !source->Eof(); source->Next()) {
            ++k;
            progress->SetLabelTop(SafeFormat(LoadResString(rsSynchronCopyingDocuments), {k, docCount}));
            const int docID = source->FieldByName(QStringLiteral("docid")).AsInteger();
            const QString project = source->FieldByName(QStringLiteral("project")).AsString();
            const TDocType docType = DocTypeFromField(source->FindField(QStringLiteral("doctype")));
            // Settled before the row is written, since the result goes into the row's file name
            // and into the protocol.
            const QString newName =
                files.take(docFolder, QString::number(docID) + u'-', project,
                           source->FieldByName(QStringLiteral("filename")).AsString(), docType);
            progress->Step(2);

            // These entries go into the protocol of the source archive, not of the copy. When the
            // file was not found, the second one holds the stored name.
            WriteProtocol(docID, copiedText, jtInfo, false);
            WriteProtocol(docID, newName, jtFileSendTo, false);

            const QString rowSql =
                SafeFormat(QStringLiteral("SELECT * FROM %s WHERE docid="), {table}) + QString::number(docID);
            reopen(*target, rowSql);
            target->Append();
            CopyRecordFields(*source, *target, QString());
            // Has to follow CopyRecordFields, which would otherwise put the source's path back,
            // and to come before Post.
            target->FieldByName(QStringLiteral("filename")).SetValue(newName);
            target->Post();
            if (projectList && !project.isEmpty())
                projectList->PickListAddItem(project, true, nullptr, false);

            if (auditorArchive) {
                // The target query is free for the versions now, as the document's own row has
                // been posted. Version files are judged by the type of their document.
                reopen(*companion, QStringLiteral("SELECT * FROM docvers WHERE docid=") + QString::number(docID));
                reopen(*target, QStringLiteral("SELECT * FROM docvers WHERE docid=") + QString::number(docID));
                for (; !companion->Eof(); companion->Next()) {
                    const int version = companion->FieldByName(QStringLiteral("docvers")).AsInteger();
                    const QString versionName = files.take(
                        docFolder, QString::number(docID) + u'v' + QString::number(version) + u'-', project,
                        companion->FieldByName(QStringLiteral("filename")).AsString(), docType);
                    target->Append();
                    CopyRecordFields(*companion, *target, QString());
                    target->FieldByName(QStringLiteral("filename")).SetValue(versionName);
                    target->Post();
                }
                companion->Close();
            }
            if (copyWords)
                copyCompanionRows(QStringLiteral("ftiwid"), docID);
            copyCompanionRows(QStringLiteral("doccombin"), docID);
            if (auditorArchive)
                copyCompanionRows(QStringLiteral("docaudit"), docID);
            progress->Step(18);
        }
        source->Close();
    }
    target->Close();

    progress->SetLabelTop(SafeFormat(LoadResString(rsWormUpdatingTable), {QStringLiteral("identno")}));
    // Comes after the last document row, with the target query already closed.
    syncDB->UpdateIdentTable();
    progress->Step(20);

    DBWriteProtocol(SafeFormat(LoadResString(rsArchiveProceduresCreated),
                               {LoadResString(auditorArchive ? rsAuditorArchive : rsSynchronArchive),
                                syncDB->DBFileName()}),
                    jtFileSendTo);

    progress->SetLabelTop(LoadResString(rsSynchronSavingOptions));
    if (auditorArchive) {
        // The marks of an auditor archive are written after all rows, ReadOnly last, because no
        // further data goes into the database from here.
        syncDB->WriteOption(QStringLiteral("WORM-Mode"), QStringLiteral("AuditProof"));
        syncDB->WriteOption(QStringLiteral("AuditSyncSource"), DBFileName());
        syncDB->WriteOption(QStringLiteral("ReadOnly"), QStringLiteral("T"));
    } else {
        syncDB->WriteOption(QStringLiteral("SyncSource"), DBFileName());
        // The option name holds the computer's name, so each workstation remembers its own copy:
        // "LastSyncDB-PC7" on a machine called PC7. Synchronize writes the same option after a
        // complete run.
        WriteOption(QStringLiteral("LastSyncDB-") + GetWinComputerName(), syncDB->DBFileName());
    }
    progress->Step();

    // Lets the finished bar be seen before the file copy takes over.
    QThread::msleep(200);
    progress->Close();
    QCoreApplication::processEvents();

    // The rows already point to these targets. A copy that was not completed leads to a message,
    // but neither undoes the database nor changes the return value.
    if (!files.pairs.empty()) {
        const WaitCursor copying;
        if (!ShellCopyFilePairs(files.pairs, rsSynchronCopyingFiles))
            MessageDlgText(nullptr, LoadResString(rsExchangeCopyIncomplete), TMsgDlgType::mtInformation,
                           {TMsgDlgBtn::mbOK});
    }
    return files.missing;
}

}  // namespace zv
