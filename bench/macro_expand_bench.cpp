// The macro interpreter's line expansion against plain text replacement, and the cost of the
// macro monitor's log call while no monitor is open.
//
// "expand": 100,000 expansions of a line of eight tokens of a test command, against substituting
// the same eight results into the same line with one pass of QString::replace per token. Prints
// "ratio expand <n>" (goal <= 10).
// "log": 1,000,000 AddInfoLogLine calls without a monitor, against an empty loop of as many
// turns. Prints "ratio log <n>" for the interpreter's own call, and "ratio hook log <n>" for the
// call through the hook that the import, scanning and the other lower folders use (goal <= 2
// each).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QString>
#include <QStringList>

#include "bench/ratio_reporter.h"
#include "database/module_hooks.h"
#include "scripting/macro/interpreter_commands.h"
#include "scripting/macro/macro_install.h"
#include "scripting/macro/macro_interpreter.h"
#include "scripting/macro/macro_monitor.h"

namespace {

constexpr int kExpansions = 100000;
constexpr int kLogCalls = 1000000;

const QString kLine = QStringLiteral("Rechnung {t:1} vom {t:2} an {t:3}, {t:4}/{t:5} - {t:6} ({t:7}) {t:8}");

QString resultOf(const QString& param)
{
    return QStringLiteral("Wert ") + param;
}

void BM_Expand(benchmark::State& state)
{
    zv::zeapi::RegisterInterpreterCommands();
    zv::zeapi::RegisterMacroCommands({{QStringLiteral("t"), [](zv::zeapi::TMacroToken& t) { t.Result = resultOf(t.ParamText); }}});
    for (auto _ : state) {
        for (int i = 0; i < kExpansions; ++i)
            benchmark::DoNotOptimize(zv::zeapi::ExecuteZeMacroLine(kLine));
    }
    state.counters["length"] = double(zv::zeapi::ExecuteZeMacroLine(kLine).size());
    zv::zeapi::UnregisterMacroCommands({QStringLiteral("t")});
}

void BM_Replace(benchmark::State& state)
{
    QStringList tokens;
    QStringList results;
    for (int k = 1; k <= 8; ++k) {
        tokens << QStringLiteral("{t:%1}").arg(k);
        results << resultOf(QString::number(k));
    }
    for (auto _ : state) {
        for (int i = 0; i < kExpansions; ++i) {
            QString line = kLine;
            for (int k = 0; k < 8; ++k)
                line.replace(tokens.at(k), results.at(k));
            benchmark::DoNotOptimize(line);
        }
    }
}

void BM_Log(benchmark::State& state)
{
    const QString text = QStringLiteral("{t:1}...");
    for (auto _ : state) {
        for (int i = 0; i < kLogCalls; ++i) {
            benchmark::DoNotOptimize(i);
            zv::zeapi::AddInfoLogLine(text);
        }
    }
}

void BM_HookLog(benchmark::State& state)
{
    zv::InstallMacroInterpreter();
    const QString text = QStringLiteral("{t:1}...");
    for (auto _ : state) {
        for (int i = 0; i < kLogCalls; ++i) {
            benchmark::DoNotOptimize(i);
            zv::AddInfoLogLine(text);
        }
    }
}

void BM_EmptyLoop(benchmark::State& state)
{
    for (auto _ : state) {
        for (int i = 0; i < kLogCalls; ++i)
            benchmark::DoNotOptimize(i);
    }
}

BENCHMARK(BM_Expand)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Replace)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Log)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_HookLog)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_EmptyLoop)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zv::bench::RunInterleavedRatios(argc, argv, {
        {"expand", "BM_Expand", "expand", "BM_Replace", "replace", "ms"},
        {"log", "BM_Log", "log", "BM_EmptyLoop", "empty loop", "us"},
        {"hook log", "BM_HookLog", "hook log", "BM_EmptyLoop", "empty loop", "us"},
    });
    return 0;
}
