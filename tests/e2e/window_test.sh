#!/usr/bin/env bash
# The program in a real X server with a window manager: one window captioned "Form1" with its
# outer frame at 212,127 and 754 x 514; the legend's red and blue samples and no curve before a
# press; Enter draws both curves; a second press and Esc leave the drawing as it was; Space in a
# fresh start draws too; a graceful close ends the process with exit code 0. On the same
# 1280 x 1024 screen at device pixel ratios of 1.5 (QT_SCALE_FACTOR or QT_FONT_DPI) and 2 the
# window opens wholly on the screen: its size kept and the window moved left at 1.5, cut to the
# screen at 2, where a scroll bar shows the rest.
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
outer_frame() {
    local X Y WIDTH HEIGHT left right top bottom
    X=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print $NF}')
    Y=$(xwininfo -id "$id" | awk '/Absolute upper-left Y/ {print $NF}')
    WIDTH=$(xwininfo -id "$id" | awk '/^ *Width:/ {print $NF}')
    HEIGHT=$(xwininfo -id "$id" | awk '/^ *Height:/ {print $NF}')
    read -r left right top bottom < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    echo "$((X - left)) $((Y - top)) $((WIDTH + left + right)) $((HEIGHT + top + bottom))"
}
read -r x y width height < <(outer_frame)
[ "$x,$y ${width}x$height" = "212,127 754x514" ] || fail "outer frame is $x,$y ${width}x$height"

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

# At other device pixel ratios, in device pixels: 754 x 514 is 1131 x 771 at 1.5 (within a pixel
# or two, as the frame's extents round), and the screen's 1280 x 1024 at 2.
scaled() {
    local setting=$1 min_width=$2 max_width=$3 min_height=$4 max_height=$5
    export "${setting?}"
    start_program "$program" "$setting.log"
    unset "${setting%%=*}"
    read -r x y width height < <(outer_frame)
    local where="$setting: the outer frame is $x,$y ${width}x$height"
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + width)) -le 1280 ] && [ $((y + height)) -le 1024 ] ||
        fail "$where, not within the 1280x1024 screen"
    [ "$width" -ge "$min_width" ] && [ "$width" -le "$max_width" ] &&
        [ "$height" -ge "$min_height" ] && [ "$height" -le "$max_height" ] ||
        fail "$where, not ${min_width}..${max_width} x ${min_height}..${max_height}"
    echo "$where"
    shot "$id" "$E2E_TMP/$setting.png"
    wmctrl -c Form1
    wait "$pid" || fail "$setting: exit code $? after close"
}
scaled QT_SCALE_FACTOR=1.5 1128 1132 768 772
scaled QT_FONT_DPI=144 1128 1132 768 772
scaled QT_SCALE_FACTOR=2 1276 1280 1020 1024
# At 2 the client area is narrower than the chart and the legend: the horizontal scroll bar's
# arrows, dark on its light grey, are along the bottom of the window's picture, where nothing else
# is drawn.
arrows() {
    convert "$1" -gravity south -crop x24+0+0 +repage -colorspace gray -threshold 50% -negate \
        -format '%[fx:round(mean*w*h)]' info:
}
[ "$(arrows "$E2E_TMP/QT_SCALE_FACTOR=2.png")" -gt 20 ] ||
    fail "no scroll bar along the bottom at a device pixel ratio of 2"
[ "$(arrows "$E2E_TMP/QT_SCALE_FACTOR=1.5.png")" -eq 0 ] ||
    fail "a scroll bar along the bottom at a device pixel ratio of 1.5"

if [ -n "${DERIVPLOT_SCREENSHOT:-}" ]; then
    cp "$E2E_TMP/one.png" "$DERIVPLOT_SCREENSHOT"
fi
echo "window test passed"
