// The document search of the main window against the archive's own search, on a SQLite archive
// of 200,000 documents in grid mode: both search one project and paint the first screen of the
// grid offscreen. The window's search adds remembering and refocusing the document, the grid's
// update bracket and the selection handling. Prints "ratio document search <n>" (goal <= 1.3).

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
#include "mainwindow/search/document_search.h"
#include "tests/archive/archive_support.h"

namespace {

constexpr int kDocuments = 200000;

// Set in main before the benchmarks run and read by them without a null test. Neither pointer owns
// its object: the archive and the grid are locals of main.
zv::TArchiveDB* g_archive = nullptr;
zv::TMainGrid* g_grid = nullptr;
QString g_where;

// The window's side of the search: the grid and the archive, nothing else.
class BenchWindow : public zv::IDocumentSearchWindow {
public:
    bool ActSearchIsExecuting() const override { return false; }
    void SetActSearchIsExecuting(bool) override {}
    zv::TZeMainDatasource SearchDatasource() const override { return zv::zedsDoc; }
    bool SearchAddKeyHeld() const override { return false; }
    void StopSearchTimer() override {}
    void RememberFulltextSearchText() override {}
    // Hands out the condition made once in main, so no other text than the archive's own search
    // gets can come from here.
    QString BuildDocumentSearchWhere() override { return g_where; }
    QString BuildContactSearchWhere() override { return {}; }
    // Empty because the benchmark calls ExecuteDocumentSearchSteps itself instead of coming in
    // through the window.
    void ExecuteDocumentSearch(const QString&, const QString&, bool, bool, const zv::TStoredSearch*) override {}
    void ExecuteContactSearch(const QString&, const QString&, bool) override {}
    void SearchScheduler() override {}
    zv::TArchiveDB* SearchArchive() override { return g_archive; }
    zv::TMainGrid* SearchGrid() override { return g_grid; }
    void SetSearchInfoDoc(const QString&) override {}
    void GridTableViewSelectionChanged() override {}
    void NewGridRecordSelected() override {}
    void StoreSearch(const QString&) override {}
    void ClearPreviewCurrID() override {}
};

// Called in both timed loops, so painting is part of both sides of the ratio. Waiting events are
// handled first, so that work the search left in the event queue is counted too; grab then renders
// the widget into a pixmap, and DoNotOptimize keeps the unused result from being dropped.
void paintFirstScreen()
{
    QApplication::processEvents();
    benchmark::DoNotOptimize(g_grid->cxDBGridDoc()->grab());
}

void BM_ExecuteDocumentSearch(benchmark::State& state)
{
    BenchWindow window;
    for (auto _ : state) {
        zv::ExecuteDocumentSearchSteps(window, g_where, QStringLiteral("Suchergebnis"), false, true, nullptr);
        paintFirstScreen();
    }
    // Read after the loop, so counting is not timed; it shows how many rows the model reports
    // after the last search.
    state.counters["rows"] = g_grid->tvDocument().model()->rowCount();
}

void BM_SearchDocuments(benchmark::State& state)
{
    for (auto _ : state) {
        g_archive->SearchDocuments(g_where);
        paintFirstScreen();
    }
}

BENCHMARK(BM_ExecuteDocumentSearch)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SearchDocuments)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv)
{
    zv::bench::BenchSetUp setUp(argc, argv);
    zv::test::ArchivePlace& place = setUp.place;
    // Set before the archive is made and the grid's options are applied further down.
    place.config.LoadAllRecords = false;
    const auto archive = zv::bench::MakeBenchArchive(place, QStringLiteral("Gross.zesl"), kDocuments);
    if (!archive) {
        std::fprintf(stderr, "the archive could not be made\n");
        return 1;
    }
    // Must come before the next line, which passes g_archive on to build the condition.
    g_archive = archive.get();
    g_where = QStringLiteral("WHERE ") + zv::ProjectConditionOf(g_archive, QStringLiteral("2003 Projekt"));

    zv::TMainGrid grid;
    zv::TMainGridColumns columns(grid);
    columns.Archive = g_archive;
    columns.SetDBGridOptions();
    // An empty condition searches for all documents. This first search and the creation of the
    // columns happen once here and stay out of the measurement.
    g_archive->SearchDocuments(QString());
    columns.CreateDocGridColumns();
    grid.SetActiveView(&grid.tvDocument());
    g_grid = &grid;
    QWidget* widget = grid.cxDBGridDoc();
    // A fixed size gives both benchmarks the same area to paint.
    widget->resize(1000, 700);
    widget->show();

    benchmark::Initialize(&argc, argv);
    zv::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("condition: %s\n", qPrintable(g_where));
    // The window's search is the numerator, so a value above 1 means it takes longer than the
    // archive's own.
    reporter.printRatio("document search", "BM_ExecuteDocumentSearch", "ExecuteDocumentSearch", "BM_SearchDocuments",
                        "SearchDocuments", "ms");
    benchmark::Shutdown();
    // Detached before the archive closes, because columns lives on until main returns.
    columns.Archive = nullptr;
    archive->Close();
    return 0;
}
