// The audit run of the audit dialog over a search of 10,000 documents of an audit-proof SQLite
// archive, each with its file and its audit row (the dialog shown offscreen, its labels and
// progress updated and pending events processed after every document), against the bare loop
// of the audit check over the same documents: the document query walked, each document's audit
// rows opened and checked. Prints "ratio audit run <n>" (goal <= 1.2).

#include <cstdio>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <benchmark/benchmark.h>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "bench/bench_archive.h"
#include "bench/ratio_reporter.h"
#include "database/audit_types.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/history_writer.h"
#include "database/query_document.h"
#include "output/audit/audit_run.h"
#include "output/forms/form_auditing.h"

namespace {

constexpr int kDocuments = 10000;

zv::TArchiveDB* g_archive = nullptr;
zv::TFormAuditing* g_form = nullptr;

void BM_RunAudit(benchmark::State& state)
{
    for (auto _ : state) {
        g_form->RunAudit();
        if (g_form->LastRun().total != kDocuments)
            state.SkipWithError("the run did not check every document");
    }
}

void BM_AuditingLoop(benchmark::State& state)
{
    zv::TFDQueryDocument& query = g_archive->QueryDoc();
    zv::TArchiveDocument& doc = g_archive->CurrDocument();
    for (auto _ : state) {
        std::unique_ptr<zv::TFDQuery> log = g_archive->CreateFDQuery();
        QStringList lines;
        int checked = 0;
        query.DisableControls();
        for (query.First(); !query.Eof(); query.Next()) {
            log->Close();
            log->Open(zv::AuditLogSql(doc.DocID()));
            benchmark::DoNotOptimize(doc.Auditing(lines, *log));
            lines.clear();
            ++checked;
        }
        query.EnableControls();
        if (checked != kDocuments)
            state.SkipWithError("the loop did not check every document");
    }
}

BENCHMARK(BM_RunAudit)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_AuditingLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Gives every document a file of its own holding its number and the audit row that vouches for it.
bool addFilesAndAuditRows(zv::test::ArchivePlace& place, zv::TArchiveDB& archive)
{
    const QString folder = place.dir.filePath(QStringLiteral("Dateien"));
    QDir().mkpath(folder);
    zv::TFDConnection& c = archive.Connection();
    c.StartTransaction();
    for (int i = 1; i <= kDocuments; ++i) {
        const QString file = folder + QStringLiteral("/%1.txt").arg(i);
        const QByteArray content = QByteArray::number(i);
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(content);
        f.close();
        const QString hash =
            QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex().toUpper());
        c.ExecSQL(QStringLiteral("UPDATE document SET doctype='D', filename=:parFileName, filehashmd5=:parHash "
                                 "WHERE docid=:parDocID"),
                  {file, hash, i});
        zv::THistoryWriter::WriteDocAuditRecord(c, zv::wormAuditProof, i, zv::adlNew, file, hash, {}, {}, {}, {}, 0);
    }
    c.Commit();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    zv::bench::BenchSetUp setUp(argc, argv);
    zv::test::ArchivePlace& place = setUp.place;
    place.keepProgramFoldersInside();
    const auto archive = zv::bench::MakeBenchArchive(place, QStringLiteral("Revision.zesl"), kDocuments);
    if (!archive || !addFilesAndAuditRows(place, *archive)) {
        std::fprintf(stderr, "the archive could not be made\n");
        return 1;
    }
    archive->WriteOption(QStringLiteral("WORM-Mode"), QStringLiteral("AuditProof"));
    archive->Close();
    archive->Open();
    g_archive = archive.get();
    place.config.LoadAllRecords = true;
    archive->SearchDocuments(QString());
    if (archive->WormMode() != zv::wormAuditProof || archive->QueryDoc().RecordCount() != kDocuments) {
        std::fprintf(stderr, "the search does not hold the audit-proof documents\n");
        return 1;
    }
    {
        zv::TFormAuditing form(*archive);
        form.show();
        g_form = &form;
        zv::bench::RunInterleavedRatio(argc, argv, "audit run", "BM_RunAudit", "audit run", "BM_AuditingLoop",
                                       "audit check loop", "ms");
        g_form = nullptr;
    }
    archive->Close();
    return 0;
}
