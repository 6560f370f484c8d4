#!/usr/bin/env bash
# Fresh machine to every test run: dependencies, build, then all tests through CTest on a
# private virtual X display (see on-private-display.sh; ZELTH_OWN_DISPLAY=1 to watch them on
# your own). Works as a normal user: sudo is asked for only to install missing packages.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/dependencies.sh
scripts/build.sh -DZELTH_BUILD_TESTS=ON "$@"
cd build
exec ../scripts/on-private-display.sh ctest --output-on-failure --timeout 600
