// "Alle geraderücken" of the captured-page list against the floor of the same work done by
// Leptonica directly. The pages are made here: 24 A4 pages at 300 dpi, turned by 1 to 4 degrees,
// half as JPEG in colour and half as 1-bit TIFF (CCITT Group 4). The floor reads each file,
// deskews it (pixDeskew) and writes it back in its format, as many files at a time as there are
// cores; the list holds the same pages (offscreen) and deskews them all, put back before every
// run. Prints both times and "ratio deskew all <n>" (list / floor; goal <= 1.3). A file Leptonica
// cannot read, or a page the list cannot deskew (its error dialog, answered here), fails the
// benchmark instead of shrinking its work.

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "bench/a4_text_page.h"
#include "bench/ratio_reporter.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui_seams.h"
#include "scanning/frames/image_frame.h"
#include "scanning/pages/image_list_item.h"
#include "scanning/pages/image_processing.h"

namespace {

constexpr int kPages = 24;

// The error dialogs the list showed.
std::atomic<int> g_dialogs = 0;

struct Pages {
    QTemporaryDir dir;
    QStringList files;
};

Pages& pages()
{
    static Pages p;
    return p;
}

// A page of text lines, turned clockwise by the angle on white.
QImage skewedPage(int number, double degrees)
{
    const QImage page =
        zv::bench::A4TextPage(number, QImage::Format_RGB32, number % 3 == 0 ? QColor(20, 20, 120) : QColor(Qt::black));
    // The bitmap routine turns counter-clockwise.
    QImage turned = zv::DeskewBitmap(page, -degrees, true);
    turned.setDotsPerMeterX(zv::bench::kA4DotsPerMetre);
    turned.setDotsPerMeterY(zv::bench::kA4DotsPerMetre);
    return turned;
}

void makePages()
{
    Pages& p = pages();
    for (int i = 0; i < kPages; ++i) {
        const double degrees = (i % 2 ? 1 : -1) * (1.0 + (i % 4) * 0.8);
        const bool colour = i % 2 == 0;
        QImage image = skewedPage(i, degrees);
        if (!colour)
            image = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
        zv::TImageListItem item(image, 300, zv::kNoImageFrame, false);
        item.ConvertTo(QLatin1String(colour ? "jpg" : "tif"), false);
        const QString file = p.dir.filePath(QStringLiteral("seite%1.%2").arg(i).arg(colour ? "jpg" : "tif"));
        item.SaveToFile(file);
        p.files << file;
    }
    zv::WorkFolder = p.dir.filePath(QStringLiteral("Arbeit/"));
}

// Reads, deskews and writes one file with Leptonica, into the output folder; false when the
// file cannot be read.
bool leptonicaDeskew(const QString& file, const QString& outFolder)
{
    const QByteArray in = QFile::encodeName(file);
    PIX* pix = pixRead(in.constData());
    if (!pix)
        return false;
    PIX* straight = pixDeskew(pix, 0);
    const bool jpeg = file.endsWith(QLatin1String(".jpg"));
    const QByteArray out = QFile::encodeName(outFolder + u'/' + file.section(u'/', -1));
    pixWrite(out.constData(), straight ? straight : pix, jpeg ? IFF_JFIF_JPEG : IFF_TIFF_G4);
    pixDestroy(&straight);
    pixDestroy(&pix);
    return true;
}

void BM_LeptonicaFloor(benchmark::State& state)
{
    const QString outFolder = pages().dir.filePath(QStringLiteral("lept"));
    QDir().mkpath(outFolder);
    const int workers = QThread::idealThreadCount();
    std::atomic<int> unread = 0;
    for (auto _ : state) {
        std::atomic<int> next = 0;
        std::vector<std::thread> threads;
        for (int w = 0; w < workers; ++w)
            threads.emplace_back([&] {
                for (int i = next++; i < pages().files.size(); i = next++)
                    if (!leptonicaDeskew(pages().files[i], outFolder))
                        ++unread;
            });
        for (std::thread& thread : threads)
            thread.join();
    }
    if (unread > 0)
        state.SkipWithError((std::to_string(unread) + " page files Leptonica cannot read").c_str());
}
BENCHMARK(BM_LeptonicaFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DeskewAll(benchmark::State& state)
{
    zv::TImageFrame frame;
    frame.InitializeFrame();
    g_dialogs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        frame.ClearFrame();
        for (const QString& file : pages().files)
            frame.AddImagesFromFile(file);
        state.ResumeTiming();
        frame.ActCorrectSkewAllExecute();
    }
    frame.FinalizeFrame();
    if (g_dialogs > 0)
        state.SkipWithError((std::to_string(g_dialogs) + " error dialogs: pages the list cannot deskew").c_str());
}
BENCHMARK(BM_DeskewAll)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setMsgSeverity(L_SEVERITY_NONE);
    zv::InstallTaskDialogHandler([](const zv::TaskDialogRequest& request) {
        ++g_dialogs;
        return zv::TaskDialogAnswer{zv::DefaultModalResult(request), false};
    });
    makePages();
    std::printf("%d pages, %d cores\n", kPages, QThread::idealThreadCount());
    zv::bench::RunInterleavedRatio(argc, argv, "deskew all", "BM_DeskewAll", "list", "BM_LeptonicaFloor", "leptonica",
                                   "ms");
    return 0;
}
