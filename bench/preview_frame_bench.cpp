// The first page of a 300-page PDF shown by the preview frame (offscreen, from DoPreview until
// the page is in the PDF viewer), against poppler loading the file and rendering page 1 at the
// same size (the floor). Prints "ratio first page <n>" (frame / poppler; goal <= 1.5). One
// preview before the runs finds the resolution the frame renders page 1 at, so that the floor
// renders at it whichever benchmark runs first.
// Without arguments both are run in repetitions interleaved at random and compared by their
// medians, so that a change in the machine's load does not fall on one of them only.

#include <cstdio>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <poppler-qt6.h>

#include "bench/preview_bench.h"
#include "bench/ratio_reporter.h"
#include "forms/pdf_page_view.h"
#include "forms/preview_frame.h"

namespace {

constexpr int kPages = 300;

QString& pdfPath()
{
    static QString path;
    return path;
}

// Resolution page 1 is rendered at in the frame, found by the preview before the runs.
double& frameDpi()
{
    static double dpi = 0.0;
    return dpi;
}

// Pages of text and lines, as a scanned and recognised contract would have.
void writePdf(const QString& fileName)
{
    QPdfWriter writer(fileName);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font = painter.font();
    font.setPointSize(10);
    painter.setFont(font);
    for (int page = 0; page < kPages; ++page) {
        if (page > 0)
            writer.newPage();
        painter.drawRect(40, 40, 515, 762);
        for (int line = 0; line < 60; ++line) {
            painter.drawText(50, 60 + line * 12,
                             QStringLiteral("Seite %1, Zeile %2: Vertragsbedingungen und Lieferumfang der Bestellung")
                                 .arg(page + 1)
                                 .arg(line + 1));
        }
    }
}

// The frame of the runs; made in main, after the application object, and freed before it.
zv::TFrameZePreview*& framePointer()
{
    static zv::TFrameZePreview* frame = nullptr;
    return frame;
}

// Previews the file and waits until page 1 is in the PDF viewer; false when it did not come
// within ten seconds.
bool showFirstPage(zv::TFrameZePreview& preview)
{
    zv::PdfPageView* view = preview.PdfView();
    QEventLoop loop;
    const QMetaObject::Connection shown =
        QObject::connect(view, &zv::PdfPageView::PageShown, &loop, [&loop](int page) {
            if (page == 0)
                loop.quit();
        });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    preview.DoPreview(pdfPath(), zv::pvtAuto, zv::dctFile, true, {});
    if (!view->IsPageShown(0))
        loop.exec();
    QObject::disconnect(shown);
    return view->IsPageShown(0);
}

void BM_FrameFirstPage(benchmark::State& state)
{
    zv::TFrameZePreview& preview = *framePointer();
    zv::bench::RunPreviewLoop(state, preview, showFirstPage, "page 1 was not shown");
}

void BM_PopplerFirstPage(benchmark::State& state)
{
    for (auto _ : state) {
        const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(pdfPath());
        document->setRenderHint(Poppler::Document::Antialiasing);
        document->setRenderHint(Poppler::Document::TextAntialiasing);
        const std::unique_ptr<Poppler::Page> page = document->page(0);
        benchmark::DoNotOptimize(page->renderToImage(frameDpi(), frameDpi()));
    }
}

BENCHMARK(BM_FrameFirstPage)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(BM_PopplerFirstPage)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    pdfPath() = dir.filePath(QStringLiteral("dreihundert.pdf"));
    writePdf(pdfPath());
    zv::TFrameZePreview frame;
    frame.resize(800, 600);
    frame.show();
    frame.InitializeFrame();
    if (!showFirstPage(frame)) {
        std::fprintf(stderr, "page 1 was not shown\n");
        return 1;
    }
    frameDpi() = zv::PdfPageView::RenderDpi(frame.PdfView()->CurrentZoomInput(), frame.PdfView()->Scale());
    zv::bench::ClearPreviewAndSettle(frame);
    framePointer() = &frame;
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=9";
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    if (argc == 1)
        args.insert(args.end(), {repetitions, interleaving, aggregates});
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    zv::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("first page", "BM_FrameFirstPage", "frame", "BM_PopplerFirstPage", "poppler", "ms");
    frame.FinalizeFrame();
    QThreadPool::globalInstance()->waitForDone();
    benchmark::Shutdown();
    return 0;
}
