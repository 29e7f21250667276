// The import of text PDFs fed by the directory watch against the folder import of the same
// files, measured in the same run, each into a new SQLite archive:
//  - folder (the baseline): AddItems with the folder (its files) and Execute;
//  - watch: the files moved one by one into the watched folder (the properties dialog for
//    watched files off), measured from the first move until the last document is committed;
//    the watch thread hands them to the wait list and the import timer runs them in batches.
// Both import with a profile of their folder (copying, only new files, no dialog, no field
// capture) and the modes of the import timer (iomItem for both), so that both do the same work
// per file. The documents are those of the import benchmark, 500 unless a number is given
// ("zv_dirwatch_bench 200"). Each runs six times, in random order; prints both medians,
// "ratio dirwatch <n>" (watch / folder; goal <= 1.2) and the number of import runs the watch
// took. Checked untimed: every file became
// exactly one document and no dialog was shown.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include "bench/ratio_reporter.h"
#include "bench/text_pdf_corpus.h"
#include "capture/import/import_hooks.h"
#include "capture/install_points.h"
#include "capture/text/text_hooks.h"
#include "database/dataaccess/fd_connection.h"
#include "database/module_hooks.h"
#include "tests/capture/import_support.h"

namespace {

constexpr int kDefaultDocuments = 500;
// The longest the watch may take before the run counts as failed.
constexpr int kWatchTimeoutMs = 10 * 60 * 1000;

struct Corpus {
    QTemporaryDir dir;
    QString folder;
    QStringList files;  // in document order
};

Corpus& corpus()
{
    static Corpus c;
    return c;
}

// A check failed or the archive could not be made: the program ends with 1.
bool failed = false;
int watchRuns = -1;

// The place's profile for the folder, stored in import.ini so that the watch thread reads it.
void addProfile(zv::test::ImportPlace& p, const QString& folder, zv::TImportMode mode)
{
    zv::TImportProfile& profile = p.addProfile(QStringLiteral("Eingang"), QStringLiteral("Eingang"));
    profile.PathList() = {folder};
    profile.SetMode(mode);
    profile.SetShowDlg(false);
    zv::ImportProfiles().UpdateINI(&profile);
}

int documentCount(zv::test::ImportPlace& p)
{
    zv::TFDQuery q(&p.archive->Connection());
    q.Open(QStringLiteral("SELECT COUNT(*) FROM document"));
    return q.Fields(0).AsInteger();
}

// An error text when the archive does not hold exactly one document per file, or a dialog was
// shown; empty when all is right.
QString importError(zv::test::ImportPlace& p)
{
    const Corpus& c = corpus();
    zv::TFDQuery q(&p.archive->Connection());
    q.Open(QStringLiteral("SELECT name FROM document"));
    std::multiset<QString> names;
    for (; !q.Eof(); q.Next())
        names.insert(q.Fields(0).AsString());
    std::multiset<QString> expected;
    for (const QString& file : c.files)
        expected.insert(QFileInfo(file).completeBaseName());
    if (names != expected)
        return QStringLiteral("%1 documents for %2 files, %3 of them distinct")
            .arg(names.size())
            .arg(c.files.size())
            .arg(std::set<QString>(names.begin(), names.end()).size());
    if (!p.place.ui.dialogs().empty())
        return QStringLiteral("a dialog was shown: ") + p.place.ui.dialogs().front().text;
    return {};
}

// A new place, or null with the benchmark failed.
std::unique_ptr<zv::test::ImportPlace> newPlace(benchmark::State& state)
{
    auto place = std::make_unique<zv::test::ImportPlace>();
    if (place->ready())
        return place;
    state.SkipWithError("the archive could not be created");
    failed = true;
    return nullptr;
}

// Fails the benchmark when the run left an error; true then.
bool failedWith(benchmark::State& state, const QString& error)
{
    if (error.isEmpty())
        return false;
    state.SkipWithError(error.toUtf8().constData());
    failed = true;
    return true;
}

void BM_Folder(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto place = newPlace(state);
        if (!place)
            break;
        // The place's info log keeps no lines from the threads of the text extraction.
        zv::InstallInfoLogLineHook({});
        addProfile(*place, corpus().folder + u'/', zv::imManual);
        // The folder choice: its files.
        const zv::TImportChoiceMenuHandler previous = zv::InstallImportChoiceMenuHandler([](auto&) { return 1; });
        QStringList names{corpus().folder};
        state.ResumeTiming();

        place->importer->AddItems(names, zv::ipsFilePaste, nullptr, {});
        place->importer->Execute(nullptr, zv::iomItem, zv::iomItem, {});

        state.PauseTiming();
        zv::InstallImportChoiceMenuHandler(previous);
        const QString error = importError(*place);
        place.reset();
        if (failedWith(state, error))
            break;
        state.ResumeTiming();
    }
}

void BM_Watch(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto place = newPlace(state);
        if (!place)
            break;
        std::atomic<int> runs = 0;
        zv::InstallInfoLogLineHook([&runs](const QString& line) {
            if (line == QLatin1String("TImporter.Execute end"))
                ++runs;
        });
        // The files wait beside the watched folder, on the same file system, so that each move is
        // a rename.
        const QString stack = place->place.dir.filePath(QStringLiteral("Stapel")) + u'/';
        const QString watched = place->place.dir.filePath(QStringLiteral("Beobachtet")) + u'/';
        QDir().mkpath(stack);
        QDir().mkpath(watched);
        QStringList names;
        for (const QString& file : corpus().files) {
            names << QFileInfo(file).fileName();
            QFile::copy(file, stack + names.back());
        }
        zv::TConfiguration& config = place->place.config;
        config.DirWatch = true;
        config.DwMyFiles = false;
        config.DwPathCmd = watched;
        config.ImpDlgDirWatch = false;
        config.ImpRegApplInAutoImp = false;
        addProfile(*place, watched, zv::imDirWatch);
        place->importer->SetMainFormReady(true);
        place->importer->ConfigurationChanged(true);
        const int expected = int(names.size());
        bool watching = place->importer->DirWatchActive();
        state.ResumeTiming();

        bool done = false;
        if (watching) {
            for (const QString& name : names)
                std::filesystem::rename(QFile::encodeName(stack + name).toStdString(),
                                        QFile::encodeName(watched + name).toStdString());
            // The import runs in the timer's handler: between its runs the count is read.
            QEventLoop loop;
            QTimer check;
            const QDeadlineTimer deadline(kWatchTimeoutMs);
            QObject::connect(&check, &QTimer::timeout, [&] {
                if (deadline.hasExpired() || (!place->importer->Executing() && documentCount(*place) >= expected)) {
                    done = !deadline.hasExpired();
                    loop.quit();
                }
            });
            check.start(20);
            loop.exec();
        }

        state.PauseTiming();
        place->importer->BackgrdImpStop();
        watchRuns = runs;
        const QString error = !watching ? QStringLiteral("the watch did not start")
                              : !done   ? QStringLiteral("not every document arrived in time")
                                        : importError(*place);
        place.reset();
        if (failedWith(state, error))
            break;
        state.ResumeTiming();
    }
}

BENCHMARK(BM_Folder)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Watch)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zevara"));
    QApplication::setOrganizationName(QStringLiteral("Brevant"));
    const int documents = argc > 1 && argv[1][0] != '-' ? std::max(1, std::atoi(argv[1])) : kDefaultDocuments;
    // The places of the tests put back what they installed through these points.
    zv::RegisterCaptureInstallPoints();
    zv::InstallTextExtractionHooks();
    QElapsedTimer made;
    made.start();
    Corpus& c = corpus();
    c.folder = c.dir.filePath(QStringLiteral("Eingang"));
    c.files = zv::bench::makeTextPdfCorpus(c.folder, documents);
    std::printf("%d documents (made in %.1f s)\n", documents, double(made.elapsed()) / 1000);
    zv::bench::RunInterleavedRatio(argc, argv, "dirwatch", "BM_Watch", "watch", "BM_Folder", "folder", "ms");
    if (watchRuns >= 0)
        std::printf("watch import runs %d (the last repetition)\n", watchRuns);
    return failed ? 1 : 0;
}
