// The split of a scanned PDF stack at separator pages (SplitPdfByBarcode) against the floor of
// the same work done by the tools themselves. The stack is made here: A4 pages of German text
// scanned at 300 dpi in 8-bit grey, each a JPEG image, with a Code 39 separator page every fifth
// page; 100 pages unless a number is given ("zv_stacksplit_bench 40"), at least 5 so that the
// stack holds a separator page. The pages are made and written one at a time.
//
// Two figures, each split against its floor on the same file in the same run:
// - embedded images: for every page the JPEG data read with qpdf, decoded, and the barcode zone
//   (20/10/80/33 percent) read by zxing-cpp, then the parts written by "qpdf --empty --pages";
// - rendered pages (ARenderAlways): every page rendered by "pdftoppm -r 300" (ten pages a run),
//   each image read and its zone read by zxing-cpp, then the parts written by qpdf likewise.
// zxing-cpp is asked as the program's barcode reader asks it (every format, trying harder and
// turned), so that both sides do the same decoding. Prints both times and "ratio <figure> <n>"
// (split / floor; goal <= 1.3 for both).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

// Results hand out UTF-8 texts, as in the program's barcode reader.
#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "bench/a4_text_page.h"
#include "bench/ratio_reporter.h"
#include "capture/pdf/pdf_stack_split.h"
#include "foundation/settings/program_folders.h"
#include "tests/scanning/pdf_pages.h"

namespace {

constexpr int kDefaultPages = 100;
constexpr int kSeparatorEvery = 5;
// The pages pdftoppm renders in one run.
constexpr int kRenderBatch = 10;
const char kSeparatorText[] = "TRENNBLATT";
// The search area of the import's barcode split, in percent: left, top, right, bottom.
const zv::TRect kZone{20, 10, 80, 33};

struct Stack {
    QTemporaryDir dir;
    QString pdf;
    int pages = 0;
    QString partFolder;
};

Stack& stack()
{
    static Stack s;
    return s;
}

// A text page with the separator barcode in the middle of the zone, on white.
QImage separatorPage(int number)
{
    QImage page = zv::bench::A4TextPage(number);
    const QRect zone(page.width() * 25 / 100, page.height() * 13 / 100, page.width() * 50 / 100,
                     page.height() * 15 / 100);
    const ZXing::BitMatrix matrix =
        ZXing::MultiFormatWriter(ZXing::BarcodeFormat::Code39).setMargin(20).encode(kSeparatorText, zone.width(), zone.height());
    QImage symbol(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < matrix.height(); ++y) {
        uchar* line = symbol.scanLine(y);
        for (int x = 0; x < matrix.width(); ++x)
            line[x] = matrix.get(x, y) ? 0 : 255;
    }
    QPainter painter(&page);
    painter.fillRect(zone.adjusted(-40, -40, 40, 40), Qt::white);
    painter.drawImage(zone, symbol);
    return page;
}

// Each page is made and written as a PDF of its own, so that one decoded page at a time is held;
// the stack takes the pages of those files.
void makeStack(int count)
{
    Stack& s = stack();
    s.pages = count;
    const QString pageFolder = s.dir.filePath(QStringLiteral("seiten/"));
    QDir().mkpath(pageFolder);
    QPDF stackPdf;
    stackPdf.emptyPDF();
    QPDFPageDocumentHelper stackPages(stackPdf);
    // Open until the stack is written: its pages' data is read from them then.
    std::vector<std::unique_ptr<QPDF>> pageFiles;
    for (int i = 1; i <= count; ++i) {
        const QString pageFile = pageFolder + QStringLiteral("seite%1.pdf").arg(i);
        {
            const QImage image = i % kSeparatorEvery == 0 ? separatorPage(i) : zv::bench::A4TextPage(i);
            // 2480 by 3508 pixels at 300 dpi: 595.2 by 841.92 points.
            zv::test::writeTestPdf(pageFile, {{{{image, zv::test::PdfImageKind::Jpeg}}, {}, 0, {595.2, 841.92}}});
        }
        auto pdf = std::make_unique<QPDF>();
        pdf->processFile(QFile::encodeName(pageFile).constData());
        stackPages.addPage(QPDFPageDocumentHelper(*pdf).getAllPages().front(), false);
        pageFiles.push_back(std::move(pdf));
    }
    s.pdf = s.dir.filePath(QStringLiteral("stapel.pdf"));
    QPDFWriter(stackPdf, QFile::encodeName(s.pdf).constData()).write();
    pageFiles.clear();
    QDir(pageFolder).removeRecursively();
    s.partFolder = s.dir.filePath(QStringLiteral("teile/"));
    QDir().mkpath(s.partFolder);
    zv::WorkFolder = s.dir.filePath(QStringLiteral("Arbeit/"));
}

void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// Whether the zone of the page image holds the separator; a page image that did not decode ends
// the run, naming the page (from 1) and what failed.
bool isSeparator(const QImage& page, int number, const char* what)
{
    if (page.isNull())
        fail(qPrintable(QStringLiteral("page %1: %2 failed").arg(number).arg(QLatin1String(what))));
    const QRect zone(int(kZone.Left / 100.0 * page.width()), int(kZone.Top / 100.0 * page.height()),
                     int((kZone.Right - kZone.Left) / 100.0 * page.width()),
                     int((kZone.Bottom - kZone.Top) / 100.0 * page.height()));
    const QImage grey = page.copy(zone).convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull())
        fail(qPrintable(QStringLiteral("page %1: the grey copy of the zone failed").arg(number)));
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Any).setTryHarder(true).setTryRotate(true).setTryDownscale(false);
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (result.text() == kSeparatorText)
            return true;
    }
    return false;
}

void run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        fail(qPrintable(program + QStringLiteral(" failed")));
}

// The parts between the separators (pages from 1), written by the qpdf command.
void writePartsWithQpdf(const std::vector<bool>& separators)
{
    int first = 1;
    int written = 0;
    for (int p = 1; p <= int(separators.size()); ++p) {
        const bool ends = separators[size_t(p - 1)];
        if (!ends && p < int(separators.size()))
            continue;
        const int last = ends ? p - 1 : p;
        if (last >= first) {
            const QString range = first == last ? QString::number(first) : QStringLiteral("%1-%2").arg(first).arg(last);
            run(QStringLiteral("qpdf"), {QStringLiteral("--empty"), QStringLiteral("--pages"), stack().pdf, range,
                                         QStringLiteral("--"),
                                         stack().partFolder + QStringLiteral("teil%1.pdf").arg(++written)});
        }
        first = p + 1;
    }
}

void removeParts(const QStringList& files)
{
    for (const QString& file : files)
        QFile::remove(file);
    for (const QString& file : QDir(stack().partFolder).entryList(QDir::Files))
        QFile::remove(stack().partFolder + file);
}

void expectParts(const char* benchmark, int parts)
{
    const int expected = stack().pages / kSeparatorEvery + (stack().pages % kSeparatorEvery != 0 ? 1 : 0);
    if (parts != expected) {
        std::fprintf(stderr, "%s: %d parts instead of %d\n", benchmark, parts, expected);
        std::exit(1);
    }
}

void BM_FloorEmbedded(benchmark::State& state)
{
    for (auto _ : state) {
        QPDF pdf;
        pdf.processFile(QFile::encodeName(stack().pdf).constData());
        std::vector<bool> separators;
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            std::map<std::string, QPDFObjectHandle> images = page.getImages();
            const std::shared_ptr<Buffer> data = images.begin()->second.getRawStreamData();
            const QImage image = QImage::fromData(
                QByteArray::fromRawData(reinterpret_cast<const char*>(data->getBuffer()), qsizetype(data->getSize())),
                "JPEG");
            separators.push_back(isSeparator(image, int(separators.size()) + 1, "the JPEG decode"));
        }
        writePartsWithQpdf(separators);
        state.PauseTiming();
        expectParts(__func__, int(QDir(stack().partFolder).entryList(QDir::Files).size()));
        removeParts({});
        state.ResumeTiming();
    }
}

void BM_FloorRendered(benchmark::State& state)
{
    const QString renderFolder = stack().dir.filePath(QStringLiteral("gerendert/"));
    QDir().mkpath(renderFolder);
    for (auto _ : state) {
        std::vector<bool> separators;
        // Some pages at a time, so that the rendered pages (26 MB each) do not fill the disk.
        for (int first = 1; first <= stack().pages; first += kRenderBatch) {
            const int last = std::min(first + kRenderBatch - 1, stack().pages);
            run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"),
                                             QString::number(first), QStringLiteral("-l"), QString::number(last),
                                             stack().pdf, renderFolder + QStringLiteral("seite")});
            for (const QString& file : QDir(renderFolder).entryList(QDir::Files, QDir::Name)) {
                separators.push_back(
                    isSeparator(QImage(renderFolder + file), int(separators.size()) + 1, "reading the rendered page"));
                QFile::remove(renderFolder + file);
            }
        }
        writePartsWithQpdf(separators);
        state.PauseTiming();
        expectParts(__func__, int(QDir(stack().partFolder).entryList(QDir::Files).size()));
        removeParts({});
        state.ResumeTiming();
    }
}

void splitWith(benchmark::State& state, int renderAlways)
{
    for (auto _ : state) {
        QStringList files;
        try {
            zv::SplitPdfByBarcode(stack().pdf, QStringLiteral("CODE-39"), QLatin1String(kSeparatorText), kZone,
                                  renderAlways, false, files);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        state.PauseTiming();
        expectParts(renderAlways ? "BM_SplitRendered" : "BM_SplitEmbedded", int(files.size()));
        removeParts(files);
        state.ResumeTiming();
    }
}

void BM_SplitEmbedded(benchmark::State& state)
{
    splitWith(state, 0);
}

void BM_SplitRendered(benchmark::State& state)
{
    splitWith(state, 1);
}

BENCHMARK(BM_FloorEmbedded)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SplitEmbedded)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_FloorRendered)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SplitRendered)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Three runs of each, alternating in random order; the ratios take the medians. Flags on the
    // command line come later and win.
    std::vector<char*> args{argv[0], const_cast<char*>("--benchmark_repetitions=3"),
                            const_cast<char*>("--benchmark_enable_random_interleaving=true")};
    args.insert(args.end(), argv + 1, argv + argc);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    const int pageCount = count > 1 ? std::atoi(args[1]) : kDefaultPages;
    if (pageCount < kSeparatorEvery) {
        std::fprintf(stderr, "%s: at least %d pages are needed, so that the stack holds a separator page\n", argv[0],
                     kSeparatorEvery);
        return 1;
    }
    makeStack(pageCount);
    std::printf("%d pages, a separator every %d\n", pageCount, kSeparatorEvery);
    zv::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("embedded", "BM_SplitEmbedded", "split", "BM_FloorEmbedded", "floor", "ms");
    reporter.printRatio("rendered", "BM_SplitRendered", "split", "BM_FloorRendered", "floor", "ms");
    benchmark::Shutdown();
    return 0;
}
