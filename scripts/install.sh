#!/usr/bin/env bash
# Fresh machine to installed plug-in: dependencies, Release build, then the VST3 bundle
# into ~/.vst3 and the data files (presets, image pack) into /opt/quillarbor/zelth.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/dependencies.sh
scripts/build.sh -DZELTH_BUILD_TESTS=OFF -DZELTH_BUILD_BENCHMARKS=OFF "$@"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
cmake --install build --component zelth_vst3
"${as_root[@]}" cmake --install build --component zelth_data
