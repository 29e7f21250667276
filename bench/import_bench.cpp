// The import of a folder of text PDFs into a new SQLite archive against the floor of the same
// work done by the plainest means, measured in the same run:
//  - floor: the folder copied file by file into another, `pdftotext -enc UTF-8` over every copy
//    with as many processes at a time as there are cores, and every text put into one FTS4 table
//    in one transaction through the SQLite C API;
//  - import: AddItems with the folder (its files) and Execute without dialog or duplicate test
//    into a new archive, every file copied to the archive's folder and its text indexed; the
//    profile has the built-in profile's default recognizer (acrInternal), so that every file's
//    fields are captured too.
// The documents are made here: German invoices and letters of one to three A4 pages written with
// QPdfWriter, each holding a Vorgangsnummer no other holds; 1,000 unless a number is given
// ("zv_import_bench 200"). Prints both times, "ratio import <n>" (import / floor; goal <= 1.5),
// the floor's parts and "main thread share <n>" (the CPU time of the import's thread / its
// wall time). Checked untimed: pdftotext reads every document's number back, the archive holds
// every document with its text and its receipt date captured, no dialog was shown, and a number
// found only in one document finds exactly that document through the archive's full-text search.

#include <sqlite3.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include "archive/fulltext_retrieval.h"
#include "bench/ratio_reporter.h"
#include "bench/text_pdf_corpus.h"
#include "capture/fieldcapture/auto_capture.h"
#include "capture/import/import_hooks.h"
#include "capture/install_points.h"
#include "capture/text/text_hooks.h"
#include "database/dataaccess/fd_connection.h"
#include "tests/capture/import_support.h"

extern char** environ;

namespace {

constexpr int kDefaultDocuments = 1000;

using zv::bench::caseNumber;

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

void makeCorpus(int count)
{
    Corpus& c = corpus();
    c.folder = c.dir.filePath(QStringLiteral("Eingang"));
    c.files = zv::bench::makeTextPdfCorpus(c.folder, count);
}

// A check failed or the archive could not be made: the program ends with 1.
bool failed = false;

// ---------------------------------------------------------------- the floor

// Runs `pdftotext -enc UTF-8 <pdf> <txt>` for every pair, `parallel` processes at a time, a new
// one started as soon as any ends. False when one could not be started or failed.
bool runPdfToText(const QStringList& pdfs, const QStringList& texts, int parallel)
{
    int running = 0;
    bool ok = true;
    const auto reap = [&] {
        int status = 0;
        if (waitpid(-1, &status, 0) > 0) {
            --running;
            ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
    };
    for (qsizetype i = 0; i < pdfs.size(); ++i) {
        if (running >= parallel)
            reap();
        const QByteArray pdf = QFile::encodeName(pdfs[i]);
        const QByteArray text = QFile::encodeName(texts[i]);
        char program[] = "pdftotext";
        char encOption[] = "-enc";
        char encoding[] = "UTF-8";
        char* argv[] = {program, encOption, encoding, const_cast<char*>(pdf.constData()),
                        const_cast<char*>(text.constData()), nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) {
            ok = false;
            break;
        }
        ++running;
    }
    while (running > 0)
        reap();
    return ok;
}

struct FloorParts {
    double copyMs = 0;
    double textMs = 0;
    double ftsMs = 0;
};
FloorParts floorParts;

// Every text into one FTS4 table of a new database file, in one transaction.
bool fillFtsTable(const QString& databaseFile, const QStringList& names, const QStringList& texts)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(databaseFile).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr)
        != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    bool ok = sqlite3_exec(db, "CREATE VIRTUAL TABLE docs USING fts4(name, content, tokenize=simple)", nullptr, nullptr,
                           nullptr)
                  == SQLITE_OK
              && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* insert = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO docs (name, content) VALUES (?, ?)", -1, &insert, nullptr) == SQLITE_OK;
    for (qsizetype i = 0; ok && i < texts.size(); ++i) {
        QFile file(texts[i]);
        if (!file.open(QIODevice::ReadOnly)) {
            ok = false;
            break;
        }
        const QByteArray name = names[i].toUtf8();
        const QByteArray content = file.readAll();
        sqlite3_bind_text(insert, 1, name.constData(), int(name.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, content.constData(), int(content.size()), SQLITE_STATIC);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Whether every text holds its document's number.
bool textsHoldTheirNumbers(const QStringList& texts)
{
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QFile file(texts[i]);
        if (!file.open(QIODevice::ReadOnly) || !file.readAll().contains(caseNumber(int(i) + 1).toLatin1()))
            return false;
    }
    return true;
}

void BM_Floor(benchmark::State& state)
{
    const Corpus& c = corpus();
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<QTemporaryDir> dir(std::in_place);
        const QString copies = dir->filePath(QStringLiteral("Kopie"));
        QStringList names;
        QStringList pdfs;
        QStringList texts;
        for (const QString& file : c.files) {
            names << QFileInfo(file).fileName();
            pdfs << copies + u'/' + names.back();
            texts << pdfs.back().chopped(4) + QStringLiteral(".txt");
        }
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        QDir().mkpath(copies);
        for (qsizetype i = 0; i < c.files.size(); ++i)
            QFile::copy(c.files[i], pdfs[i]);
        floorParts.copyMs = double(clock.nsecsElapsed()) / 1e6;
        clock.restart();
        const bool extracted = runPdfToText(pdfs, texts, QThread::idealThreadCount());
        floorParts.textMs = double(clock.nsecsElapsed()) / 1e6;
        clock.restart();
        const bool filled = fillFtsTable(dir->filePath(QStringLiteral("floor.db")), names, texts);
        floorParts.ftsMs = double(clock.nsecsElapsed()) / 1e6;

        state.PauseTiming();
        const char* error = !extracted ? "pdftotext failed"
                            : !filled  ? "the FTS4 table could not be filled"
                            : !textsHoldTheirNumbers(texts) ? "pdftotext did not read every Vorgangsnummer back"
                                                            : nullptr;
        dir.reset();
        if (error) {
            state.SkipWithError(error);
            failed = true;
            break;
        }
        state.ResumeTiming();
    }
}

// ---------------------------------------------------------------- the import

double mainThreadShare = -1;

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The names of the documents the archive's full-text search finds for the word.
QStringList foundNames(zv::test::ImportPlace& p, const QString& word)
{
    const QString where = p.archive->FullTextRetrieval().GetDocuments(word, nullptr);
    zv::TFDQuery q(&p.archive->Connection());
    q.Open(QStringLiteral("SELECT name FROM document WHERE ") + where);
    QStringList names;
    for (; !q.Eof(); q.Next())
        names << q.Fields(0).AsString();
    return names;
}

// An error text when the archive misses a document, a text, or finds a number in any but its own
// document; empty when all is right.
QString importError(zv::test::ImportPlace& p, int imported)
{
    const Corpus& c = corpus();
    if (imported != c.files.size() || p.documents().size() != c.files.size())
        return QStringLiteral("%1 of %2 documents imported").arg(p.documents().size()).arg(c.files.size());
    if (!p.place.ui.dialogs().empty())
        return QStringLiteral("a dialog was shown: ") + p.place.ui.dialogs().front().text;
    zv::TFDQuery q(&p.archive->Connection());
    q.Open(QStringLiteral("SELECT COUNT(*) FROM document WHERE contenttext LIKE '%Vorgangsnummer%'"));
    if (q.Fields(0).AsInteger() != c.files.size())
        return QStringLiteral("%1 documents with their text").arg(q.Fields(0).AsInteger());
    // Every document names a day of 2024, which the field capture takes as its receipt date.
    int captured = 0;
    for (const int document : p.documents())
        captured += p.storedDate(document, QStringLiteral("receiptdate")).date().year() == 2024 ? 1 : 0;
    if (captured != c.files.size())
        return QStringLiteral("%1 documents with the receipt date captured").arg(captured);
    if (zv::test::filesBelow(p.documentFolder()).size() != c.files.size())
        return QStringLiteral("%1 files in the archive's folder").arg(zv::test::filesBelow(p.documentFolder()).size());
    for (const int document : std::set<int>{1, int(c.files.size() + 1) / 2, int(c.files.size())}) {
        const QStringList found = foundNames(p, caseNumber(document));
        const QString expected = QFileInfo(c.files[document - 1]).completeBaseName();
        if (found != QStringList{expected})
            return caseNumber(document) + QStringLiteral(" finds [") + found.join(QStringLiteral(", "))
                   + QStringLiteral("], not ") + expected;
    }
    return {};
}

void BM_Import(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto place = std::make_unique<zv::test::ImportPlace>();
        if (!place->ready()) {
            state.SkipWithError("the archive could not be created");
            failed = true;
            break;
        }
        zv::TImportProfile& profile = place->addProfile(QStringLiteral("Eingang"), QStringLiteral("Eingang"));
        profile.PathList() = {corpus().folder + u'/'};
        profile.SetAutoCaptureRecs({zv::acrInternal});
        zv::InstallAutoCaptureDocumentFactory();
        // The folder choice: its files.
        const zv::TImportChoiceMenuHandler previous = zv::InstallImportChoiceMenuHandler([](auto&) { return 1; });
        QStringList names{corpus().folder};
        state.ResumeTiming();

        const double cpuStart = threadCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        place->importer->AddItems(names, zv::ipsFilePaste, nullptr, {});
        const int imported = place->importer->Execute(nullptr, zv::iomNever, zv::iomNever, {});
        const double wall = double(clock.nsecsElapsed()) / 1e9;
        mainThreadShare = (threadCpuSeconds() - cpuStart) / wall;

        state.PauseTiming();
        zv::InstallImportChoiceMenuHandler(previous);
        const QString error = importError(*place, imported);
        place.reset();
        if (!error.isEmpty()) {
            state.SkipWithError(error.toUtf8().constData());
            failed = true;
            break;
        }
        state.ResumeTiming();
    }
}

BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zevara"));
    QApplication::setOrganizationName(QStringLiteral("Brevant"));
    int count = argc;
    benchmark::Initialize(&count, argv);
    const int documents = count > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultDocuments;
    // The places of the tests put back what they installed through these points.
    zv::RegisterCaptureInstallPoints();
    zv::InstallTextExtractionHooks();
    QElapsedTimer made;
    made.start();
    makeCorpus(documents);
    std::printf("%d documents (made in %.1f s), %d cores\n", documents, double(made.elapsed()) / 1000,
                QThread::idealThreadCount());
    zv::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("floor: copy %.1f ms, pdftotext %.1f ms, fts4 %.1f ms\n", floorParts.copyMs, floorParts.textMs,
                floorParts.ftsMs);
    reporter.printRatio("import", "BM_Import", "import", "BM_Floor", "floor", "ms");
    if (mainThreadShare >= 0)
        std::printf("main thread share %.2f\n", mainThreadShare);
    benchmark::Shutdown();
    return failed ? 1 : 0;
}
