#!/usr/bin/env bash
# The chart under a real mouse in a real X server: after Enter draws the curves, a left drag to
# the right and down zooms (the picture changes) and one up and to the left restores it exactly;
# Alt+Left brings the zoom back and Alt+Right the restored view; Right shows the readout and Esc
# hides it; Esc in the middle of a drag cancels it; the wheel zooms in and out and the menu's
# Reset view restores; hovering over the plot shows the trace readout (its white box and black line) and
# leaving takes it away; Ctrl+S opens the save dialog on derivplot.png in the home folder and
# Enter there writes that PNG. The pointer rests outside the window for every screenshot compared.
source "$(dirname "$0")/lib.sh"
program=$1
start_x

export HOME=$E2E_TMP/home # a home without a pictures folder: the save dialog starts here
mkdir -p "$HOME"
start_program "$program" out.log

X=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print $NF}')
Y=$(xwininfo -id "$id" | awk '/Absolute upper-left Y/ {print $NF}')
# Points are in the window's client coordinates. The chart sits at 24,8 with size 689 x 385; its
# plot area, inside the tick labels and left of the legend, holds this stretch (WxH+X+Y), which
# before any hovering holds no white: the plot is unfilled on the grey window colour.
region="420x270+90+70"

# Moves the pointer to client coordinates $1,$2.
to() { xdotool mousemove $((X + $1)) $((Y + $2)); }
# Moves the pointer off the window, so that no readout shows.
away() { xdotool mousemove 5 5; }
# A left drag from client $1,$2 to $3,$4, by way of the middle.
drag() {
    to "$1" "$2"
    xdotool mousedown 1
    to $((($1 + $3) / 2)) $((($2 + $4) / 2))
    to "$3" "$4"
    xdotool mouseup 1
}
# Pixels of colour $2 in the part $3 (WxH+X+Y) of screenshot $1.
count_in() { count_colour "$1" "$2" "$3"; }

away
type_into "$id" Return
settled_shot "$id" "$E2E_TMP/drawn.png"
[ "$(count_colour "$E2E_TMP/drawn.png" FF0000)" -gt 600 ] || fail "no red curve after Enter"
[ "$(count_in "$E2E_TMP/drawn.png" FFFFFF "$region")" -eq 0 ] ||
    fail "white in the plot before hovering"

drag 150 100 350 250
away
settled_shot "$id" "$E2E_TMP/zoomed.png"
changed=$(diff_pixels "$E2E_TMP/drawn.png" "$E2E_TMP/zoomed.png")
[ "$changed" -gt 1000 ] || fail "a drag right and down changed only $changed pixels"

drag 350 250 250 150
away
settled_shot "$id" "$E2E_TMP/restored.png"
[ "$(diff_pixels "$E2E_TMP/drawn.png" "$E2E_TMP/restored.png")" = "0" ] ||
    fail "a drag up and left did not restore the first picture"

# The restore can be taken back: Alt+Left shows the zoom again, Alt+Right the restored view.
type_into "$id" alt+Left
settled_shot "$id" "$E2E_TMP/back.png"
[ "$(diff_pixels "$E2E_TMP/zoomed.png" "$E2E_TMP/back.png")" = "0" ] ||
    fail "Alt+Left did not bring the zoom back"
type_into "$id" alt+Right
settled_shot "$id" "$E2E_TMP/forward.png"
[ "$(diff_pixels "$E2E_TMP/drawn.png" "$E2E_TMP/forward.png")" = "0" ] ||
    fail "Alt+Right did not go forward to the restored view"

# The keys drive the readout with the pointer away: Right shows its box and line, Esc hides it.
type_into "$id" Right
settled_shot "$id" "$E2E_TMP/keyed.png"
[ "$(count_in "$E2E_TMP/keyed.png" FFFFFF "$region")" -gt 300 ] || fail "no readout box after Right"
type_into "$id" Escape
settled_shot "$id" "$E2E_TMP/unkeyed.png"
[ "$(diff_pixels "$E2E_TMP/drawn.png" "$E2E_TMP/unkeyed.png")" = "0" ] ||
    fail "Esc did not hide the readout"

# Esc while the button is still down: the drag ends and the release zooms nothing. The key goes
# once the drag shows, not before the program has the press (see wait_idle).
to 150 100
xdotool mousedown 1
to 250 200
to 350 250
settled_shot "$id" "$E2E_TMP/dragging.png"
[ "$(diff_pixels "$E2E_TMP/drawn.png" "$E2E_TMP/dragging.png")" -gt 0 ] || fail "no band during a drag"
type_into "$id" Escape
xdotool mouseup 1
away
settled_shot "$id" "$E2E_TMP/escaped.png"
[ "$(diff_pixels "$E2E_TMP/drawn.png" "$E2E_TMP/escaped.png")" = "0" ] ||
    fail "Esc did not cancel the drag"

to 300 180
xdotool click 4
away
settled_shot "$id" "$E2E_TMP/wheel_in.png"
[ "$(diff_pixels "$E2E_TMP/drawn.png" "$E2E_TMP/wheel_in.png")" -gt 1000 ] ||
    fail "the wheel did not zoom in"
to 300 180
xdotool click 5
xdotool click 5
away
settled_shot "$id" "$E2E_TMP/wheel_out.png"
[ "$(diff_pixels "$E2E_TMP/drawn.png" "$E2E_TMP/wheel_out.png")" -gt 1000 ] ||
    fail "the wheel did not zoom out"
[ "$(diff_pixels "$E2E_TMP/wheel_in.png" "$E2E_TMP/wheel_out.png")" -gt 1000 ] ||
    fail "out looks like in"
# A right click opens the chart's menu, and leaves the view; its Reset view (R) restores it. The
# key goes to the menu, which holds the keyboard once it shows.
to 300 180
xdotool click 3
wait_popup >/dev/null || fail "a right click opened no menu"
xdotool key r
wait_no_popup || fail "R left the menu open"
away
settled_shot "$id" "$E2E_TMP/double.png"
[ "$(diff_pixels "$E2E_TMP/drawn.png" "$E2E_TMP/double.png")" = "0" ] ||
    fail "Reset view in the chart's menu did not restore"

# Coming in from outside the window, the first position arrives as the pointer's entry, which
# shows nothing (a window opening under a resting pointer must look as it did); the next move does.
to 300 180
to 301 181
settled_shot "$id" "$E2E_TMP/hover.png"
white=$(count_in "$E2E_TMP/hover.png" FFFFFF "$region")
[ "$white" -gt 300 ] || fail "no readout box while hovering ($white white pixels)"
black_before=$(count_in "$E2E_TMP/drawn.png" 000000 "$region")
black=$(count_in "$E2E_TMP/hover.png" 000000 "$region")
[ "$black" -gt $((black_before + 150)) ] ||
    fail "no readout line while hovering ($black_before -> $black black pixels)"
away
settled_shot "$id" "$E2E_TMP/left.png"
[ "$(diff_pixels "$E2E_TMP/drawn.png" "$E2E_TMP/left.png")" = "0" ] ||
    fail "the readout stayed after the pointer left"

# Enter closes the dialog as it goes down, so it comes up on the main window (see type_into).
type_into "$id" ctrl+s
dialog=$(wait_window "Save chart" "$pid") || fail "Ctrl+S opened no save dialog"
wait_focus "$dialog" || fail "the save dialog did not take the keyboard focus"
wait_idle
type_into "$dialog" Return
saved() { [ -s "$HOME/derivplot.png" ]; }
poll 30 saved || fail "Enter in the save dialog wrote no $HOME/derivplot.png"
[ "$(identify -format '%m %wx%h' "$HOME/derivplot.png")" = "PNG 689x385" ] ||
    fail "saved $(identify -format '%m %wx%h' "$HOME/derivplot.png")"

wmctrl -c Form1
wait "$pid" && status=0 || status=$?
[ "$status" -eq 0 ] || fail "exit code $status after close"
echo "interaction test passed"
