#!/usr/bin/env bash
# Installation into a staging root (DESTDIR) with prefix /usr: the program in bin/, a valid
# desktop entry (one main category, a Russian name and comment), the icon in the hicolor theme at
# 32x32 (the program's own MAINICON picture), at 16, 48, 64, 128 and 256 (the SVG drawn at each
# size) and as scalable SVG (the same picture), and valid AppStream metainfo that names the desktop
# entry and has a Russian summary.
# The build folder is the program's parent's parent: BUILD/app/derivplot.
source "$(dirname "$0")/lib.sh"
program=$1
build=$(cd "$(dirname "$program")/.." && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
root=$E2E_TMP/root

DESTDIR=$root cmake --install "$build" --prefix /usr --component Runtime >"$E2E_TMP/install.log" ||
    fail "cmake --install: $(cat "$E2E_TMP/install.log")"
usr=$root/usr

# The program, and nothing installed outside /usr.
[ -x "$usr/bin/derivplot" ] || fail "no executable bin/derivplot"
[ "$(ls -A "$root")" = "usr" ] || fail "installed outside /usr: $(ls -A "$root")"
version=$("$usr/bin/derivplot" --version) || fail "the installed program does not run"

# One desktop entry, named after the application id.
entries=("$usr"/share/applications/*.desktop)
[ "${#entries[@]}" -eq 1 ] && [ -f "${entries[0]}" ] || fail "expected one desktop entry: ${entries[*]}"
desktop=${entries[0]}
id=$(basename "$desktop" .desktop)
[[ $id =~ ^[a-z][a-z0-9]*(\.[a-z][a-z0-9_-]*){2,}$ ]] || fail "desktop entry id '$id' is not reverse-DNS"
for line in '[Desktop Entry]' 'Type=Application' 'Name=derivplot' 'Exec=derivplot' \
    'Icon=derivplot' 'StartupWMClass=derivplot' 'Categories=Education;Math;'; do
    grep -qxF "$line" "$desktop" || fail "desktop entry lacks '$line'"
done
# Its name and comment for a Russian desktop.
grep -qx 'Name\[ru\]=.\+' "$desktop" || fail "desktop entry has no Name[ru]"
grep -qx 'Comment\[ru\]=.*производной' "$desktop" || fail "desktop entry has no Russian Comment[ru]"
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is not installed"
# Valid, and without a warning or a hint (two main categories would put it in two menus).
desktop-file-validate "$desktop" >"$E2E_TMP/desktop.log" 2>&1 ||
    fail "desktop-file-validate: $(cat "$E2E_TMP/desktop.log")"
[ ! -s "$E2E_TMP/desktop.log" ] || fail "desktop-file-validate: $(cat "$E2E_TMP/desktop.log")"

# Icons: the 32x32 PNG has MAINICON's pixels; the SVG draws the same picture at any size.
png=$usr/share/icons/hicolor/32x32/apps/derivplot.png
svg=$usr/share/icons/hicolor/scalable/apps/derivplot.svg
file "$png" | grep -q 'PNG image data, 32 x 32' || fail "32x32 icon: $(file "$png")"
[ "$(diff_pixels "$source_dir/app/derivplot.ico" "$png")" = "0" ] ||
    fail "the 32x32 icon differs from the program's MAINICON"
python3 - "$svg" <<'EOF' || fail "scalable icon is not a 32-unit SVG"
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == "{http://www.w3.org/2000/svg}svg", root.tag
assert root.get("viewBox") == "0 0 32 32", root.get("viewBox")
strokes = {e.get("stroke") for e in root.iter()}
assert {"#ff0000", "#0000ff", "#000000"} <= strokes, strokes
EOF
# The other sizes are that picture drawn at each size: close to it scaled from its own size (a
# drawing at the size and a scaled one differ by up to 0.2; an unrelated picture is 0.6 away).
for size in 16 48 64 128 256; do
    sized=$usr/share/icons/hicolor/${size}x$size/apps/derivplot.png
    file "$sized" | grep -q "PNG image data, $size x $size" || fail "${size}x$size icon: $(file "$sized")"
    convert -background none "$svg" -resize "${size}x$size" "$E2E_TMP/svg$size.png"
    distance=$({ compare -metric RMSE "$E2E_TMP/svg$size.png" "$sized" null: 2>&1 || true; } |
        sed 's/.*(\(.*\))/\1/')
    awk -v d="$distance" 'BEGIN { exit !(d < 0.25) }' || fail "the ${size}x$size icon is not the SVG's picture: $distance"
done
# Rendered at 32 x 32 it stays close to the pixel icon (an unrelated picture, or a blank one,
# is about 0.6 away); anti-aliasing alone accounts for about 0.25.
convert -background none "$svg" -resize 32x32 "$E2E_TMP/svg32.png"
distance=$({ compare -metric RMSE "$E2E_TMP/svg32.png" "$png" null: 2>&1 || true; } |
    sed 's/.*(\(.*\))/\1/')
awk -v d="$distance" 'BEGIN { exit !(d < 0.35) }' || fail "scalable icon looks unlike the 32x32 one: $distance"

# AppStream metainfo: valid, and naming this application, its desktop entry and its release.
metainfo=$usr/share/metainfo/$id.metainfo.xml
[ -f "$metainfo" ] || fail "no $id.metainfo.xml"
command -v appstreamcli >/dev/null || fail "appstreamcli is not installed"
appstreamcli validate --no-net "$metainfo" >"$E2E_TMP/appstream.log" 2>&1 ||
    fail "appstreamcli validate: $(cat "$E2E_TMP/appstream.log")"
python3 - "$metainfo" "$id" "${version#derivplot }" <<'EOF' || fail "metainfo content"
import sys, xml.etree.ElementTree as ET
path, app_id, version = sys.argv[1:]
root = ET.parse(path).getroot()
assert root.tag == "component" and root.get("type") == "desktop-application"
assert root.findtext("id") == app_id, root.findtext("id")
assert root.findtext("name") == "derivplot"
assert root.findtext("summary")
russian = [s.text for s in root.findall("summary")
           if s.get("{http://www.w3.org/XML/1998/namespace}lang") == "ru"]
assert russian and "производной" in russian[0], russian
assert root.find("description/p") is not None
assert root.findtext("project_license") == "GPL-3.0-or-later"
launchable = root.find("launchable")
assert launchable.get("type") == "desktop-id" and launchable.text == app_id + ".desktop"
assert root.find("content_rating").get("type").startswith("oars-")
image = root.findtext("screenshots/screenshot/image")
assert image.startswith("https://") and image.endswith("/docs/screenshot.png"), image
assert root.find("releases/release").get("version") == version, "release is not " + version
EOF

echo "install test passed"
