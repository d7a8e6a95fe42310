#!/usr/bin/env bash
# Storms: 5,000 key presses in a row leave the program alive, responsive and within its memory
# budget; resizes between 1 x 1 and the screen's size, and minimise and restore, neither crash
# nor move the controls.
source "$(dirname "$0")/lib.sh"
program=$1
start_x

start_program "$program" out.log
type_into "$id" Return
settled_shot "$id" "$E2E_TMP/one.png"
[ "$(count_colour "$E2E_TMP/one.png" FF0000)" -gt 600 ] || fail "no red curve after the first press"
rss_before=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")

presses=5000
start=$(date +%s.%N)
type_into "$id" --delay 3 --repeat $((presses - 1)) Return
# Every press has reached the program once xdotool is back; it has handled them, and is still
# alive, once it rests.
wait_idle "$pid" 280
end=$(date +%s.%N)
rss_after=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
points=$((presses * 629 * 2))
growth=$(((rss_after - rss_before) * 1024))
awk -v s="$start" -v e="$end" -v b="$rss_before" -v a="$rss_after" -v g="$growth" -v p="$points" -v n="$presses" \
    'BEGIN { printf "storm of %d presses: %.1f s, RSS %d kB -> %d kB, %.2f bytes per stored point\n", n, e - s, b, a, g / p }'
# The budget: 17 bytes a stored point, plus 2 MiB for what the window system and Qt allocate
# on their own while handling the events.
# An AddressSanitizer build pads every block and keeps freed ones in quarantine, so its RSS says
# nothing about this budget.
if ldd "$program" | grep -q libasan; then
    echo "memory budget not checked: the program is built with AddressSanitizer"
else
    [ "$growth" -le $((points * 17 + 2 * 1024 * 1024)) ] || fail "memory grew by $growth bytes for $points points"
fi

# Still responsive, and the drawing is as after one press.
type_into "$id" Return
settled_shot "$id" "$E2E_TMP/after.png"
[ "$(diff_pixels "$E2E_TMP/one.png" "$E2E_TMP/after.png")" = "0" ] || fail "the drawing changed after the storm"

# The window's client size (WxH) and map state, as the X server has them.
geometry() {
    xwininfo -id "$id" | awk '/^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} /Map State:/ {m = $NF}
        END {print w "x" h, m}'
}
is() { [ "$(geometry)" = "$1" ]; }

# Resizes, including to 1 x 1 and to the screen's size, each handled before the next.
for size in "1 1" "1280 1024" "100 600" "800 50" "754 514" "2 2" "1000 700"; do
    xdotool windowsize "$id" $size
    poll 30 is "${size/ /x} IsViewable" || fail "resized to $(geometry), not to $size"
    wait_idle # fails if the program ends meanwhile
done
# Minimise and restore, three times, each step done before the next.
for i in 1 2 3; do
    xdotool windowminimize "$id"
    poll 30 is "1000x700 IsUnMapped" || fail "minimised: $(geometry)"
    wmctrl -i -a "$id"
    poll 30 is "1000x700 IsViewable" || fail "restored: $(geometry)"
    wait_idle
done
xdotool windowsize "$id" 752 489
poll 30 is "752x489 IsViewable" || fail "resized back to $(geometry)"
settled_shot "$id" "$E2E_TMP/restored.png"
[ "$(diff_pixels "$E2E_TMP/one.png" "$E2E_TMP/restored.png")" = "0" ] || fail "controls moved or the drawing changed after resizes"

wmctrl -c Form1
wait "$pid" && status=0 || status=$?
[ "$status" -eq 0 ] || fail "exit code $status after close"
echo "storm test passed"
