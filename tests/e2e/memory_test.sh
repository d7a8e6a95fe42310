#!/usr/bin/env bash
# The window where memory runs out: under an address-space limit a few hundred presses above what
# it starts with, presses go on until one finds no memory left. The error box still comes up
# (the program held memory back for it), later errors reach stderr, the window goes on, and a
# graceful close ends the process with exit code 0: never a crash.
source "$(dirname "$0")/lib.sh"
program=$1
# AddressSanitizer's shadow memory needs more address space than any such limit leaves.
if ldd "$(readlink -f "$program")" 2>/dev/null | grep -q libasan; then
    echo "skipped: the program is built with AddressSanitizer"
    exit 0
fi
start_x

# What the window takes once it is up.
start_program "$program" first.log
size=$(awk '/^VmSize:/ {print $2}' "/proc/$pid/status")
kill "$pid"
wait "$pid" 2>/dev/null || true

(ulimit -v $((size + 12000)) && exec "$program") >"$E2E_TMP/limited.log" 2>&1 &
pid=$!
E2E_PIDS+=($pid)
id=$(wait_window Form1 "$pid") || fail "no window under the limit ($(cat "$E2E_TMP/limited.log"))"
wait_idle

# A viewable window of the program other than Form1: its error box.
error_box() {
    local w
    for w in $(xdotool search --pid "$pid" --name '.' 2>/dev/null); do
        [ "$(xdotool getwindowname "$w" 2>/dev/null)" != Form1 ] &&
            xwininfo -id "$w" 2>/dev/null | grep -q IsViewable && echo "$w" && return
    done
    return 0
}
press_until_a_box() {
    local i box
    xdotool mousemove --window "$id" 370 435
    for i in $(seq 200); do
        xdotool click --repeat 10 --delay 1 1
        kill -0 "$pid" 2>/dev/null || fail "the program died: $(tail -n3 "$E2E_TMP/limited.log")"
        box=$(error_box)
        [ -z "$box" ] || { echo "$box"; return 0; }
    done
    return 1
}
box=$(press_until_a_box) || fail "2,000 presses found memory left"
shot "$box" "$E2E_TMP/box.png"
[ "$(count_colour "$E2E_TMP/box.png" FFFFFF)" -gt 0 ] || fail "the box is blank"
xdotool windowactivate --sync "$box" key Return
wait_idle
for i in $(seq 20); do
    xdotool mousemove --window "$id" 370 435 click --repeat 10 --delay 1 1
    box=$(error_box)
    [ -z "$box" ] || xdotool windowactivate --sync "$box" key Return
done
kill -0 "$pid" 2>/dev/null || fail "the program died: $(tail -n3 "$E2E_TMP/limited.log")"
grep -avq -e 'XDG_RUNTIME_DIR' -e '^derivplot: std::bad_alloc\.$' -e 'XGetInputFocus' "$E2E_TMP/limited.log" &&
    fail "stderr: $(grep -av -e XDG_RUNTIME_DIR -e '^derivplot: std::bad_alloc\.$' "$E2E_TMP/limited.log" | head -n3)"
wmctrl -c Form1
status=0
timeout 10 tail --pid="$pid" -f /dev/null || fail "the window did not close"
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"

echo "memory test passed"
