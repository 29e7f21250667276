// Building the drop-down tree of a tree combo box from a project list of 20,000 lines in path
// order (50 projects, 19 sections each, 20 lots per section), against filling the same kind of
// tree widget with the same nodes directly from the lines, in one pass that takes each line's
// last level as its text and hangs it below the last node one level up. Both replace the nodes
// of the previous run. Prints "ratio build <n>" (drop-down tree / direct, medians of six runs;
// goal <= 1.5).

#include <vector>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStringList>
#include <QTreeWidget>

#include "bench/project_lines.h"
#include "bench/ratio_reporter.h"
#include "forms/tree_combo_box.h"

namespace {

void BM_DropDownTree(benchmark::State& state)
{
    zv::TTreeComboBox box;
    box.Tree()->OriItems.Assign(zv::bench::ProjectLines());
    for (auto _ : state)
        box.Tree()->Reset();
    state.counters["nodes"] = box.Tree()->topLevelItemCount();
}

void BM_Direct(benchmark::State& state)
{
    const QStringList lines = zv::bench::ProjectLines();
    zv::TTreeComboBox box;
    QTreeWidget& widget = *box.Tree();
    for (auto _ : state) {
        widget.setUpdatesEnabled(false);
        widget.clear();
        // A line's node is a child of the last node one level up.
        std::vector<QTreeWidgetItem*> lastOfLevel;
        QList<QTreeWidgetItem*> topLevel;
        for (const QString& line : lines) {
            const qsizetype level = line.count(u'\\');
            auto* item = new QTreeWidgetItem;
            item->setText(0, level > 0 ? line.mid(line.lastIndexOf(u'\\') + 1) : line);
            if (level > 0)
                lastOfLevel[size_t(level - 1)]->addChild(item);
            else
                topLevel.append(item);
            lastOfLevel.resize(size_t(level));
            lastOfLevel.push_back(item);
        }
        widget.addTopLevelItems(topLevel);
        widget.setUpdatesEnabled(true);
    }
    state.counters["nodes"] = widget.topLevelItemCount();
}

BENCHMARK(BM_DropDownTree)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Direct)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zv::bench::RunInterleavedRatio(argc, argv, "build", "BM_DropDownTree", "drop-down tree", "BM_Direct", "direct", "ms");
    return 0;
}
