#!/usr/bin/env bash
# Runs a command on the current X display with openbox managing it: JUCE's windows need
# the window-manager atoms that a bare X server does not have.
set -uo pipefail
# openbox's own folders are temporary: the user's openbox settings do not change how the
# test windows are managed, and its log and session files stay out of the user's home.
wm_home="$(mktemp -d)"
XDG_CONFIG_HOME="$wm_home" XDG_CACHE_HOME="$wm_home" openbox --sm-disable >/dev/null 2>&1 &
wm=$!
for _ in $(seq 50); do
    # xprop succeeds even while the property is missing; look for its value
    xprop -root _NET_SUPPORTED 2>/dev/null | grep -q '_NET_SUPPORTED(ATOM)' && break
    sleep 0.1
done
"$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
rm -rf "$wm_home"
exit $status
