#!/usr/bin/env bash
# Configures and builds into ${ZV_BUILD_DIR:-build} (ccache is used when present);
# ZV_TARGETS="a b" builds only those targets and what they need.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${ZV_BUILD_DIR:-build}
# The compiler cache keys on paths relative to the checkout, so a second checkout in another
# folder reuses it; without the sloppiness settings ccache caches no file built with a
# precompiled header.
export CCACHE_BASEDIR=$(pwd)
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${ZV_BUILD_TYPE:-RelWithDebInfo}
fi
targets=()
for t in ${ZV_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build_dir" "${targets[@]}" -- -j"${ZV_JOBS:-$(nproc)}"
