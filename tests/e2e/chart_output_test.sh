#!/usr/bin/env bash
# The chart on every output, looked at from outside: exports at the smallest and oddest sizes
# give files of exactly that size; a fontconfig offering DejaVu alone changes nothing; the SVG's
# curves are a few polylines on exact (mostly fractional) coordinates, and the SVG after 1,000
# presses is no larger than after one; and the window at QT_SCALE_FACTOR=2 draws its curves with
# steps on the device pixel grid, not on a grid of two device pixels.
source "$(dirname "$0")/lib.sh"
program=$1

for size in 16x16 50x50 66x385 92x385 90x16 16x8192 120x90 100x100; do
    out="$E2E_TMP/chart-$size.png"
    "$program" --export "$out" --size "$size" 2>"$E2E_TMP/err" || fail "--size $size: $(cat "$E2E_TMP/err")"
    [ ! -s "$E2E_TMP/err" ] || fail "--size $size printed: $(cat "$E2E_TMP/err")"
    [ "$(identify -format '%wx%h' "$out")" = "$size" ] || fail "--size $size gave $(identify -format '%wx%h' "$out")"
done
for format in svg pdf; do
    "$program" --export "$E2E_TMP/small.$format" --size 50x50 || fail "$format at 50x50"
done
python3 - "$E2E_TMP/small.svg" "$E2E_TMP/small.pdf" <<'EOF' || fail "SVG or PDF at 50x50 has another size"
import re, sys
svg = open(sys.argv[1], encoding="utf-8").read()
assert re.search(r'<svg width="50" height="50"', svg), "svg size"
pdf = open(sys.argv[2], "rb").read()
box = re.search(rb"/MediaBox \[0 0 ([\d.]+) ([\d.]+)\]", pdf)
assert box and [float(v) for v in box.groups()] == [50, 50], "pdf media box"
EOF

# Only DejaVu, as on a Debian system without Liberation Sans.
if [ -d /usr/share/fonts/truetype/dejavu ]; then
    cat >"$E2E_TMP/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>$E2E_TMP/fontcache</cachedir>
</fontconfig>
EOF
    for format in png svg pdf; do
        FONTCONFIG_FILE="$E2E_TMP/fonts.conf" "$program" --export "$E2E_TMP/dejavu.$format" \
            || fail "$format with DejaVu alone"
    done
    [ "$(identify -format '%wx%h' "$E2E_TMP/dejavu.png")" = "689x385" ] || fail "DejaVu PNG size"
fi

# The SVG's curves.
"$program" --export "$E2E_TMP/one.svg" || fail "SVG after one press"
"$program" --export "$E2E_TMP/thousand.svg" --presses 1000 || fail "SVG after 1000 presses"
python3 - "$E2E_TMP/one.svg" "$E2E_TMP/thousand.svg" <<'EOF' || fail "SVG curves"
import os, re, sys
import xml.etree.ElementTree as ET

def curves(path):
    counts, coords = {}, []
    def walk(element, stroke):
        stroke = element.get("stroke", stroke)
        tag = element.tag.split("}")[-1]
        if tag in ("polyline", "path", "line", "rect", "polygon") and stroke in ("#ff0000", "#0000ff"):
            counts[stroke] = counts.get(stroke, 0) + 1
            text = element.get("points") or element.get("d") or ""
            coords.extend(float(v) for v in re.findall(r"-?\d+(?:\.\d+)?(?:e-?\d+)?", text))
        for child in element:
            walk(child, stroke)
    walk(ET.parse(path).getroot(), None)
    return counts, coords

for path in sys.argv[1:]:
    counts, coords = curves(path)
    for stroke in ("#ff0000", "#0000ff"):
        assert 1 <= counts.get(stroke, 0) <= 20, f"{path}: {counts}"
    fractional = sum(1 for v in coords if v != int(v)) / len(coords)
    assert fractional >= 0.5, f"{path}: {fractional:.2f} of the coordinates fractional"
one, thousand = (os.path.getsize(p) for p in sys.argv[1:])
assert thousand <= 1.1 * one, f"{one} bytes after one press, {thousand} after 1000"
EOF

# The window at a device pixel ratio of 2: where the function's vertical runs of red pixels
# begin, by row parity. With vertices on whole logical pixels (two device pixels) most runs begin
# on rows of one parity; on device pixels, on both alike.
start_x
QT_SCALE_FACTOR=2 start_program "$program" scaled.log
type_into "$id" Return
settled_shot "$id" "$E2E_TMP/scaled.png"
convert "$E2E_TMP/scaled.png" -alpha off -depth 8 rgb:"$E2E_TMP/scaled.rgb"
python3 - "$E2E_TMP/scaled.rgb" "$(identify -format '%w %h' "$E2E_TMP/scaled.png")" <<'EOF' || fail "the curve is not on the device pixel grid"
import sys
data = open(sys.argv[1], "rb").read()
width, height = map(int, sys.argv[2].split())
starts = [0, 0]
for x in range(width):
    previous = False
    for y in range(height):
        i = 3 * (y * width + x)
        red = data[i:i + 3] == b"\xff\x00\x00"
        if red and not previous:
            starts[y % 2] += 1
        previous = red
assert sum(starts) > 500, f"no curve: {starts}"
assert min(starts) >= 0.6 * max(starts), f"runs begin on even/odd rows: {starts}"
EOF
