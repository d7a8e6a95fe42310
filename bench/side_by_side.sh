#!/usr/bin/env bash
# Start-up of derivplot's window against the stock QCustomPlot window, measured in turns on the
# same machine: RUNS pairs of `click_latency --presses 1` and `click_latency --presses 1 --stock`,
# then the median start-up of each and their ratio. Short runs on a shared machine vary by a
# quarter or more; the medians of alternating runs do not.
#
#   bench/side_by_side.sh [CLICK_LATENCY] [RUNS]    (defaults: build/release/bench/click_latency, 21)
set -euo pipefail
bin=${1:-build/release/bench/click_latency}
runs=${2:-21}
[ -x "$bin" ] || { echo "side_by_side: no $bin (build the release preset first)" >&2; exit 2; }

startup() {
    "$bin" --presses 1 "$@" 2>/dev/null | awk '$1 == "startup_ms" { print $2 }'
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

ours=()
stock=()
for _ in $(seq "$runs"); do
    ours+=("$(startup)")
    stock+=("$(startup --stock)")
done
a=$(printf '%s\n' "${ours[@]}" | median)
b=$(printf '%s\n' "${stock[@]}" | median)
awk -v a="$a" -v b="$b" -v n="$runs" \
    'BEGIN { printf "startup_ms median of %d: derivplot %.3f stock %.3f ratio %.3f\n", n, a, b, a / b }'
