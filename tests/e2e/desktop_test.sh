#!/usr/bin/env bash
# The program as a desktop sees it, in a real X server with a window manager: the window's icon
# (_NET_WM_ICON) holds MAINICON's 32x32 picture and the scalable icon at 16, 48, 64, 128 and 256; its class (WM_CLASS) is the one the installed
# desktop entry names (StartupWMClass), and that entry is the one the AppStream metainfo
# launches; a right click on the chart, the Menu key and Shift+F10 each open the chart's menu (a
# new popup window), Esc closes it and Enter then still presses the button; Ctrl+= zooms and
# Ctrl+0 restores the picture exactly; Ctrl+C shows a tip. With DERIVPLOT_MENU_SCREENSHOT set,
# a screenshot of the open menu is copied there.
source "$(dirname "$0")/lib.sh"
program=$1
build=$(cd "$(dirname "$program")/.." && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
start_x

start_program "$program" out.log

# The icon: MAINICON's 32x32 pixels and the scalable icon drawn at 16, 48, 64, 128 and 256, each
# size once (ARGB as the property holds them; the drawn sizes compared premultiplied, as Qt keeps
# them).
xprop -len 100000000 -id "$id" -notype 32c _NET_WM_ICON >"$E2E_TMP/icon.txt" || fail "no _NET_WM_ICON"
convert "$source_dir/app/derivplot.ico" -depth 8 rgba:"$E2E_TMP/32.rgba"
for size in 16 48 64 128 256; do
    convert "$build/app/icons/${size}x$size/derivplot.png" -depth 8 rgba:"$E2E_TMP/$size.rgba"
done
python3 - "$E2E_TMP" <<'EOF' || fail "the window's icons are not MAINICON and the scalable icon's sizes"
import sys
folder = sys.argv[1]
values = [int(v) for v in open(f"{folder}/icon.txt").read().split("=", 1)[1].split(",")]
images, i = {}, 0
while i < len(values):
    width, height = values[i], values[i + 1]
    assert width == height and width not in images, f"a second or unsquare {width}x{height} image"
    images[width] = values[i + 2:i + 2 + width * height]
    i += 2 + width * height
assert sorted(images) == [16, 32, 48, 64, 128, 256], f"sizes {sorted(images)}"
for size, pixels in images.items():
    expected = open(f"{folder}/{size}.rgba", "rb").read()
    assert len(pixels) * 4 == len(expected), f"{size}: {len(pixels)} pixels"
    for n, argb in enumerate(pixels):
        r, g, b, a = expected[4 * n:4 * n + 4]
        alpha, got = argb >> 24, [(argb >> shift) & 0xFF for shift in (16, 8, 0)]
        if size == 32:
            assert (alpha, *got) == (a, r, g, b), f"32: pixel {n} is {argb:08x}"
        else:
            assert abs(alpha - a) <= 1 and all(
                abs(c * alpha - e * a) <= 2 * 255 for c, e in zip(got, (r, g, b))
            ), f"{size}: pixel {n} is {argb:08x}, not {a:02x}{r:02x}{g:02x}{b:02x}"
EOF

# The class against the installed desktop entry and the metainfo's launchable.
DESTDIR=$E2E_TMP/root cmake --install "$build" --prefix /usr --component Runtime >/dev/null ||
    fail "cmake --install"
entry=$(ls "$E2E_TMP"/root/usr/share/applications/*.desktop)
app_id=$(basename "$entry" .desktop)
wm_class=$(xprop -id "$id" WM_CLASS | sed 's/.*= //')
startup_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$startup_class" ] || fail "the desktop entry has no StartupWMClass"
[ "$(cut -d, -f2 <<<"$wm_class" | tr -d ' "')" = "$startup_class" ] ||
    fail "WM_CLASS $wm_class does not match StartupWMClass=$startup_class"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" \
    "$E2E_TMP/root/usr/share/metainfo/$app_id.metainfo.xml" || fail "the metainfo launches another entry"

X=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print $NF}')
Y=$(xwininfo -id "$id" | awk '/Absolute upper-left Y/ {print $NF}')
# The chart's plot area, in client coordinates, holds 300,200; the pointer rests outside for
# every screenshot compared.
away() { xdotool mousemove 5 5; }

# Menus and tips are popups (see lib.sh); keys typed while a menu shows go to the menu.
away
[ -z "$(popups)" ] || fail "a popup before anything was done"
settled_shot "$id" "$E2E_TMP/empty.png"

# A right click that does not move opens the menu at the pointer.
xdotool mousemove $((X + 300)) $((Y + 200)) click 3
menu=$(wait_popup) || fail "a right click opened no menu"
mx=$(xwininfo -id "$menu" | awk '/Absolute upper-left X/ {print $NF}')
my=$(xwininfo -id "$menu" | awk '/Absolute upper-left Y/ {print $NF}')
[ $((mx - X - 300)) -ge -2 ] && [ $((mx - X - 300)) -le 2 ] && [ $((my - Y - 200)) -ge -2 ] &&
    [ $((my - Y - 200)) -le 2 ] || fail "the menu opened at $mx,$my, not at the pointer"
xdotool key Escape
wait_no_popup || fail "Esc left the menu open"

# The menu keys, with the focus on the button; Enter after Esc presses the button.
for key in Menu shift+F10; do
    away
    type_into "$id" "$key"
    wait_popup >/dev/null || fail "$key opened no menu"
    xdotool key Escape
    wait_no_popup || fail "Esc left the menu of $key open"
done
settled_shot "$id" "$E2E_TMP/after_menus.png"
[ "$(diff_pixels "$E2E_TMP/empty.png" "$E2E_TMP/after_menus.png")" = "0" ] ||
    fail "opening and closing the menu changed the window"
type_into "$id" Return
settled_shot "$id" "$E2E_TMP/drawn.png"
[ "$(count_colour "$E2E_TMP/drawn.png" FF0000)" -gt 600 ] || fail "Enter after the menus drew no curve"

# With the curves drawn: the menu, for the screenshot; then the zoom keys.
xdotool mousemove $((X + 260)) $((Y + 150)) click 3
menu=$(wait_popup) || fail "a right click on the curves opened no menu"
settled_shot "$menu" "$E2E_TMP/menu.png"
if [ -n "${DERIVPLOT_MENU_SCREENSHOT:-}" ]; then
    # The window with its frame, as the window manager draws it.
    read -r left right top bottom < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    width=$(xwininfo -id "$id" | awk '/^ *Width:/ {print $NF}')
    height=$(xwininfo -id "$id" | awk '/^ *Height:/ {print $NF}')
    import -window root -crop "$((width + left + right))x$((height + top + bottom))+$((X - left))+$((Y - top))" \
        +repage "$DERIVPLOT_MENU_SCREENSHOT"
fi
xdotool key Escape
wait_no_popup || fail "Esc left the menu open"
away
type_into "$id" ctrl+equal
settled_shot "$id" "$E2E_TMP/zoomed.png"
changed=$(diff_pixels "$E2E_TMP/drawn.png" "$E2E_TMP/zoomed.png")
[ "$changed" -gt 1000 ] || fail "Ctrl+= changed only $changed pixels"
type_into "$id" ctrl+0
settled_shot "$id" "$E2E_TMP/reset.png"
[ "$(diff_pixels "$E2E_TMP/drawn.png" "$E2E_TMP/reset.png")" = "0" ] || fail "Ctrl+0 did not restore the view"

# Ctrl+C says it copied, in a tip that goes by itself.
type_into "$id" ctrl+c
wait_popup >/dev/null || fail "Ctrl+C showed no tip"
wait_no_popup || fail "the tip after Ctrl+C stays"

wmctrl -c Form1
wait "$pid" && status=0 || status=$?
[ "$status" -eq 0 ] || fail "exit code $status after close"
echo "desktop test passed"
