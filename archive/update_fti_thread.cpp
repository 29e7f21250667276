/*
 * Works through the shared queue of full-text index changes on a thread and connection of its own.
 * Execute connects, brings the word id counter up to date where it is needed, then takes items
 * from the front one by one and applies each to the dictionary ftiword and to ftiwid, which links
 * word ids to documents. An item's error is logged and the loop goes on, while an error outside
 * the items ends the run. A run that connected and was not held back leaves its duration and item
 * count in the shared state.
 */
#include "archive/update_fti_thread.h"

#include <utility>

#include <QApplication>
#include <QMetaObject>

#include "archive/archive_db.h"
#include "database/dataaccess/dataset.h"
#include "database/record_routines.h"
#include "foundation/exceptions.h"
#include "foundation/platform/app_event.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

// The total is posted at least at every 50th queue length, the position at every item while
// fewer than 1,000 are queued and at every 15th queue length above that.
constexpr int kMaxPostEvery = 50;
constexpr int kManyItems = 1000;
constexpr int kPosPostEvery = 15;

const QString kWordIdCounter = QStringLiteral("ftiwordid");

// One switch for the process, on by default. A worker reads it in its constructor, so a change
// reaches only workers made later.
bool& sqliteAutoInc()
{
    static bool on = true;
    return on;
}

// The text of an EZeError is taken as it is; for other exceptions what() is read in the local
// 8-bit encoding.
QString messageOf(const std::exception& e)
{
    if (const auto* zeError = dynamic_cast<const EZeError*>(&e))
        return zeError->message();
    return QString::fromLocal8Bit(e.what());
}

// A beep on the main thread, from whichever thread.
void beepOnMainThread()
{
    // Without a GUI application the cast gives null and nothing sounds. The queued call runs on
    // the thread that the application object lives in.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        QMetaObject::invokeMethod(app, [] { QApplication::beep(); }, Qt::QueuedConnection);
}

// A count or id read by a select; 0 for no row or NULL.
int intOf(const QVariant& value)
{
    return value.isNull() ? 0 : value.toInt();
}

}  // namespace

bool SetFtiSQLiteAutoInc(bool on)
{
    return std::exchange(sqliteAutoInc(), on);
}

bool FtiSQLiteAutoInc()
{
    return sqliteAutoInc();
}

TUpdateFtiThread::TUpdateFtiThread(TArchiveDB& owner, TFtiWorkerShared& shared)
    : TCustomArchiveThread(owner, TTraceFile::FtiThread), m_shared(shared), m_driver(owner.DBDriver())
{
    Connection()->SetTag(11);
    // Read here on the main thread; the worker reads no setting of the archive later.
    m_useAutoInc = m_driver == dbdSQLite && FtiSQLiteAutoInc();
}

// Returns false only when the connection cannot be opened, which it reports itself. An error in
// the check of the table leaves as an exception, and Execute treats both as not attached.
bool TUpdateFtiThread::attach()
{
    try {
        OpenConnection();
    } catch (const std::exception& e) {
        beepOnMainThread();
        WriteErrorLog(LoadResString(rsFtiIndex) + QStringLiteral(": ") +
                      SafeFormat(LoadResString(rsFtiCouldNotRun), {QStringLiteral("Thread")}) + QStringLiteral(": ") +
                      messageOf(e));
        return false;
    }
    WriteThreadLog(QStringLiteral("Create 2"));
    // Opened only to learn the type of the wordid column; no row is read.
    Query()->Open(QStringLiteral("SELECT * FROM ftiword WHERE word IS NULL"));
    // This can switch the flag on but never off: an auto-increment column counts on every engine,
    // and a yes from the constructor stands whatever type is reported here.
    m_useAutoInc = m_useAutoInc || Query()->FieldByName(QStringLiteral("wordid")).DataType() == ftAutoInc;
    Query()->Close();
    WriteThreadLog(QStringLiteral("Create 3"));
    return true;
}

void TUpdateFtiThread::CleanThread()
{
    TCustomArchiveThread::CleanThread();
    WriteThreadLog(QStringLiteral("CleanThread"));
    PostAppEvent(kAppMsgFtiProgressPos, 0);
    PostAppEvent(kAppMsgFtiProgressMax, 0);
}

// Cleans up with the queue locked, so another thread that asks for the list waits until the
// clean-up is over. The progress is set to 0 once more after the lock is released.
void TUpdateFtiThread::finishRun()
{
    WriteThreadLog(QStringLiteral("Execute FUpdateFtiList.LockList..."));
    {
        auto locked = m_shared.Queue.LockList();
        CleanThread();
        m_max = 0;
    }
    WriteThreadLog(QStringLiteral("...Execute FUpdateFtiList.UnLockList"));
    PostAppEvent(kAppMsgFtiProgressPos, 0);
    PostAppEvent(kAppMsgFtiProgressMax, 0);
}

void TUpdateFtiThread::Execute()
{
    WriteThreadLog(QStringLiteral("Execute..."));
    // No total is ever -1, so the first item is sure to post its total.
    int lastPostedMax = -1;
    m_startTime = QTime::currentTime();
    bool attached = false;
    try {
        attached = attach();
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("TUpdateFtiThread.Execute (Pos 11): ") + messageOf(e));
    }
    if (!attached) {
        // The items wait for the next worker.
        CleanThread();
        return;
    }

    try {
        // The counter serves Firebird's procedure always, and every engine whose word ids are
        // not numbered by the database.
        if (m_driver == dbdFBSrv || !m_useAutoInc)
            raiseWordIdCounter();
        for (;;) {
            // Tested before each item, so a hold takes effect between two items and never
            // interrupts one.
            if (m_shared.DisableThreadCount > 0) {
                // Held back: the remaining items stay queued, and the run leaves no statistic.
                finishRun();
                return;
            }
            WriteThreadLog(QStringLiteral("Execute FUpdateFtiList.LockList ..."));
            {
                // The lock covers only the taking of an item, not the database work, so new items
                // can be queued while one is being written.
                auto locked = m_shared.Queue.LockList();
                TUpdateFtiList::Items& items = locked.items();
                // Counted before the removal, so the number includes the item taken now.
                m_countUpdateItems = static_cast<int>(items.size());
                if (!items.empty()) {
                    // The item leaves the queue before it is worked on; one that fails is logged
                    // and not tried again.
                    m_updateItem = std::move(items.front());
                    items.pop_front();
                }
            }
            WriteThreadLog(QStringLiteral("...Execute FUpdateFtiList.UnLockList"));
            if (!m_updateItem)
                break;

            try {
                switch (m_updateItem->UpdateMode) {
                case ufmAddWord: addWordToFullTextIndex(*m_updateItem); break;
                case ufmDelWord: deleteWordFromFTI(*m_updateItem); break;
                case ufmDelDoc: deleteDocFromFTI(*m_updateItem); break;
                }
            } catch (const std::exception& e) {
                // The three methods catch and log their own errors, so only something raised by
                // that error handling arrives here.
                WriteErrorLog(QStringLiteral("TUpdateFtiThread.Execute (Pos 10), KeyWord=") + m_updateItem->KeyWord +
                              QStringLiteral(" :  ") + messageOf(e));
                WriteThreadLog(QStringLiteral("Execute Except (Pos 10): ") + messageOf(e));
            }

            // Items done plus items waiting, taken before m_pos counts the current one. With 3
            // queued at the start it is 3 + 0 = 3, then 2 + 1 = 3; if two more arrive before the
            // second item is taken, it becomes 4 + 1 = 5.
            m_max = m_countUpdateItems + m_pos;
            ++m_pos;
            if (m_max != lastPostedMax || m_countUpdateItems % kMaxPostEvery == 0) {
                PostAppEvent(kAppMsgFtiProgressMax, m_max);
                lastPostedMax = m_max;
            }
            // At queue lengths of 1500, 1485 and 1470 the position is posted, between them it is
            // not; from 999 down each item posts it.
            if (m_countUpdateItems < kManyItems || m_countUpdateItems % kPosPostEvery == 0)
                PostAppEvent(kAppMsgFtiProgressPos, m_pos);
            // Needed for the loop to end: an empty queue leaves the member as it is, so an item
            // kept here would be run again and again.
            m_updateItem.reset();
        }
        finishRun();
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("TUpdateFtiThread.Execute (Pos 11): ") + messageOf(e));
        WriteThreadLog(QStringLiteral("Execute Except (Pos 11): ") + messageOf(e));
        m_updateItem.reset();
        // A failure of the clean-up must not end the program from this thread.
        try {
            // The error may have come from finishRun itself, so the clean-up is tried again only
            // while there is still a connection.
            if (Connection())
                finishRun();
        } catch (const std::exception&) {
        }
    }

    // Reached after a normal end and after an error alike, so a run that broke off reports its
    // figures too.
    m_stopTime = QTime::currentTime();
    WriteThreadLog(QStringLiteral("Execute Statistic..."));
    // addMSecs wraps around midnight, which keeps the duration right across it: from 23:59:50 to
    // 00:00:10 msecsTo gives -86,380,000, and the result is 00:00:20.
    const QTime duration = QTime(0, 0).addMSecs(m_startTime.msecsTo(m_stopTime));
    m_shared.RunningTime = duration;
    // m_pos counts the items taken, including those whose change failed.
    m_shared.RunningInfo =
        SafeFormat(LoadResString(rsFtiStatistic), {duration.toString(QStringLiteral("hh:mm:ss,zzz")), m_pos});
    m_shared.RunCompleted = true;
    WriteThreadLog(QStringLiteral("Execute End"));
}

// Makes sure that the counter's row exists before lifting it, because the update alone would
// change nothing, without an error, if the row were missing.
void TUpdateFtiThread::raiseWordIdCounter()
{
    // Words numbered the old way (largest id + 1) must not be handed out again.
    TFDConnection& c = *Connection();
    const QString countRows = QStringLiteral("SELECT COUNT(*) FROM identno WHERE idname = :parName");
    if (intOf(c.ExecSQLScalar(countRows, {kWordIdCounter})) == 0) {
        try {
            c.ExecSQL(QStringLiteral("INSERT INTO identno (idname, nextid) VALUES (:parName, 1)"), {kWordIdCounter});
        } catch (const EDatabaseError&) {
            // Another workstation made the row in the meantime.
            if (intOf(c.ExecSQLScalar(countRows, {kWordIdCounter})) == 0)
                throw;
        }
    }
    // The condition lets the counter only rise: with 120 as the largest word id, a nextid of 1
    // becomes 121, while 200 stays. COALESCE makes an empty ftiword count as 0, so the counter is
    // then at least 1.
    c.ExecSQL(QStringLiteral("UPDATE identno SET nextid = (SELECT COALESCE(MAX(wordid), 0) + 1 FROM ftiword) "
                             "WHERE idname = :parName AND nextid < (SELECT COALESCE(MAX(wordid), 0) + 1 FROM ftiword)"),
              {kWordIdCounter});
}

// Firebird, SQL Server and MySQL leave the work to the procedure procFtiAddWord. For the other
// engines the word is found or entered here, then linked to the document unless the link exists.
// One transaction spans it all, so a new word does not stay behind when its link fails.
void TUpdateFtiThread::addWordToFullTextIndex(const TUpdateFtiItem& item)
{
    TFDConnection& c = *Connection();
    const int docID = item.DocID;
    const QString& word = item.KeyWord;
    // Tells the error log how far the work got: 10 is the start or the procedure, 20 and 30 a word
    // numbered by the database, 40 to 70 one numbered from the counter, 80 and 90 the link.
    int step = 10;
    try {
        c.StartTransaction();
        switch (m_driver) {
        case dbdFBSrv:
            c.ExecSQL(QStringLiteral("EXECUTE PROCEDURE procFtiAddWord(:parDocID, :parFtiWord)"), {docID, word});
            break;
        case dbdMSSQL:
            c.ExecSQL(QStringLiteral("EXEC procFtiAddWord :parDocID, :parFtiWord"), {docID, word});
            break;
        case dbdMySQL:
            c.ExecSQL(QStringLiteral("CALL procFtiAddWord(:parDocID, :parFtiWord)"), {docID, word});
            break;
        case dbdUnknown:
        case dbdAccess:
        case dbdSQLite:
        case dbdOther: {
            int wordID = 0;
            bool newWord = false;
            if (m_useAutoInc) {
                step = 20;
                TFDQuery& q = *Query();
                q.SetSQL(QStringLiteral("SELECT * FROM ftiword WHERE word = :parWord"));
                q.ParamByName(QStringLiteral("parWord")).SetAsString(word);
                q.Open();
                if (q.IsEmpty()) {
                    step = 30;
                    q.Append();
                    q.FieldByName(QStringLiteral("word")).SetAsString(word);
                    q.Post();
                    newWord = true;
                }
                // Serves both cases: the id of the word found, or the one the database gave to the
                // record just posted.
                wordID = q.FieldByName(QStringLiteral("wordid")).AsInteger();
                q.Close();
            } else {
                step = 40;
                const QString findWord = QStringLiteral("SELECT wordid FROM ftiword WHERE word = :parWord");
                // No row gives 0, so an id below 1 means that the word is not in the dictionary.
                wordID = intOf(c.ExecSQLScalar(findWord, {word}));
                if (wordID < 1) {
                    // The id is drawn from the counter, never as the largest one + 1: two
                    // workstations entering two new words at once would both read the same.
                    step = 50;
                    const int drawn = GetNextIdentValue(kWordIdCounter, m_driver, c);
                    try {
                        c.ExecSQL(QStringLiteral("INSERT INTO ftiword (word,wordid) VALUES (:parWord, :parWordID)"),
                                  {word, drawn});
                        wordID = drawn;
                        newWord = true;
                    } catch (const EDatabaseError&) {
                        // Another workstation entered the word first: its id serves, and the
                        // drawn value stays unused.
                        step = 70;
                        wordID = intOf(c.ExecSQLScalar(findWord, {word}));
                        // Still no such word: the insert failed for some other reason, and its
                        // error goes on to the outer handler.
                        if (wordID < 1)
                            throw;
                    }
                }
            }
            // A word entered just now cannot have a link yet, so the query is spared. A word that
            // another workstation entered first is not marked as new and is checked.
            if (!newWord) {
                step = 80;
                // An existing link leaves only the switch, so the transaction is still committed,
                // and ftiwid gets no second row for the same pair.
                if (intOf(c.ExecSQLScalar(
                        QStringLiteral("SELECT COUNT(*) FROM ftiwid WHERE wordid=:parWordID AND docid=:parDocID"),
                        {wordID, docID})) != 0)
                    break;
            }
            step = 90;
            c.ExecSQL(QStringLiteral("INSERT INTO ftiwid (wordid,docid) VALUES (:parWordID,:parDocID)"),
                      {wordID, docID});
            break;
        }
        }
        c.Commit();
    } catch (const std::exception& e) {
        // Starting the transaction may itself have failed, so the rollback depends on one being
        // open. Its own error is dropped, so that the original one reaches the log.
        if (c.InTransaction()) {
            try {
                c.Rollback();
            } catch (const std::exception&) {
            }
        }
        WriteErrorLogFmt(QStringLiteral("AddWordToFullTextIndex (Pos %d) docid=%d, Wort=%s: %s"),
                         {step, docID, word, messageOf(e)});
    }
}

// Deletes the link first and counts afterwards, because the count decides about the word: shared
// by two documents, it has 1 link left after the first removal and stays; after the second the
// count is 0 and it goes.
void TUpdateFtiThread::deleteWordFromFTI(const TUpdateFtiItem& item)
{
    TFDConnection& c = *Connection();
    try {
        const QVariant found =
            c.ExecSQLScalar(QStringLiteral("SELECT wordid FROM ftiword WHERE word=:parWord"), {item.KeyWord});
        // Caught at the end of this method, so an unknown word produces a log entry and the queue
        // goes on.
        if (found.isNull())
            throw EZeError(LoadResString(rsFtiWordNotIndexed));
        const int wordID = found.toInt();
        if (wordID > 0)
            c.ExecSQL(QStringLiteral("DELETE FROM ftiwid WHERE wordid=:parWordID AND docid=:parDocID"),
                      {wordID, item.DocID});
        // A word used by no document leaves the dictionary.
        if (intOf(c.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) AS FRecCount FROM ftiwid WHERE wordid=:parWordID"),
                                  {wordID})) == 0)
            c.ExecSQL(QStringLiteral("DELETE FROM ftiword WHERE wordid=:parWordID"), {wordID});
    } catch (const std::exception& e) {
        WriteErrorLog(messageOf(e) + QStringLiteral(", FTI deleting \"") + item.KeyWord);
        WriteThreadLog(QStringLiteral("DeleteWordFromFTI Except: ") + messageOf(e));
    }
}

// Removes all links of the document in one statement. ftiword is not touched, so words that only
// this document used remain in the dictionary.
void TUpdateFtiThread::deleteDocFromFTI(const TUpdateFtiItem& item)
{
    try {
        Connection()->ExecSQL(QStringLiteral("DELETE FROM ftiwid WHERE docid=:parDocID"), {item.DocID});
    } catch (const std::exception& e) {
        WriteErrorLog(messageOf(e) + QStringLiteral(", deleting all DocID=") + QString::number(item.DocID) +
                      QStringLiteral(", from table FTIWID"));
        WriteThreadLog(QStringLiteral("DeleteDocFromFTI Except: ") + messageOf(e));
    }
}

}  // namespace zv
