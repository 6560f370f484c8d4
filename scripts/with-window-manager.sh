#!/usr/bin/env bash
# Runs a command on the current X display with openbox managing it: JUCE's windows need
# the window-manager atoms that a bare X server does not have. Without a window manager the
# window tests would fail in scattered ways, so a start that fails stops here, with its cause.
set -uo pipefail
# openbox's own folders are temporary: the user's openbox settings do not change how the
# test windows are managed, and its log and session files stay out of the user's home.
wm_home="$(mktemp -d)"
XDG_CONFIG_HOME="$wm_home" XDG_CACHE_HOME="$wm_home" openbox --sm-disable >"$wm_home/openbox.log" 2>&1 &
wm=$!

stop_window_manager() {
    kill "$wm" 2>/dev/null
    wait "$wm" 2>/dev/null
    rm -rf "$wm_home"
}

# openbox is up in well under a second; a loaded machine may take many times that.
wait_seconds=60
deadline=$((SECONDS + wait_seconds))
failure=""
# xprop succeeds even while the property is missing; look for its value
until xprop -root _NET_SUPPORTED 2>/dev/null | grep -q '_NET_SUPPORTED(ATOM)'; do
    if ! kill -0 "$wm" 2>/dev/null; then
        wait "$wm"
        failure="openbox ended (exit status $?) before it managed the display"
        break
    fi
    if ((SECONDS >= deadline)); then
        failure="openbox did not manage the display within $wait_seconds s"
        break
    fi
    sleep 0.1
done
if [ -n "$failure" ]; then
    echo "with-window-manager.sh: $failure; not running: $*" >&2
    sed 's/^/openbox: /' "$wm_home/openbox.log" >&2
    stop_window_manager
    exit 1
fi
"$@"
status=$?
stop_window_manager
exit $status
