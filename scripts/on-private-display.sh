#!/usr/bin/env bash
# Runs a command on a private virtual X display (Xvfb, 1920 x 1080) with openbox managing it,
# even when DISPLAY names a screen: the tests and benchmarks open windows and move the
# pointer, which must never happen on a developer's desktop. ZELTH_OWN_DISPLAY=1 runs the
# command on $DISPLAY instead, for a developer who wants to watch.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [ "${ZELTH_OWN_DISPLAY:-0}" = 1 ]; then
    if [ -z "${DISPLAY:-}" ]; then
        echo "ZELTH_OWN_DISPLAY=1 needs DISPLAY set" >&2
        exit 2
    fi
    exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$here/with-window-manager.sh" "$@"
