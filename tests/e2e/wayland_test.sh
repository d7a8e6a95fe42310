#!/usr/bin/env bash
# The program under a Wayland compositor (weston's headless backend, drawing with pixman):
# where only WAYLAND_DISPLAY is set, the window opens on Wayland, titled "Form1", with the
# installed desktop entry's name as its app id, and shows the chart (a compositor screenshot
# holds the legend's red and blue samples); where DISPLAY is set as well, as in a Wayland session
# with XWayland, it opens on X11 instead, at its stored position, and never talks to the
# compositor.
source "$(dirname "$0")/lib.sh"
program=$1
build=$(cd "$(dirname "$program")/.." && pwd)

for tool in weston weston-screenshooter; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
metainfo=$(ls "$build"/packaging/*.metainfo.xml)
app_id=$(basename "$metainfo" .metainfo.xml)

export XDG_RUNTIME_DIR=$E2E_TMP/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket=derivplot-e2e
weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 --idle-time=0 \
    --debug --socket="$socket" >"$E2E_TMP/weston.log" 2>&1 &
E2E_PIDS+=($!)
listening() { [ -S "$XDG_RUNTIME_DIR/$socket" ]; }
poll 30 listening || fail "weston did not start: $(tail -n 5 "$E2E_TMP/weston.log")"

# Waits until the protocol log $1 holds a line matching $2.
logged() { grep -q -- "$2" "$1" 2>/dev/null; }
wait_log() { poll 30 logged "$@"; }

# Only Wayland: no DISPLAY, no platform named.
env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY="$socket" XDG_SESSION_TYPE=wayland \
    WAYLAND_DEBUG=client "$program" >"$E2E_TMP/wayland.out" 2>"$E2E_TMP/wayland.log" &
pid=$!
E2E_PIDS+=($pid)
wait_log "$E2E_TMP/wayland.log" 'xdg_toplevel@[0-9]*\.set_title("Form1")' ||
    fail "no Wayland window titled Form1: $(grep -v '^\[' "$E2E_TMP/wayland.log" | head -n 5)"
grep -q "xdg_toplevel@[0-9]*\.set_app_id(\"$app_id\")" "$E2E_TMP/wayland.log" ||
    fail "the app id is not $app_id: $(grep -o 'set_app_id([^)]*)' "$E2E_TMP/wayland.log")"
wait_log "$E2E_TMP/wayland.log" 'wl_surface@[0-9]*\.commit()' || fail "the window drew nothing"

# Compositor screenshots until one shows the legend's samples, as the window shows them once the
# compositor has put its first frames on the screen.
shows_legend() {
    rm -rf "$E2E_TMP/shots"
    mkdir "$E2E_TMP/shots"
    (cd "$E2E_TMP/shots" && WAYLAND_DISPLAY=$socket weston-screenshooter) >"$E2E_TMP/shooter.log" 2>&1 ||
        fail "weston-screenshooter: $(cat "$E2E_TMP/shooter.log")"
    screenshot=$(ls "$E2E_TMP"/shots/*.png | head -n1)
    [ -n "$screenshot" ] || fail "no compositor screenshot"
    red=$(count_colour "$screenshot" FF0000)
    blue=$(count_colour "$screenshot" 0000FF)
    [ "$red" -gt 5 ] && [ "$blue" -gt 5 ]
}
poll 30 shows_legend || fail "the screenshot shows no legend ($red red, $blue blue pixels)"
if [ -n "${DERIVPLOT_WAYLAND_SCREENSHOT:-}" ]; then
    cp "$screenshot" "$DERIVPLOT_WAYLAND_SCREENSHOT"
fi
kill "$pid"
wait "$pid" 2>/dev/null || true

# X11 there too (XWayland): the window opens there, where it asks to be, and not on Wayland.
start_x
XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=$socket WAYLAND_DEBUG=client \
    start_program "$program" xwayland.log
X=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print $NF}')
Y=$(xwininfo -id "$id" | awk '/Absolute upper-left Y/ {print $NF}')
read -r left right top bottom < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
[ "$((X - left)),$((Y - top))" = "212,127" ] || fail "on X11 the window is at $((X - left)),$((Y - top))"
! grep -q 'wl_display' "$E2E_TMP/xwayland.log" || fail "with DISPLAY set the program spoke Wayland"
wmctrl -c Form1
wait "$pid" && status=0 || status=$?
[ "$status" -eq 0 ] || fail "exit code $status after close"
echo "wayland test passed"
