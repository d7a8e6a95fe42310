#!/usr/bin/env bash
# The built program under valgrind memcheck: no invalid access, no use of uninitialised memory
# and no definitely lost block, outside the third-party cases in thirdparty.supp.
#   run.sh PROGRAM
# 1. An export with no display: `PROGRAM --export x.png --presses 3` on the offscreen platform.
# 2. The window in Xvfb with openbox: start, three presses of Return, close with the window
#    manager; the curves must have been drawn and the program must end with status 0.
# Each run's valgrind log is printed when it fails. Takes about half a minute.
source "$(dirname "$0")/../e2e/lib.sh"
program=$1
here=$(cd "$(dirname "$0")" && pwd)
command -v valgrind >/dev/null || fail "valgrind is not installed"

# --child-silent-after-fork: libdbus forks to look for a session bus; that child is a copy of
# the program that never frees anything, so its leak report would mean nothing.
memcheck=(valgrind --tool=memcheck --error-exitcode=1 --errors-for-leak-kinds=definite
    --leak-check=full --child-silent-after-fork=yes --num-callers=40 --gen-suppressions=all
    --suppressions="$here/thirdparty.supp")

# Fails with the log of a valgrind run unless it ended with status 0.
check_run() {
    local what=$1 status=$2 log=$3
    if [ "$status" -ne 0 ]; then
        cat "$log" >&2
        fail "$what: exit status $status under valgrind (log above)"
    fi
    echo "$what: $(grep -m1 'ERROR SUMMARY' "$log" | sed 's/^==[0-9]*== //')"
}

# 1. Export, no display at all.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen "${memcheck[@]}" \
    --log-file="$E2E_TMP/export.log" "$program" --export "$E2E_TMP/chart.png" --presses 3 ||
    status=$?
check_run "export" "$status" "$E2E_TMP/export.log"
[ "$(head -c 4 "$E2E_TMP/chart.png" | od -An -tx1 | tr -d ' ')" = "89504e47" ] ||
    fail "export: no PNG written"

# 2. The window: valgrind makes everything slower, so every wait is generous.
start_x
"${memcheck[@]}" --log-file="$E2E_TMP/window.log" "$program" >"$E2E_TMP/window.out" 2>&1 &
pid=$!
E2E_PIDS+=($pid)
id=""
for _ in $(seq 12); do
    id=$(wait_window Form1) && break
    kill -0 "$pid" 2>/dev/null || break
done
[ -n "$id" ] || { cat "$E2E_TMP/window.log" >&2; fail "window: no window titled Form1"; }
settle 2
for _ in 1 2 3; do
    xdotool key --window "$id" Return
done
drawn=0
for _ in $(seq 60); do
    settle 1
    shot "$id" "$E2E_TMP/pressed.png"
    drawn=$(count_colour "$E2E_TMP/pressed.png" FF0000)
    [ "$drawn" -gt 600 ] && break
done
[ "$drawn" -gt 600 ] || fail "window: no red curve after three presses ($drawn red pixels)"
wmctrl -c Form1
for _ in $(seq 1200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "window: still running two minutes after the close"
status=0
wait "$pid" || status=$?
check_run "window" "$status" "$E2E_TMP/window.log"
echo "valgrind memcheck runs passed"
