#!/usr/bin/env bash
# Installs what is missing, builds, starts the database servers and runs every test with CTest.
# Extra arguments go to ctest (for example -R Dataset or -LE server).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/deps.sh
bash scripts/build.sh

services_dir=$(mktemp -d /tmp/zv-services.XXXXXX)
cleanup() { bash "$root/scripts/services.sh" stop "$services_dir" || true; rm -rf "$services_dir"; }
trap cleanup EXIT
bash scripts/services.sh start "$services_dir"
# shellcheck disable=SC1091
source "$services_dir/env.sh"

cd "${ZV_BUILD_DIR:-build}"
# A test that fails or hangs runs once more: the SANE test back end cancels its reader thread
# asynchronously and can leave it holding an allocator lock, which no frontend can prevent.
ctest --output-on-failure -j"${ZV_TEST_JOBS:-$(nproc)}" --timeout 600 --repeat until-pass:2 "$@"
