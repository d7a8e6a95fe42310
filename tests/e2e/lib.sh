# Helpers for the end-to-end tests: a private X server with a window manager, the program in it,
# screenshots and pixel counts. Sourced by the *_test.sh scripts.

set -euo pipefail

E2E_TMP=$(mktemp -d)
E2E_PIDS=()
# What the program remembers (its save dialogs' folder and format) goes here, never into the
# configuration of whoever runs the tests.
export XDG_CONFIG_HOME=$E2E_TMP/config

e2e_cleanup() {
    local pid
    for pid in "${E2E_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Starts Xvfb on a free display and openbox on it; exports DISPLAY.
start_x() {
    local n
    for n in $(seq 90 140); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$E2E_TMP/xvfb.log" 2>&1 &
        E2E_PIDS+=($!)
        export DISPLAY=":$n"
        local i
        for i in $(seq 50); do
            xdpyinfo >/dev/null 2>&1 && break
            sleep 0.1
        done
        xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start on :$n"
        openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
        E2E_PIDS+=($!)
        for i in $(seq 50); do
            wmctrl -m >/dev/null 2>&1 && return 0
            sleep 0.1
        done
        fail "openbox did not start"
    done
    fail "no free X display"
}

# Waits until a window with exactly this title is mapped; prints its id.
wait_window() {
    local title=$1 id i
    for i in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Lets the program process and paint what it was sent.
settle() {
    sleep "${1:-0.7}"
}

# Starts PROGRAM with its output in $E2E_TMP/LOG and waits until its window "Form1" has shown
# and painted; sets $pid and $id.
start_program() {
    local program=$1 log=$2
    "$program" >"$E2E_TMP/$log" 2>&1 &
    pid=$!
    E2E_PIDS+=($pid)
    id=$(wait_window Form1) || fail "no window titled Form1 (output in $log)"
    settle
}

# Screenshot of the window's client area into a PNG.
shot() {
    local id=$1 out=$2
    import -window "$id" "$out"
}

# Number of pixels of exactly this colour (#RRGGBB) in a PNG.
count_colour() {
    local png=$1 colour=$2
    convert "$png" -alpha off txt:- | grep -ci " #${colour#\#} " || true
}

# Number of pixels that differ between two PNGs of the same size.
diff_pixels() {
    compare -metric AE "$1" "$2" null: 2>&1 || true
}
