#!/usr/bin/env bash
# Configures and builds zelth (Release) into ./build. Extra arguments go to CMake's
# configure step, e.g. -DZELTH_AAX_SDK_PATH=/path/to/aax-sdk.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build build
