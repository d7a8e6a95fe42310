# Helpers for the end-to-end tests: a private X server with a window manager, the program in it,
# screenshots and pixel counts. Sourced by the *_test.sh scripts.
#
# The tests never wait for a fixed time: each wait polls for the state it needs (a window mapped,
# the program done with what it was sent, a picture that has stopped changing, a file) and gives
# up only after a timeout that a working program never comes near, so that a busy machine makes
# them slower, never red.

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

# Runs the command every 20 ms until it succeeds; fails after $1 seconds.
poll() {
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.02
    done
}

# Starts Xvfb and openbox on it; exports DISPLAY. The server picks a display number that it could
# bind and says which once it accepts connections (-displayfd), so that servers started at the
# same time by other tests never share one. It never resets (-noreset): by default it does when
# its last client leaves, and drops whoever is connecting meanwhile, as the first wmctrl that
# finds no window manager yet would do to openbox.
start_x() {
    local ready=$E2E_TMP/displayfd n
    mkfifo "$ready"
    Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$ready" >"$E2E_TMP/xvfb.log" 2>&1 &
    E2E_PIDS+=($!)
    # The server's end of the pipe closes when it exits, so a server that fails ends the read.
    read -r -t 60 n <"$ready" && [ -n "$n" ] || fail "Xvfb did not start: $(tail -n 3 "$E2E_TMP/xvfb.log")"
    export DISPLAY=":$n"
    openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
    E2E_WM=$!
    E2E_PIDS+=($E2E_WM)
    poll 30 wm_running || fail "openbox did not start on $DISPLAY: $(tail -n 3 "$E2E_TMP/openbox.log")"
}
wm_running() { wmctrl -m >/dev/null 2>&1; }

# The ids of the mapped windows titled exactly $1, of the process $2 if given.
windows_titled() {
    xdotool search --all --onlyvisible ${2:+--pid "$2"} --name "^${1}\$" 2>/dev/null || true
}

# Waits until a window with exactly this title (of the process $2 if given, so that a window of
# one that is still closing never counts) is mapped; prints its id.
wait_window() {
    local title=$1 owner=${2:-} end=$((SECONDS + 30)) id
    while :; do
        id=$(windows_titled "$title" "$owner" | head -n1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.02
    done
}

# Whether window $1 has the keyboard focus itself, so that the program takes it as the active
# window (whose shortcuts work) and keys typed, not sent to a window, go to it. The focus as the
# X server has it (-f), not the client window that xdotool otherwise works out from the focused
# window's parents or children, which can be ours while the root window has the focus.
has_focus() {
    [ "$(xdotool getwindowfocus -f 2>/dev/null)" = "$1" ]
}
wait_focus() {
    poll 30 has_focus "$1"
}

# Types keys (xdotool key's arguments) into window $1 once it has the keyboard focus, as a
# keyboard would (XTEST). Not `xdotool key --window`: that sends each event through the X
# server's keyboard while the window has the focus and to the window itself (XSendEvent)
# otherwise, so a key that closes the window comes up on a window that is gone (BadWindow), and
# a modifier and its key part ways when the focus moves in between.
type_into() {
    local window=$1
    shift
    wait_focus "$window" || fail "window $window did not have the keyboard focus for the keys $*"
    xdotool key "$@"
}

# The CPU time that process $1 has spent, in clock ticks.
cpu_ticks() {
    local stat
    read -r stat <"/proc/$1/stat"
    # shellcheck disable=SC2086 # the fields after the command's name, state first
    set -- ${stat##*) }
    echo $((${12} + ${13}))
}

# Whether process $1 waits in its event loop: its main thread blocked in poll (not for a reply
# or a lock) with no timer due within 100 ms (such as the one that paints 5 ms after an
# update), where the system lets us see that, and every thread asleep.
asleep() {
    local call timeout task stat
    if read -r call _ _ timeout _ <"/proc/$1/syscall" 2>/dev/null; then
        case $call in
        7) [ "$timeout" = 0xffffffff ] || [ $((timeout)) -ge 100 ] || return 1 ;; # poll
        23 | 232 | 270 | 271 | 281) ;; # select, epoll, ppoll: no timeout to read
        *) return 1 ;;
        esac
    fi
    for task in /proc/"$1"/task/*/stat; do
        read -r stat <"$task" 2>/dev/null || continue # a thread that has just ended
        stat=${stat##*) }
        [ "${stat%% *}" = S ] || return 1
    done
}

# Waits until the program ($pid, or process $1) has handled everything it was sent so far:
# after a round trip to the X server of our own, which leaves every event sent before it in the
# program's socket, it and the window manager sleep in their event loops twice in a row without
# spending CPU time. The window manager first holds a button press on a window (its grab for
# click to focus) until it has seen it; a key typed meanwhile reaches the program before the
# press. At most $2 seconds (60).
wait_idle() {
    local p=${1:-$pid} end=$((SECONDS + ${2:-60})) calm=0 before stat
    while [ "$calm" -lt 2 ]; do
        read -r stat <"/proc/$p/stat" 2>/dev/null && stat=${stat##*) } && [ "${stat%% *}" != Z ] ||
            fail "the program ended while it was awaited"
        [ "$SECONDS" -lt "$end" ] || fail "the program was still busy after ${2:-60} s"
        before="$(cpu_ticks "$p") ${E2E_WM:+$(cpu_ticks "$E2E_WM")}"
        xdotool getmouselocation >/dev/null
        sleep 0.01
        if { [ -z "${E2E_WM:-}" ] || asleep "$E2E_WM"; } && asleep "$p" &&
            [ "$(cpu_ticks "$p") ${E2E_WM:+$(cpu_ticks "$E2E_WM")}" = "$before" ]; then
            calm=$((calm + 1))
        else
            calm=0
        fi
    done
}

# Starts PROGRAM with its output in $E2E_TMP/LOG and waits until its window "Form1" has shown,
# painted and become the active window (the window manager gives a new window the focus; the
# window's shortcuts work only then); sets $pid and $id.
start_program() {
    local program=$1 log=$2
    "$program" >"$E2E_TMP/$log" 2>&1 &
    pid=$!
    E2E_PIDS+=($pid)
    id=$(wait_window Form1 "$pid") || fail "no window titled Form1 (output in $log)"
    wait_focus "$id" || fail "the window Form1 did not take the keyboard focus"
    settled_shot "$id" "$E2E_TMP/started.png"
}

# Waits $1 seconds (0.7): the pace at which the valgrind run (tests/valgrind/run.sh) polls for
# the picture it needs. The end-to-end tests wait for states instead.
settle() {
    sleep "${1:-0.7}"
}

# Screenshot of the window's client area into a PNG.
shot() {
    local id=$1 out=$2
    import -window "$id" "$out"
}

# Screenshot of window $1 into $2 once the program has handled what it was sent and the window
# shows it: the program idle, and two screenshots in a row alike.
settled_shot() {
    local id=$1 out=$2 next=$E2E_TMP/next.png
    wait_idle
    shot "$id" "$out"
    for _ in $(seq 100); do
        wait_idle
        shot "$id" "$next"
        [ "$(diff_pixels "$out" "$next")" = "0" ] && return 0
        mv "$next" "$out"
    done
    fail "the picture of window $id kept changing"
}

# Number of pixels of exactly this colour (#RRGGBB) in a PNG (of the part WxH+X+Y of it if $3
# is given).
count_colour() {
    local png=$1 colour=$2
    convert "$png" ${3:+-crop "$3" +repage} -alpha off -format %c histogram:info:- |
        awk -v c="#${colour#\#}" '{
            for (i = 2; i <= NF; i++) if ($i ~ /^#/) break
            if (toupper($i) == toupper(c)) n += $1
        } END { print n + 0 }'
}

# Number of pixels that differ between two PNGs of the same size.
diff_pixels() {
    compare -metric AE "$1" "$2" null: 2>&1 || true
}

# The program's mapped popup windows (override-redirect: menus and tips), one id a line.
popups() {
    local w info
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
        info=$(xwininfo -id "$w" 2>/dev/null) || continue # gone meanwhile
        [[ "$info" == *'Override Redirect State: yes'* ]] && echo "$w"
    done
    return 0
}
# Waits for a popup to show and for the program to be done showing it (a menu has taken the
# keyboard then); prints its id.
wait_popup() {
    local end=$((SECONDS + 30)) p
    while :; do
        p=$(popups | head -n1)
        [ -n "$p" ] && break
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.02
    done
    wait_idle
    echo "$p"
}
# Waits until no popup shows, for at most $1 seconds (30).
no_popup() { [ -z "$(popups)" ]; }
wait_no_popup() {
    poll "${1:-30}" no_popup
}
