#!/usr/bin/env bash
# The program in a real X server with a window manager: one window captioned "Form1" with its
# outer frame at 212,127 and 754 x 514; the legend's red and blue samples and no curve before a
# press; Enter draws both curves; a second press and Esc leave the drawing as it was; Space in a
# fresh start draws too; a graceful close ends the process with exit code 0.
source "$(dirname "$0")/lib.sh"
program=$1
start_x

start_program "$program" out.log

# Exactly one visible top-level window of ours, captioned exactly "Form1".
[ "$(xdotool getwindowname "$id")" = "Form1" ] || fail "caption is '$(xdotool getwindowname "$id")'"
count=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | while read -r w; do
    xwininfo -id "$w" | grep -q 'Map State: IsViewable' && xprop -id "$w" WM_STATE 2>/dev/null | grep -q Normal && echo "$w"
done | wc -l)
[ "$count" -eq 1 ] || fail "expected one window, found $count"

# Outer frame = client geometry widened by the frame extents the window manager reports.
X=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print $NF}')
Y=$(xwininfo -id "$id" | awk '/Absolute upper-left Y/ {print $NF}')
WIDTH=$(xwininfo -id "$id" | awk '/^ *Width:/ {print $NF}')
HEIGHT=$(xwininfo -id "$id" | awk '/^ *Height:/ {print $NF}')
read -r left right top bottom < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
outer="$((X - left)),$((Y - top)) $((WIDTH + left + right))x$((HEIGHT + top + bottom))"
[ "$outer" = "212,127 754x514" ] || fail "outer frame is $outer"

settled_shot "$id" "$E2E_TMP/start.png"
[ "$(count_colour "$E2E_TMP/start.png" 008000)" -eq 0 ] || fail "green drawn before a press"
red=$(count_colour "$E2E_TMP/start.png" FF0000)
blue=$(count_colour "$E2E_TMP/start.png" 0000FF)
[ "$red" -gt 5 ] && [ "$red" -lt 100 ] || fail "legend red sample: $red red pixels before a press"
[ "$blue" -gt 5 ] && [ "$blue" -lt 100 ] || fail "legend blue sample: $blue blue pixels before a press"

type_into "$id" Return
settled_shot "$id" "$E2E_TMP/one.png"
[ "$(count_colour "$E2E_TMP/one.png" FF0000)" -gt 600 ] || fail "no red curve after Enter"
[ "$(count_colour "$E2E_TMP/one.png" 0000FF)" -gt 600 ] || fail "no blue curve after Enter"

type_into "$id" Return
settled_shot "$id" "$E2E_TMP/two.png"
[ "$(diff_pixels "$E2E_TMP/one.png" "$E2E_TMP/two.png")" = "0" ] || fail "second press changed the drawing"

type_into "$id" Escape
settled_shot "$id" "$E2E_TMP/esc.png"
[ "$(diff_pixels "$E2E_TMP/one.png" "$E2E_TMP/esc.png")" = "0" ] || fail "Esc changed the drawing"

wmctrl -c Form1
ended() { ! kill -0 "$pid" 2>/dev/null; }
poll 30 ended || fail "still running after close"
wait "$pid" && status=0 || status=$?
[ "$status" -eq 0 ] || fail "exit code $status after close"

# A fresh start: Space presses the button too.
start_program "$program" out2.log
type_into "$id" space
settled_shot "$id" "$E2E_TMP/space.png"
[ "$(diff_pixels "$E2E_TMP/one.png" "$E2E_TMP/space.png")" = "0" ] || fail "Space did not draw what Enter drew"
wmctrl -c Form1
wait "$pid" && status=0 || status=$?
[ "$status" -eq 0 ] || fail "exit code $status after the second close"

if [ -n "${DERIVPLOT_SCREENSHOT:-}" ]; then
    cp "$E2E_TMP/one.png" "$DERIVPLOT_SCREENSHOT"
fi
echo "window test passed"
