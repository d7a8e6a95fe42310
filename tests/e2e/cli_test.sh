#!/usr/bin/env bash
# The built program's command line with no display at all (DISPLAY, WAYLAND_DISPLAY,
# QT_QPA_PLATFORM and XDG_RUNTIME_DIR unset): --export writes PNG, SVG, PDF and CSV files of what
# was asked, silently and with status 0; the CSV's numbers agree with an independent evaluation
# of the two curves; bad command lines exit 2 and write nothing; files that cannot be written
# exit 1, name the path and the reason, and leave nothing behind.
source "$(dirname "$0")/lib.sh"
program=$1
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_RUNTIME_DIR
out=$E2E_TMP/out
mkdir "$out"

# Runs the program; sets $status, and leaves what it printed in $E2E_TMP/stdout and stderr.
run() {
    status=0
    "$program" "$@" >"$E2E_TMP/stdout" 2>"$E2E_TMP/stderr" || status=$?
}

# Fails unless the last run exited with status $1 and printed nothing.
expect_silent() {
    [ "$status" -eq "$1" ] || fail "exit status $status, expected $1: $(cat "$E2E_TMP/stderr")"
    [ ! -s "$E2E_TMP/stdout" ] || fail "printed on stdout: $(cat "$E2E_TMP/stdout")"
    [ ! -s "$E2E_TMP/stderr" ] || fail "printed on stderr: $(cat "$E2E_TMP/stderr")"
}

# Fails unless the last run exited with status $1 and printed exactly the line $2 on stderr.
expect_error() {
    [ "$status" -eq "$1" ] || fail "exit status $status, expected $1 (stderr: $(cat "$E2E_TMP/stderr"))"
    [ ! -s "$E2E_TMP/stdout" ] || fail "printed on stdout: $(cat "$E2E_TMP/stdout")"
    [ "$(cat "$E2E_TMP/stderr")" = "$2" ] || fail "stderr: '$(cat "$E2E_TMP/stderr")', expected '$2'"
}

listing() {
    (cd "$out" && find . | sort)
}

# PNG: the stored chart size, the curves drawn after one press.
run --export "$out/chart.png"
expect_silent 0
file "$out/chart.png" | grep -q 'PNG image data, 689 x 385' || fail "chart.png: $(file "$out/chart.png")"
[ "$(count_colour "$out/chart.png" FF0000)" -gt 600 ] || fail "no red curve in chart.png"
[ "$(count_colour "$out/chart.png" 0000FF)" -gt 600 ] || fail "no blue curve in chart.png"

run --export "$out/small.PNG" --size 320x200 --presses 3
expect_silent 0
file "$out/small.PNG" | grep -q 'PNG image data, 320 x 200' || fail "small.PNG: $(file "$out/small.PNG")"

# SVG: its root states the requested size in pixels.
run --export "$out/chart.svg" --size 800x500
expect_silent 0
file "$out/chart.svg" | grep -q 'SVG' || fail "chart.svg: $(file "$out/chart.svg")"
grep -q '<svg width="800" height="500"' "$out/chart.svg" || fail "chart.svg: $(grep -m1 '<svg' "$out/chart.svg")"
grep -q 'viewBox="0 0 800 500"' "$out/chart.svg" || fail "chart.svg has no 800 x 500 view box"

# PDF: one page of 689 x 385 points.
run --export "$out/chart.pdf"
expect_silent 0
[ "$(head -c 5 "$out/chart.pdf")" = "%PDF-" ] || fail "chart.pdf does not start with %PDF-"
grep -Eaq '/MediaBox \[0 0 689(\.0+)? 385(\.0+)?\]' "$out/chart.pdf" || fail "chart.pdf: $(grep -a -m1 MediaBox "$out/chart.pdf")"

# CSV after N presses: 629 samples, each abscissa N times, checked against Python's evaluation
# of e^sin(2x) and 2 cos(2x) e^sin(2x) to within 1e-15 relative.
check_csv() {
    python3 - "$1" "$2" <<'EOF'
import csv, math, sys
path, presses = sys.argv[1], int(sys.argv[2])
rows = list(csv.reader(open(path, newline="")))
assert rows[0] == ["x", "y", "dy"], rows[0]
data = [[float(v) for v in row] for row in rows[1:]]
assert len(data) == 629 * presses, f"{len(data)} data rows"
xs = [row[0] for row in data]
distinct = xs[::presses]
for i, x in enumerate(distinct):
    assert xs[i * presses:(i + 1) * presses] == [x] * presses, f"x = {x} not {presses} times"
assert all(a < b for a, b in zip(distinct, distinct[1:])), "abscissae not ascending"
assert distinct[0] == -math.pi, distinct[0]
assert math.pi - 0.01 < distinct[-1] <= math.pi, distinct[-1]
assert all(abs(b - a - 0.01) < 1e-12 for a, b in zip(distinct, distinct[1:])), "step is not 0.01"
for x, y, dy in data:
    fy = math.exp(math.sin(2 * x))
    fdy = 2 * math.cos(2 * x) * fy
    for got, want in ((y, fy), (dy, fdy)):
        assert abs(got - want) <= 1e-15 * abs(want), f"x = {x!r}: {got!r} against {want!r}"
for line in open(path):
    for field in line.strip().split(",")[0:3]:
        if field[0] in "-0123456789":
            digits = field.lstrip("-").split("e")[0].replace(".", "").lstrip("0")
            assert len(digits) <= 17, f"{field} has more than 17 significant digits"
EOF
}
run --export "$out/samples.csv"
expect_silent 0
check_csv "$out/samples.csv" 1 || fail "samples.csv after one press"
run --export "$out/twice.csv" --presses 2
expect_silent 0
[ "$(wc -l <"$out/twice.csv")" -eq 1259 ] || fail "twice.csv: $(wc -l <"$out/twice.csv") lines, expected a header and 1,258 rows"
check_csv "$out/twice.csv" 2 || fail "twice.csv after two presses"

# Help and version print on stdout and exit 0.
run --help
[ "$status" -eq 0 ] && [ ! -s "$E2E_TMP/stderr" ] || fail "--help: status $status"
grep -q '^Exit status:' "$E2E_TMP/stdout" || fail "--help lists no exit statuses"
run --version
[ "$status" -eq 0 ] && grep -qx 'derivplot [0-9.]*' "$E2E_TMP/stdout" || fail "--version: $(cat "$E2E_TMP/stdout")"

# Bad command lines: status 2, one line, nothing written.
before=$(listing)
while IFS='|' read -r expected arguments; do
    # shellcheck disable=SC2086
    run $arguments
    expect_error 2 "derivplot: $expected"
done <<EOF
unknown option "--bogus" (see --help)|--bogus --export $out/bad1.png
unexpected argument "$out/bad2.png"|$out/bad2.png
--presses needs --export|--presses 2
--size needs --export|--size 100x100
missing value after "--export"|--export
--export: unknown extension ".bmp" (use .png, .svg, .pdf or .csv)|--export $out/bad3.bmp
--presses: "0" is not a whole number from 1 to 1000|--export $out/bad4.png --presses 0
--presses: "-1" is not a whole number from 1 to 1000|--export $out/bad5.png --presses=-1
--presses: "many" is not a whole number from 1 to 1000|--export $out/bad6.csv --presses many
--presses: "1001" is not a whole number from 1 to 1000|--export $out/bad7.csv --presses 1001
--size: "10x10" is not WIDTHxHEIGHT with each side from 16 to 8192|--export $out/bad8.png --size 10x10
--size: "640" is not WIDTHxHEIGHT with each side from 16 to 8192|--export $out/bad9.svg --size 640
EOF
[ "$(listing)" = "$before" ] || fail "a bad command line wrote something"

# Files that cannot be written: status 1, the path and the reason, nothing left behind.
mkdir "$out/folder.png"
before=$(listing)
run --export "$out/missing/chart.png"
expect_error 1 "derivplot: cannot write \"$out/missing/chart.png\": the folder \"$out/missing\" does not exist"
run --export "$out/folder.png"
expect_error 1 "derivplot: cannot write \"$out/folder.png\": it is a folder"
run --export "$out/samples.csv/chart.svg"
expect_error 1 "derivplot: cannot write \"$out/samples.csv/chart.svg\": \"$out/samples.csv\" is not a folder"
if [ "$(id -u)" -ne 0 ]; then
    mkdir "$out/locked" && chmod 555 "$out/locked"
    before=$(listing)
    run --export "$out/locked/chart.csv"
    expect_error 1 "derivplot: cannot write \"$out/locked/chart.csv\": the folder \"$out/locked\" is not writable"
fi
[ "$(listing)" = "$before" ] || fail "a failed export left something behind"

echo "command-line test passed"
