// The database import of a table of 20,000 rows and ten text columns (as the internal CSV
// reader leaves it in its memory table) into a SQLite archive: ImportMappedTable with every
// column mapped to the archive field of its name (the question answered, the progress window
// headless), against appending and posting the same values through the archive's document
// query directly. Both start from an empty archive. Prints "ratio mapped import <n>"
// (goal <= 1.3).

#include <cstdio>
#include <memory>

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "admin/import/db_import_map.h"
#include "archive/archive_db.h"
#include "bench/bench_archive.h"
#include "bench/ratio_reporter.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/saved_dataset.h"
#include "foundation/ui_seams.h"
#include "tests/database/dataaccess_support.h"

namespace {

constexpr int kRows = 20000;
const QStringList kColumns{"applname", "docno", "name",     "project",    "category",
                           "state",    "username", "lastremark", "notes", "filename"};

zv::TArchiveDB* g_archive = nullptr;
zv::test::ArchivePlace* g_place = nullptr;
zv::TFDMemTable* g_source = nullptr;
QString g_sourceFile;

// The source table: ten text columns, values that differ from row to row.
bool makeSource(const QTemporaryDir& dir, zv::TFDMemTable& table, QString& fileName)
{
    zv::TFDConnection connection;
    if (!zv::test::setUpConnection(zv::test::Engine::SQLite, dir, connection))
        return false;
    connection.Open();
    QStringList defs;
    QStringList marks;
    for (const QString& c : kColumns) {
        defs << c + QStringLiteral(" VARCHAR(250)");
        marks << QStringLiteral(":par") + c;
    }
    connection.ExecSQL(QStringLiteral("CREATE TABLE quelle (") + defs.join(u',') + u')');
    connection.StartTransaction();
    for (int i = 1; i <= kRows; ++i)
        connection.ExecSQL(QStringLiteral("INSERT INTO quelle VALUES (") + marks.join(u',') + u')',
                           {QStringLiteral("Brief"), QStringLiteral("D-%1").arg(i), QStringLiteral("Dokument %1").arg(i),
                            QStringLiteral("%1 Projekt").arg(2000 + i % 25), QStringLiteral("Kategorie %1").arg(i % 7),
                            QStringLiteral("offen"), QStringLiteral("meier"), QStringLiteral("Bemerkung %1").arg(i),
                            QStringLiteral("Notiz zum Dokument %1").arg(i), QStringLiteral("/ablage/brief%1.txt").arg(i)});
    connection.Commit();
    zv::TFDQuery query(&connection);
    query.Open(QStringLiteral("SELECT * FROM quelle"));
    fileName = dir.filePath(QStringLiteral("quelle.adb"));
    zv::SaveDataSetToFile(query, fileName);
    query.Close();
    table.LoadFromFile(fileName);
    return table.RecordCount() == kRows;
}

void emptyArchive(benchmark::State& state)
{
    state.PauseTiming();
    g_archive->Connection().ExecSQL(QStringLiteral("DELETE FROM document"));
    g_archive->SearchDocuments(QString());
    state.ResumeTiming();
}

void BM_ImportMappedTable(benchmark::State& state)
{
    QStringList mappings;
    for (const QString& c : kColumns)
        mappings << c + u'=' + c;
    zv::TMappedImportRequest request;
    request.Kind = zv::sftZeCSV;
    request.Source = g_source;
    request.SourceFileName = g_sourceFile;
    request.Destination = g_archive;
    request.DestinationDataSet = &g_archive->QueryDoc();
    request.Mappings = mappings;
    for (auto _ : state) {
        emptyArchive(state);
        g_place->ui.answer(zv::mrYes);
        if (zv::ImportMappedTable(request).Imported != kRows)
            state.SkipWithError("not every row was imported");
    }
}

void BM_QueryAppendPost(benchmark::State& state)
{
    zv::TDataSet& docs = g_archive->QueryDoc();
    zv::TDataSet& source = *g_source;
    for (auto _ : state) {
        emptyArchive(state);
        docs.DisableControls();
        g_archive->BeginDBImport();
        for (source.First(); !source.Eof(); source.Next()) {
            docs.Append();
            for (int i = 0; i < source.FieldCount(); ++i)
                docs.FieldByName(kColumns[i]).SetValue(source.Fields(i).Value());
            docs.Post();
        }
        g_archive->EndDBImport();
        docs.EnableControls();
    }
}

BENCHMARK(BM_ImportMappedTable)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_QueryAppendPost)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    zv::bench::BenchSetUp setUp(argc, argv);
    zv::test::ArchivePlace& place = setUp.place;
    g_place = &place;
    const auto archive = zv::bench::MakeBenchArchive(place, QStringLiteral("Import.zesl"), 0);
    if (!archive) {
        std::fprintf(stderr, "the archive could not be made\n");
        return 1;
    }
    g_archive = archive.get();
    place.openApplDB();
    place.addDocumentType(QStringLiteral("Brief"), QStringLiteral("txt"), "O");
    archive->SearchDocuments(QString());
    QTemporaryDir dir;
    zv::TFDMemTable source;
    if (!makeSource(dir, source, g_sourceFile)) {
        std::fprintf(stderr, "the source could not be made\n");
        return 1;
    }
    g_source = &source;
    zv::bench::RunInterleavedRatio(argc, argv, "mapped import", "BM_ImportMappedTable", "import",
                                   "BM_QueryAppendPost", "append and post", "ms");
    return 0;
}
