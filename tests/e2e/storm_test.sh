#!/usr/bin/env bash
# Storms: 5,000 key presses in a row leave the program alive, responsive and within its memory
# budget; resizes between 1 x 1 and the screen's size, and minimise and restore, neither crash
# nor move the controls.
source "$(dirname "$0")/lib.sh"
program=$1
start_x

start_program "$program" out.log
xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
xdotool key Return
settle
shot "$id" "$E2E_TMP/one.png"
rss_before=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")

presses=5000
start=$(date +%s.%N)
xdotool key --delay 3 --repeat $((presses - 1)) Return
# Wait until the queue is drained: the window answers a harmless property change once idle.
for i in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || fail "the program died during the storm"
    cpu1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    sleep 0.5
    cpu2=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    [ "$cpu1" = "$cpu2" ] && break
done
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
xdotool key Return
settle 1
shot "$id" "$E2E_TMP/after.png"
[ "$(diff_pixels "$E2E_TMP/one.png" "$E2E_TMP/after.png")" = "0" ] || fail "the drawing changed after the storm"

# Resizes, including to 1 x 1 and to the screen's size.
for size in "1 1" "1280 1024" "100 600" "800 50" "754 514" "2 2" "1000 700"; do
    xdotool windowsize --sync "$id" $size 2>/dev/null || xdotool windowsize "$id" $size
    sleep 0.1
    kill -0 "$pid" 2>/dev/null || fail "died on resize to $size"
done
# Minimise and restore, three times.
for i in 1 2 3; do
    xdotool windowminimize --sync "$id" 2>/dev/null || xdotool windowminimize "$id"
    sleep 0.2
    wmctrl -i -a "$id" || wmctrl -a Form1
    sleep 0.2
    kill -0 "$pid" 2>/dev/null || fail "died on minimise and restore"
done
xdotool windowsize --sync "$id" 752 489 2>/dev/null || true
settle 1
shot "$id" "$E2E_TMP/restored.png"
[ "$(diff_pixels "$E2E_TMP/one.png" "$E2E_TMP/restored.png")" = "0" ] || fail "controls moved or the drawing changed after resizes"

wmctrl -c Form1
wait "$pid" && status=0 || status=$?
[ "$status" -eq 0 ] || fail "exit code $status after close"
echo "storm test passed"
