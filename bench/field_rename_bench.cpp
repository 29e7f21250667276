// Renaming an index field of a SQLite archive of 100,000 documents: the field editor's column
// change in all four document tables in one transaction (each table rebuilt under its new column
// list, the progress window headless, the steps' pauses left out), against copying the same four
// tables into new tables with INSERT INTO ... SELECT in one transaction. Prints
// "ratio field rename <n>" (goal <= 1.5).

#include <memory>

#include <QApplication>

#include <benchmark/benchmark.h>

#include "admin/field_structure.h"
#include "admin/install_points.h"
#include "archive/archive_db.h"
#include "bench/ratio_reporter.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/sqlite_table_rebuild.h"
#include "tests/archive/archive_support.h"

namespace {

constexpr int kDocuments = 100000;
// The changer, the added test column and the copying all use this list, so both benchmarks work on
// the same tables.
const QStringList kTables{"document", "docarch", "doctrash", "fldtempl"};

zv::TArchiveDB* g_archive = nullptr;
// Owns the changer, which is built on main's local archive; main therefore resets it before
// returning, as a global would otherwise outlive that archive.
std::unique_ptr<zv::TFieldStructureChanger> g_changer;

void BM_RenameField(benchmark::State& state)
{
    // Static, so the state survives further calls of this function. The first turn renames Kunde
    // to Kundin, the next one Kundin back to Kunde; without the switch, a second turn would ask
    // for a column that is no longer there.
    static bool renamed = false;
    for (auto _ : state) {
        const QString from = renamed ? QStringLiteral("Kundin") : QStringLiteral("Kunde");
        const QString to = renamed ? QStringLiteral("Kunde") : QStringLiteral("Kundin");
        g_changer->AlterFieldInTables(from, to, QStringLiteral("TEXT(30)"));
        renamed = !renamed;
    }
}

void BM_CopyTables(benchmark::State& state)
{
    zv::TFDConnection& c = g_archive->Connection();
    for (auto _ : state) {
        c.StartTransaction();
        for (const QString& table : kTables) {
            QString create = zv::SQLiteTableDefinition(c, table);
            // Turns "CREATE TABLE document" into "CREATE TABLE copy_document" and keeps the column
            // list. This needs the definition to hold the bare table name right after CREATE
            // TABLE.
            create.replace(QStringLiteral("CREATE TABLE ") + table, QStringLiteral("CREATE TABLE copy_") + table);
            c.ExecSQLRaw(create);
            // arg fills both places of %1. SELECT * fits because the copy has the same columns in
            // the same order.
            c.ExecSQLRaw(QStringLiteral("INSERT INTO copy_%1 SELECT * FROM %1").arg(table));
        }
        c.Commit();
        // Dropping the copies is not timed, but it must happen, since the next turn creates tables
        // of the same names.
        state.PauseTiming();
        for (const QString& table : kTables)
            c.ExecSQLRaw(QStringLiteral("DROP TABLE copy_%1").arg(table));
        state.ResumeTiming();
    }
}

BENCHMARK(BM_RenameField)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CopyTables)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    // Must precede QApplication, which reads the variable when it is constructed; a platform
    // already chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zv::RegisterAdminInstallPoints();
    zv::test::ArchivePlace place(zv::test::Engine::SQLite);
    place.ui.allowUnscripted();
    std::unique_ptr<zv::TArchiveDB> archive = place.archive();
    if (!archive->CreateNewDatabase(nullptr))
        return 1;
    archive->Open();
    zv::TFDConnection& c = archive->Connection();
    // The same type that the rename passes, so only the column's name changes there.
    for (const QString& table : kTables)
        c.ExecSQLRaw(QStringLiteral("ALTER TABLE %1 ADD Kunde TEXT(30)").arg(table));
    // One transaction for all rows; otherwise SQLite would commit each insert on its own.
    c.StartTransaction();
    // Only document is filled here. Row 1000 gets "2000 Projekt" (1000 % 25 = 0) and "Kunde 3"
    // (1000 % 997 = 3).
    for (int i = 1; i <= kDocuments; ++i)
        c.ExecSQL(QStringLiteral("INSERT INTO document (docid, applname, doctype, name, project, docno, Kunde) "
                                 "VALUES (:id, 'Brief', 'O', :name, :project, :docno, :kunde)"),
                  {i, QStringLiteral("Dokument %1").arg(i), QStringLiteral("%1 Projekt").arg(2000 + i % 25),
                   QStringLiteral("D-%1").arg(i), QStringLiteral("Kunde %1").arg(i % 997)});
    c.Commit();
    // The ids start at 1, so this opens the query with the table's columns but no rows.
    archive->QueryDoc().Open(QStringLiteral("SELECT * FROM document WHERE docid=-1"));
    g_archive = archive.get();
    g_changer = std::make_unique<zv::TFieldStructureChanger>(*archive, archive->QueryDoc(), kTables);
    // Replaces the pause with a function that returns at once, so no waiting enters the measured
    // time.
    g_changer->Pause = [](int) {};
    zv::bench::RunInterleavedRatio(argc, argv, "field rename", "BM_RenameField", "rename", "BM_CopyTables", "copy",
                                   "ms");
    g_changer.reset();
    return 0;
}
