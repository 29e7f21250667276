// The maintenance side of the full-text index: rebuilding it, its statistics, the word list of
// one document, and the sidecar files that hold a document file's words for the import macros.
#include "archive/fulltext_retrieval.h"

#include <exception>

#include <QFileInfo>
#include <QLocale>

#include "archive/archive_db.h"
#include "archive/update_fti_thread.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/doc_file_attributes.h"
#include "foundation/confirmations.h"
#include "foundation/ixa_types.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

ZV_RESTEXT(rsFtiRebuildStart, "Start: Volltextindex löschen und komplett neu erstellen");
ZV_RESTEXT(rsFtiRebuildCancelled, "Abbruch: Volltextindex löschen und komplett neu erstellen");
ZV_RESTEXT(rsFtiRebuildDone, "Fertig: Volltextindex löschen und komplett neu erstellen");
ZV_RESTEXT(rsFtiDeletingRecords, "lösche Datensätze");
ZV_RESTEXT(rsFtiDeletingTables, "lösche Tabellen");
ZV_RESTEXT(rsFtiDeletingColumn, "lösche %s");
ZV_RESTEXT(rsFtiRebuildLogLine, "Volltextindex wird gelöscht und neu aufgebaut");
ZV_RESTEXT(rsFtiArchive, "Archiv");
ZV_RESTEXT(rsFtiCreatingTable, "Erstelle Tabelle...");
ZV_RESTEXT(rsFtiIndexIncomplete, "Abbruch, der Index ist unvollständig");
ZV_RESTEXT(rsFtiIndexCounts, "%d Einträge für %d Wörter");
ZV_RESTEXT(rsFtiNoStatistic, "keine Statistik möglich");
ZV_RESTEXT(rsFtiDocumentWords, "Wörter des aktuellen Dokuments");
ZV_RESTEXT(rsFtiWords, "Wörter");
ZV_RESTEXT(rsFtiDocumentNotIndexed, "Das Dokument ist nicht indexiert");
ZV_RESTEXT(rsFtiWordListFailed, "Fehler beim Erstellen der Wortliste");
ZV_RESTEXT(rsFtiTableKept, "Die Tabelle \"%s\" konnte nicht gelöscht werden und wird geleert.");

namespace {

const QString kFtiWord = QStringLiteral("ftiword");
const QString kFtiWid = QStringLiteral("ftiwid");
const QString kDots = QStringLiteral("...");

// The steps of the rebuild beside the rows it indexes: 5 + 5 for the word tables, 2 for the
// index stamps, 1 for the counter, 6 for the new tables and 5 before each of the two tables
// indexed; 2 more for the word counts.
constexpr int kRebuildSteps = 29;
constexpr int kWordCountSteps = 2;

// Appends a line to the rebuild's user log; nothing without one (an empty name would mean the
// error log).
void writeUserLog(const QString& logFileName, const QString& text)
{
    if (!logFileName.isEmpty())
        WriteErrorLog(text, logFileName);
}

// The list "<prefix>w1.w2." without its first `count` words: each time everything up to and
// including the first "." goes (nothing more once no "." is left). Then the text up to the next
// "." (all of it when none is left).
QString wordAt(QString list, int count)
{
    for (int i = 0; i < count; ++i) {
        const qsizetype dot = list.indexOf(u'.');
        if (dot < 0)
            break;
        list.remove(0, dot + 1);
    }
    const qsizetype end = list.indexOf(u'.');
    return end < 0 ? list : list.left(end);
}

}  // namespace

// ---------------------------------------------------------------- rebuild

bool TFullTextRetrieval::RebuildIndex()
{
    if (UpdateThreadRunning()) {
        ShowFtiUpdateBusy(nullptr, false);
        return false;
    }
    const TConfiguration* config = Configuration();
    const bool wordCounts = m_owner.HasDocField(QStringLiteral("filewordcount"));
    const bool firebird = m_owner.DBDriver() == dbdFBSrv;
    const std::unique_ptr<IProgressWindow> progress =
        CreateProgressWindow(LoadResString(rsFtiRebuildRunning), QString(),
                             m_owner.DocCountTotal() + m_owner.DocArchCountTotal() + kRebuildSteps +
                                 (wordCounts ? kWordCountSteps : 0),
                             true, true);
    m_owner.DBWriteProtocol(LoadResString(rsFtiRebuildStart), jtInfo);

    // Firebird's word procedure depends on the word tables: they are emptied, never dropped.
    // Elsewhere a table the engine refuses to drop is emptied as well; when that is the word
    // table, the links stay beside it and are emptied too, and nothing is made again.
    QStringList keptTables;
    const auto dropOrEmpty = [&](const QString& table) {
        if (m_owner.DropTable(table) || !m_owner.TableExists(table))
            return;
        keptTables << table;
        m_connection.ExecSQL(QStringLiteral("DELETE FROM ") + table);
    };
    bool wordTablesGone = false;
    // Makes the word tables again, then the word procedure for the word id column they have now;
    // gives what failed.
    const auto remakeWordTables = [&] {
        wordTablesGone = false;
        QStringList failures;
        try {
            m_owner.CreateFtiTables();
        } catch (const std::exception& error) {
            failures << SafeFormat(LoadResString(rsArchiveCreateTableFailed), {kFtiWord + u',' + kFtiWid}) +
                            QStringLiteral(":\n") + errorText(error);
        }
        try {
            if (m_owner.TableExists(kFtiWord))
                m_owner.CreateOrAlterStoredProcedures(false);
        } catch (const std::exception& error) {
            failures << QStringLiteral("TFullTextRetrieval.RebuildIndex: CreateOrAlterStoredProcedures: ") +
                            errorText(error);
        }
        return failures;
    };
    const QString userLog = config ? config->GetUserLogFileName(QStringLiteral("FtiRebuild"), true) : QString();
    try {
        if (firebird) {
            progress->SetLabelTop(LoadResString(rsFtiDeletingRecords) + kDots);
            m_connection.ExecSQL(QStringLiteral("DELETE FROM ftiword"));
            progress->Step(5);
            m_connection.ExecSQL(QStringLiteral("DELETE FROM ftiwid"));
        } else {
            progress->SetLabelTop(LoadResString(rsFtiDeletingTables) + kDots);
            dropOrEmpty(kFtiWord);
            wordTablesGone = keptTables.isEmpty();
            progress->Step(5);
            if (wordTablesGone)
                dropOrEmpty(kFtiWid);
            else
                m_connection.ExecSQL(QStringLiteral("DELETE FROM ftiwid"));
        }
        progress->Step(5);

        const auto resetColumn = [&](const QString& column, const QString& value) {
            progress->SetLabelTop(SafeFormat(LoadResString(rsFtiDeletingColumn), {column}) + kDots);
            for (const char* table : {"docarch", "document"}) {
                m_connection.ExecSQL(
                    QStringLiteral("UPDATE %1 SET %2=%3").arg(QLatin1String(table), column, value));
                progress->Step(1);
            }
        };
        if (wordCounts)
            resetColumn(QStringLiteral("filewordcount"), QStringLiteral("0"));
        resetColumn(QStringLiteral("ftiupdate"), QStringLiteral("NULL"));

        const QString startLine = LoadResString(rsFtiRebuildLogLine) + QStringLiteral(", Mode ") +
                                  QString::number(int(config ? config->FtiMode : kDefaultFtiMode)) +
                                  QStringLiteral(", ") + LoadResString(rsFtiArchive) + u' ' + m_owner.DBFileName();
        WriteErrorLog(startLine);
        writeUserLog(userLog, startLine);
        for (const QString& table : keptTables) {
            const QString text = SafeFormat(LoadResString(rsFtiTableKept), {table});
            WriteErrorLog(text);
            writeUserLog(userLog, text);
        }

        progress->SetLabelTop(QStringLiteral("ftiwordid = 1") + kDots);
        m_owner.WriteIdentValue(QStringLiteral("ftiwordid"), 1);
        progress->Step(1);

        if (wordTablesGone) {
            writeUserLog(userLog, LoadResString(rsFtiCreatingTable));
            progress->SetLabelTop(LoadResString(rsFtiCreatingTable));
            for (const QString& failure : remakeWordTables()) {
                WriteErrorLog(failure);
                writeUserLog(userLog, failure);
            }
        }
        progress->Step(6);
    } catch (...) {
        // The archive is not left without its word tables.
        if (wordTablesGone) {
            try {
                remakeWordTables();
            } catch (...) {
                // The first failure is the one to report.
            }
        }
        throw;
    }

    progress->SetLabelTop(QString());
    progress->SetLabelBottom(QString());

    // Every row is indexed, whatever fetch limit the document query has otherwise.
    const TDocTableSource shownTable = m_owner.DocTableSource();
    const bool ignoredMaxRecords = m_owner.IgnoreMaxRecords();
    const auto restoreView = [&] {
        m_owner.SetIgnoreMaxRecords(ignoredMaxRecords);
        m_owner.SetDocTableSource(shownTable);
    };
    bool completed = true;
    try {
        m_owner.SetIgnoreMaxRecords(true);
        for (TDocTableSource table : {dtsDocArchive, dtsDocument}) {
            m_owner.SetDocTableSource(table);
            m_owner.SelectAllDocumentsAndFields();
            progress->Step(5);
            completed = AddSelDocs(progress.get(), userLog);
            if (!completed)
                break;
        }
    } catch (...) {
        try {
            restoreView();
        } catch (...) {
            // The failure of the rebuild is the one to report.
        }
        throw;
    }
    restoreView();
    progress->Close();

    if (!completed) {
        const QString line = QStringLiteral("** ") + LoadResString(rsFtiIndexIncomplete) + QStringLiteral(" **");
        writeUserLog(userLog, line);
        m_owner.DBWriteProtocol(LoadResString(rsFtiRebuildCancelled), jtInfo);
        MessageDlgTitled(nullptr, Capitalize(LoadResString(rsFtiAborted)), line, TMsgDlgType::mtWarning,
                         {TMsgDlgBtn::mbOK});
    } else {
        m_owner.DBWriteProtocol(LoadResString(rsFtiRebuildDone), jtInfo);
    }
    return true;
}

// ---------------------------------------------------------------- statistics

QString TFullTextRetrieval::GetInfo()
{
    switch (m_ftiEngine) {
    case ftieSQLite:
        return QStringLiteral("SQLite ") + LoadResString(rsFtiIndex);
    case ftieSqlEngine:
        return QStringLiteral("SQL Server ") + LoadResString(rsFtiIndex);
    case ftieClient:
        break;
    }
    try {
        const int links = m_connection.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM ftiwid")).toInt();
        const int words = m_connection.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM ftiword")).toInt();
        return SafeFormat(LoadResString(rsFtiIndexCounts), {links, words});
    } catch (...) {
        return LoadResString(rsFtiNoStatistic);
    }
}

QString TFullTextRetrieval::GetInfoForDoc(int docID)
{
    if (UpdateThreadRunning())
        return {};
    QString result;
    try {
        TFDQuery query(&m_connection);
        query.Open(QStringLiteral("SELECT DISTINCT w.word FROM ftiword w, ftiwid id\n"
                                  "WHERE w.wordid = id.wordid AND id.docid = ") +
                   QString::number(docID));
        if (query.IsEmpty())
            return LoadResString(rsFtiDocumentNotIndexed);
        result = LoadResString(rsFtiDocumentWords) + QStringLiteral(" (") + QString::number(query.RecordCount()) +
                 u' ' + LoadResString(rsFtiWords) + QStringLiteral("):\n\n");
        for (query.First(); !query.Eof(); query.Next())
            result += query.Fields(0).AsString() + QStringLiteral(", ");
    } catch (const std::exception& error) {
        ShowErrorMessage(LoadResString(rsFtiWordListFailed) + QStringLiteral(": ") + errorText(error));
    }
    return result;
}

bool TFullTextRetrieval::HasAutoIncFTIWORD()
{
    TFDQuery query(&m_connection);
    query.FetchOptions().Mode = fmManual;
    query.Open(QStringLiteral("SELECT wordid FROM ftiword"));
    return query.FieldByName(QStringLiteral("wordid")).DataType() == ftAutoInc;
}

// ---------------------------------------------------------------- sidecar files

QString TFullTextRetrieval::fileWordList(const QString& fileName)
{
    QString words;
    if (LoadExtractedText(ExtractedTextFileName(fileName, false), words))
        return words;
    words = QStringLiteral(".");
    AddFileWords(fileName, words);
    SaveExtractedText(fileName, words);
    return words;
}

QString TFullTextRetrieval::ImpGetWord(const QString& fileName, int wordNumber)
{
    if (!QFileInfo(fileName).isFile())
        return {};
    return wordAt(fileWordList(fileName), wordNumber);
}

QString TFullTextRetrieval::ImpGetFirstCorrespondingWord(const QString& fileName, const QString& correspondingWords)
{
    if (correspondingWords.isEmpty() || !QFileInfo(fileName).isFile())
        return {};
    // Lower-casing keeps every ".", so the entry found is the one after as many "." in the list
    // as stand before the match.
    const QString lowered = QLocale().toLower(correspondingWords);
    const QStringList entries = correspondingWords.split(u'.');
    for (const QString& word : fileWordList(fileName).split(u'.', Qt::SkipEmptyParts)) {
        const qsizetype at = lowered.indexOf(u'.' + word + u'.');
        if (at >= 0)
            return entries.value(lowered.left(at + 1).count(u'.'));
    }
    return {};
}

}  // namespace zv
