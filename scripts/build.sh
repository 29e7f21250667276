#!/usr/bin/env bash
# Configures and builds into ${ZV_BUILD_DIR:-build} (ccache is used when present).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${ZV_BUILD_DIR:-build}
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${ZV_BUILD_TYPE:-RelWithDebInfo}
fi
cmake --build "$build_dir" -- -j"${ZV_JOBS:-$(nproc)}"
