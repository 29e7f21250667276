/*
 * Splits text into the dot-delimited word lists of the full-text index and controls the background
 * worker that drains the queue of index updates. Text is normalised and cut into runs of word
 * characters; each run is lower-cased, spelled out, filtered and appended. On the worker side, the
 * thread pointer and the counter of holds in m_shared decide together whether a worker may start.
 * A worker's end arrives as a queued call, so the pointer is cleared when the main thread serves
 * its events or when StopUpdateThread calls the handler itself.
 */
#include "archive/fulltext_retrieval.h"

#include <utility>

#include <QCoreApplication>
#include <QLocale>
#include <QThread>

#include "archive/custom_archive_thread.h"
#include "archive/update_fti_thread.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

// The longest word the index keeps, counted after the umlauts were spelled out.
constexpr int kMaxWordLength = 30;
// DisableUpdateThread waits at most this many times kDisableWaitMs for a running worker.
constexpr int kDisableWaits = 21;
constexpr int kDisableWaitMs = 100;

const QString kWildcards = QStringLiteral("%*?_");

// A static inside the function is built on first use, so installing a hook does not depend on the
// initialisation order of other globals.
TFtiAddDocumentHook& addDocumentHook()
{
    static TFtiAddDocumentHook installed;
    return installed;
}

TUpdateFtiThreadFactory& updateThreadFactory()
{
    static TUpdateFtiThreadFactory installed;
    return installed;
}

bool isDash(QChar c)
{
    return c == u'-' || c == QChar(0x2014) || c == QChar(0x2013) || c == QChar(0x2011);
}

// Lower-casing comes first, so the replacements need the small umlauts alone. The cut comes last
// because spelling out lengthens the word: "Straße" becomes "strasse", 7 characters instead of 6.
QString normalisedWord(const QString& raw)
{
    QString word = QLocale().toLower(raw);
    word.replace(u'ä', QLatin1String("ae"));
    word.replace(u'ö', QLatin1String("oe"));
    word.replace(u'ü', QLatin1String("ue"));
    word.replace(u'ß', QLatin1String("ss"));
    return word.left(kMaxWordLength);
}

}  // namespace

TFtiWordSettings TFtiWordSettings::Current()
{
    return Of(Configuration());
}

TFtiWordSettings TFtiWordSettings::Of(const TConfiguration* cfg)
{
    TFtiWordSettings settings;
    if (cfg) {
        settings.IgnoreDigits = cfg->FtiIgnoreDigits;
        settings.IgnoreLength = cfg->FtiIgnoreLength;
        settings.CharSetEx = cfg->FtiCharSetEx;
        settings.SearchLike = cfg->FtiSearchLike;
        settings.UseSearchWords = cfg->FtiUseSearchwords;
        // An empty list still becomes ".", the form in which the search for ".word." simply finds
        // nothing.
        settings.StopWords = cfg->FtiStopWordsStr.isEmpty() ? QStringLiteral(".") : cfg->FtiStopWordsStr;
        settings.FileTypes = cfg->FtiFileTypes;
        settings.DeleteSidecar = cfg->FtiDeleteZeftiFile;
    } else {
        settings.FileTypes = TConfiguration().FtiFileTypes;
    }
    // The separators of a word list never belong to a word.
    settings.CharSetEx.reset(u'.');
    settings.CharSetEx.reset(u'!');
    return settings;
}

TFtiAddDocumentHook InstallFtiAddDocumentHook(TFtiAddDocumentHook hook)
{
    return std::exchange(addDocumentHook(), std::move(hook));
}

TUpdateFtiThreadFactory InstallUpdateFtiThreadFactory(TUpdateFtiThreadFactory factory)
{
    return std::exchange(updateThreadFactory(), std::move(factory));
}

// ---------------------------------------------------------------- the word model

bool TFullTextRetrieval::IsWordChar(QChar c, const QString& extra, const TFtiWordSettings& settings)
{
    if (c.isLetter())
        return true;
    // An ignored digit is not refused here; it can still pass below through `extra` or the
    // configured set.
    if (c.isDigit() && !settings.IgnoreDigits)
        return true;
    const char16_t code = c.unicode();
    // The range check must come before test(), which throws for a position beyond the 256 bits.
    return code <= 255 && (extra.contains(c) || settings.CharSetEx.test(code));
}

bool TFullTextRetrieval::IsStopWord(const QString& word, TFtiKeyWordsUse use, const TFtiWordSettings& settings)
{
    // The enclosing dots make this a whole-word match: in ".und.oder." the word "und" is found,
    // "un" is not.
    if (!settings.UseSearchWords)
        return settings.StopWords.contains(u'.' + word + u'.');
    // With search words an empty list drops every word for the index, since no entry can match its
    // beginning.
    if (use == kwuSearch)
        return false;
    // The search words are the beginnings a word of the index must have.
    for (const QString& entry : settings.StopWords.split(u'.', Qt::SkipEmptyParts))
        if (word.startsWith(entry))
            return false;
    return true;
}

bool TFullTextRetrieval::WordHasInvalidChar(const QString& word, bool allowWildcards, const TFtiWordSettings& settings)
{
    const QString extra = allowWildcards ? kWildcards : QString();
    for (QChar c : word)
        if (!IsWordChar(c, extra, settings))
            return true;
    return false;
}

QString TFullTextRetrieval::NormalizedText(const QString& text)
{
    return QString(text).replace(QChar(0x2011), u'-').normalized(QString::NormalizationForm_KC);
}

// With the default settings and no stop words, "Haus-Tür" turns "." into ".haustuer.haus.tuer.":
// the joined form first, then each part.
void TFullTextRetrieval::GetKeyWordsFromString(const QString& source, QString& wordList, TFtiKeyWordsUse use,
                                               QStringList* ignored, const TFtiWordSettings& settings)
{
    const QString text = NormalizedText(source);
    const QString extra = use == kwuSearch && settings.SearchLike ? kWildcards : QString();
    const qsizetype length = text.size();
    qsizetype afterLastCompound = -1;
    qsizetype pos = 0;
    while (pos < length) {
        if (!IsWordChar(text.at(pos), extra, settings)) {
            ++pos;
            continue;
        }
        const qsizetype start = pos;
        while (pos < length && IsWordChar(text.at(pos), extra, settings))
            ++pos;
        const qsizetype end = pos;

        // A dash compound of the index is entered joined as well, before its first part; its
        // later parts start no compound of their own.
        if (use == kwuUpdate && end + 1 < length && end > afterLastCompound && isDash(text.at(end)) &&
            IsWordChar(text.at(end + 1), {}, settings)) {
            // For "Haus-Tür" the first run ends at 4 and the compound at 8. "Tür" also ends at 8,
            // which is not greater than afterLastCompound, so it opens no compound.
            qsizetype compoundEnd = end;
            while (compoundEnd < length &&
                   (isDash(text.at(compoundEnd)) || IsWordChar(text.at(compoundEnd), {}, settings)))
                ++compoundEnd;
            QString joined;
            for (qsizetype i = start; i < compoundEnd; ++i)
                if (!isDash(text.at(i)))
                    joined += text.at(i);
            // The joined text has lost its dashes, so the nested call finds no compound to join
            // again.
            GetKeyWordsFromString(joined, wordList, use, ignored, settings);
            afterLastCompound = compoundEnd;
        }

        const QString raw = text.mid(start, end - start);
        // With a message list a short run goes on, so that it can be reported below.
        if (!ignored && raw.size() < settings.IgnoreLength)
            continue;
        const QString prefix = start > 0 && text.at(start - 1) == u'!' ? QStringLiteral("!") : QString();
        // The stored word holds at most its column's 30 characters, the "!" included.
        const QString word = normalisedWord(raw).left(kMaxWordLength - prefix.size());
        // Length, characters and stop words are tested without the "!", the repetition with it, so
        // "haus" and "!haus" can both be listed. The dots keep "haus" from counting as a
        // repetition of "haustuer".
        if (word.size() >= settings.IgnoreLength && !WordHasInvalidChar(word, !extra.isEmpty(), settings) &&
            !IsStopWord(word, use, settings) && !wordList.contains(u'.' + prefix + word + u'.')) {
            wordList += prefix + word + u'.';
        } else if (ignored) {
            ignored->append(SafeFormat(LoadResString(rsFtiWordIgnored), {raw}));
        }
    }
}

// ---------------------------------------------------------------- the engine

TFullTextRetrieval::TFullTextRetrieval(TArchiveDB& owner, TFDConnection& connection, TFDQueryDocument& queryDoc)
    : m_owner(owner), m_connection(connection), m_queryDoc(queryDoc), m_shared(std::make_unique<TFtiWorkerShared>())
{
    WriteFtiLog(QStringLiteral("Create"));
}

TFullTextRetrieval::~TFullTextRetrieval()
{
    WriteFtiLog(QStringLiteral("Destroy"));
    // The worker was given references to the archive and to m_shared, so it must have ended before
    // the members are destroyed.
    StopUpdateThread();
}

void TFullTextRetrieval::ExecuteUpdateThread()
{
    // A worker that has just ended reports its end first.
    QCoreApplication::processEvents();
    if (m_updateThread || m_shared->DisableThreadCount != 0) {
        WriteFtiLog(QStringLiteral("ExecuteUpdateThread no"));
        return;
    }
    WriteFtiLog(QStringLiteral("ExecuteUpdateThread yes"));
    const TUpdateFtiThreadFactory& factory = updateThreadFactory();
    QThread* worker = factory ? factory(m_owner, *m_shared) : new TUpdateFtiThread(m_owner, *m_shared);
    if (!worker)
        return;
    m_updateThread = worker;
    // The queued connection runs the handler in this object's thread, not in the ending worker. It
    // is made before start(), so even a very short run cannot end unnoticed.
    connect(worker, &QThread::finished, this, &TFullTextRetrieval::updateThreadFinished, Qt::QueuedConnection);
    worker->start(QThread::LowPriority);
}

void TFullTextRetrieval::updateThreadFinished()
{
    // Emptying the pointer first makes a further call harmless when no worker is left, as after
    // StopUpdateThread has called this directly.
    QThread* worker = std::exchange(m_updateThread, nullptr);
    if (!worker)
        return;
    // The finished signal is emitted shortly before the thread has really ended, and a QThread
    // must not be deleted while it still runs.
    worker->wait();
    delete worker;
    // The flag is cleared as it is read, so a run's statistic is taken over once; a run that did
    // not complete leaves the previous figures.
    if (std::exchange(m_shared->RunCompleted, false)) {
        ThreadRunningTime = m_shared->RunningTime;
        ThreadRunningInfo = m_shared->RunningInfo;
    }
}

bool TFullTextRetrieval::DisableUpdateThread()
{
    WriteFtiLog(QStringLiteral("DisableUpdateThread"));
    // The hold is counted before waiting, because the events served in the loop could otherwise
    // lead to a new worker.
    ++m_shared->DisableThreadCount;
    int waits = 0;
    while (m_updateThread) {
        QThread::msleep(kDisableWaitMs);
        // Sleeping alone would never end the loop: the pointer is cleared by the queued handler,
        // which runs in here.
        QCoreApplication::processEvents();
        if (++waits >= kDisableWaits) {
            WriteErrorLog(QStringLiteral("TFullTextRetrieval.DisableUpdateThread: timeout"));
            break;
        }
    }
    // The pointer decides, not the timeout: a worker that ended in the last round, after about 2.1
    // seconds, still counts as ended. On success the hold stays until EnableUpdateThread takes it
    // back.
    if (!m_updateThread)
        return true;
    --m_shared->DisableThreadCount;
    return false;
}

void TFullTextRetrieval::EnableUpdateThread()
{
    WriteFtiLog(QStringLiteral("EnableUpdateThread"));
    // A call without a hold changes nothing, so the counter cannot fall below zero.
    if (m_shared->DisableThreadCount < 1)
        return;
    if (--m_shared->DisableThreadCount == 0 && QueuedItemCount() > 0)
        ExecuteUpdateThread();
}

void TFullTextRetrieval::StopUpdateThread()
{
    ++m_shared->DisableThreadCount;
    if (m_updateThread) {
        // This wait serves no events, so the queued handler cannot run meanwhile and is called
        // directly afterwards.
        m_updateThread->wait();
        updateThreadFinished();
    }
    // Cleared after the worker has ended, so it no longer takes items from the queue; with nothing
    // left waiting, releasing the hold needs no restart.
    const int dropped = m_shared->Queue.Clear();
    if (dropped > 0)
        WriteErrorLog(QStringLiteral("Volltextindex: %1 wartende Einträge beim Schließen des Archivs verworfen.")
                          .arg(dropped));
    --m_shared->DisableThreadCount;
}

void TFullTextRetrieval::AddDocument(int docID, bool newDocument)
{
    if (addDocumentHook())
        addDocumentHook()(*this, docID, newDocument);
    else
        indexDocument(docID, newDocument);
}

void TFullTextRetrieval::WriteFtiLog(const QString& text)
{
    // The destructor writes a trace line too, and an exception leaving it would terminate the
    // program.
    try {
        const QString fileName = DeveloperTraceFile(QStringLiteral("Fti.log"));
        if (!fileName.isEmpty())
            WriteErrorLog(text, fileName);
    } catch (...) {
    }
}

}  // namespace zv
