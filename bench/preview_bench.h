#pragma once

// What the preview frame's benchmark programs share.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThreadPool>

#include "forms/preview_frame.h"

namespace zv::bench {

// Empties the preview and lets its remaining work end.
inline void ClearPreviewAndSettle(TFrameZePreview& preview)
{
    preview.ClearPreview();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

// The timed loop of a frame benchmark: `show` previews and returns whether it was shown; the
// emptying between runs is not timed.
template <typename Show>
void RunPreviewLoop(benchmark::State& state, TFrameZePreview& preview, Show show, const char* failure)
{
    for (auto _ : state) {
        if (!show(preview)) {
            state.SkipWithError(failure);
            break;
        }
        state.PauseTiming();
        ClearPreviewAndSettle(preview);
        state.ResumeTiming();
    }
}

}  // namespace zv::bench
