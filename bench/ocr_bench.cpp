// The OCR of document files, its pages recognised side by side, against the floor of the same
// pages read by the `tesseract` program (-l deu, OMP_THREAD_LIMIT=1), as many processes at a
// time as there are cores. The pages are made here: A4 at 300 dpi, 8-bit grey, German text; 16
// unless a number is given ("zv_ocr_bench 32"). ExecuteOcrToFile runs on a multi-page TIFF of
// them and on a PDF of the same pages (put back before every run).
// Prints "ratio tiff <n>" and "ratio pdf <n>" (ours / floor; goal <= 1.1), "ratio one page <n>"
// (one page in our engine / one tesseract process) and "speedup <n>" (the pages one at a time
// in our engine / the TIFF; goal >= 6 on 8 cores). Our engines are prepared by one run before
// the measurements, as they are in a running program; every tesseract process loads its own.

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <tiffio.h>

#include "bench/a4_text_page.h"
#include "bench/ratio_reporter.h"
#include "foundation/files/file_contents.h"
#include "foundation/settings/configuration.h"
#include "scanning/ocr/ocr_document.h"
#include "scanning/ocr/ocr_engine_choice.h"
#include "tests/scanning/pdf_pages.h"

namespace {

constexpr int kDefaultPages = 16;

struct Pages {
    QTemporaryDir dir;
    QStringList pngFiles;
    QString tiff;
    QString pdf;
    QByteArray pdfBytes;
    zv::TConfiguration settings;
};

Pages& pages()
{
    static Pages p;
    return p;
}

// A page of German sentences, different on every page.
QImage germanPage(int number)
{
    return zv::bench::A4TextPage(number);
}

void writeTiff(const QString& fileName, const std::vector<QImage>& images)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(fileName).constData(), "w");
    for (const QImage& image : images) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, image.width());
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, image.height());
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 64);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 300.0);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 300.0);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        for (int y = 0; y < image.height(); ++y)
            TIFFWriteScanline(tiff, const_cast<uchar*>(image.constScanLine(y)), uint32_t(y), 0);
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
}

void makePages(int count)
{
    Pages& p = pages();
    std::vector<QImage> images;
    std::vector<zv::test::PdfTestPage> pdfPages;
    for (int i = 1; i <= count; ++i) {
        images.push_back(germanPage(i));
        const QString png = p.dir.filePath(QStringLiteral("seite%1.png").arg(i));
        images.back().save(png);
        p.pngFiles << png;
        // 2480 by 3508 pixels at 300 dpi: 595.2 by 841.92 points.
        pdfPages.push_back({{{images.back(), zv::test::PdfImageKind::Grey}}, {}, 0, {595.2, 841.92}});
    }
    p.tiff = p.dir.filePath(QStringLiteral("seiten.tif"));
    writeTiff(p.tiff, images);
    p.pdf = p.dir.filePath(QStringLiteral("seiten.pdf"));
    zv::test::writeTestPdf(p.pdf, pdfPages);
    zv::ReadFileToAnsiString(p.pdf, p.pdfBytes);
    zv::WorkFolder = p.dir.filePath(QStringLiteral("Arbeit/"));
    p.settings.OcrSoftware = zv::ocrTesseract;
    p.settings.OcrCreateBackup = false;
}

// Reads the pages with the tesseract program, `parallel` processes at a time.
void runTesseract(const QStringList& files, int parallel)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    std::deque<std::unique_ptr<QProcess>> running;
    for (int i = 0; i <= files.size(); ++i) {
        while (!running.empty() && (int(running.size()) >= parallel || i == files.size())) {
            running.front()->waitForFinished(-1);
            running.pop_front();
        }
        if (i == files.size())
            break;
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral("tesseract"),
                       {files[i], files[i] + QStringLiteral(".out"), QStringLiteral("-l"), QStringLiteral("deu")});
        if (!process->waitForStarted()) {
            std::fprintf(stderr, "tesseract could not be started\n");
            std::exit(1);
        }
        running.push_back(std::move(process));
    }
}

void BM_TesseractFloor(benchmark::State& state)
{
    for (auto _ : state)
        runTesseract(pages().pngFiles, QThread::idealThreadCount());
}

void BM_OcrTiff(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(zv::ocr::ExecuteOcrToFile(pages().tiff, false, {}, {}, {}, &pages().settings));
}

void BM_OcrPdf(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        zv::WriteAnsiStringToFile(pages().pdfBytes, pages().pdf, true);
        state.ResumeTiming();
        benchmark::DoNotOptimize(zv::ocr::ExecuteOcrToFile(pages().pdf, false, {}, {}, {}, &pages().settings));
    }
}

void BM_TesseractOnePage(benchmark::State& state)
{
    for (auto _ : state)
        runTesseract({pages().pngFiles.first()}, 1);
}

void BM_EngineOnePage(benchmark::State& state)
{
    QFile file(pages().pngFiles.first());
    file.open(QIODevice::ReadOnly);
    for (auto _ : state)
        benchmark::DoNotOptimize(zv::RecognizeImageText(file, QStringLiteral("png"), {}, pages().settings));
}

BENCHMARK(BM_TesseractFloor)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_OcrTiff)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_OcrPdf)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_TesseractOnePage)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_EngineOnePage)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int count = argc;
    benchmark::Initialize(&count, argv);
    const int pageCount = count > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultPages;
    makePages(pageCount);
    // Prepares the engines of the pool's threads and of this one.
    zv::ocr::ExecuteOcrToFile(pages().tiff, false, {}, {}, {}, &pages().settings);
    {
        QFile file(pages().pngFiles.first());
        file.open(QIODevice::ReadOnly);
        zv::RecognizeImageText(file, QStringLiteral("png"), {}, pages().settings);
    }
    std::printf("%d pages, %d cores\n", pageCount, QThread::idealThreadCount());
    zv::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("tiff", "BM_OcrTiff", "tiff", "BM_TesseractFloor", "tesseract", "ms");
    reporter.printRatio("pdf", "BM_OcrPdf", "pdf", "BM_TesseractFloor", "tesseract", "ms");
    reporter.printRatio("one page", "BM_EngineOnePage", "engine", "BM_TesseractOnePage", "tesseract", "ms");
    const double onePage = reporter.times["BM_EngineOnePage"];
    const double tiff = reporter.times["BM_OcrTiff"];
    if (onePage > 0 && tiff > 0)
        std::printf("speedup %.2f\n", onePage * pageCount / tiff);
    benchmark::Shutdown();
    return 0;
}
