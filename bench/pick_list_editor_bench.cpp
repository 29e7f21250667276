// Changes in the pick-list editor on a project list of 20,000 lines in path order (50 projects,
// 19 sections each, 20 lots per section), each followed by what the editor does after every
// change (the lines written back from the tree, the tree rebuilt from them, the lines copied into
// the field's list), against rebuilding the same tree from the same lines alone:
// - change: a node's text changed without leaving its place in the order;
// - new item: a node added as the last child of a section whose text sorts before its
//   siblings, so that the written-back lines must be sorted again.
// Prints "ratio change <n>" and "ratio new item <n>" (against the rebuild, medians of six runs;
// goal <= 3).

#include <vector>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStringList>

#include "bench/project_lines.h"
#include "bench/ratio_reporter.h"
#include "database/field_attr.h"
#include "forms/form_customize_pick_lists_rules.h"
#include "forms/pick_tree_items.h"
#include "forms/ze_tree_view.h"

namespace {

// What the editor does after each change.
void writeBack(zv::TZeTreeView& view, zv::TPickItems& fieldList)
{
    view.CreateOriItemsFromTree();
    view.Reset();
    zv::CopyPickLinesToList(view.OriItems, fieldList);
}

void BM_EditorChange(benchmark::State& state)
{
    zv::TZeTreeView view;
    view.OriItems.Assign(zv::bench::ProjectLines());
    view.Reset();
    zv::TPickItems fieldList;
    bool renamed = false;
    for (auto _ : state) {
        // The last lot of the first section, renamed without leaving its place in the order.
        QTreeWidgetItem* lot = view.topLevelItem(0)->child(0)->child(19);
        lot->setText(0, renamed ? QStringLiteral("Los 20") : QStringLiteral("Los 20a"));
        renamed = !renamed;
        writeBack(view, fieldList);
    }
    state.counters["lines"] = fieldList.Count();
}

void BM_EditorNewItem(benchmark::State& state)
{
    zv::TZeTreeView view;
    view.OriItems.Assign(zv::bench::ProjectLines());
    view.Reset();
    zv::TPickItems fieldList;
    int added = 0;
    for (auto _ : state) {
        // Appended to a section of its own each time, a text that sorts before the lots there.
        QTreeWidgetItem* section = view.topLevelItem(added % 50)->child((added / 50) % 19);
        section->addChild(new zv::TPickTreeItem(zv::TPickTreeNode{QStringLiteral("Los 00-%1").arg(added), -1, -1, {}, -1}));
        ++added;
        writeBack(view, fieldList);
    }
    state.counters["lines"] = fieldList.Count();
}

void BM_Reset(benchmark::State& state)
{
    zv::TZeTreeView view;
    view.OriItems.Assign(zv::bench::ProjectLines());
    for (auto _ : state)
        view.Reset();
    state.counters["lines"] = view.OriItems.Count();
}

BENCHMARK(BM_EditorChange)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_EditorNewItem)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Reset)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zv::bench::RunInterleavedRatios(argc, argv, {
        {"change", "BM_EditorChange", "change", "BM_Reset", "rebuild", "ms"},
        {"new item", "BM_EditorNewItem", "new item", "BM_Reset", "rebuild", "ms"},
    });
    return 0;
}
