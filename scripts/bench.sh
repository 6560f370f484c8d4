#!/usr/bin/env bash
# Builds and runs the benchmarks (frames per second and realtime factors).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/dependencies.sh
scripts/build.sh -DZELTH_BUILD_BENCHMARKS=ON
# The editor's benchmarks need a display: a virtual one with a window manager when there is none.
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" scripts/with-window-manager.sh \
        build/zelth_bench --benchmark_counters_tabular=true "$@"
fi
exec build/zelth_bench --benchmark_counters_tabular=true "$@"
