// Covers capture/import/dir_watch: which records the changes of a watched folder give, through
// inotify and through the listing of a network folder.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "capture/import/dir_watch.h"
#include "foundation/platform/shell_ops.h"
#include "tests/support/error_message.h"
#include "tests/support/install_point_guard.h"

namespace zv {

// Readable records in failure messages.
static void PrintTo(const TDirWatchRecord& record, std::ostream* os)
{
    *os << record.action << ' ' << record.name.toStdString();
}

namespace {

void write(const QString& fileName, const QByteArray& bytes = "Inhalt")
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append)) << qPrintable(fileName);
    file.write(bytes);
}

// A folder "Beobachtet/" with the files "alt.txt" and "Unter/drin.txt" before the watch starts,
// and a folder "Draussen/" beside it.
struct Folders {
    Folders()
    {
        QDir().mkpath(watched() + QStringLiteral("Unter"));
        QDir().mkpath(outside());
        write(watched() + QStringLiteral("alt.txt"));
        write(watched() + QStringLiteral("Unter/drin.txt"));
        write(outside() + QStringLiteral("fremd.txt"));
    }

    QString watched() const { return dir.filePath(QStringLiteral("Beobachtet")) + u'/'; }
    QString outside() const { return dir.filePath(QStringLiteral("Draussen")) + u'/'; }

    QTemporaryDir dir;
};

class DirWatchTest : public ::testing::Test {
protected:
    QString watched() const { return folders.watched(); }

    Folders folders;
};

// The records of the changes made by `act`, read at once: inotify queues them while the calls
// run.
using Records = std::optional<std::vector<TDirWatchRecord>>;

TEST_F(DirWatchTest, ChangesBecomeTheWatchsRecords)
{
    const struct Case {
        const char* name;
        bool subTrees;
        std::function<void(Folders&)> act;
        Records expected;
    } cases[] = {
        {"a new file, once it is closed", false, [](Folders& t) { write(t.watched() + "neu.txt"); },
         std::vector<TDirWatchRecord>{{dwaAdded, "neu.txt"}}},
        {"an existing file written", false, [](Folders& t) { write(t.watched() + "alt.txt", "mehr"); },
         std::vector<TDirWatchRecord>{{dwaModified, "alt.txt"}}},
        {"a deletion", false, [](Folders& t) { QFile::remove(t.watched() + "alt.txt"); },
         std::vector<TDirWatchRecord>{{dwaRemoved, "alt.txt"}}},
        {"a rename in the folder", false,
         [](Folders& t) { QFile::rename(t.watched() + "alt.txt", t.watched() + "neu.txt"); },
         std::vector<TDirWatchRecord>{{dwaRenamedOld, "alt.txt"}, {dwaRenamedNew, "neu.txt"}}},
        {"a file moved in", false,
         [](Folders& t) { QFile::rename(t.outside() + "fremd.txt", t.watched() + "rein.txt"); },
         std::vector<TDirWatchRecord>{{dwaAdded, "rein.txt"}}},
        {"a file moved out", false,
         [](Folders& t) { QFile::rename(t.watched() + "alt.txt", t.outside() + "raus.txt"); },
         std::vector<TDirWatchRecord>{{dwaRemoved, "alt.txt"}}},
        {"a file renamed while its writer holds it: added under the new name when closed", false,
         [](Folders& t) {
             QFile file(t.watched() + "schreibt.txt");
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("Anfang");
             file.flush();
             QFile::rename(t.watched() + "schreibt.txt", t.watched() + "fertig.txt");
         },
         std::vector<TDirWatchRecord>{{dwaAdded, "fertig.txt"}}},
        {"a folder made: nothing", false, [](Folders& t) { QDir().mkdir(t.watched() + "Neu"); }, std::nullopt},
        {"a file in a sub-folder, sub-trees off: nothing", false,
         [](Folders& t) { write(t.watched() + "Unter/neu.txt"); }, std::nullopt},
        {"a file in a sub-folder", true, [](Folders& t) { write(t.watched() + "Unter/neu.txt"); },
         std::vector<TDirWatchRecord>{{dwaAdded, "Unter/neu.txt"}}},
        {"a file in a sub-folder made after the start", true,
         [](Folders& t) {
             QDir().mkpath(t.watched() + "Neu/Tiefer");
             write(t.watched() + "Neu/Tiefer/neu.txt");
         },
         std::vector<TDirWatchRecord>{{dwaAdded, "Neu/Tiefer/neu.txt"}}},
        {"a rename between sub-folders", true,
         [](Folders& t) { QFile::rename(t.watched() + "Unter/drin.txt", t.watched() + "oben.txt"); },
         std::vector<TDirWatchRecord>{{dwaRenamedOld, "Unter/drin.txt"}, {dwaRenamedNew, "oben.txt"}}},
        // Names that appear without a writer: nothing closes them.
        {"a hard link", false,
         [](Folders& t) {
             ASSERT_EQ(link(QFile::encodeName(t.outside() + "fremd.txt").constData(),
                            QFile::encodeName(t.watched() + "verweis.txt").constData()),
                       0);
         },
         std::vector<TDirWatchRecord>{{dwaAdded, "verweis.txt"}}},
        {"a symbolic link", false, [](Folders& t) { QFile::link(t.outside() + "fremd.txt", t.watched() + "link.txt"); },
         std::vector<TDirWatchRecord>{{dwaAdded, "link.txt"}}},
        {"a folder renamed while a file in it is written: the file under its new name", true,
         [](Folders& t) {
             QFile file(t.watched() + "Unter/schreibt.txt");
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("Anfang");
             file.flush();
             QDir().rename(t.watched() + "Unter", t.watched() + "Anders");
             write(t.watched() + "Anders/dazu.txt");
         },
         std::vector<TDirWatchRecord>{{dwaAdded, "Anders/dazu.txt"}, {dwaAdded, "Anders/schreibt.txt"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folders place;
        TDirWatch watch(place.watched(), c.subTrees);
        EXPECT_FALSE(watch.Polled());
        c.act(place);
        EXPECT_EQ(watch.TakeChanges(), c.expected);
        EXPECT_EQ(watch.TakeChanges(), std::nullopt);
    }
}

// A file written in several steps is added once, when it is closed.
TEST_F(DirWatchTest, FileWrittenInStepsIsAddedWhenClosed)
{
    TDirWatch watch(watched(), false);
    QFile file(watched() + QStringLiteral("gross.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (int step = 0; step < 3; ++step) {
        file.write(QByteArray(4096, 'x'));
        file.flush();
        EXPECT_EQ(watch.TakeChanges(), std::nullopt) << step;
    }
    file.close();
    EXPECT_EQ(watch.TakeChanges(), (std::vector<TDirWatchRecord>{{dwaAdded, "gross.txt"}}));
}

// Notifications lost in an overflow of the kernel's queue leave a file that was being written
// meanwhile noted: its close still adds it.
TEST_F(DirWatchTest, FileWrittenAcrossAnOverflowIsAddedWhenClosed)
{
    TDirWatch watch(watched(), false);
    QFile file(watched() + QStringLiteral("lang.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(watch.TakeChanges(), std::nullopt);
    // Alternating closes of two files are not merged: more of them than the queue holds.
    QFile limit(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
    ASSERT_TRUE(limit.open(QIODevice::ReadOnly));
    const int closes = limit.readAll().trimmed().toInt() / 2 + 100;
    for (int i = 0; i < closes; ++i) {
        write(watched() + QStringLiteral("alt.txt"), "a");
        write(watched() + QStringLiteral("Unter.txt"), "b");
    }
    const Records flooded = watch.TakeChanges();
    ASSERT_TRUE(flooded.has_value());
    ASSERT_LT(std::count(flooded->begin(), flooded->end(), TDirWatchRecord{dwaModified, "alt.txt"}), closes)
        << "the queue did not overflow";
    file.close();
    EXPECT_EQ(watch.TakeChanges(), (std::vector<TDirWatchRecord>{{dwaAdded, "lang.txt"}}));
}

// The watch's descriptors are closed also when it cannot be made.
TEST_F(DirWatchTest, FailedWatchLeavesNoDescriptor)
{
    const auto openDescriptors = [] {
        return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
    };
    test::RestoreInstallPoints points{"DirWatchPollingProbe"};
    for (const bool polled : {false, true}) {
        SCOPED_TRACE(polled ? "network folder" : "inotify");
        InstallDirWatchPollingProbe([polled](const QString&) { return polled ? std::optional<int>(10) : std::nullopt; });
        const auto before = openDescriptors();
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE(test::errorOf([&] { TDirWatch watch(watched() + QStringLiteral("fehlt/"), true); }).isEmpty());
        EXPECT_EQ(openDescriptors(), before);
    }
}

// A network folder is listed: new names are added once two listings found them unchanged
// (another computer may still be writing them), vanished ones removed, a rename is both.
TEST_F(DirWatchTest, NetworkFolderIsListedAtItsInterval)
{
    test::RestoreInstallPoints points{"DirWatchPollingProbe"};
    QStringList asked;
    InstallDirWatchPollingProbe([&](const QString& folder) {
        asked << folder;
        return std::optional<int>(10);
    });
    TDirWatch watch(watched(), true);
    EXPECT_EQ(asked, QStringList{watched()});
    EXPECT_TRUE(watch.Polled());
    EXPECT_TRUE(watch.WaitForChanges());
    EXPECT_EQ(watch.TakeChanges(), std::nullopt);

    write(watched() + QStringLiteral("neu.txt"));
    QFile::rename(watched() + QStringLiteral("alt.txt"), watched() + QStringLiteral("umbenannt.txt"));
    QFile::remove(watched() + QStringLiteral("Unter/drin.txt"));
    EXPECT_TRUE(watch.WaitForChanges());
    EXPECT_EQ(watch.TakeChanges(), (std::vector<TDirWatchRecord>{{dwaRemoved, "Unter/drin.txt"}, {dwaRemoved, "alt.txt"}}));
    // A file that grows between the listings waits until it stays the same.
    write(watched() + QStringLiteral("neu.txt"), "mehr");
    EXPECT_TRUE(watch.WaitForChanges());
    EXPECT_EQ(watch.TakeChanges(), (std::vector<TDirWatchRecord>{{dwaAdded, "umbenannt.txt"}}));
    EXPECT_TRUE(watch.WaitForChanges());
    EXPECT_EQ(watch.TakeChanges(), (std::vector<TDirWatchRecord>{{dwaAdded, "neu.txt"}}));
    EXPECT_EQ(watch.TakeChanges(), std::nullopt);
    // A file that comes and goes between two listings is never reported.
    write(watched() + QStringLiteral("kurz.txt"));
    EXPECT_EQ(watch.TakeChanges(), std::nullopt);
    QFile::remove(watched() + QStringLiteral("kurz.txt"));
    EXPECT_EQ(watch.TakeChanges(), std::nullopt);

    // The stop request ends the wait, this one and every later one.
    watch.Wake();
    EXPECT_FALSE(watch.WaitForChanges());
    EXPECT_FALSE(watch.WaitForChanges());
}

TEST_F(DirWatchTest, WakeEndsTheWaitForNotifications)
{
    TDirWatch watch(watched(), false);
    watch.Wake();
    EXPECT_FALSE(watch.WaitForChanges());
}

TEST_F(DirWatchTest, MissingFolderRaisesTheSystemsReason)
{
    EXPECT_EQ(test::errorOf([&] { TDirWatch watch(watched() + QStringLiteral("fehlt/"), false); }),
              GetSystemErrorText(ENOENT));
}

}  // namespace
}  // namespace zv
