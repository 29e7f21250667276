#pragma once

#include <memory>

#include <QTime>

#include "archive/custom_archive_thread.h"
#include "archive/fti_update_queue.h"
#include "database/db_driver.h"
#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsFtiIndex, "Volltextindex");
ZV_RESTEXT(rsFtiCouldNotRun, "%s konnte nicht ausgeführt werden.");
ZV_RESTEXT(rsFtiStatistic, "Statistik der letzten Volltextindexierung %0:s für %1:d Wörter.");
ZV_RESTEXT(rsFtiWordNotIndexed, "Das Wort steht nicht im Volltextindex.");

// The full-text worker: drains the engine's update queue, one item at a time from the front,
// into the archive's word tables "ftiword" and "ftiwid" on its own connection, posts its
// progress to the main window (1134 the total, 1135 the position, both 0 at the end), and ends
// when the queue is empty (leaving a statistic) or when the engine holds it back (leaving
// none). On MariaDB/MySQL, Firebird and SQL Server each word goes through the stored procedure
// "procFtiAddWord"; elsewhere through the numbered client steps. The engine releases the object
// on the main thread after its end.
class TUpdateFtiThread : public TCustomArchiveThread {
public:
    TUpdateFtiThread(TArchiveDB& owner, TFtiWorkerShared& shared);

    // The base's clean-up, then 1135 and 1134 with 0 posted.
    void CleanThread() override;

protected:
    void Execute() override;

private:
    // Opens the connection and learns how new words get their id; false (reported) when it
    // cannot connect.
    bool attach();
    // Brings the counter "ftiwordid" up to at least the largest word id + 1, never lowering it.
    void raiseWordIdCounter();
    void addWordToFullTextIndex(const TUpdateFtiItem& item);
    void deleteWordFromFTI(const TUpdateFtiItem& item);
    void deleteDocFromFTI(const TUpdateFtiItem& item);
    // Lets go of the connection under the queue's lock and posts the end of the progress.
    void finishRun();

    TFtiWorkerShared& m_shared;
    TDBDriver m_driver;
    int m_max = 0;
    int m_pos = 0;
    // New dictionary rows get their id from the database.
    bool m_useAutoInc = false;
    QTime m_startTime;
    QTime m_stopTime;
    std::unique_ptr<TUpdateFtiItem> m_updateItem;
    int m_countUpdateItems = 0;
};

// Whether a SQLite archive's worker lets the database number new words (true, the default).
// Off, it runs the numbered client steps that engines without the stored procedure and
// without an auto-increment word id use. Returns the previous value. Main thread, while no
// worker runs.
bool SetFtiSQLiteAutoInc(bool on);
bool FtiSQLiteAutoInc();

}  // namespace zv
