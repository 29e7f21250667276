#pragma once

#include <bitset>
#include <functional>
#include <memory>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>

#include "archive/fti_update_queue.h"
#include "foundation/res_text.h"
#include "foundation/ze_error.h"

class QThread;

namespace zv {

class IProgressWindow;
class TArchiveDB;
class TConfiguration;
class TDataSet;
class TFDConnection;
class TFDQueryDocument;
class TFullTextRetrieval;

ZV_RESTEXT(rsFtiWordIgnored, "\"%s\" wurde bei Volltextsuche ignoriert.");
ZV_RESTEXT(rsFileNotIndexed, "Datei \"%s\" wurde nicht indexiert.");
ZV_RESTEXT(rsFtiQueueWaiting, "%.0n Wörter in Warteliste. Warte bis zu %d Minuten, um Arbeitsspeicher zu schonen.");
ZV_RESTEXT(rsFtiFileNotDeleted, "\"%s\" konnte nicht gelöscht werden.");
ZV_RESTEXT(rsFtiAborted, "abgebrochen");
ZV_RESTEXT(rsFtiRebuildRunning, "Gesamtindex wird erstellt");

ZV_RESTEXT(rsFtiInvalidQuery, "Ungültige Abfrage im Volltextindex.");
ZV_RESTEXT(rsFtiFirstWordNot, "Das erste Wort darf kein NOT-Wort sein.");
ZV_RESTEXT(rsFtiNotWordWithOr, "Bei der OR-Verknüpfung sind keine NOT-Wörter erlaubt.");
ZV_RESTEXT(rsFtiTooManyHits, "Zu viele Wort-Vokommen, Suchergebnis ist unvollständig");
ZV_RESTEXT(rsFtiWord, "Wort");

// A search text the full-text search refuses; shown with its help page.
class EFtiSearchError : public EZeError {
public:
    EFtiSearchError(const QString& message, int helpContext) : EZeError(message), m_helpContext(helpContext) {}
    int HelpContext() const { return m_helpContext; }

private:
    int m_helpContext;
};

// The index technique of the open archive: the program's own word tables, SQLite's full-text
// tables, or the full-text search of SQL Server.
enum TFtiEngine { ftieClient, ftieSQLite, ftieSqlEngine };

// Whose words are split: a document's for the index, or those of a search.
enum TFtiKeyWordsUse { kwuUpdate, kwuSearch };

// The settings of the word model and of the word sources (admin.ini section FullTextIndex and
// the stop-word list).
struct TFtiWordSettings {
    bool IgnoreDigits = false;
    int IgnoreLength = 2;
    // Further word characters, by code 0 to 255 ("." and "!" never).
    std::bitset<256> CharSetEx;
    bool SearchLike = true;
    bool UseSearchWords = false;
    // "." + each line of the stop-word (or search-word) list + ".".
    QString StopWords = QStringLiteral(".");
    // The extensions of the files whose text is indexed (".ext1.ext2.").
    QString FileTypes;
    // A sidecar is deleted once its words were taken.
    bool DeleteSidecar = true;

    // Those of the running configuration; the defaults without one. Main thread.
    static TFtiWordSettings Current();
    // Those of a configuration (a worker's snapshot); the defaults for null. Any thread.
    static TFtiWordSettings Of(const TConfiguration* config);
};

// Takes the place of AddDocument while installed (tests watch the documents the file processing
// hands to the index), and may raise as indexing would; none installed: AddDocument indexes.
// Main thread only.
using TFtiAddDocumentHook = std::function<void(TFullTextRetrieval& sender, int docID, bool newDocument)>;

// Installs the hook (empty: none) and returns the previous one.
TFtiAddDocumentHook InstallFtiAddDocumentHook(TFtiAddDocumentHook hook);

// Makes the worker that drains the update queue into the word tables; not started. Empty: the
// full-text worker (TUpdateFtiThread). Tests install a double.
using TUpdateFtiThreadFactory = std::function<QThread*(TArchiveDB& owner, TFtiWorkerShared& shared)>;

// Installs the factory (empty: the full-text worker) and returns the previous one.
TUpdateFtiThreadFactory InstallUpdateFtiThreadFactory(TUpdateFtiThreadFactory factory);

// The full-text engine of one archive: the word model (class-level: capture and OCR split
// text too), the queue of index updates and the gate that starts, holds back and restarts the
// worker draining it. It lives as long as its archive. Main thread only, but the queue.
class TFullTextRetrieval : public QObject {
public:
    // The engine of `owner`, on its connection and document query; engine ftieClient.
    TFullTextRetrieval(TArchiveDB& owner, TFDConnection& connection, TFDQueryDocument& queryDoc);
    // Stops a running worker first (StopUpdateThread).
    ~TFullTextRetrieval() override;
    TFullTextRetrieval(const TFullTextRetrieval&) = delete;
    TFullTextRetrieval& operator=(const TFullTextRetrieval&) = delete;

    TArchiveDB& Owner() const { return m_owner; }
    TFtiEngine FtiEngine() const { return m_ftiEngine; }
    void SetFtiEngine(TFtiEngine engine) { m_ftiEngine = engine; }

    // name=value pairs of the document's full-text fields as they were when editing began.
    QStringList& FieldValues() { return m_fieldValues; }
    // Sets name=value in that list, replacing the line of that name (without case).
    void KeepFieldValue(const QString& fieldName, const QString& value);
    // The value kept for the field; empty when none is kept.
    QString KeptFieldValue(const QString& fieldName) const;

    // ---- the word model

    // Whether c is a word character: a letter of any script, a decimal digit (unless digits are
    // ignored), or a character up to code 255 in `extra` or in the configured further set.
    static bool IsWordChar(QChar c, const QString& extra, const TFtiWordSettings& settings = TFtiWordSettings::Current());
    // Whether the normalised word is dropped: a stop word; with search words, a word for the index
    // that begins with none of them (a search drops nothing then).
    static bool IsStopWord(const QString& word, TFtiKeyWordsUse use,
                           const TFtiWordSettings& settings = TFtiWordSettings::Current());
    // Whether a character of the word is no word character; the wildcards "%", "*", "?" and "_"
    // count as word characters when allowed. False for an empty word.
    static bool WordHasInvalidChar(const QString& word, bool allowWildcards,
                                   const TFtiWordSettings& settings = TFtiWordSettings::Current());
    // The text in NFKC, the form the index and a search agree on for every ligature and
    // compatibility character; the non-breaking hyphen, a dash of compounds, is taken as "-"
    // first (NFKC would make it a hyphen that is no dash).
    static QString NormalizedText(const QString& text);
    // Adds the words of the text to the word list (".w1.w2.", "." when empty): the text
    // normalised to NFKC, runs of word characters (wildcards in a search with SearchLike), dash
    // compounds joined for the index, each word lower-cased, umlauts and "ß" spelled out, cut to
    // 30 characters, led by "!" when one stands before it; short, invalid, stop and repeated
    // words are left out and, with a message list, reported there.
    static void GetKeyWordsFromString(const QString& source, QString& wordList, TFtiKeyWordsUse use,
                                      QStringList* ignored = nullptr,
                                      const TFtiWordSettings& settings = TFtiWordSettings::Current());
    // Whether a document file is not to be read for the index: never an internal note; always a
    // missing file; otherwise when FtiFileTypes lacks the file's extension (".ext." without
    // case). A file without extension is never left out for its type.
    static bool IgnoreDocFile(const QString& fileName, const TFtiWordSettings& settings = TFtiWordSettings::Current());

    // ---- the update queue and its worker

    TUpdateFtiList& UpdateFtiList() { return m_shared->Queue; }
    // The number of queued updates, read under the queue's lock.
    int QueuedItemCount() const { return m_shared->Queue.Count(); }
    int DisableThreadCount() const { return m_shared->DisableThreadCount; }
    // Whether a worker exists; whether it exists and nobody holds it back.
    bool UpdateThreadRunning() const { return m_updateThread != nullptr; }
    bool UpdateThreadActive() const { return UpdateThreadRunning() && DisableThreadCount() == 0; }

    // Starts a worker unless one exists or the worker is held back (after serving the pending
    // events, so that a worker that has just ended is known to be gone).
    void ExecuteUpdateThread();
    // Holds the worker back: waits up to 21 times 100 ms (serving the main thread's events)
    // for a running worker to end. False, with the hold taken back, when it did not end.
    bool DisableUpdateThread();
    // Takes one hold back; the last one restarts the worker when updates wait.
    void EnableUpdateThread();
    // Holds the worker back and waits until it has ended however long its item takes, then
    // empties the queue (one error-log line names the updates dropped) and takes the hold
    // back. For closing the archive: no word of it may reach the next archive opened.
    void StopUpdateThread();

    // ---- indexing documents (the document is the current row of the document query)

    // (Re)indexes one document: the document query moves to it (nothing when it is not found);
    // the script event "OnFtiAddDocument" (file name, docid) may veto; "ftinoindex" "T" leaves
    // it out; then QueueDocumentWords or, on SQLite and SQL Server, UpdateDocContentText.
    // Database errors pass on.
    void AddDocument(int docID, bool newDocument);
    // Client engine: queues the words of the current document (fields, file properties, file or
    // sidecar), after one ufmDelDoc item for a document that is not new, and starts the worker.
    // Holds back while a running worker has a full queue. An unreadable file is reported; the
    // other words are still queued.
    void QueueDocumentWords(bool newDocument);
    // SQLite and SQL Server: stores the current document's properties and file text as its
    // content text when it changed; nothing while the query inserts.
    void UpdateDocContentText();
    // Client engine: queues the word differences of the current document's full-text fields
    // since editing began (an edited internal note is indexed again whole).
    void ClientUpdateCurrDocAttributes();
    // Indexes every row of the document query with its progress in the window (may be null)
    // and, when given, each file name as a line of the log file; each row's file attributes
    // and index time are updated and posted. False when the user cancelled (the rows done stay
    // indexed).
    bool AddSelDocs(IProgressWindow* progress, const QString& logFileName);

    // ---- word sources (also for the OCR task)

    // The word sources read no setting but those in `settings`, so that the task thread can
    // pass its snapshot's.
    // Adds the words of the query's full-text fields to the word list.
    static void AddFieldWords(TDataSet& query, QString& wordList,
                              const TFtiWordSettings& settings = TFtiWordSettings::Current());
    // The property values of the file (a PDF's document properties, else the three OLE
    // property sets), one a line: split into the word list (asWords) or replacing the text.
    // Nothing when the file has none.
    static void GetFilePropertiesText(const QString& fileName, QString& text, bool asWords,
                                      const TFtiWordSettings& settings = TFtiWordSettings::Current());
    // The words of the file's sidecar (deleted afterwards with DeleteSidecar) followed by those
    // of the list that it lacks; the list unchanged when the sidecar holds no text.
    static void AddSidecarWords(const QString& fileName, QString& wordList,
                                const TFtiWordSettings& settings = TFtiWordSettings::Current());
    // Adds the words of the file's text (an internal note's plain text) to the word list.
    void AddFileWords(const QString& fileName, QString& wordList);

    // ---- rebuild, statistics and sidecar files

    // Deletes and rebuilds the index of the open archive under a progress window with cancel:
    // the word tables emptied (Firebird, or a word table the engine refuses to drop, which is
    // logged) or dropped and made again with the word procedure that fits them (a failure to
    // make them is logged and the rebuild goes on), "filewordcount" and "ftiupdate" reset, the
    // counter "ftiwordid" set to 1, then every row of "docarch" and of "document" indexed,
    // whatever fetch limit the document query has otherwise (the shown table is restored). A
    // protocol entry marks start and end; a user log "FtiRebuild" lists the files. A cancel
    // leaves the index incomplete and is logged and shown. False, after the busy message, only
    // while a worker runs; database errors pass on, dropped word tables made again first.
    bool RebuildIndex();
    // The statistic of the index: "<links> Einträge für <words> Wörter" for the word tables
    // ("keine Statistik möglich" on any error), else which engine indexes.
    QString GetInfo();
    // The words linked to the document, or "Das Dokument ist nicht indexiert"; empty while a
    // worker runs. An error of reading is shown and ends the list.
    QString GetInfoForDoc(int docID);
    // Whether "ftiword.wordid" is numbered by the database (no row is fetched). Database errors
    // pass on.
    bool HasAutoIncFTIWORD();
    // Word number `wordNumber` (1 the first) of the file's word list; empty for 0, past the
    // last word and for a missing file. The list comes from the file's sidecar, which is
    // written from the file's text when it does not exist yet.
    QString ImpGetWord(const QString& fileName, int wordNumber);
    // The first word of the file's word list (in its order) that is an entry of the list
    // ".Entry1.Entry2." compared without case; the entry as written there. Empty without a
    // match, for an empty list and for a missing file. Reads or writes the sidecar as ImpGetWord.
    QString ImpGetFirstCorrespondingWord(const QString& fileName, const QString& correspondingWords);

    // ---- full-text search

    // The condition on docid for the search text typed in the main window, joined there with
    // " AND " to its other conditions: empty for a blank text and while the trash is shown;
    // otherwise the text normalised to NFKC (not trimmed: a leading blank delimits an operator)
    // goes to the engine's translation. Where normalising changed the text, SQLite and SQL Server
    // search the typed text too (fields hold what the user typed). Ignored search words are
    // added to `ignoreMessages` (may be null). Refused texts raise EFtiSearchError or EZeError,
    // database errors pass on.
    QString GetDocuments(const QString& searchText, QStringList* ignoreMessages);
    // The program's own word tables: the matching ids as "docid=0", "docid=<id>" or
    // "docid IN (...)"; on Firebird at most 1,480 ids, with a line in `messages` when cut.
    QString BuildClientFtiSearchWhere(const QString& searchText, QStringList* messages);
    // SQLite's full-text tables of the shown table: the ids that MATCH the text.
    QString BuildSqliteFtsSearchWhere(const QString& searchText);
    // SQL Server: CONTAINS or FREETEXT predicates for the text, every term an SQL literal. A
    // text that begins with a predicate name is accepted only as CONTAINS/FREETEXT predicates
    // joined by AND, OR or AND NOT and is rebuilt; anything else there raises EZeError. In
    // developer mode, with developerDialogs, the token lists are shown and the condition is
    // offered for editing.
    static QString ConvertToSqlServerFullText(const QString& searchText, bool developerDialogs = true);

    // One trace line in "Logs/Fti.log" of the common files folder when developer logging is
    // on; errors are swallowed.
    static void WriteFtiLog(const QString& text);

    // Duration and statistic text of the last completed worker run.
    QTime ThreadRunningTime;
    QString ThreadRunningInfo;

private:
    // The message of a failure, for the logs and the messages of the index.
    static QString errorText(const std::exception& error);
    // AddDocument's work.
    void indexDocument(int docID, bool newDocument);
    // The text of the current document's file (an internal note's plain text); files over
    // 1,000,000 bytes under a progress window. Errors of reading pass on.
    QString documentFileText(const QString& fileName);
    // "OnFtiReadFile", then the sidecar's words or, with none, `readFile`; a read failure is
    // reported and swallowed.
    void readFileWords(const QString& fileName, QString& words, const std::function<void()>& readFile);
    // Appends one item under the queue's lock and holds back while the queue is full.
    void queueItem(int docID, bool newDocument, const QString& word, TUpdateFtiMode mode);
    // The back-pressure wait while a running worker has a full queue.
    void waitForShorterQueue();
    // The word list of an existing file: its sidecar's text, else the words of its text, which
    // are then saved as its sidecar.
    QString fileWordList(const QString& fileName);

    // The worker has ended: its statistic is taken over and the object released.
    void updateThreadFinished();

    TArchiveDB& m_owner;
    TFDConnection& m_connection;
    TFDQueryDocument& m_queryDoc;
    TFtiEngine m_ftiEngine = ftieClient;
    QStringList m_fieldValues;
    std::unique_ptr<TFtiWorkerShared> m_shared;
    QThread* m_updateThread = nullptr;
};

}  // namespace zv
