# Sourced by the scripts that start a virtual X display of their own (on-private-display.sh and
# the window-manager start check); defines start_virtual_display and stop_virtual_display.
#
# X servers claim a display number with a lock file, /tmp/.X<n>-lock, which Xvfb does not
# write when it is asked to say its number (-displayfd). The socket file of a display,
# /tmp/.X11-unix/X<n>, is replaced by the next server that takes the number, and a server in
# another network namespace (a test run inside `unshare -n`, say) does not see that the number
# is in use through its abstract socket. So the number is claimed here, with a lock file that
# X servers and xvfb-run honour, and never one whose socket file exists: a desktop's display
# or a test run beside this one keeps its own.

# start_virtual_display FOLDER XVFB_ARGUMENTS...
# Starts Xvfb on the first free display number, with the lock file and the server's log in
# FOLDER, and returns once it accepts connections. Sets DISPLAY, virtual_display_pid (the
# server) and virtual_display_lock; on failure, says why on standard error and returns 1.
start_virtual_display() {
    local folder="$1" n lock
    shift
    virtual_display_pid=""
    virtual_display_lock=""
    for n in $(seq 0 99); do
        lock="/tmp/.X$n-lock"
        [ -e "$lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        # noclobber: the lock file is created only where none exists, at once (O_EXCL).
        (set -o noclobber; printf '%10d\n' "$$" >"$lock") 2>/dev/null || continue
        chmod 444 "$lock"
        # -displayfd only says when the server is ready; the number is the claimed one.
        Xvfb ":$n" -displayfd 3 -nolisten tcp "$@" 3>"$folder/display" 2>"$folder/xvfb.log" &
        virtual_display_pid=$!
        until [ -s "$folder/display" ]; do
            if ! kill -0 "$virtual_display_pid" 2>/dev/null; then
                wait "$virtual_display_pid" 2>/dev/null
                virtual_display_pid=""
                break
            fi
            sleep 0.1
        done
        if [ -n "$virtual_display_pid" ]; then
            virtual_display_lock="$lock"
            export DISPLAY=":$n"
            return 0
        fi
        # Taken meanwhile by a server without a lock file (its abstract socket): the next one.
        rm -f "$lock"
    done
    cat "$folder/xvfb.log" >&2 2>/dev/null
    echo "no virtual display (Xvfb) could start on a free display number from :0 to :99" >&2
    return 1
}

# stop_virtual_display: ends the server that start_virtual_display started, if any, and gives
# its display number back.
stop_virtual_display() {
    if [ -n "${virtual_display_pid:-}" ]; then
        kill "$virtual_display_pid" 2>/dev/null
        wait "$virtual_display_pid" 2>/dev/null
    fi
    if [ -n "${virtual_display_lock:-}" ]; then
        rm -f "$virtual_display_lock"
    fi
    return 0
}
