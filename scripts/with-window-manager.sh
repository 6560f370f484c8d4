#!/usr/bin/env bash
# Runs a command on the current X display with openbox managing it: JUCE's windows need
# the window-manager atoms that a bare X server does not have.
set -uo pipefail
openbox >/dev/null 2>&1 &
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
exit $status
