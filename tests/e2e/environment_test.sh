#!/usr/bin/env bash
# Without a usable display the program says so in one line and exits with status 1, never with
# Qt's abort or a core dump.
source "$(dirname "$0")/lib.sh"
program=$1

expect_one_line_exit_1() {
    local what=$1
    shift
    local status=0
    env "$@" "$program" >"$E2E_TMP/out" 2>"$E2E_TMP/err" </dev/null || status=$?
    [ "$status" -eq 1 ] || fail "$what: exit status $status, expected 1 ($(head -c 300 "$E2E_TMP/err"))"
    [ "$(wc -l <"$E2E_TMP/err")" -eq 1 ] || fail "$what: expected one line on stderr, got: $(cat "$E2E_TMP/err")"
    grep -q "display" "$E2E_TMP/err" || fail "$what: the message does not name the display: $(cat "$E2E_TMP/err")"
    [ ! -s "$E2E_TMP/out" ] || fail "$what: wrote to stdout"
    echo "$what: $(cat "$E2E_TMP/err")"
}

expect_one_line_exit_1 "no display" -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM
expect_one_line_exit_1 "unreachable display" -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:987
expect_one_line_exit_1 "malformed display" -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=nonsense
ls core* 2>/dev/null && fail "core dump left behind"
echo "environment test passed"
