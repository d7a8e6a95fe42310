#!/usr/bin/env bash
# Exported SVG and PDF files as other programs read them: the SVG is well-formed XML with a
# <title> (the chart's title lines) and a <desc> naming the program and its version, and its text
# names the face, the Windows face it stands in for and a generic family; the PDF passes qpdf's
# structure check and pdfinfo reads its Title, Subject and Creator.
source "$(dirname "$0")/lib.sh"
program=$1

for tool in pdfinfo qpdf; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
version=$("$program" --version)
title='Графики функции y=e^sin(2x) и ее производной'

# $1: the SVG; $2: the font-family lists its text may name, separated by "|".
check_svg() {
    python3 - "$1" "$title" "$version" "$2" <<'EOF'
import sys, xml.etree.ElementTree as ET
path, title, version, families = sys.argv[1:]
ns = "{http://www.w3.org/2000/svg}"
root = ET.parse(path).getroot()
assert root.findtext(ns + "title") == title, root.findtext(ns + "title")
desc = root.findtext(ns + "desc")
assert desc.endswith(" — " + version), desc
assert "y=e^sin(2x)" in desc, desc
named = {e.get("font-family") for e in root.iter(ns + "text")}
assert named, "no text"
assert named <= set(families.split("|")), named
EOF
}

"$program" --export "$E2E_TMP/chart.svg" || fail "the SVG export failed"
check_svg "$E2E_TMP/chart.svg" '"Liberation Sans", Arial, sans-serif' || fail "SVG: see above"

"$program" --export "$E2E_TMP/chart.pdf" || fail "the PDF export failed"
qpdf --check "$E2E_TMP/chart.pdf" >"$E2E_TMP/qpdf.log" 2>&1 || fail "qpdf: $(cat "$E2E_TMP/qpdf.log")"
grep -qi 'warning' "$E2E_TMP/qpdf.log" && fail "qpdf warns: $(cat "$E2E_TMP/qpdf.log")"
pdfinfo "$E2E_TMP/chart.pdf" >"$E2E_TMP/info.txt" 2>&1 || fail "pdfinfo: $(cat "$E2E_TMP/info.txt")"
field() { sed -n "s/^$1: *//p" "$E2E_TMP/info.txt"; }
[ "$(field Title)" = "$title" ] || fail "PDF Title is '$(field Title)'"
[ "$(field Creator)" = "$version" ] || fail "PDF Creator is '$(field Creator)'"
[[ "$(field Subject)" == *"y=e^sin(2x)"*" — $version" ]] || fail "PDF Subject is '$(field Subject)'"
[ "$(field Pages)" = "1" ] || fail "PDF pages: $(field Pages)"

echo "document test passed"
