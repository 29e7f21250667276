// Reads every field of every row of a 100,000-row SQLite table through a dataset and, for
// comparison, with a loop written directly against the SQLite C API that converts each value
// to the type the dataset hands out. Prints both times and "ratio <dataset / direct>"; the
// dataset should stay within 1.5 times the direct loop.

#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

#include "database/dataaccess/dataset.h"
#include "database/dataaccess/sql_preprocessor.h"

namespace {

constexpr int kRows = 100000;

QString& databasePath()
{
    static QString path;
    return path;
}

void createTable(const QString& path)
{
    zv::TFDConnection c;
    c.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
    c.Params().SetValue(QStringLiteral("Database"), path);
    c.Open();
    c.ExecSQL(QStringLiteral("CREATE TABLE docs (docid INTEGER PRIMARY KEY, name TEXT(40), num INTEGER, "
                             "amount REAL, created DATETIME, notes TEXT)"));
    c.StartTransaction();
    for (int i = 1; i <= kRows; ++i)
        c.ExecSQL(QStringLiteral("INSERT INTO docs VALUES (:id, :name, :num, :amount, :created, :notes)"),
                  {i, QStringLiteral("Dokument %1").arg(i), i % 97, i * 0.25,
                   QDateTime(QDate(2024, 1, 1), QTime(8, 0)).addSecs(i * 60),
                   QStringLiteral("Notiz zu Dokument %1 mit etwas mehr Text").arg(i)});
    c.Commit();
}

struct Totals {
    qint64 ids = 0;
    qint64 nums = 0;
    double amounts = 0;
    qint64 chars = 0;
    qint64 secs = 0;
};

void BM_DataSet(benchmark::State& state)
{
    zv::TFDConnection c;
    c.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
    c.Params().SetValue(QStringLiteral("Database"), databasePath());
    c.Open();
    for (auto _ : state) {
        Totals t;
        zv::TFDQuery q(&c);
        q.Open(QStringLiteral("SELECT docid, name, num, amount, created, notes FROM docs"));
        zv::TField& id = q.FieldByName(QStringLiteral("docid"));
        zv::TField& name = q.FieldByName(QStringLiteral("name"));
        zv::TField& num = q.FieldByName(QStringLiteral("num"));
        zv::TField& amount = q.FieldByName(QStringLiteral("amount"));
        zv::TField& created = q.FieldByName(QStringLiteral("created"));
        zv::TField& notes = q.FieldByName(QStringLiteral("notes"));
        while (!q.Eof()) {
            t.ids += id.AsLargeInt();
            t.chars += name.AsString().size();
            t.nums += num.AsInteger();
            t.amounts += amount.AsFloat();
            t.secs += created.AsDateTime().time().second();
            t.chars += notes.AsString().size();
            q.Next();
        }
        benchmark::DoNotOptimize(t);
    }
}

void BM_Direct(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        Totals t;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT docid, name, num, amount, created, notes FROM docs", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            t.ids += sqlite3_column_int64(st, 0);
            t.chars += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                         sqlite3_column_bytes(st, 1))
                           .size();
            t.nums += sqlite3_column_int(st, 2);
            t.amounts += sqlite3_column_double(st, 3);
            t.secs += zv::ParseSqlDateTime(reinterpret_cast<const char*>(sqlite3_column_text(st, 4)),
                                           sqlite3_column_bytes(st, 4))
                          .time()
                          .second();
            t.chars += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 5)),
                                         sqlite3_column_bytes(st, 5))
                           .size();
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(t);
    }
    sqlite3_close(db);
}

BENCHMARK(BM_DataSet)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_Direct)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Keeps the real time per iteration of each benchmark for the ratio line; with repetitions
// (--benchmark_repetitions) the median of the runs, never the mean or spread.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.iterations <= 0 || r.error_occurred)
                continue;
            if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median")
                times[r.run_name.function_name] = r.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    databasePath() = dir.filePath(QStringLiteral("bench.zesl"));
    createTable(databasePath());
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double dataset = reporter.times["BM_DataSet"];
    const double direct = reporter.times["BM_Direct"];
    if (direct > 0) {
        std::printf("dataset %.1f ms, direct %.1f ms\n", dataset, direct);
        std::printf("ratio %.2f\n", dataset / direct);
    }
    benchmark::Shutdown();
    return 0;
}
