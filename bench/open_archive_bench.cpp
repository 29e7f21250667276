// The main window's opening of an archive against the archive's own Open, on a SQLite archive of
// 200,000 documents in grid mode with the search after opening: the window runs all its steps
// (columns, project texts, status file, layouts, the search of all documents, the last document
// located) and paints the first screen; the baseline opens the archive, searches all documents
// and paints the first screen of the same grid with the same columns. Closing is not timed. Prints
// "ratio open archive <n>" (goal <= 1.5).

#include <cstdio>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include "archive/archive_db.h"
#include "bench/bench_archive.h"
#include "bench/ratio_reporter.h"
#include "capture/install_points.h"
#include "database/dataaccess/data_source.h"
#include "forms/layout_panel.h"
#include "foundation/settings/cfg_params.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "mainwindow/databases/grid_columns.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "mainwindow/install_points.h"
#include "mainwindow/shell/form_ze_main.h"
#include "tests/archive/archive_support.h"

namespace {

constexpr int kDocuments = 200000;

zv::TArchiveDB* g_archive = nullptr;
zv::TFormZeMain* g_window = nullptr;
QString g_file;

void paintFirstScreen()
{
    QApplication::processEvents();
    benchmark::DoNotOptimize(g_window->cxDBGridDoc->grab());
}

void BM_OpenDocumentDatabase(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        g_window->CloseDocumentDatabase(true);
        // What the closing left to the event loop (freed controls, the start panel) is the
        // closing's cost.
        paintFirstScreen();
        state.ResumeTiming();
        g_window->OpenDocumentDatabase(g_file, false);
        paintFirstScreen();
    }
    state.counters["rows"] = g_window->MainGrid().tvDocument().model()->rowCount();
}

void BM_ArchiveOpen(benchmark::State& state)
{
    // The grid keeps the columns of the window's opening, so that both paint the same screen.
    g_window->CloseDocumentDatabase(true);
    g_window->OpenDocumentDatabase(g_file, false);
    for (auto _ : state) {
        state.PauseTiming();
        g_archive->Close();
        g_archive->SetDatabaseName(g_file);
        paintFirstScreen();
        state.ResumeTiming();
        g_archive->Open();
        g_archive->SearchDocuments(QString());
        paintFirstScreen();
    }
}

BENCHMARK(BM_OpenDocumentDatabase)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ArchiveOpen)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zv::RegisterCaptureInstallPoints();
    zv::RegisterMainWindowInstallPoints();
    zv::test::ArchivePlace place(zv::test::Engine::SQLite);
    place.ui.allowUnscripted();
    place.config.LoadAllRecords = false;
    place.config.SearchAfterOpen = true;
    place.config.FUserSettingsPath = place.config.CommonFilesPath + QStringLiteral("User/bench/");
    QDir().mkpath(place.config.FUserSettingsPath);
    zv::InstallConfigurationProviders();
    zv::TCfgParams params(QStringList{});
    zv::SetCfgParams(&params);

    const auto archive = zv::bench::MakeBenchArchive(place, QStringLiteral("Gross.zesl"), kDocuments);
    if (!archive) {
        std::fprintf(stderr, "the archive could not be made\n");
        return 1;
    }
    archive->Close();
    g_archive = archive.get();
    g_file = archive->DBFileName();
    {
        const QFileInfo info(g_file);
        zv::TMemIniFile layout(info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".lay"));
        layout.WriteString(QStringLiteral("FormMain.PanelSearchFields"),
                           QStringLiteral("ZeLayCompo_SearchFields_10_1"),
                           QStringLiteral("TEdit,10,96,56,150,21,,Doc,name"));
        layout.UpdateFile();
    }

    zv::TFormZeMain window;
    g_window = &window;
    window.GridColumns().Archive = g_archive;
    window.GridColumns().SetDBGridOptions();
    zv::TDataSource docSource;
    docSource.SetDataSet(&g_archive->QueryDoc());
    window.LayoutPanelSearchFields->DocDataSource = &docSource;
    window.LayoutPanelPreview->DocDataSource = &docSource;
    window.resize(1200, 800);
    window.show();

    benchmark::Initialize(&argc, argv);
    zv::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("open archive", "BM_OpenDocumentDatabase", "OpenDocumentDatabase", "BM_ArchiveOpen",
                        "Open + SearchDocuments", "ms");
    benchmark::Shutdown();
    window.GridColumns().Archive = nullptr;
    archive->Close();
    return 0;
}
