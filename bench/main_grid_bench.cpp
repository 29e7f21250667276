// Opening the main grid's document view on SQLite archives of 2,000 and of 200,000 documents:
// the search for all documents and the first screen of the grid painted offscreen. In grid mode
// the view fetches rows on demand, so the larger archive should cost about what the smaller
// one does. Prints "ratio grid mode <n>" (200,000 / 2,000; goal <= 1.5) and, for information,
// "ratio load all <n>" with every record loaded at open.

#include <cstdio>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include "archive/archive_db.h"
#include "bench/bench_archive.h"
#include "bench/ratio_reporter.h"
#include "capture/install_points.h"
#include "foundation/settings/configuration.h"
#include "mainwindow/databases/grid_columns.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "tests/archive/archive_support.h"

namespace {

constexpr int kSmall = 2000;
constexpr int kLarge = 200000;

zv::test::ArchivePlace* g_place = nullptr;
zv::TArchiveDB* g_archives[2] = {nullptr, nullptr};

// One opening per iteration: the search for all documents and the first screen painted.
void openGrid(benchmark::State& state, int archiveIndex, bool loadAll)
{
    zv::TArchiveDB& archive = *g_archives[archiveIndex];
    g_place->config.LoadAllRecords = loadAll;
    zv::TMainGrid grid;
    zv::TMainGridColumns columns(grid);
    columns.Archive = &archive;
    columns.SetDBGridOptions();
    archive.SearchDocuments(QString());
    columns.CreateDocGridColumns();
    QWidget* widget = grid.cxDBGridDoc();
    widget->resize(1000, 700);
    widget->show();
    for (auto _ : state) {
        archive.SearchDocuments(QString());
        QApplication::processEvents();
        benchmark::DoNotOptimize(widget->grab());
    }
    state.counters["rows"] = grid.tvDocument().model()->rowCount();
    columns.Archive = nullptr;
}

void BM_GridModeSmall(benchmark::State& state)
{
    openGrid(state, 0, false);
}
void BM_GridModeLarge(benchmark::State& state)
{
    openGrid(state, 1, false);
}
void BM_LoadAllSmall(benchmark::State& state)
{
    openGrid(state, 0, true);
}
void BM_LoadAllLarge(benchmark::State& state)
{
    openGrid(state, 1, true);
}

BENCHMARK(BM_GridModeSmall)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_GridModeLarge)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadAllSmall)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LoadAllLarge)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv)
{
    zv::bench::BenchSetUp setUp(argc, argv);
    zv::test::ArchivePlace& place = setUp.place;
    g_place = &place;
    const auto small = zv::bench::MakeBenchArchive(place, QStringLiteral("Klein.zesl"), kSmall);
    const auto large = zv::bench::MakeBenchArchive(place, QStringLiteral("Gross.zesl"), kLarge);
    if (!small || !large) {
        std::fprintf(stderr, "the archives could not be made\n");
        return 1;
    }
    g_archives[0] = small.get();
    g_archives[1] = large.get();
    benchmark::Initialize(&argc, argv);
    zv::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("grid mode", "BM_GridModeLarge", "200,000 documents", "BM_GridModeSmall", "2,000 documents",
                        "ms");
    reporter.printRatio("load all", "BM_LoadAllLarge", "200,000 documents", "BM_LoadAllSmall", "2,000 documents",
                        "ms");
    benchmark::Shutdown();
    small->Close();
    large->Close();
    return 0;
}
