#!/usr/bin/env bash
# Builds and runs the benchmarks (frames per second and realtime factors).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/dependencies.sh
scripts/build.sh -DZELTH_BUILD_BENCHMARKS=ON
# The editor's benchmarks open windows: on a private virtual display unless ZELTH_OWN_DISPLAY=1.
exec scripts/on-private-display.sh build/zelth_bench --benchmark_counters_tabular=true "$@"
