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

# A display number of its own (scripts/virtual-display.sh), which only holders of this run's
# cookie may connect to. The cookie goes in before the server starts (the server reads it
# then); the entry that names the display for the clients follows once the number is known.
source "$here/virtual-display.sh"
work="$(mktemp -d)"
cleanup() {
    stop_virtual_display
    rm -rf "$work"
}
trap cleanup EXIT
export XAUTHORITY="$work/Xauthority"
: >"$XAUTHORITY"
cookie="$(mcookie)"
xauth -q -f "$XAUTHORITY" add :0 . "$cookie"
if ! start_virtual_display "$work" -auth "$XAUTHORITY" -screen 0 1920x1080x24; then
    echo "on-private-display.sh: the virtual display did not start" >&2
    exit 1
fi
xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie"

status=0
"$here/with-window-manager.sh" "$@" || status=$?
exit $status
