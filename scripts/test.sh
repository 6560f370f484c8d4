#!/usr/bin/env bash
# Fresh machine to every test run: dependencies, build, then all tests through CTest
# (under a virtual X display with a small window manager when there is no display).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/dependencies.sh
scripts/build.sh -DZELTH_BUILD_TESTS=ON "$@"
cd build
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" ../scripts/with-window-manager.sh \
        ctest --output-on-failure --timeout 600
fi
exec ctest --output-on-failure --timeout 600
