// Indexing documents: the words of a document's fields, file properties and file text handed to
// the full-text index, as queued word updates (client engine) or as the content text the
// database indexes itself (SQLite, SQL Server).
#include "archive/fulltext_retrieval.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QThread>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dmodul.h"
#include "database/doc_file_attributes.h"
#include "database/letter_codes.h"
#include "database/query_document.h"
#include "foundation/common_helpers.h"
#include "foundation/files/file_kinds.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"

namespace zv {

namespace {

const QString kDocID = QStringLiteral("docid");
const QString kFileName = QStringLiteral("filename");
const QString kCrLf = QStringLiteral("\r\n");

// Files above this size are read under a progress window.
constexpr qint64 kLargeFileBytes = 1000000;

// The back-pressure of the update queue: a producer that has filled it to kQueueFull waits, in
// steps of kQueueWaitMs (serving events), at most kQueueMaxWaits times, looking at the queue
// before every kQueueNoticeEvery-th wait, until the worker has brought it below kQueueDrained.
constexpr int kQueueFull = 1000000;
// Lies far below kQueueFull, so that a producer that has waited can queue many more words before
// it has to wait again.
constexpr int kQueueDrained = 800;
// 240 waits of 5000 ms limit one stop to about 20 minutes; after that the producer goes on,
// however long the queue still is.
constexpr int kQueueMaxWaits = 240;
// Twelve waits of 5 seconds make the status text change about once a minute.
constexpr int kQueueNoticeEvery = 12;
constexpr int kQueueWaitMs = 5000;

// The OLE property sets read for a file's properties, in this order: summary information,
// document summary information and the user-defined set.
const QUuid kPropertySets[] = {
    kSummaryInformationFmtId,
    QUuid(QStringLiteral("{D5CDD502-2E9C-101B-9397-08002B2CF9AE}")),
    QUuid(QStringLiteral("{D5CDD505-2E9C-101B-9397-08002B2CF9AE}")),
};

TFtiCreateMode ftiMode()
{
    const TConfiguration* config = Configuration();
    return config ? config->FtiMode : kDefaultFtiMode;
}

bool readsFileProperties(TFtiCreateMode mode)
{
    // fcmDbAttr adds the file's properties to the field words; fcmDbFile adds its text as well.
    return mode == fcmDbFile || mode == fcmDbAttr;
}

// The words of a word list (".w1.w2." or without its leading ".") in order.
QStringList wordsOf(const QString& wordList)
{
    // SkipEmptyParts drops the empty pieces at the outer dots: ".rot.haus." gives "rot" and
    // "haus", and a bare "." gives no word at all.
    return wordList.split(u'.', Qt::SkipEmptyParts);
}

}  // namespace

QString TFullTextRetrieval::errorText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

void TFullTextRetrieval::KeepFieldValue(const QString& fieldName, const QString& value)
{
    const QString line = fieldName + u'=' + value;
    // The "=" belongs to the prefix, so that the field "name" does not match an entry of a field
    // "name2".
    const QString prefix = fieldName + u'=';
    for (QString& existing : m_fieldValues) {
        if (existing.startsWith(prefix, Qt::CaseInsensitive)) {
            existing = line;
            return;
        }
    }
    m_fieldValues.append(line);
}

// A field that was never kept and one kept with an empty value both give an empty string, so
// ClientUpdateCurrDocAttributes sees no change when such a field is empty now. The value may
// itself contain "=", as the cut is made at the prefix's length.
QString TFullTextRetrieval::KeptFieldValue(const QString& fieldName) const
{
    const QString prefix = fieldName + u'=';
    for (const QString& entry : m_fieldValues)
        if (entry.startsWith(prefix, Qt::CaseInsensitive))
            return entry.mid(prefix.size());
    return {};
}

bool TFullTextRetrieval::IgnoreDocFile(const QString& fileName, const TFtiWordSettings& settings)
{
    // An internal document has no file to test; documentFileText takes its text from the row.
    if (IsInternalDocumentMarker(fileName))
        return false;
    const QFileInfo info(fileName);
    if (!info.isFile())
        return true;
    const QString suffix = info.suffix();
    if (suffix.isEmpty())
        return false;
    // The dots on both sides force a match of the whole suffix: in ".docx.txt." the suffix "txt"
    // is found, but "doc" is not. A file without a suffix has been let through above.
    return !settings.FileTypes.contains(u'.' + suffix + u'.', Qt::CaseInsensitive);
}

// ---------------------------------------------------------------- word sources

void TFullTextRetrieval::AddFieldWords(TDataSet& query, QString& wordList, const TFtiWordSettings& settings)
{
    for (int i = 0; i < query.FieldCount(); ++i) {
        const TField& field = query.Fields(i);
        if (!IsFullTextField(field))
            continue;
        const QString text = field.AsString();
        if (!text.isEmpty())
            GetKeyWordsFromString(text, wordList, kwuUpdate, nullptr, settings);
    }
}

// asWords decides what happens to text: the words of the properties are added to it as a word
// list, or the raw lines replace what it held. A file without properties leaves it unchanged.
void TFullTextRetrieval::GetFilePropertiesText(const QString& fileName, QString& text, bool asWords,
                                               const TFtiWordSettings& settings)
{
    const TDocFileHooks& hooks = DocFileHooks();
    QStringList values;
    if (IsPdfFile(fileName)) {
        hooks.PdfApi.GetDocumentProperties(fileName, values, true);
    } else {
        for (const QUuid& set : kPropertySets)
            hooks.GetOlePropertyList(fileName, set, values, true);
    }
    if (values.isEmpty())
        return;
    QString lines = values.join(kCrLf);
    // As spaces, null characters separate words and do not end up inside one.
    ReplaceNullChars(lines, u' ');
    if (asWords)
        GetKeyWordsFromString(lines, text, kwuUpdate, nullptr, settings);
    else
        text = lines;
}

void TFullTextRetrieval::AddSidecarWords(const QString& fileName, QString& wordList, const TFtiWordSettings& settings)
{
    const QString sidecar = ExtractedTextFileName(fileName, false);
    QString words;
    if (!LoadExtractedText(sidecar, words))
        return;
    // The sidecar is deleted once its words are in memory. If that fails, the failure is logged
    // and the words are used all the same.
    if (settings.DeleteSidecar && !QFile::remove(sidecar))
        WriteErrorLog(SafeFormat(LoadResString(rsFtiFileNotDeleted), {sidecar}));
    if (words.trimmed().isEmpty())
        return;
    // Brings the list into the form in which each word has a dot on both sides, so "rot.haus"
    // becomes ".rot.haus.".
    QString merged = words.trimmed();
    if (!merged.startsWith(u'.'))
        merged.prepend(u'.');
    if (!merged.endsWith(u'.'))
        merged.append(u'.');
    // The sidecar's list is the target here, and what the caller had collected is broken into
    // words and added to it. Under UpdateDocContentText that is the plain text of the properties,
    // so the result is a word list there too.
    GetKeyWordsFromString(wordList, merged, kwuUpdate, nullptr, settings);
    wordList = merged;
}

void TFullTextRetrieval::AddFileWords(const QString& fileName, QString& wordList)
{
    GetKeyWordsFromString(documentFileText(fileName), wordList, kwuUpdate);
}

QString TFullTextRetrieval::documentFileText(const QString& fileName)
{
    // The text is read from the current row of the document query and not by way of fileName, so
    // the query must stand on the document in question. Without the column or the conversion hook
    // the text is empty.
    if (IsInternalDocumentMarker(fileName)) {
        TField* rtf = m_queryDoc.FindField(QStringLiteral("rtftext"));
        const auto& toPlain = DocFileHooks().RtfToPlainTextList;
        return rtf && toPlain ? toPlain(rtf->AsString()).join(kCrLf) : QString();
    }
    QString text;
    std::unique_ptr<IProgressWindow> progress;
    if (QFileInfo(fileName).size() > kLargeFileBytes) {
        progress = CreateProgressWindow(QString(), QString(), 100, false, true);
        progress->SetMarqueeProgress();
        progress->SetLabelBottomMinimize(fileName);
    }
    DocFileHooks().GetDocumentFileText(fileName, text, true, nullptr);
    if (progress)
        progress->Close();
    return text;
}

// Takes the text either from the sidecar or from readFile, never from both. An error in either is
// logged and offered as a hint but not passed on, so the caller can still index what it gathered
// from fields and properties.
void TFullTextRetrieval::readFileWords(const QString& fileName, QString& words, const std::function<void()>& readFile)
{
    // Raised before the sidecar is looked for, so one that exists by the time the event returns is
    // used. It stands outside the try, so what it raises itself goes on to the caller.
    m_owner.ExecuteExecEvent(QStringLiteral("OnFtiReadFile"), {fileName, m_owner.CurrDocID()});
    try {
        if (QFileInfo::exists(ExtractedTextFileName(fileName, false)))
            AddSidecarWords(fileName, words);
        else
            readFile();
    } catch (const std::exception& error) {
        const QString text = SafeFormat(LoadResString(rsFileNotIndexed), {fileName}) + kCrLf + errorText(error);
        WriteErrorLog(text);
        if (m_owner.OnShowHintPopup)
            m_owner.OnShowHintPopup(&m_owner, text);
    }
}

// ---------------------------------------------------------------- indexing

void TFullTextRetrieval::indexDocument(int docID, bool newDocument)
{
    // Each test from here to the choice of engine ends the call without a message: indexing
    // switched off, document not found, the script's refusal or the document's own ftinoindex
    // mark.
    if (ftiMode() == fcmNone)
        return;
    // The current row (it may be in edit) is the document already.
    if (!m_owner.LocateDocID(docID))
        return;
    const TConfiguration* config = Configuration();
    if (config && config->AllowEventScripting && m_owner.OnExecuteCommand) {
        // Starts as true, so a script that does not touch the result lets the document be indexed;
        // false is a veto.
        bool result = true;
        m_owner.OnExecuteCommand(&m_owner, true, QStringLiteral("OnFtiAddDocument"),
                                 {m_owner.CurrentDocFileName(), docID}, result);
        if (!result)
            return;
    }
    if (TField* noIndex = m_queryDoc.FindField(QStringLiteral("ftinoindex"));
        noIndex && noIndex->AsString().compare(QLatin1String("T"), Qt::CaseInsensitive) == 0)
        return;
    if (m_ftiEngine == ftieClient)
        QueueDocumentWords(newDocument);
    else
        UpdateDocContentText();
}

void TFullTextRetrieval::QueueDocumentWords(bool newDocument)
{
    // Taken once up front, so that all items carry the same id even though queueItem may serve
    // events while it waits.
    const int docID = m_owner.CurrDocID();
    QString words = QStringLiteral(".");
    AddFieldWords(m_queryDoc, words);
    const TFtiCreateMode mode = ftiMode();
    const QString fileName = m_owner.CurrentDocFileName();
    if (readsFileProperties(mode))
        GetFilePropertiesText(fileName, words, true);
    if (mode == fcmDbFile && !IgnoreDocFile(fileName))
        readFileWords(fileName, words, [&] { AddFileWords(fileName, words); });

    bool queued = false;
    // The queue is first in, first out, so the old words are taken out before the new ones are
    // entered. A known document that no longer has any words still gets its old ones removed this
    // way.
    if (!newDocument) {
        queueItem(docID, newDocument, QString(), ufmDelDoc);
        queued = true;
    }
    for (const QString& word : wordsOf(words)) {
        queueItem(docID, newDocument, word, ufmAddWord);
        queued = true;
    }
    if (queued)
        ExecuteUpdateThread();
}

void TFullTextRetrieval::queueItem(int docID, bool newDocument, const QString& word, TUpdateFtiMode mode)
{
    int count = 0;
    {
        // The block releases the lock before any waiting. A producer that waited with the lock
        // held would keep the worker from the very queue it is meant to shorten.
        TUpdateFtiList::Locked locked = m_shared->Queue.LockList();
        locked.items().push_back(std::make_unique<TUpdateFtiItem>(docID, newDocument, word, mode));
        count = static_cast<int>(locked.items().size());
    }
    if (count >= kQueueFull && UpdateThreadActive())
        waitForShorterQueue();
}

void TFullTextRetrieval::waitForShorterQueue()
{
    // The queue's length is checked before each wait, so the producer goes on within about one
    // slice of the queue falling below kQueueDrained; kQueueNoticeEvery governs the status text
    // alone.
    for (int wait = 1; wait <= kQueueMaxWaits; ++wait) {
        // Waiting only helps while a worker drains the queue.
        const int count = QueuedItemCount();
        if (count < kQueueDrained || !UpdateThreadActive())
            break;
        if (wait % kQueueNoticeEvery == 0) {
            // The minutes left of the longest wait, rounded down: at wait 12 it is (1200 - 5 * 11)
            // / 60 = 19, at wait 240 it is (1200 - 5 * 239) / 60 = 0.
            const int minutes = (kQueueMaxWaits * kQueueWaitMs / 1000 - kQueueWaitMs / 1000 * (wait - 1)) / 60;
            m_owner.DoWriteStatusBar(QStringLiteral("!") + SafeFormat(LoadResString(rsFtiQueueWaiting),
                                                                    {double(count), minutes}));
        }
        // The wait in short slices, so that the window and the worker's end stay served.
        const QDeadlineTimer slice(kQueueWaitMs);
        while (!slice.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(50);
        }
    }
    m_owner.DoWriteStatusBar(QString());
}

void TFullTextRetrieval::UpdateDocContentText()
{
    if (!m_queryDoc.CanStoreContentText())
        return;
    QString text;
    const TFtiCreateMode mode = ftiMode();
    const QString fileName = m_owner.CurrentDocFileName();
    if (readsFileProperties(mode))
        GetFilePropertiesText(fileName, text, false);
    if (mode == fcmDbFile && !IgnoreDocFile(fileName)) {
        readFileWords(fileName, text, [&] {
            const QString fileText = documentFileText(fileName);
            // An internal document's text replaces the properties gathered above, even when it is
            // empty. A file's text is put after them, and an empty one leaves them as they are.
            if (IsInternalDocumentMarker(fileName))
                text = fileText;
            else if (!fileText.isEmpty())
                // The properties end without a line break: the file's first word stays a word.
                text += (text.isEmpty() ? QString() : kCrLf) + fileText;
        });
    }
    // Outside an edit the row's buffer may hold what was stored before an earlier update: the
    // table's value decides.
    const bool editing = m_queryDoc.State() == dsEdit;
    const QString stored =
        editing ? m_queryDoc.ContentText()
                : m_connection.ExecSQLScalar(QStringLiteral("SELECT contenttext FROM %1 WHERE docid=:parDocID")
                                                 .arg(m_owner.DocTableName()),
                                             {m_owner.CurrDocID()})
                      .toString();
    // An unchanged text is not set again, which spares the row a needless write.
    if (text != stored)
        m_queryDoc.SetContentText(text);
}

void TFullTextRetrieval::ClientUpdateCurrDocAttributes()
{
    if (m_ftiEngine != ftieClient || ftiMode() == fcmNone)
        return;
    WriteFtiLog(QStringLiteral("ClientUpdateCurrDocAttributes..."));
    // When the mode covers file text, a note whose text changed is handed to AddDocument as a
    // whole, and the comparison of single words below is left out.
    if (ftiMode() == fcmDbFile && NoteTextModified && m_owner.CurrDocument().DocType() == dctNote) {
        AddDocument(m_owner.CurrDocID(), false);
        return;
    }
    QString oldWords = QStringLiteral(".");
    bool changed = false;
    for (int i = 0; i < m_queryDoc.FieldCount(); ++i) {
        const TField& field = m_queryDoc.Fields(i);
        if (IsFullTextField(field) && field.AsString() != KeptFieldValue(field.FieldName()))
            changed = true;
    }
    if (!changed)
        return;
    // Both lists are built from all full-text values and not just the changed ones. A word that
    // moved from one field to another is then in both lists and is neither deleted nor entered.
    for (const QString& entry : m_fieldValues) {
        const QString value = entry.mid(entry.indexOf(u'=') + 1);
        if (!value.isEmpty())
            GetKeyWordsFromString(value, oldWords, kwuUpdate);
    }
    QString newWords = QStringLiteral(".");
    AddFieldWords(m_queryDoc, newWords);

    const int docID = m_owner.CurrDocID();
    bool queued = false;
    // Only the difference is queued. With ".rot.haus." before and ".haus.blau." now, "rot" is
    // queued for removal and "blau" for entry, while "haus" stays untouched. The dots keep "haus"
    // from being found inside "hausboot".
    for (const QString& word : wordsOf(oldWords)) {
        if (!newWords.contains(u'.' + word + u'.')) {
            queueItem(docID, false, word, ufmDelWord);
            queued = true;
        }
    }
    for (const QString& word : wordsOf(newWords)) {
        if (!oldWords.contains(u'.' + word + u'.')) {
            queueItem(docID, false, word, ufmAddWord);
            queued = true;
        }
    }
    if (queued)
        ExecuteUpdateThread();
    WriteFtiLog(QStringLiteral("ClientUpdateCurrDocAttributes End"));
}

bool TFullTextRetrieval::AddSelDocs(IProgressWindow* progress, const QString& logFileName)
{
    WriteFtiLog(QStringLiteral("AddSelDocs..."));
    // The guards also run on an abort or an exception, in reverse order: the controls are enabled
    // again first, then the end is traced.
    const auto traceEnd = qScopeGuard([] { WriteFtiLog(QStringLiteral("AddSelDocs End")); });
    m_queryDoc.DisableControls();
    const auto enable = qScopeGuard([this] { m_queryDoc.EnableControls(); });
    const WaitCursor waitCursor;
    const int count = m_queryDoc.RecordCount();
    const bool withFiles = readsFileProperties(ftiMode());
    int number = 0;
    for (m_queryDoc.First(); !m_queryDoc.Eof(); m_queryDoc.Next()) {
        ++number;
        if (progress)
            progress->SetLabelTop(m_owner.DocTableName() + QStringLiteral(": ") +
                                  SafeFormat(LoadResString(rsProgressCount), {number, count}));
        const QString fileName = m_owner.CurrentDocFileName();
        if (withFiles) {
            // Logged before the file is opened, so after a broken run the last entry names the
            // document it had reached.
            if (!logFileName.isEmpty())
                WriteErrorLog(fileName, logFileName);
            if (progress)
                progress->SetLabelBottomMinimize(fileName);
        }
        // The edit stays open over both calls, so that what they change in the row is stored by
        // the one Post.
        m_queryDoc.Edit();
        try {
            AddDocument(m_owner.CurrDocID(), true);
            m_owner.CurrDocument().UpdateAttributesFromFile(QStringLiteral("AddSelDocs"), true, QString(), false);
            m_queryDoc.Post();
        } catch (...) {
            // The error may come when the row is no longer in edit, so the state is tested before
            // anything is cancelled.
            if (m_queryDoc.State() == dsEdit)
                m_queryDoc.Cancel();
            throw;
        }
        if (progress) {
            progress->Step(1);
            // Asked after Post, so an abort leaves the current document stored; false tells the
            // caller that the run was cut short.
            if (progress->CheckUserCancel()) {
                WriteErrorLog(LoadResString(rsFtiAborted) + QStringLiteral(" (") + LoadResString(rsFtiRebuildRunning) +
                              u')');
                return false;
            }
        }
    }
    return true;
}

}  // namespace zv
