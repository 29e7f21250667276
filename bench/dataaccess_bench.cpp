// A 100,000-row SQLite table read through a dataset and, for comparison, by loops written
// directly against the SQLite C API that convert each value to the type the dataset hands out:
//  - all rows: every field of every row (fmAll);
//  - first page: an on-demand open (RowsetSize 50) and the grid model's text of every cell of
//    rows 0-49, beside a loop that prepares the select and steps 50 rows;
//  - peak memory: the growth of resident memory while the dataset reads all rows (fmAll), and
//    while a unidirectional on-demand dataset passes over them as a copy would. Each is measured
//    in a process of its own (the program runs itself again), since memory a run has freed stays
//    with the process and a later run in it would reuse it without growing.
// Prints "ratio all <n>", "ratio first page <n>" (dataset / direct; goals <= 1.5),
// "peak MiB all <n>" and "peak MiB unidirectional <n>".

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

#include "bench/ratio_reporter.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/dataset_model.h"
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

const QString kSelect = QStringLiteral("SELECT docid, name, num, amount, created, notes FROM docs");

void openConnection(zv::TFDConnection& c)
{
    c.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
    c.Params().SetValue(QStringLiteral("Database"), databasePath());
    c.Open();
}

// Reads every field of every row the dataset has from its current one on.
Totals readAll(zv::TFDQuery& q)
{
    Totals t;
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
    return t;
}

// Prepares the select and steps `rows` rows (all when rows < 0), converting each value to the
// type the dataset hands out.
void directLoop(benchmark::State& state, int rows)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        Totals t;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT docid, name, num, amount, created, notes FROM docs", -1, &st, nullptr);
        for (int r = 0; (rows < 0 || r < rows) && sqlite3_step(st) == SQLITE_ROW; ++r) {
            t.ids += sqlite3_column_int64(st, 0);
            t.chars += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                         sqlite3_column_bytes(st, 1))
                           .size();
            t.nums += sqlite3_column_int64(st, 2);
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

void BM_FirstPage(benchmark::State& state)
{
    zv::TFDConnection c;
    openConnection(c);
    for (auto _ : state) {
        qint64 chars = 0;
        zv::TFDQuery q(&c);
        q.FetchOptions().Mode = zv::fmOnDemand;
        q.FetchOptions().RowsetSize = 50;
        q.Open(kSelect);
        zv::TDataSetModel model(&q);
        for (int r = 0; r < 50; ++r)
            for (int col = 0; col < model.columnCount(); ++col)
                chars += model.data(model.index(r, col)).toString().size();
        benchmark::DoNotOptimize(chars);
    }
}

void BM_DirectFirstPage(benchmark::State& state)
{
    directLoop(state, 50);
}

// A line of /proc/self/status in KiB ("VmRSS", "VmHWM").
long statusKiB(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    return 0;
}

// The growth of resident memory while run() runs: the peak is reset first (clear_refs 5).
template <class F>
double peakMiB(F&& run)
{
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = statusKiB("VmRSS");
    run();
    return (statusKiB("VmHWM") - before) / 1024.0;
}

void BM_DataSet(benchmark::State& state)
{
    zv::TFDConnection c;
    openConnection(c);
    for (auto _ : state) {
        zv::TFDQuery q(&c);
        q.Open(kSelect);
        benchmark::DoNotOptimize(readAll(q));
    }
}

void BM_Direct(benchmark::State& state)
{
    directLoop(state, -1);
}

BENCHMARK(BM_DataSet)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_Direct)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_FirstPage)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_DirectFirstPage)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The argument that makes the program measure one peak-memory run: kPeakArg <run> <database>.
constexpr const char* kPeakArg = "--zv-peak-run";

// One peak-memory run in this process: "all" reads every row with fmAll, "unidirectional"
// passes over them with a unidirectional on-demand dataset. The connection is open before the
// measurement starts, as it is for the direct loop.
double peakRun(const std::string& run)
{
    zv::TFDConnection c;
    openConnection(c);
    return peakMiB([&c, &run] {
        zv::TFDQuery q(&c);
        if (run == "unidirectional") {
            q.FetchOptions().Mode = zv::fmOnDemand;
            q.FetchOptions().Unidirectional = true;
        }
        q.Open(kSelect);
        benchmark::DoNotOptimize(readAll(q));
    });
}

// Runs this program again for one peak-memory run and reads the figure it prints; nothing when
// the process cannot start or fails.
std::optional<double> peakInOwnProcess(const char* self, const char* run)
{
    const QByteArray path = databasePath().toLocal8Bit();
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        const char* args[] = {self, kPeakArg, run, path.constData(), nullptr};
        execv("/proc/self/exe", const_cast<char* const*>(args));
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[256];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) != 0;) {
        if (n > 0)
            out.append(buf, static_cast<size_t>(n));
        else if (errno != EINTR)
            break;
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || out.empty())
        return std::nullopt;
    return std::strtod(out.c_str(), nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], kPeakArg) == 0) {
        databasePath() = QString::fromLocal8Bit(argv[3]);
        std::printf("%.3f\n", peakRun(argv[2]));
        return 0;
    }
    QTemporaryDir dir;
    databasePath() = dir.filePath(QStringLiteral("bench.zesl"));
    createTable(databasePath());
    benchmark::Initialize(&argc, argv);
    zv::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("all", "BM_DataSet", "dataset", "BM_Direct", "direct", "ms");
    reporter.printRatio("first page", "BM_FirstPage", "first page", "BM_DirectFirstPage", "direct", "us");
    for (const char* run : {"all", "unidirectional"}) {
        if (const std::optional<double> mib = peakInOwnProcess(argv[0], run))
            std::printf("peak MiB %s %.1f\n", run, *mib);
        else
            std::fprintf(stderr, "peak MiB %s: the measuring process failed\n", run);
    }
    benchmark::Shutdown();
    return 0;
}
