#!/usr/bin/env bash
# derivplot's window against its peers, measured in turns on one core of the same machine: RUNS
# rounds of `click_latency --presses PRESSES`, then `--stock` (QCustomPlot's graphs fed one
# merged batch a press, as its documentation has it), then `--bare` (plain Qt widgets: the floor),
# each pinned with taskset to core CORE. Prints the median of each figure for each, and the
# ratios of derivplot's medians to the stock and bare ones, and of its press 1000 to its press 2.
# Start-up is given twice: from main() to the first frame (`startup`), and from the exec of the
# program, its loading included (`exec_startup`, through `click_latency --from-exec`).
# Single runs on a shared machine vary by up to 2x; the medians of alternating runs much less.
#
#   bench/side_by_side.sh [CLICK_LATENCY] [RUNS] [PRESSES]
#       defaults: build/release/bench/click_latency, 5, 1000; CORE: the environment, else the
#       last core this shell may run on
set -euo pipefail
bin=${1:-build/release/bench/click_latency}
runs=${2:-5}
presses=${3:-1000}
[ -x "$bin" ] || { echo "side_by_side: no $bin (build the release preset first)" >&2; exit 2; }
core=${CORE:-$(taskset -cp $$ | sed 's/.*[,:-] *//')}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# One run of one peer, its figures appended to $out/<peer> as "<figure> <value>" lines.
run() {
    local peer=$1
    shift
    taskset -c "$core" "$bin" --presses "$presses" --from-exec "$@" 2>/dev/null |
        awk '$1 == "startup_ms" { print "startup", $2 } $1 == "exec_startup_ms" { print "exec_startup", $2 }
             $1 == "press" { print "press_" $2, $4 }' >>"$out/$peer"
}

for _ in $(seq "$runs"); do
    run derivplot
    run stock --stock
    run bare --bare
done

# Median of each figure of a peer, as "<figure> <median>" lines.
medians() {
    awk '{ v[$1] = v[$1] " " $2 } END { for (f in v) print f, v[f] }' "$out/$1" |
        while read -r figure values; do
            printf '%s %s\n' "$figure" "$(printf '%s\n' $values | sort -g |
                awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')"
        done
}
medians derivplot >"$out/derivplot.med"
medians stock >"$out/stock.med"
medians bare >"$out/bare.med"

echo "medians of $runs alternating runs of $presses presses, on core $core (ms)"
awk -v presses="$presses" '
    FILENAME ~ /derivplot.med$/ { ours[$1] = $2 }
    FILENAME ~ /stock.med$/ { stock[$1] = $2 }
    FILENAME ~ /bare.med$/ { bare[$1] = $2 }
    function cell(a, f) { return (f in a) ? sprintf("%13.3f", a[f]) : sprintf("%13s", "-") }
    function ratio(a, b, f) {
        return (f in a && f in b && b[f] > 0) ? sprintf("%13.2f", a[f] / b[f]) : sprintf("%13s", "-")
    }
    END {
        n = split("exec_startup startup press_1 press_2 press_10 press_100 press_300 press_1000", order, " ")
        found = 0
        for (i = 1; i <= n; ++i) if (order[i] == "press_" presses) found = 1
        if (!found && (("press_" presses) in ours)) order[++n] = "press_" presses
        printf "%-12s", ""
        for (i = 1; i <= n; ++i) printf "%13s", order[i]
        printf "\n%-12s", "derivplot"
        for (i = 1; i <= n; ++i) printf "%s", cell(ours, order[i])
        printf "\n%-12s", "stock"
        for (i = 1; i <= n; ++i) printf "%s", cell(stock, order[i])
        printf "\n%-12s", "bare"
        for (i = 1; i <= n; ++i) printf "%s", cell(bare, order[i])
        printf "\n%-12s", "/stock"
        for (i = 1; i <= n; ++i) printf "%s", ratio(ours, stock, order[i])
        printf "\n%-12s", "/bare"
        for (i = 1; i <= n; ++i) printf "%s", ratio(ours, bare, order[i])
        printf "\n"
        if (("press_1000" in ours) && ("press_2" in ours) && ours["press_2"] > 0) {
            printf "derivplot press 1000 / press 2: %.2f\n", ours["press_1000"] / ours["press_2"]
        }
    }' "$out/derivplot.med" "$out/stock.med" "$out/bare.med"
