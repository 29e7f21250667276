// Field replacement over 2,000 selected documents of a SQLite archive: ReplaceFieldValues writing
// a new project into each (the questions answered, the progress window headless, the place's
// application database given, the documents' types alternating so that a lookup of each
// document's type would move it every time), against the archive's document query editing and
// posting the same field on the same rows, reached the same way, without the dialog. Prints
// "ratio replace values <n>" (goal <= 1.3).

#include <cstdio>

#include <benchmark/benchmark.h>

#include "archive/archive_db.h"
#include "bench/bench_archive.h"
#include "bench/ratio_reporter.h"
#include "database/dataaccess/dataset.h"
#include "forms/form_db_edit_main_window.h"
#include "forms/form_db_edit_search.h"
#include "foundation/ui_seams.h"
#include "tests/archive/archive_support.h"

namespace {

constexpr int kDocuments = 2000;

zv::TArchiveDB* g_archive = nullptr;
zv::test::ArchivePlace* g_place = nullptr;

// The main window's grid with the documents 1 to kDocuments selected; nothing else is asked.
class SelectionOnly : public zv::IFormDBEditMainWindow {
public:
    void LayoutPanelGetControlProperties(zv::TLayoutPanelCore&, zv::TZeLayControl&) override {}
    void LayoutPanelGetPickList(zv::TLayoutPanel&, const QString&, zv::TPickLines&, bool&,
                                const zv::TSvgImageList*&) override {}
    void LayoutPanelExecuteMacro(zv::TLayoutPanel&, const QString&, QString&, int&) override {}
    void LayoutPanelEditList(zv::TLayoutPanelAccess&, QWidget*, const QString&) override {}
    void LayoutPanelRefreshList(zv::TLayoutPanelAccess&, QWidget*, const QString&) override {}
    zv::TMainWindowActionInfo ActionInfo(const QString&) override { return {}; }
    void ExecuteAction(const QString&) override {}
    void LinkLabelHelpLinkClick(const QString&) override {}
    void SchedulerGridSetGridView(QAbstractItemView*) override {}
    void SchedulerGridSetActive(bool) override {}
    void StoreGridLayout(QAbstractItemView*, const QString&) override {}
    bool RestoreGridLayout(QAbstractItemView*, const QString&) override { return false; }
    int SelectedDocumentCount() const override { return kDocuments; }
    bool LocateSelectedDocument(int index) override
    {
        return g_archive->QueryDoc().Locate(QStringLiteral("docid"), index + 1);
    }
};

// A project that differs from the one written in the run before.
QString nextProject()
{
    static int run = 0;
    return QStringLiteral("Neu %1").arg(++run);
}

void BM_ReplaceFieldValues(benchmark::State& state)
{
    zv::TDataSet& values = g_archive->QueryFldTempl();
    for (auto _ : state) {
        values.FieldByName(QStringLiteral("project")).SetAsString(nextProject());
        g_place->ui.answer(zv::mrYes);
        const int result = zv::ReplaceFieldValues({*g_archive, &g_place->applDB, values, nullptr});
        if (result != zv::mrOk)
            state.SkipWithError("the replacement did not run");
    }
}

void BM_QueryEditPost(benchmark::State& state)
{
    zv::TDataSet& query = g_archive->QueryDoc();
    for (auto _ : state) {
        const QString project = nextProject();
        query.DisableControls();
        for (int row = kDocuments - 1; row >= 0; --row) {
            if (!query.Locate(QStringLiteral("docid"), row + 1))
                continue;
            query.Edit();
            query.FieldByName(QStringLiteral("project")).SetAsString(project);
            query.Post();
        }
        query.EnableControls();
    }
}

BENCHMARK(BM_ReplaceFieldValues)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_QueryEditPost)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv)
{
    zv::bench::BenchSetUp setUp(argc, argv);
    zv::test::ArchivePlace& place = setUp.place;
    g_place = &place;
    const auto archive = zv::bench::MakeBenchArchive(place, QStringLiteral("Ersetzen.zesl"), kDocuments);
    if (!archive) {
        std::fprintf(stderr, "the archive could not be made\n");
        return 1;
    }
    g_archive = archive.get();
    place.openApplDB();
    place.addDocumentType(QStringLiteral("Brief"), QStringLiteral("txt"), "O");
    place.addDocumentType(QStringLiteral("Rechnung"), QStringLiteral("pdf"), "O");
    place.applDB.SetDocArchive(&archive->ApplArchive());
    archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET applname='Rechnung' WHERE docid % 2 = 0"));
    place.config.LoadAllRecords = true;
    archive->SearchDocuments(QString());
    archive->SelectFieldTemplate(QStringLiteral("REPLACE"), QStringLiteral("bench"), true);
    archive->QueryFldTempl().Edit();
    archive->ClearFieldTemplate();
    SelectionOnly mainWindow;
    zv::InstallFormDBEditMainWindow(&mainWindow);

    benchmark::Initialize(&argc, argv);
    zv::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("replace values", "BM_ReplaceFieldValues", "replacement", "BM_QueryEditPost",
                        "edit and post", "ms");
    benchmark::Shutdown();

    zv::InstallFormDBEditMainWindow(nullptr);
    archive->QueryFldTempl().Cancel();
    place.applDB.SetDocArchive(nullptr);
    archive->Close();
    return 0;
}
