#!/usr/bin/env bash
# Runs scripts/with-window-manager.sh on a virtual display of its own, with a stand-in for
# openbox, and checks what it does with a command:
#   ends  openbox ends at once: the script stops with the cause and a failure, the command unrun
#   slow  openbox manages the display only after many seconds: the command runs, once it has
# Usage: window_manager_start.sh WITH_WINDOW_MANAGER_SCRIPT ends|slow
set -uo pipefail
script="$1"
start="$2"
folder="$(mktemp -d)"
source "$(dirname "$script")/virtual-display.sh"
trap 'stop_virtual_display; rm -rf "$folder"' EXIT
mkdir "$folder/bin"
case "$start" in
    ends) printf '#!/bin/sh\necho "stand-in openbox: giving up" >&2\nexit 3\n' >"$folder/bin/openbox" ;;
    slow) printf '#!/bin/sh\nsleep 12\nxprop -root -f _NET_SUPPORTED 32a -set _NET_SUPPORTED _NET_WM_NAME\nexec sleep 600\n' >"$folder/bin/openbox" ;;
    *) echo "unknown start: $start" >&2; exit 2 ;;
esac
chmod +x "$folder/bin/openbox"

# A display of its own (scripts/virtual-display.sh). It keeps the stand-in's property when
# its last client goes (-noreset): the stand-in holds no connection.
start_virtual_display "$folder" -screen 0 640x480x24 -noreset || { echo "FAILED: no virtual display"; exit 1; }

# The command notes whether a window manager managed the display when it ran.
command="if xprop -root _NET_SUPPORTED | grep -q '_NET_SUPPORTED(ATOM)'; then touch '$folder/ran-managed'; else touch '$folder/ran-unmanaged'; fi"
PATH="$folder/bin:$PATH" "$script" sh -c "$command" 2>"$folder/stderr"
status=$?
cat "$folder/stderr"

failed=0
fail() {
    echo "FAILED: $*"
    failed=1
}
case "$start" in
    ends)
        [ "$status" -ne 0 ] || fail "the script succeeded without a window manager"
        grep -q 'openbox ended (exit status 3) before it managed the display' "$folder/stderr" || fail "the script did not say why it stopped"
        grep -q 'openbox: stand-in openbox: giving up' "$folder/stderr" || fail "the script did not show openbox's output"
        [ ! -e "$folder/ran-managed" ] && [ ! -e "$folder/ran-unmanaged" ] || fail "the command ran"
        ;;
    slow)
        [ "$status" -eq 0 ] || fail "the script failed (exit status $status) while openbox was only slow"
        [ -e "$folder/ran-managed" ] || fail "the command did not run on a managed display"
        ;;
esac
exit $failed
