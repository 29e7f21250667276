// Covers capture/import/background_import and the importer's side of it: which background
// imports run, the directory watch on a temporary folder (inotify, and the listing of a network
// folder through its probe), the folder polling, pausing and stopping, the ignore list, the
// registration a thread waits for, and items that outlive their thread.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>

#include "capture/import/background_import.h"
#include "capture/import/dir_watch.h"
#include "capture/import/import_item_kinds.h"
#include "capture/import/import_profiles.h"
#include "capture/import/importable_file.h"
#include "capture/import/importer.h"
#include "database/module_hooks.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/accounts.h"
#include "foundation/platform/shell_ops.h"
#include "tests/capture/import_support.h"
#include "tests/support/install_point_guard.h"
#include "tests/support/scoped_env.h"

namespace zv {
namespace {

using test::ImportPlace;

// Ends the test program when a test outlives its time: a stop that waits for ever must fail,
// not hang.
class Watchdog {
public:
    explicit Watchdog(int seconds)
        : m_thread([this, seconds] {
              std::unique_lock lock(m_lock);
              if (!m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_finished; })) {
                  std::fprintf(stderr, "background import test hangs: ended after %d s\n", seconds);
                  std::_Exit(1);
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            const std::lock_guard lock(m_lock);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

// An import place whose folder "Beobachtet/" the configuration names as the watched one
// (directory watch on, polling every 20 ms, no registration of unknown types), in developer
// mode with the debug lines collected. Files the threads hand over are taken off the wait
// list without letting the main thread's events run, so that the import timer never takes them.
class WatchPlace {
public:
    WatchPlace()
    {
        QDir().mkpath(watched);
        QDir().mkpath(source(QString()));
        TConfiguration& c = config();
        c.DirWatch = true;
        c.DwMyFiles = false;
        c.DwPathCmd = watched;
        c.ImpDirInterval = 20;
        c.ImpRegApplInAutoImp = false;
        DevActive = true;
        InstallInfoLogLineHook([this](const QString& line) {
            const std::lock_guard lock(m_linesLock);
            m_lines << line;
        });
    }
    ~WatchPlace() { p.importer->BackgrdImpStop(); }

    TConfiguration& config() { return p.place.config; }
    // Reads the configuration again and starts the background import.
    void start() { p.importer->ConfigurationChanged(true); }

    // Writes the file below the watched folder (folders made) and returns its path.
    QString write(const QString& name, const QByteArray& bytes = "Inhalt")
    {
        const QString fileName = watched + name;
        QDir().mkpath(QFileInfo(fileName).absolutePath());
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append)) << qPrintable(fileName);
        file.write(bytes);
        return fileName;
    }
    // A path below the folder "Quelle/" beside the watched one.
    QString source(const QString& name) const { return p.place.dir.filePath(QStringLiteral("Quelle/")) + name; }

    // Writes a marker file and waits until the watch has dealt with it: whatever happened in the
    // folder before has been dealt with too (a listing hands new names over in their order, and
    // the marker's sorts last).
    void settle()
    {
        const QString marker = write(QStringLiteral("zz-ende-%1.pdf").arg(++m_markers));
        EXPECT_TRUE(waitForLine([&](const QString& line) { return line.endsWith(marker); })) << qPrintable(marker);
        harvest();
    }

    // The names handed over so far, relative to the watched folder, markers left out.
    QStringList handedOver()
    {
        harvest();
        QStringList names;
        for (const auto& entry : m_handed) {
            const QString name = entry.text.mid(watched.size());
            if (!name.startsWith(QLatin1String("zz-ende-")))
                names << name;
        }
        return names;
    }
    // Waits until the file below the watched folder is handed over.
    bool waitForHandOver(const QString& name)
    {
        return waitUntil([&] { return handedOver().contains(name); });
    }
    // The items handed over, with the names the threads gave them.
    std::vector<TThreadStringList<TCustomImportItem>::Item>& handedItems()
    {
        harvest();
        return m_handed;
    }

    // The debug lines so far.
    QStringList lines()
    {
        QCoreApplication::sendPostedEvents();
        const std::lock_guard lock(m_linesLock);
        return m_lines;
    }
    bool waitForLine(const std::function<bool(const QString&)>& matches)
    {
        return waitUntil([&] {
            const QStringList all = lines();
            return std::any_of(all.cbegin(), all.cend(), matches);
        });
    }
    bool waitForLine(const QString& line)
    {
        return waitForLine([&](const QString& l) { return l == line; });
    }
    int countLines(const QString& line) { return int(lines().count(line)); }

    // Waits up to 10 s for the condition, without running the main thread's timers.
    static bool waitUntil(const std::function<bool()>& done)
    {
        const QDeadlineTimer deadline(10000);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(2);
        }
        return true;
    }

    ImportPlace p;
    const QString watched = p.place.dir.filePath(QStringLiteral("Beobachtet")) + u'/';

private:
    void harvest()
    {
        auto& entries = p.importer->ItemWaitList().LockList();
        for (auto& entry : entries)
            m_handed.push_back(std::move(entry));
        entries.clear();
        p.importer->ItemWaitList().UnlockList();
    }

    test::RestoreInstallPoints m_points{"DevActive", "InfoLogLineHook", "DirWatchPollingProbe"};
    Watchdog m_watchdog{60};
    std::mutex m_linesLock;
    QStringList m_lines;
    std::vector<TThreadStringList<TCustomImportItem>::Item> m_handed;
    int m_markers = 0;
};

// A profile of the program-wide list, stored in import.ini, so that the threads read it too.
TImportProfile& storedProfile(const QString& name, const QString& folder, TImportMode mode)
{
    auto profile = std::make_unique<TImportProfile>(name);
    profile->PathList() = {folder};
    profile->SetMode(mode);
    profile->SetShowDlg(false);
    profile->SetAutoCaptureRecs({});
    TImportProfile& added = *profile;
    ImportProfiles().Add(std::move(profile));
    ImportProfiles().UpdateINI(&added);
    return added;
}

class BackgroundImport : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(w.p.ready()); }

    WatchPlace w;
};

// The directory watch runs when it is switched on and, with acceptor machines, only on those.
TEST_F(BackgroundImport, DirectoryWatchRunsOnTheAcceptorMachinesOnly)
{
    const QString host = GetWinComputerName();
    const struct {
        const char* label;
        bool dirWatch;
        QString acceptors;
        bool runs;
    } cases[] = {
        {"on, no acceptor machines", true, QString(), true},
        {"this computer among them, in another case", true, QStringLiteral(".andere.") + host.toUpper() + u'.', true},
        {"acceptor machines without this computer", true, QStringLiteral(".andere.fremd."), false},
        {"the name not between dots", true, host, false},
        {"off", false, QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        w.config().DirWatch = c.dirWatch;
        w.config().DwAcceptors = c.acceptors;
        w.start();
        EXPECT_EQ(w.p.importer->DirWatch(), c.runs);
        EXPECT_EQ(w.p.importer->DirWatchActive(), c.runs);
        EXPECT_FALSE(w.p.importer->ImpDirThreadExists());
    }
}

// What the watch hands over and what it writes, for each kind of change.
TEST(BackgroundImportWatch, HandsOverAddedAndRenamedFiles)
{
    const QString W = QStringLiteral("<W>");
    const struct Case {
        const char* label;
        std::function<void(WatchPlace&)> before;  // before the start
        std::function<void(WatchPlace&)> act;
        QStringList handedOver;
        QStringList lines;  // "<W>" stands for the watched folder
    } cases[] = {
        {"a file written", {}, [](WatchPlace& w) { w.write("neu.pdf"); }, {"neu.pdf"},
         {"  new file: <W>neu.pdf", "IgnoreList.IndexOf(<W>neu.pdf) = -1"}},
        {"a file moved in",
         {},
         [](WatchPlace& w) {
             w.p.sourceFile("rein.pdf");
             QFile::rename(w.source("rein.pdf"), w.watched + "rein.pdf");
         },
         {"rein.pdf"},
         {"  new file: <W>rein.pdf"}},
        {"a rename in the folder", [](WatchPlace& w) { w.write("alt.pdf"); },
         [](WatchPlace& w) { QFile::rename(w.watched + "alt.pdf", w.watched + "neu.pdf"); }, {"neu.pdf"},
         {"  <W>neu.pdf renamed from <W>alt.pdf", "  new file: <W>neu.pdf"}},
        {"a deletion", [](WatchPlace& w) { w.write("weg.pdf"); },
         [](WatchPlace& w) { QFile::remove(w.watched + "weg.pdf"); }, {}, {"  cmdDeleted ignored: <W>weg.pdf"}},
        {"a file written again", [](WatchPlace& w) { w.write("alt.pdf"); },
         [](WatchPlace& w) { w.write("alt.pdf", "mehr"); }, {}, {"  cmdModified ignored: <W>alt.pdf"}},
        {"a file written in several steps: once, after it is closed",
         {},
         [](WatchPlace& w) {
             QFile file(w.watched + "gross.pdf");
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray(65536, 'x'));
             file.flush();
             w.settle();
             EXPECT_EQ(w.handedOver(), QStringList()) << "while it is written";
             file.write(QByteArray(65536, 'y'));
         },
         {"gross.pdf"},
         {}},
        {"one file twice in a row, then after another",
         {},
         [](WatchPlace& w) {
             // A file moved in replaces the one of its name, which so never vanishes.
             const auto replace = [&w] {
                 std::filesystem::rename(w.p.sourceFile("a.pdf", "neu").toStdString(), (w.watched + "a.pdf").toStdString());
             };
             w.write("a.pdf");
             replace();
             w.write("b.pdf");
             replace();
         },
         {"a.pdf", "b.pdf", "a.pdf"},
         {}},
        {"a type without document type", {}, [](WatchPlace& w) { w.write("liste.xyz"); }, {},
         {"  ignoriert: <W>liste.xyz"}},
        {"a hidden file", {}, [](WatchPlace& w) { w.write(".versteckt.pdf"); }, {},
         {"  ignoriert: <W>.versteckt.pdf"}},
        {"added files not handled", [](WatchPlace& w) { w.config().DwHandledEvents = ".2.3.4.5."; },
         [](WatchPlace& w) { w.write("neu.pdf"); }, {}, {"  cmdAdded ignored: <W>neu.pdf"}},
        {"renames not handled",
         [](WatchPlace& w) {
             w.config().DwHandledEvents = ".1.2.3.";
             w.write("alt.pdf");
         },
         [](WatchPlace& w) { QFile::rename(w.watched + "alt.pdf", w.watched + "neu.pdf"); }, {},
         {"  cmdRenamed ignored: <W>neu.pdf"}},
        {"sub-trees with a folder list",
         [](WatchPlace& w) {
             w.config().DwSubTrees = true;
             w.config().DwDirList = {w.watched + "Rein"};
             QDir().mkpath(w.watched + "Rein");
             QDir().mkpath(w.watched + "Reinfall");
         },
         [](WatchPlace& w) {
             w.write("Rein/a.pdf");
             w.write("Reinfall/b.pdf");
         },
         {"Rein/a.pdf"},
         {"  ignoriert: <W>Reinfall/b.pdf"}},
        {"a network folder: a rename is a deletion and a new file",
         [](WatchPlace& w) {
             InstallDirWatchPollingProbe([](const QString&) { return std::optional<int>(20); });
             w.write("alt.pdf");
         },
         [](WatchPlace& w) {
             w.write("neu.pdf");
             QFile::rename(w.watched + "alt.pdf", w.watched + "umbenannt.pdf");
         },
         {"neu.pdf", "umbenannt.pdf"},
         {"  cmdDeleted ignored: <W>alt.pdf", "  new file: <W>umbenannt.pdf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WatchPlace w;
        ASSERT_TRUE(w.p.ready());
        if (c.before)
            c.before(w);
        w.start();
        ASSERT_TRUE(w.p.importer->DirWatchActive());
        c.act(w);
        w.settle();
        EXPECT_EQ(w.handedOver(), c.handedOver) << qPrintable(w.lines().join(u'\n'));
        const QStringList lines = w.lines();
        for (QString line : c.lines) {
            line.replace(W, w.watched);
            EXPECT_TRUE(lines.contains(line)) << qPrintable(line);
        }
    }
}

// Each file becomes the item of its kind, with the name the thread saw, the source kind of the
// watch and the profile of the thread's own list; an item that cannot be made is logged and the
// watch goes on.
TEST_F(BackgroundImport, HandedOverItemsByKind)
{
    w.start();
    w.write(QStringLiteral("1-seite.url"), "[InternetShortcut]\r\nURL=https://example.com/seite.html\r\n");
    w.write(QStringLiteral("2-post.eml"), "From: a@example.com\r\nSubject: Hallo\r\n\r\nText\r\n");
    w.write(QStringLiteral("3-brief.pdf"));
    w.write(QStringLiteral("4-kaputt.url"), "[InternetShortcut]\r\nURL=keine-adresse\r\n");
    w.settle();

    const auto& items = w.handedItems();
    ASSERT_EQ(w.handedOver(), (QStringList{"1-seite.url", "2-post.eml", "3-brief.pdf"}));
    EXPECT_NE(dynamic_cast<TImportURL*>(items[0].object.get()), nullptr);
    EXPECT_EQ(items[0].object->SourceName(), QStringLiteral("https://example.com/seite.html"));
    EXPECT_NE(dynamic_cast<TImportEMail*>(items[1].object.get()), nullptr);
    EXPECT_NE(dynamic_cast<TImportFile*>(items[2].object.get()), nullptr);
    EXPECT_EQ(items[2].object->DocType(), dctFile);
    EXPECT_EQ(items[2].object->SourceName(), w.watched + QStringLiteral("3-brief.pdf"));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i].object->ImpSource(), ipsDirWatch) << i;
        const auto* profile = dynamic_cast<const TImportProfile*>(items[i].object->ImpSetting());
        ASSERT_NE(profile, nullptr) << i;
        EXPECT_EQ(profile->Name(), QLatin1String(kStandardProfileName));
        EXPECT_NE(profile, ImportProfiles().StandardItem()) << "the thread's own profile";
    }
    const QString failure =
        QStringLiteral("TCustomBackgroundImpThread.HandleFile: ") + QStringLiteral("\"keine-adresse\" ist keine URL.");
    EXPECT_TRUE(w.p.place.ui.errorLogLines().contains(failure));
    EXPECT_TRUE(w.lines().contains(failure));
}

// A file the program writes into the watched folder is put on the ignore list, newest first, as
// long as the watch runs; the list keeps its length.
TEST_F(BackgroundImport, IgnoreList)
{
    w.start();
    const QString inside = w.watched + QStringLiteral("auto.pdf");
    const QString below = w.watched + QStringLiteral("Unter/auto.pdf");
    w.p.importer->AddDirWatchIgnoreFile(inside);
    w.p.importer->AddDirWatchIgnoreFile(below);
    w.p.importer->AddDirWatchIgnoreFile(w.source(QStringLiteral("draussen.pdf")));
    w.p.importer->BackgrdImpSuspend();
    w.p.importer->AddDirWatchIgnoreFile(w.watched + QStringLiteral("angehalten.pdf"));
    w.p.importer->BackgrdImpResume();
    w.config().DwMaxFileListCount = 0;
    w.p.importer->AddDirWatchIgnoreFile(w.watched + QStringLiteral("ohne-liste.pdf"));
    w.config().DwMaxFileListCount = 40;
    EXPECT_EQ(w.p.importer->DirWatchIgnoreFiles(), (QStringList{below, inside}));
    EXPECT_TRUE(w.lines().contains(QStringLiteral("TImporter.AddDirWatchIgnoreFile: ") + inside));

    // Ignored every time it is written, also after another file: entries only age out.
    w.write(QStringLiteral("auto.pdf"));
    w.write(QStringLiteral("anderes.pdf"));
    w.settle();
    QFile::remove(inside);
    w.write(QStringLiteral("auto.pdf"));
    w.settle();
    EXPECT_EQ(w.handedOver(), QStringList{QStringLiteral("anderes.pdf")});
    EXPECT_EQ(w.countLines(QStringLiteral("IgnoreList.IndexOf(") + inside + QStringLiteral(") = 1")), 2);

    // The 41st name pushes out the oldest.
    QStringList added;
    for (int i = 1; i <= 39; ++i) {
        added.prepend(w.watched + QStringLiteral("d%1.pdf").arg(i));
        w.p.importer->AddDirWatchIgnoreFile(added.front());
    }
    EXPECT_EQ(w.p.importer->DirWatchIgnoreFiles(), added + QStringList{below});
}

// An automatic import folder and the fax folder are listed every interval; a file is handed
// over in the first pass and again only when its write time changes.
TEST(BackgroundImportPolling, HandsOverNewAndChangedFilesOnce)
{
    const struct Case {
        const char* label;
        std::function<QString(WatchPlace&)> arrange;  // gives the polled folder
        TImpSource source;
        const char* profile;
        const char* createdLine;
    } cases[] = {
        {"automatic import folder",
         [](WatchPlace& w) {
             const QString folder = w.p.place.dir.filePath("Automatik/");
             QDir().mkpath(folder);
             storedProfile("Automatik", folder, imAuto);
             return folder;
         },
         ipsAutoImpDir, "Automatik", "TImportDirThread.Create: End, DirImp = -1, Fax = 0"},
        {"fax folder",
         [](WatchPlace& w) {
             const QString folder = w.p.place.dir.filePath("Faxeingang/");
             QDir().mkpath(folder);
             ImportProfiles().FaxItem().UpdateINI(imAuto, false, false, false, false, folder + "*.pdf",
                                                  ProcessIdentity().WinUserName, {}, {}, {});
             return folder;
         },
         ipsFax, kFaxProfileName, "TImportDirThread.Create: End, DirImp = 0, Fax = -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WatchPlace w;
        ASSERT_TRUE(w.p.ready());
        w.config().DirWatch = false;
        const QString folder = c.arrange(w);
        const QString file = folder + QStringLiteral("liegt.pdf");
        QFile(file).open(QIODevice::WriteOnly);
        w.start();
        ASSERT_TRUE(w.p.importer->ImpDirThreadExists());
        const QString handed = QStringLiteral("  new file: ") + file;
        ASSERT_TRUE(w.waitForLine(handed));
        const QString pass = QStringLiteral("TImportDirThread.Execute: WaitForSingleObject=WAIT_TIMEOUT");
        const int passes = w.countLines(pass);
        ASSERT_TRUE(w.waitForLine([&](const QString&) { return w.countLines(pass) >= passes + 3; }));
        EXPECT_EQ(w.countLines(handed), 1);

        QFile changed(file);
        ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
        changed.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
        ASSERT_TRUE(WatchPlace::waitUntil([&] { return w.handedItems().size() == 2; }));
        EXPECT_EQ(w.countLines(handed), 2);

        EXPECT_TRUE(w.lines().contains(QLatin1String(c.createdLine)));
        const auto& items = w.handedItems();
        ASSERT_EQ(items.size(), 2u);
        for (const auto& item : items) {
            EXPECT_EQ(item.text, file);
            EXPECT_EQ(item.object->ImpSource(), c.source);
            EXPECT_EQ(dynamic_cast<const TImportProfile&>(*item.object->ImpSetting()).Name(), QLatin1String(c.profile));
        }
    }
}

// A file still being written is held for a later pass: on a local folder while another
// process holds it open, on a network folder until a pass finds its line again unchanged.
TEST(BackgroundImportPolling, HoldsFilesStillBeingWritten)
{
    const QString pass = QStringLiteral("TImportDirThread.Execute: WaitForSingleObject=WAIT_TIMEOUT");
    for (const bool network : {false, true}) {
        SCOPED_TRACE(network ? "network folder" : "local folder held open");
        WatchPlace w;
        ASSERT_TRUE(w.p.ready());
        w.config().DirWatch = false;
        const QString folder = w.p.place.dir.filePath(QStringLiteral("Automatik/"));
        QDir().mkpath(folder);
        storedProfile(QStringLiteral("Automatik"), folder, imAuto);
        const QString file = folder + QStringLiteral("entsteht.pdf");
        QFile(file).open(QIODevice::WriteOnly);
        const QString handed = QStringLiteral("  new file: ") + file;
        QProcess holder;
        if (network) {
            InstallDirWatchPollingProbe([folder](const QString& asked) {
                return asked == folder ? std::optional<int>(2000) : std::nullopt;
            });
        } else {
            holder.start(QStringLiteral("tail"), {QStringLiteral("-f"), file});
            ASSERT_TRUE(holder.waitForStarted());
            ASSERT_TRUE(WatchPlace::waitUntil([&] { return IsFileLocked(file, false); }));
        }
        w.start();
        if (!network) {
            ASSERT_TRUE(w.waitForLine([&](const QString&) { return w.countLines(pass) >= 3; }));
            EXPECT_EQ(w.countLines(handed), 0) << "while another process writes it";
            holder.kill();
            holder.waitForFinished();
        }
        ASSERT_TRUE(w.waitForLine(handed));
        const QStringList lines = w.lines();
        const int passesBefore = int(lines.mid(0, lines.indexOf(handed)).count(pass));
        if (network) {
            EXPECT_EQ(passesBefore, 2) << "found unchanged by the second pass";
        }
        // Handed over once, also after it was held.
        const int passes = w.countLines(pass);
        ASSERT_TRUE(w.waitForLine([&](const QString&) { return w.countLines(pass) >= passes + 3; }));
        EXPECT_EQ(w.countLines(handed), 1);
    }
}

// A thread that hands a file over while the admission event of the waiting ones runs (a
// script, which may run an event loop and stop the threads) does not wait for it.
TEST_F(BackgroundImport, HandOverDoesNotWaitForTheAdmissionEvent)
{
    test::RestoreInstallPoints points{"EventScriptCaller"};
    w.config().AllowEventScripting = true;
    const auto fileItem = [this](const QString& name) {
        return std::make_unique<TImportFile>(*w.p.importer, w.p.sourceFile(name), ipsDirWatch, nullptr, nullptr);
    };
    w.p.importer->AddWaitingItem(QStringLiteral("wartet.pdf"), fileItem(QStringLiteral("wartet.pdf")));
    std::future<void> handing;
    InstallEventScriptCaller([&](const QString& event, const QVariantList&) -> TEventScriptResult {
        if (event == QLatin1String("OnImporterAddItem") && !handing.valid()) {
            handing = std::async(std::launch::async, [&] {
                w.p.importer->AddWaitingItem(QStringLiteral("neu.pdf"), fileItem(QStringLiteral("neu.pdf")));
            });
            EXPECT_EQ(handing.wait_for(std::chrono::seconds(5)), std::future_status::ready)
                << "the thread waits for the event";
        }
        return {};
    });
    w.p.importer->ExecTimerTimer();
    ASSERT_TRUE(handing.valid());
    handing.get();
    EXPECT_EQ(w.p.importer->ItemCount(), 1);
    EXPECT_EQ(w.p.importer->ItemWaitList().Count(), 1) << "the new one waits for the next tick";
}

// The ignore list and the folder list hold when the program names the watched folder another
// way (through a link, with ".." or doubled "/") than the watch does.
TEST(BackgroundImportNames, CompareWhateverPathReachesTheFolder)
{
    WatchPlace w;
    ASSERT_TRUE(w.p.ready());
    const QString link = w.p.place.dir.filePath(QStringLiteral("Verweis"));
    ASSERT_TRUE(QFile::link(w.watched, link));
    const QString other = link + QStringLiteral("/../Verweis//");
    w.config().DwSubTrees = true;
    w.config().DwDirList = {other + QStringLiteral("Rein")};
    QDir().mkpath(w.watched + QStringLiteral("Rein"));
    w.start();
    w.p.importer->AddDirWatchIgnoreFile(other + QStringLiteral("Rein/auto.pdf"));
    ASSERT_EQ(w.p.importer->DirWatchIgnoreFiles().size(), 1);
    w.write(QStringLiteral("Rein/auto.pdf"));
    w.write(QStringLiteral("Rein/brief.pdf"));
    w.write(QStringLiteral("draussen.pdf"));
    w.settle();
    EXPECT_EQ(w.handedOver(), QStringList{QStringLiteral("Rein/brief.pdf")}) << qPrintable(w.lines().join(u'\n'));
}

// The profile that claims a file follows the archive the main thread has open, not the one of
// the moment the thread was made.
TEST_F(BackgroundImport, ProfilesFollowTheOpenArchive)
{
    TImportProfile& profile = storedProfile(QStringLiteral("Nur hier"), w.watched, imDirWatch);
    profile.SetArchive(QFileInfo(w.p.archive->DBFileName()).fileName());
    ImportProfiles().UpdateINI(&profile);
    w.start();
    w.write(QStringLiteral("offen.pdf"));
    ASSERT_TRUE(w.waitForHandOver(QStringLiteral("offen.pdf")));
    w.p.importer->SetArchive(nullptr);
    w.write(QStringLiteral("geschlossen.pdf"));
    ASSERT_TRUE(w.waitForHandOver(QStringLiteral("geschlossen.pdf")));
    const auto& items = w.handedItems();
    ASSERT_EQ(items.size(), 2u);
    const auto profileOf = [](const TCustomImportItem& item) {
        return dynamic_cast<const TImportProfile&>(*item.ImpSetting()).Name();
    };
    EXPECT_EQ(profileOf(*items[0].object), QStringLiteral("Nur hier"));
    EXPECT_EQ(profileOf(*items[1].object), QLatin1String(kStandardProfileName));
    w.p.importer->SetArchive(w.p.archive.get());
}

// The background import suspended while the threads are restarted: the new watch waits until
// the last suspension is lifted.
TEST_F(BackgroundImport, RestartWhileSuspendedWaitsForTheResumption)
{
    w.start();
    w.p.importer->BackgrdImpSuspend();
    w.p.importer->BackgrdImpSuspend();
    w.p.importer->ConfigurationChanged(true);
    EXPECT_FALSE(w.p.importer->DirWatchActive());
    w.write(QStringLiteral("neu.pdf"));
    QThread::msleep(200);
    EXPECT_EQ(w.handedOver(), QStringList());
    w.p.importer->BackgrdImpResume();
    EXPECT_FALSE(w.p.importer->DirWatchActive());
    QThread::msleep(100);
    EXPECT_EQ(w.handedOver(), QStringList());
    w.p.importer->BackgrdImpResume();
    EXPECT_TRUE(w.p.importer->DirWatchActive());
    EXPECT_TRUE(w.waitForHandOver(QStringLiteral("neu.pdf")));

    // A thread held in its pause with a change waiting is released by the stop.
    w.p.importer->BackgrdImpSuspend();
    w.write(QStringLiteral("angehalten.pdf"));
    QThread::msleep(100);
    w.p.importer->BackgrdImpStop();
    EXPECT_FALSE(w.p.importer->DirWatchActive());
    EXPECT_EQ(w.handedOver(), QStringList{QStringLiteral("neu.pdf")});
    EXPECT_TRUE(w.lines().contains(QStringLiteral("TDirWatchThread.Execute: End")));
    w.p.importer->BackgrdImpResume();
}

// A stop while the polling thread waits for an interval of an hour ends it at once.
TEST_F(BackgroundImport, StopEndsTheWaitForTheInterval)
{
    w.config().DirWatch = false;
    w.config().ImpDirInterval = 3600000;
    storedProfile(QStringLiteral("Automatik"), w.watched, imAuto);
    w.start();
    ASSERT_TRUE(w.waitForLine(QStringLiteral("TImportDirThread.Execute: Begin")));
    w.p.importer->BackgrdImpStop();
    EXPECT_FALSE(w.p.importer->ImpDirThreadExists());
    const QStringList lines = w.lines();
    const QStringList expected{"TImportDirThread.Terminate", "TImportDirThread.Execute: WaitForSingleObject<>WAIT_TIMEOUT",
                               "TImportDirThread.Execute: End"};
    EXPECT_EQ(lines.mid(lines.indexOf(expected.front())), expected);
}

// A file of an unknown type waits on the watch thread for the main thread's registration; a
// stop meanwhile answers "not registered" and the thread ends.
TEST(BackgroundImportRegistration, WorkerWaitsForTheMainThreadsAnswer)
{
    for (const bool stopWhileWaiting : {false, true}) {
        SCOPED_TRACE(stopWhileWaiting ? "stopped while waiting" : "answered");
        test::RestoreInstallPoints points{"ImportFileTypeRegistrar"};
        QStringList registered;
        WatchPlace w;
        ASSERT_TRUE(w.p.ready());
        w.config().ImpRegApplInAutoImp = true;
        InstallImportFileTypeRegistrar([&](const QString& ext, const QString&) {
            registered << ext;
            return true;
        });
        w.start();
        w.write(QStringLiteral("liste.abc"));
        ASSERT_TRUE(WatchPlace::waitUntil([] { return WaitingFileTypeRegistrations() == 1; }));
        if (stopWhileWaiting) {
            w.p.importer->BackgrdImpStop();
            EXPECT_EQ(WaitingFileTypeRegistrations(), 0);
            QCoreApplication::processEvents();
            EXPECT_EQ(registered, QStringList());
            EXPECT_TRUE(w.lines().contains(QStringLiteral("  ignoriert: ") + w.watched + QStringLiteral("liste.abc")));
            EXPECT_TRUE(w.lines().contains(QStringLiteral("TDirWatchThread.Execute: End")));
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !registered.empty(); }, 10000));
            EXPECT_EQ(registered, QStringList{QStringLiteral(".abc")});
            EXPECT_TRUE(w.waitForHandOver(QStringLiteral("liste.abc")));
        }
    }
}

// An item keeps the profile of its thread's list after the thread was stopped and freed, and is
// imported with it.
TEST_F(BackgroundImport, ItemImportedAfterItsThreadWasFreed)
{
    TImportProfile& profile = storedProfile(QStringLiteral("Beobachtet"), w.watched, imDirWatch);
    profile.SetImpFileMove(ifoMove);
    profile.DefaultFields() = {QStringLiteral("name=Vom Profil")};
    ImportProfiles().UpdateINI(&profile);
    w.start();
    const QString file = w.write(QStringLiteral("a.pdf"));
    ASSERT_TRUE(w.waitForHandOver(QStringLiteral("a.pdf")));
    std::unique_ptr<TCustomImportItem> item = std::move(w.handedItems().front().object);
    const std::weak_ptr<TCustomImportSetting> shared = ShareImportSetting(item->ImpSetting());
    ASSERT_FALSE(shared.expired()) << "the item shares its profile";
    w.p.importer->BackgrdImpStop();
    ASSERT_FALSE(shared.expired()) << "the profile outlives its thread";

    const auto* held = dynamic_cast<const TImportProfile*>(item->ImpSetting());
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held, &profile) << "the thread's own copy";
    EXPECT_EQ(held->Name(), QStringLiteral("Beobachtet"));
    w.p.importer->AppendItem(std::move(item));
    w.p.importer->SetMainFormReady(true);
    EXPECT_EQ(w.p.importer->Execute(nullptr, iomItem, iomItem, {}), 1);
    const QList<int> documents = w.p.documents();
    ASSERT_EQ(documents.size(), 1);
    EXPECT_EQ(w.p.stored(documents.front(), QStringLiteral("name")), QStringLiteral("Vom Profil"));
    EXPECT_FALSE(QFileInfo::exists(file)) << "moved, as the profile says";
}

// The file, e-mail and web-address items of the program's list share their profile too: it
// outlives the list while an item holds it, and goes with the last item.
TEST_F(BackgroundImport, ItemsShareTheProfileOfTheProgramsList)
{
    ImportPlace& p = w.p;
    TImportProfile& profile = p.addProfile(QStringLiteral("Quelle"), QStringLiteral("Quelle"));
    const std::weak_ptr<TImportProfile> held = profile.weak_from_this();
    ASSERT_FALSE(held.expired());
    p.importer->AddFile(p.sourceFile(QStringLiteral("brief.pdf")), ipsFilePaste, nullptr);
    p.importer->AddEMail(p.sourceFile(QStringLiteral("post.eml")), ipsFilePaste, nullptr);
    int tag = -1;
    p.importer->AddURL(p.sourceFile(QStringLiteral("seite.url"), "[InternetShortcut]\r\nURL=https://example.com/\r\n"),
                       ipsImpPath, nullptr, tag);
    ASSERT_EQ(p.importer->ItemCount(), 3);

    SetImportProfiles(nullptr);
    ASSERT_FALSE(held.expired());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p.importer->Items(i)->ImpSetting(), held.lock().get()) << i;
    p.importer->ClearItemList();
    EXPECT_TRUE(held.expired());
}

// The debug lines go to the info window and to "BackgroundImpThread.log" in the common files
// folder, only in developer mode.
TEST(BackgroundImportLog, OnlyInDeveloperMode)
{
    for (const bool developerMode : {true, false}) {
        SCOPED_TRACE(developerMode ? "developer mode" : "normal mode");
        WatchPlace w;
        ASSERT_TRUE(w.p.ready());
        DevActive = developerMode;
        w.start();
        w.write(QStringLiteral("neu.pdf"));
        ASSERT_TRUE(w.waitForHandOver(QStringLiteral("neu.pdf")));
        w.p.importer->BackgrdImpStop();
        const QString log = w.config().CommonFilesPath + QLatin1String(kBackgroundImpLogName);
        if (developerMode) {
            const QString text = QString::fromUtf8(test::bytesOf(log));
            for (const QString& line : {QStringLiteral("TImporter.BackgrdImpStart: Begin"),
                                        QStringLiteral("TImporter.BackgrdImpStart: End, Assigned(TImportDirThread): 0, "
                                                       "TDirWatchThread active: -1"),
                                        QStringLiteral("TDirWatchThread.Execute: Begin"),
                                        QStringLiteral("  new file: ") + w.watched + QStringLiteral("neu.pdf"),
                                        QStringLiteral("TDirWatchThread.Execute: End")}) {
                EXPECT_TRUE(text.contains(QStringLiteral("[Test]: ") + line + QStringLiteral("\r\n"))) << qPrintable(line);
                EXPECT_TRUE(w.lines().contains(line)) << qPrintable(line);
            }
        } else {
            EXPECT_FALSE(QFileInfo::exists(log));
            EXPECT_EQ(w.lines().filter(QStringLiteral("TDirWatchThread")), QStringList());
        }
    }
}

// The watched folder is the macro text expanded, or the user's documents folder; one that does
// not exist is reported, and the polling thread starts all the same.
TEST(BackgroundImportStart, WatchedFolder)
{
    const struct Case {
        const char* label;
        std::function<void(WatchPlace&)> arrange;
        std::function<QString(WatchPlace&)> folder;
        bool watches;
        const char* error;  // "<F>" stands for the folder
    } cases[] = {
        {"a macro text with doubled slashes",
         [](WatchPlace& w) { w.config().DwPathCmd = w.p.place.dir.path() + "//Beobachtet//"; },
         [](WatchPlace& w) { return w.watched; }, true, nullptr},
        {"the user's documents folder",
         [](WatchPlace& w) {
             w.config().DwMyFiles = true;
             w.config().DirWatch = false;
         },
         [](WatchPlace&) { return WithTrailingSlash(GetSpecialFolder(CSIDL_PERSONAL)); }, false, nullptr},
        {"a folder that does not exist",
         [](WatchPlace& w) {
             w.config().DwPathCmd = w.watched + "fehlt";
             storedProfile("Automatik", w.watched, imAuto);
             w.p.place.ui.answer(mrOk);
         },
         [](WatchPlace& w) { return w.watched + "fehlt/"; }, false,
         "Verzeichnisüberwachung: Das Verzeichnis \"<F>\" wurde nicht gefunden."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WatchPlace w;
        ASSERT_TRUE(w.p.ready());
        c.arrange(w);
        w.start();
        const QString folder = c.folder(w);
        EXPECT_EQ(w.p.importer->DwPath(), folder);
        EXPECT_EQ(w.p.importer->DirWatchActive(), c.watches);
        if (!w.config().DwMyFiles) {
            EXPECT_TRUE(w.p.macros.contains(w.config().DwPathCmd));
        }
        if (c.error) {
            ASSERT_EQ(w.p.place.ui.dialogs().size(), 1u);
            EXPECT_EQ(w.p.place.ui.dialogs().front().text, QString::fromUtf8(c.error).replace("<F>", folder));
            EXPECT_EQ(w.p.place.ui.dialogs().front().helpContext, 4000);
            EXPECT_TRUE(w.p.importer->ImpDirThreadExists());
        }
    }
}

// Each file's line: its name, its write time packed as the file search packs it, and its birth
// time as a Windows file time; folders are left out, hidden files kept.
TEST(BackgroundImportEntries, ListFolderEntriesGivesEachFilesIdentity)
{
    const test::ScopedTimeZone zone(QStringLiteral("Europe/Berlin"));
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    QDir().mkpath(folder + QStringLiteral("Ordner.txt"));
    for (const char* name : {"a.txt", ".versteckt.txt", "b.pdf"}) {
        QFile file(folder + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.setFileTime(QDateTime(QDate(2024, 3, 15), QTime(13, 45, 31)), QFileDevice::FileModificationTime);
    }
    const QDateTime made = QDateTime::currentDateTime();

    QStringList lines;
    ListFolderEntries(folder + QStringLiteral("*.txt"), lines);
    lines.sort();
    ASSERT_EQ(lines.size(), 2);
    // 15.03.2024: (44 << 9 | 3 << 5 | 15) = 22639; 13:45:30: (13 << 11 | 45 << 5 | 15) = 28079.
    const QString packed = QString::number(22639LL * 65536 + 28079);
    for (int i = 0; i < 2; ++i) {
        const QString name = folder + (i == 0 ? QStringLiteral(".versteckt.txt") : QStringLiteral("a.txt"));
        SCOPED_TRACE(qPrintable(name));
        ASSERT_TRUE(lines[i].startsWith(name + u'|' + packed + u' '));
        const QStringList halves = lines[i].mid(lines[i].lastIndexOf(u'|') + 1).split(u' ').mid(1);
        ASSERT_EQ(halves.size(), 2);
        const qint64 birth = (halves[1].toLongLong() << 32) | qint64(quint32(halves[0].toInt()));
        if (birth != 0) {
            EXPECT_LE(std::abs(FileTimeToLocalDateTime(birth).secsTo(made)), 60);
        }
    }
}

}  // namespace
}  // namespace zv
