// A DXF drawing of 200,000 entities (written with dxflib's writer) shown by the preview frame's
// vector viewer (offscreen, from DoPreview until the drawing is read and painted once), against
// dxflib reading the same file into a list of entities (the baseline). Prints "ratio vector
// drawing <n>" (frame / dxflib; goal <= 2).

#include <cstdio>
#include <variant>
#include <vector>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include "bench/preview_bench.h"
#include "bench/ratio_reporter.h"
#include "forms/preview_frame.h"
#include "forms/vector_view.h"
#include "tests/forms/dxf_support.h"

namespace {

constexpr int kEntities = 200000;
// The fixture's own shapes besides its filler.
constexpr int kFixtureEntities = 7;

QString& dxfPath()
{
    static QString path;
    return path;
}

zv::TFrameZePreview*& framePointer()
{
    static zv::TFrameZePreview* frame = nullptr;
    return frame;
}

// dxflib's reading into plain entity records, as the baseline keeps them.
class EntityList : public DL_CreationAdapter {
public:
    std::vector<std::variant<DL_LineData, DL_CircleData, DL_ArcData, DL_VertexData, DL_TextData, DL_InsertData>> entities;
    void addLine(const DL_LineData& data) override { entities.emplace_back(data); }
    void addCircle(const DL_CircleData& data) override { entities.emplace_back(data); }
    void addArc(const DL_ArcData& data) override { entities.emplace_back(data); }
    void addVertex(const DL_VertexData& data) override { entities.emplace_back(data); }
    void addText(const DL_TextData& data) override { entities.emplace_back(data); }
    void addInsert(const DL_InsertData& data) override { entities.emplace_back(data); }
};

// Previews the drawing and paints it once; false when it was not shown within a minute.
bool showDrawing(zv::TFrameZePreview& preview)
{
    QSignalSpy finished(&preview, &zv::TFrameZePreview::previewFinished);
    preview.DoPreview(dxfPath(), zv::pvtImage, zv::dctFile, true, {});
    if (preview.IsBusy() && !finished.wait(60000))
        return false;
    if (!preview.VectorView()->Drawing())
        return false;
    benchmark::DoNotOptimize(preview.VectorView()->grab());
    return true;
}

void BM_FrameVectorDrawing(benchmark::State& state)
{
    zv::TFrameZePreview& preview = *framePointer();
    zv::bench::RunPreviewLoop(state, preview, showDrawing, "the drawing was not shown");
}

void BM_DxflibEntityList(benchmark::State& state)
{
    for (auto _ : state) {
        EntityList list;
        DL_Dxf dxf;
        dxf.in(QFile::encodeName(dxfPath()).toStdString(), &list);
        benchmark::DoNotOptimize(list.entities.data());
    }
}

BENCHMARK(BM_FrameVectorDrawing)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DxflibEntityList)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    dxfPath() = zv::test::MakeDxf(dir.filePath(QStringLiteral("zeichnung.dxf")), kEntities - kFixtureEntities);
    zv::TFrameZePreview frame;
    frame.resize(800, 600);
    frame.show();
    frame.InitializeFrame();
    framePointer() = &frame;
    zv::bench::RunInterleavedRatio(argc, argv, "vector drawing", "BM_FrameVectorDrawing", "frame",
                                   "BM_DxflibEntityList", "dxflib", "ms");
    frame.FinalizeFrame();
    QThreadPool::globalInstance()->waitForDone();
    return 0;
}
