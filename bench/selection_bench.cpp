// Walking 10,000 selected documents of a SQLite archive in grid mode: the WHERE clause over
// their docids and the docids read from the selection in selection order (the walks of the
// selection search and of the field values of the selected documents), against the same field
// of the same rows read twice from the dataset in a plain loop. Prints "ratio selection walk <n>"
// (goal <= 3).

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
#include "mainwindow/grid/grid_grouping_proxy.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "mainwindow/selection/selection_helpers.h"
#include "tests/archive/archive_support.h"

namespace {

constexpr int kDocuments = 10000;

zv::TArchiveDB* g_archive = nullptr;
zv::TGridTableView* g_view = nullptr;

void BM_SelectionWalk(benchmark::State& state)
{
    zv::TGridTableView& view = *g_view;
    zv::TDataSet& query = g_archive->QueryDoc();
    const zv::TSelectionValueFormat docid = zv::IntegerSelectionValue(QStringLiteral("%s"));
    for (auto _ : state) {
        const QString where = zv::BuildSelectionWhereClause(view, QStringLiteral("docid"), docid, true,
                                                            QStringLiteral("docid"));
        QStringList values;
        zv::SelectionGetFieldValues(view, query, QStringLiteral("docid"), values, QString());
        benchmark::DoNotOptimize(where.size() + values.size());
    }
    state.counters["rows"] = view.SelectedRowCount();
}

void BM_PlainLoop(benchmark::State& state)
{
    zv::TDataSet& query = g_archive->QueryDoc();
    zv::TField& docid = query.FieldByName(QStringLiteral("docid"));
    for (auto _ : state) {
        const zv::TBookmark back = query.GetBookmark();
        query.DisableControls();
        QStringList clause;
        QStringList values;
        for (query.First(); !query.Eof(); query.Next())
            clause << docid.AsString();
        for (query.First(); !query.Eof(); query.Next())
            values << docid.AsString();
        query.GotoBookmark(back);
        query.EnableControls();
        benchmark::DoNotOptimize(clause.join(u',').size() + values.size());
    }
}

BENCHMARK(BM_SelectionWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv)
{
    zv::bench::BenchSetUp setUp(argc, argv);
    zv::test::ArchivePlace& place = setUp.place;
    const auto archive = zv::bench::MakeBenchArchive(place, QStringLiteral("Auswahl.zesl"), kDocuments);
    if (!archive) {
        std::fprintf(stderr, "the archive could not be made\n");
        return 1;
    }
    g_archive = archive.get();
    place.config.LoadAllRecords = false;
    {
        zv::TMainGrid grid;
        zv::TMainGridColumns columns(grid);
        columns.Archive = archive.get();
        columns.SetDBGridOptions();
        archive->SearchDocuments(QString());
        columns.CreateDocGridColumns();
        QWidget* widget = grid.cxDBGridDoc();
        widget->resize(1000, 700);
        widget->show();
        zv::TGridTableView& view = grid.tvDocument();
        while (view.Proxy()->canFetchMore({}))
            view.Proxy()->fetchMore({});
        view.SelectAllRows();
        QApplication::processEvents();
        if (!view.GridMode() || view.SelectedRowCount() != kDocuments) {
            std::fprintf(stderr, "grid mode %d, %d rows selected\n", int(view.GridMode()), view.SelectedRowCount());
            return 1;
        }
        g_view = &view;
        benchmark::Initialize(&argc, argv);
        zv::bench::RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.printRatio("selection walk", "BM_SelectionWalk", "selection walk", "BM_PlainLoop", "plain loop",
                            "ms");
        benchmark::Shutdown();
        columns.Archive = nullptr;
    }
    archive->Close();
    return 0;
}
