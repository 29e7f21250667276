// Importing every table of another archive into this one: the rows are copied as they are, with
// their keys, by plain statements and queries on this archive's connection.

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

#include "archive/archive_db.h"
#include "archive/fulltext_retrieval.h"
#include "archive/server_statements.h"
#include "database/custom_ze_database.h"
#include "database/dataaccess/dataset.h"
#include "database/record_routines.h"
#include "database/sql_helpers.h"
#include "foundation/comma_text.h"
#include "foundation/date_text.h"
#include "foundation/res_text.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

ZV_RESTEXT(rsImpArcCounting, "Ermittle Datensatzanzahl der Quelle...");
ZV_RESTEXT(rsImpArcCopying, "Daten kopieren");
ZV_RESTEXT(rsImpArcTableLog, "Daten übernehmen, Tabelle %s...");
ZV_RESTEXT(rsImpArcRowsNotTaken, "Tabelle %s. Datensätze, die nicht übernommen wurden:");
ZV_RESTEXT(rsImpArcRowsDone, "%d Datensätze bearbeitet");
ZV_RESTEXT(rsImpArcTableCancelled, "Kopieren der Tabelle %s abgebrochen.");
ZV_RESTEXT(rsImpArcErrorLog, "TArchiveDB.ImportDocArchive (%s bis %s): Quelle \"%s\", Ziel \"%s\"");
ZV_RESTEXT(rsImpArcMissingTitle, "Fehlende Daten");
ZV_RESTEXT(rsImpArcMissingText, "Folgende Dokumentdatensätze konnten nicht kopiert werden (docid): %s");
ZV_RESTEXT(rsImpArcNoteTitle, "Bitte beachten");
ZV_RESTEXT(rsImpArcIndexNotCopied,
           "Der Volltextindex wurde nicht kopiert. Erstellen Sie den Index der neuen Datenbank bitte neu.");
ZV_RESTEXT(rsImpArcSeeSettings, "siehe Menü \"Datei | Optionen | Einstellungen\"");
ZV_RESTEXT(rsImpArcPage, "Seite");
ZV_RESTEXT(rsImpArcIndexPage, "Volltextindex");

namespace {

constexpr int kHelpMissingData = 90023;
constexpr int kHelpRebuildIndex = 4528;
// Rows per fetch of the copying queries: a forward-only query keeps one such row set in memory.
constexpr int kCopyRowsetSize = 1000;
const QString kCrLf = QStringLiteral("\r\n");

TArchiveDB::TImportTableHook& importTableHook()
{
    static TArchiveDB::TImportTableHook hook;
    return hook;
}

// How the word index and the document tables travel, by the index techniques of source and
// target (see fullTextCopyMode).
enum class TFtiCopyMode { EnginesBoth = 1, EngineToWordTables, WordTablesToEngine, WordTablesToAutoInc, WordTables };

bool usesOwnWordTables(TFtiEngine engine)
{
    return engine == ftieClient;
}

TFtiCopyMode fullTextCopyMode(TFtiEngine source, TFtiEngine target, bool targetWordIdAutoInc)
{
    if (!usesOwnWordTables(source))
        return usesOwnWordTables(target) ? TFtiCopyMode::EngineToWordTables : TFtiCopyMode::EnginesBoth;
    if (!usesOwnWordTables(target))
        return TFtiCopyMode::WordTablesToEngine;
    return targetWordIdAutoInc ? TFtiCopyMode::WordTablesToAutoInc : TFtiCopyMode::WordTables;
}

// The index technique the connected target will have, from its engine: SQL Server indexes with
// the server's full-text search only when "document" carries "contenttext".
TFtiEngine targetFtiEngine(TArchiveDB& target)
{
    const std::unique_ptr<IServerStatements> server = CreateServerStatements(target.Connection(), target.DBDriver());
    switch (server->Driver()) {
    case dbdSQLite:
        return ftieSQLite;
    case dbdMSSQL:
        for (const TFDFieldDef& column : server->Columns(QStringLiteral("SELECT * FROM document WHERE docid=0"))) {
            if (column.Name.compare(QLatin1String("contenttext"), Qt::CaseInsensitive) == 0)
                return ftieSqlEngine;
        }
        return ftieClient;
    default:
        return ftieClient;
    }
}

// Rows on demand in row sets of 1,000, counted as they are fetched, blobs with the rows. While
// forward-only the query frees each row set once it has passed it, so that copying a table of
// any size holds one row set.
void setCopyFetchOptions(TFDQuery& query, bool forwardOnly)
{
    TFDFetchOptions& fetch = query.FetchOptions();
    fetch.Mode = fmOnDemand;
    fetch.RowsetSize = kCopyRowsetSize;
    fetch.RecordCountMode = cmFetched;
    fetch.Blobs = true;
    fetch.Unidirectional = forwardOnly;
}

QString messageOf(const std::exception& error)
{
    if (const auto* zeError = dynamic_cast<const EZeError*>(&error))
        return zeError->message();
    return QString::fromUtf8(error.what());
}

bool isDocumentTable(const QString& table)
{
    return table == QLatin1String("document") || table == QLatin1String("docarch") ||
           table == QLatin1String("doctrash");
}

// Copies whole tables of the source into the target with the two queries and the progress
// window of one import, collecting the docids of document rows that could not be written.
class TableCopier {
public:
    TableCopier(TArchiveDB& source, TArchiveDB& target, TFDQuery& sourceQuery, TFDQuery& targetQuery,
                IProgressWindow& progress, QStringList* log)
        : m_source(source), m_target(target), m_sourceQuery(sourceQuery), m_targetQuery(targetQuery),
          m_progress(progress), m_log(log)
    {
    }

    // Copies the table: by one INSERT per row when insert is allowed and there is no key field,
    // else by appending to (or, by the key, updating) a query on the target table. Rows that
    // fail are listed in the log; an error of the whole table is shown and the table skipped.
    void copy(const QString& table, const QString& keyField, bool insertAllowed)
    {
        addLog(SafeFormat(LoadResString(rsImpArcTableLog), {table}));
        // Both copy routines step the progress once per row, written or refused: the rows
        // written when a table fails part-way are the steps taken less the rows refused.
        const int startPosition = m_progress.Position();
        QStringList failed;
        try {
            m_sourceQuery.Open(QStringLiteral("SELECT * FROM ") + m_source.FullyQualifiedTableName(table));
            m_progress.SetLabelBottom(tableLabel(table));
            if (importTableHook())
                importTableHook()(table, m_sourceQuery, m_targetQuery);
            int written = 0;
            if (insertAllowed && keyField.isEmpty()) {
                written = InsertRecordsIntoTable(m_sourceQuery, m_target.Connection(),
                                                 m_target.FullyQualifiedTableName(table), &m_progress, &failed);
            } else {
                m_targetQuery.Open(QStringLiteral("SELECT * FROM ") + m_target.FullyQualifiedTableName(table));
                written = CopyTableRecords(m_sourceQuery, m_targetQuery, &m_progress, &failed, keyField);
                // The field copy stops at a confirmed cancel, and so does every later one.
                if (m_progress.CheckUserCancel() && rowsLeft())
                    addLog(SafeFormat(LoadResString(rsImpArcTableCancelled), {table}));
            }
            if (!failed.isEmpty()) {
                const QString firstColumn =
                    m_sourceQuery.FieldCount() > 0 ? m_sourceQuery.Fields(0).FieldName() : QString();
                addLog(SafeFormat(LoadResString(rsImpArcRowsNotTaken), {table}) + QStringLiteral(" (") + firstColumn +
                       u')');
                addLog(JoinCommaText(failed));
                if (isDocumentTable(table)) {
                    if (!m_missingDocuments.isEmpty())
                        m_missingDocuments += u',';
                    m_missingDocuments += JoinCommaText(failed);
                }
            }
            addLog(SafeFormat(LoadResString(rsImpArcRowsDone), {written}));
        } catch (const std::exception& error) {
            ShowErrorMessage(messageOf(error) + kCrLf + tableLabel(table));
            const int writtenSoFar = m_progress.Position() - startPosition - static_cast<int>(failed.size());
            addLog(SafeFormat(LoadResString(rsImpArcRowsDone), {std::max(writtenSoFar, 0)}));
        }
        m_sourceQuery.Close();
        m_targetQuery.Close();
    }

    // The docids of the document rows not copied, joined by commas.
    const QString& missingDocuments() const { return m_missingDocuments; }

private:
    // Whether the source query holds rows after the one the copy stopped at.
    bool rowsLeft()
    {
        if (!m_sourceQuery.Active() || m_sourceQuery.Eof())
            return false;
        m_sourceQuery.Next();
        return !m_sourceQuery.Eof();
    }
    void addLog(const QString& line)
    {
        if (m_log)
            m_log->append(line);
    }
    static QString tableLabel(const QString& table) { return LoadResString(rsDbTable) + QStringLiteral(": ") + table; }

    TArchiveDB& m_source;
    TArchiveDB& m_target;
    TFDQuery& m_sourceQuery;
    TFDQuery& m_targetQuery;
    IProgressWindow& m_progress;
    QStringList* m_log;
    QString m_missingDocuments;
};

// The source rows the progress bar runs over: every table copied, the word tables in mode 5
// and "docarch" only when it holds rows (given as docArchCount).
int sourceRowCount(TArchiveDB& source, bool withWordTables, int docArchCount)
{
    QStringList tables{QStringLiteral("document"), QStringLiteral("doctrash"), QStringLiteral("identno"),
                       QStringLiteral("docvers"),  QStringLiteral("doccombin"), QStringLiteral("docaudit"),
                       QStringLiteral("history"),  QStringLiteral("itemlists"), QStringLiteral("fldtempl"),
                       QStringLiteral("layout"),   QStringLiteral("dboption")};
    if (withWordTables)
        tables << QStringLiteral("ftiword") << QStringLiteral("ftiwid");
    int total = std::max(docArchCount, 0);
    for (const QString& table : tables)
        total += std::max(CountRecordsByKey(source.Connection(), source.FullyQualifiedTableName(table), {}, {}), 0);
    return total;
}

void showIndexNotCopied()
{
    const QString text = LoadResString(rsImpArcIndexNotCopied) + kCrLf + Capitalize(LoadResString(rsImpArcSeeSettings)) +
                         QStringLiteral(", ") + LoadResString(rsImpArcPage) + QStringLiteral(" \"") +
                         LoadResString(rsImpArcIndexPage) + QStringLiteral("\".");
    MessageDlgTitled(nullptr, LoadResString(rsImpArcNoteTitle), text, TMsgDlgType::mtInformation,
                     TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpRebuildIndex);
}

}  // namespace

TArchiveDB::TImportTableHook TArchiveDB::InstallImportTableHook(TImportTableHook hook)
{
    return std::exchange(importTableHook(), std::move(hook));
}

void TArchiveDB::ImportDocArchive(TArchiveDB& source, QStringList* log)
{
    const QDateTime started = QDateTime::currentDateTime();
    const std::unique_ptr<IProgressWindow> progress = CreateProgressWindow({}, {}, 0, true, false);
    const std::unique_ptr<TFDQuery> targetQuery = CreateFDQuery();
    const std::unique_ptr<TFDQuery> sourceQuery = source.CreateFDQuery();

    Connect(true);
    BeginDBImport();
    try {
        setCopyFetchOptions(*targetQuery, true);
        setCopyFetchOptions(*sourceQuery, true);

        const TFtiEngine sourceEngine = source.FullTextRetrieval().FtiEngine();
        const TFtiEngine targetEngine = targetFtiEngine(*this);
        const bool targetAutoInc = usesOwnWordTables(sourceEngine) && usesOwnWordTables(targetEngine) &&
                                   FullTextRetrieval().HasAutoIncFTIWORD();
        const TFtiCopyMode mode = fullTextCopyMode(sourceEngine, targetEngine, targetAutoInc);
        const bool copyWordTables = mode == TFtiCopyMode::WordTables;

        progress->SetLabelTop(LoadResString(rsImpArcCounting));
        progress->SetLabelBottom(QString());
        const int docArchCount =
            CountRecordsByKey(source.Connection(), source.FullyQualifiedTableName(QStringLiteral("docarch")), {}, {});
        progress->SetMaximum(sourceRowCount(source, copyWordTables, docArchCount));

        progress->Show();
        QCoreApplication::processEvents();
        progress->SetLabelTop(LoadResString(rsImpArcCopying));

        if (ReadOption(QStringLiteral("WORM-Mode")).compare(QLatin1String("AuditProof"), Qt::CaseInsensitive) == 0)
            m_wormMode = wormAuditProof;

        TableCopier copier(source, *this, *sourceQuery, *targetQuery, *progress, log);
        const bool insertDocuments = mode != TFtiCopyMode::EngineToWordTables;
        copier.copy(QStringLiteral("document"), {}, insertDocuments);
        if (docArchCount > 0)
            copier.copy(QStringLiteral("docarch"), {}, insertDocuments);
        copier.copy(QStringLiteral("doctrash"), {}, insertDocuments);
        copier.copy(QStringLiteral("docvers"), {}, true);
        copier.copy(QStringLiteral("doccombin"), {}, true);
        if (m_wormMode == wormAuditProof)
            copier.copy(QStringLiteral("docaudit"), {}, true);
        copier.copy(QStringLiteral("history"), {}, true);
        if (copyWordTables) {
            copier.copy(QStringLiteral("ftiword"), {}, true);
            copier.copy(QStringLiteral("ftiwid"), {}, true);
        }

        // The keyed copies look their rows up in the target.
        setCopyFetchOptions(*targetQuery, false);
        setCopyFetchOptions(*sourceQuery, false);
        copier.copy(QStringLiteral("itemlists"), QStringLiteral("itmname"), false);
        copier.copy(QStringLiteral("fldtempl"), QStringLiteral("templatename"), false);
        copier.copy(QStringLiteral("layout"), {}, true);
        copier.copy(QStringLiteral("dboption"), QStringLiteral("optname"), false);

        // The source's options stay, its GUID among them; the information options and the
        // write-once mode are this archive's own.
        WriteDBInfoOptions(true);
        WriteOption(QStringLiteral("WORM-Mode"), m_wormMode == wormAuditProof ? QStringLiteral("AuditProof") : QString());

        copier.copy(QStringLiteral("identno"), QStringLiteral("idname"), false);
        targetQuery->Close();
        UpdateIdentTable();

        WriteErrorLogFmt(LoadResString(rsImpArcErrorLog), {DateTimeToText(started),
                                                            DateTimeToText(QDateTime::currentDateTime()),
                                                            source.DBFileName(), DBFileName()});
        if (!copier.missingDocuments().isEmpty()) {
            MessageDlgTitled(nullptr, LoadResString(rsImpArcMissingTitle),
                             SafeFormat(LoadResString(rsImpArcMissingText), {copier.missingDocuments()}),
                             TMsgDlgType::mtWarning, TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp},
                             kHelpMissingData);
        }
        if (mode == TFtiCopyMode::EngineToWordTables || mode == TFtiCopyMode::WordTablesToEngine ||
            mode == TFtiCopyMode::WordTablesToAutoInc)
            showIndexNotCopied();
    } catch (...) {
        EndDBImport();
        Disconnect();
        throw;
    }
    EndDBImport();
    Disconnect();
}

}  // namespace zv
