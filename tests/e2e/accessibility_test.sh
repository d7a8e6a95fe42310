#!/usr/bin/env bash
# What a screen reader meets, read through AT-SPI on a private session bus: the window is a frame
# named "Form1"; the chart has the role chart, the two title lines as its name and a description
# that names both series with their point counts; Button1's accessible Press action samples the
# curves, and the description then counts 629 points each and gives the axis ranges, announced
# by an event; the readout's text while the pointer is on the plot; a new description after a
# wheel zoom; the chart's menu, opened through its accessible ShowMenu action, with Tangent line
# checked; the save dialog and the error box of a save that fails; the readout's text after Right,
# Home, End and Esc; the ranges' centres through the zoom keys. Then once more under a Russian
# locale: the description, the menu, the dialog and the box in Russian; and under a German one,
# for which the program has no texts: everything in English, the names of the menu's keys and Qt's
# own texts in the dialog included.
if [ "${DERIVPLOT_E2E_BUS:-}" != 1 ]; then
    exec env DERIVPLOT_E2E_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
program=$1
reader="/usr/bin/python3 $(dirname "$0")/accessibility.py"
start_x
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

start_program "$program" out.log
$reader tree "$pid" || fail "tree"
$reader press "$pid" en || fail "press"
$reader readout "$pid" "$id" || fail "readout"
$reader zoom "$pid" "$id" || fail "zoom"
$reader menu "$pid" en || fail "menu"
xdotool key Escape
$reader save "$pid" "$id" en || fail "save"
kill "$pid"
wait "$pid" 2>/dev/null || true # its window is gone before the next start looks for one

start_program "$program" keys.log
type_into "$id" Return
wait_idle
$reader keys "$pid" "$id" || fail "keys"
$reader centre "$pid" "$id" || fail "centre"
kill "$pid"
wait "$pid" 2>/dev/null || true

LANG=ru_RU.UTF-8 LANGUAGE= LC_ALL= start_program "$program" ru.log
$reader press "$pid" ru || fail "press under a Russian locale"
$reader menu "$pid" ru || fail "menu under a Russian locale"
xdotool key Escape
$reader save "$pid" "$id" ru || fail "save under a Russian locale"
kill "$pid"
wait "$pid" 2>/dev/null || true # its window is gone before the next start looks for one

LANG=de_DE.UTF-8 LANGUAGE= LC_ALL= start_program "$program" de.log
$reader press "$pid" en || fail "press under a German locale"
$reader menu "$pid" en || fail "menu under a German locale"
xdotool key Escape
$reader save "$pid" "$id" en || fail "save under a German locale"
