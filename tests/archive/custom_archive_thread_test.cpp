// Unit: custom_archive_thread (the workers' own connection, its clean-up and the trace).
#include <gtest/gtest.h>

#include <QFile>

#include "archive/custom_archive_thread.h"
#include "database/dataaccess/dataset.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

using test::ArchivePlace;
using test::Engine;

// Opens its connection on its own thread, counts the archive's words with its query, traces a
// line and cleans up.
class ProbeThread : public TCustomArchiveThread {
public:
    using TCustomArchiveThread::Connection;
    using TCustomArchiveThread::TCustomArchiveThread;

    int words = -1;
    QString error;

protected:
    void Execute() override
    {
        try {
            OpenConnection();
            Query()->Open(QStringLiteral("SELECT COUNT(*) AS n FROM ftiword"));
            words = Query()->FieldByName(QStringLiteral("n")).AsInteger();
            WriteThreadLog(QStringLiteral("probe"));
        } catch (const std::exception& e) {
            error = QString::fromLocal8Bit(e.what());
        }
        CleanThread();
    }
};

QString readText(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(CustomArchiveThread, WorksOnAConnectionOfItsOwnAndReleasesItOnItsThread)
{
    ArchivePlace place(Engine::SQLite);
    ASSERT_TRUE(place.ready());
    auto archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    archive->Connection().ExecSQL(QStringLiteral("INSERT INTO ftiword (word,wordid) VALUES ('rechnung',1)"));

    const bool devActive = DevActive;
    for (const bool traced : {false, true}) {
        DevActive = traced;
        const QString trace = place.config.CommonFilesPath + QStringLiteral("Logs/FtiThread.log");
        QFile::remove(trace);
        ProbeThread probe(*archive, TCustomArchiveThread::TTraceFile::FtiThread);
        TFDConnection* own = probe.Connection();
        ASSERT_NE(own, nullptr);
        EXPECT_NE(own, &archive->Connection());
        EXPECT_FALSE(own->Connected()) << "opened on the worker's thread only";
        EXPECT_EQ(own->Params().Text(), archive->Connection().Params().Text());
        EXPECT_FALSE(own->LoginPrompt());
        EXPECT_EQ(own->UpdateOptions().LockMode, lmPessimistic);
        EXPECT_EQ(own->UpdateOptions().LockPoint, lpImmediate);
        EXPECT_TRUE(own->UpdateOptions().LockWait);

        probe.Start();
        ASSERT_TRUE(probe.wait(10000));
        EXPECT_EQ(probe.error, QString());
        EXPECT_EQ(probe.words, 1);
        EXPECT_EQ(probe.Connection(), nullptr);
        EXPECT_TRUE(archive->Connection().Connected()) << "the archive's connection is untouched";

        const QString lines = readText(trace);
        if (traced) {
            for (const char* line : {"TCustomArchiveThread.Create 1", "TCustomArchiveThread.Create 3", "probe",
                                     "TCustomArchiveThread.CleanThread..."})
                EXPECT_TRUE(lines.contains(QLatin1String(line))) << line;
            EXPECT_FALSE(lines.contains(place.fileName)) << "no connection parameter is traced";
        } else {
            EXPECT_TRUE(lines.isEmpty());
        }
    }
    DevActive = devActive;
}

}  // namespace
}  // namespace zv
