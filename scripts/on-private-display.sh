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

# The server picks a free display number itself (-displayfd) and says which once it is ready:
# two runs that start side by side never take the same one. Only holders of this run's cookie
# may connect. The cookie goes in before the server starts (the server reads it then); the
# entry that names the display for the clients follows once the number is known.
work="$(mktemp -d)"
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
export XAUTHORITY="$work/Xauthority"
: >"$XAUTHORITY"
cookie="$(mcookie)"
xauth -q -f "$XAUTHORITY" add :0 . "$cookie"
Xvfb -displayfd 3 -auth "$XAUTHORITY" -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
until [ -s "$work/display" ]; do
    if ! kill -0 "$xvfb" 2>/dev/null; then
        cat "$work/xvfb.log" >&2
        echo "on-private-display.sh: the virtual display (Xvfb) did not start" >&2
        exit 1
    fi
    sleep 0.1
done
export DISPLAY=":$(head -n 1 "$work/display")"
xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie"

status=0
"$here/with-window-manager.sh" "$@" || status=$?
exit $status
