#!/usr/bin/env bash
# Fresh machine to installed plug-in: dependencies, Release build, then the VST3 bundle
# into ~/.vst3 of the user running this and the data files (presets, image pack) into
# /opt/quillarbor/zelth. Run it as yourself: sudo is asked for only for missing packages
# and the data files.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/dependencies.sh
# Named on every run: build/ may have been configured by someone else, with another home.
vst3_folder=~/.vst3
scripts/build.sh -DZELTH_BUILD_TESTS=OFF -DZELTH_BUILD_BENCHMARKS=OFF "-DZELTH_VST3_INSTALL_DIR=$vst3_folder" "$@"
cmake --install build --component zelth_vst3
if [ "$(id -u)" -eq 0 ]; then
    cmake --install build --component zelth_data
else
    sudo cmake --install build --component zelth_data
fi
