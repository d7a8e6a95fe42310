#!/usr/bin/env bash
# derivplot's window against its peers, measured in turns on one core of the same machine: RUNS
# rounds of `click_latency --presses PRESSES --pause PAUSE`, then `--stock` (QCustomPlot's graphs
# fed one merged batch a press, as its documentation has it), then `--bare` (plain Qt widgets:
# the floor), each pinned with taskset to core CORE. Prints the median of each figure for each,
# the ratios of derivplot's medians to the stock and bare ones, and those of its press 1000 and
# its press PRESSES to its press 2. Start-up is given twice: from main() to the first frame
# (`startup`), and from the exec of the program, its loading included (`exec_startup`, through
# `click_latency --from-exec`).
# The pause, 300 ms unless PAUSE says otherwise, runs the event loop between the first frame and
# press 1, as a user's reach for the button does.
#
# With INTERACT=1, derivplot and the stock peer also run the interaction phase after the presses
# (`--interact`: wheel zoom, pan, Ctrl+0, hover, resize), and a second table gives, for each
# step, the median and the largest of all its frames over all rounds, and derivplot's ratio of
# medians to stock's. The stock peer's presses grow with the points it holds: it runs only up to
# STOCK_MAX presses (3000 unless set), so that PRESSES=10000 times derivplot (and bare Qt) alone.
# Single runs on a shared machine vary by up to 2x; the medians of alternating runs much less.
#
#   [CORE=N] [PAUSE=MS] [INTERACT=1] [STOCK_MAX=N] bench/side_by_side.sh [CLICK_LATENCY] [RUNS] [PRESSES]
#       defaults: build/release/bench/click_latency, 5, 1000; CORE: the last core this shell may
#       run on
set -euo pipefail
bin=${1:-build/release/bench/click_latency}
runs=${2:-5}
presses=${3:-1000}
pause=${PAUSE:-300}
interact=${INTERACT:-0}
stock_max=${STOCK_MAX:-3000}
[ -x "$bin" ] || { echo "side_by_side: no $bin (build the release preset first)" >&2; exit 2; }
core=${CORE:-$(taskset -cp $$ | sed 's/.*[,:-] *//')}
peers="derivplot stock bare"
[ "$presses" -le "$stock_max" ] || peers="derivplot bare"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# One run of one peer, its figures appended to $out/<peer> as "<figure> <value>" lines; the
# frames of the interaction phase as "frame_<step> <ms>".
run() {
    local peer=$1
    local args=()
    case $peer in
    stock) args=(--stock) ;;
    bare) args=(--bare) ;;
    esac
    [ "$interact" = 1 ] && [ "$peer" != bare ] && args+=(--interact)
    taskset -c "$core" "$bin" --presses "$presses" --pause "$pause" --from-exec "${args[@]}" \
        2>"$out/stderr" >"$out/stdout" || {
        echo "side_by_side: $peer failed:" >&2
        cat "$out/stderr" >&2
        exit 1
    }
    awk '$1 == "startup_ms" { print "startup", $2 } $1 == "exec_startup_ms" { print "exec_startup", $2 }
         $1 == "press" { print "press_" $2, $4 } $1 == "frame" { print "frame_" $3, $6 }' \
        "$out/stdout" >>"$out/$peer"
}

for _ in $(seq "$runs"); do
    for peer in $peers; do
        run "$peer"
    done
done

# The median and the largest value of each figure of a peer, as "<figure> <median> <max>" lines.
# shellcheck disable=SC2086 # $values is split into its numbers on purpose
medians() {
    awk '{ v[$1] = v[$1] " " $2 } END { for (f in v) print f, v[f] }' "$out/$1" |
        while read -r figure values; do
            printf '%s %s\n' "$figure" "$(printf '%s\n' $values | sort -g |
                awk '{ v[NR] = $1 } END {
                    print ((NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[NR] }')"
        done
}
for peer in derivplot stock bare; do
    touch "$out/$peer"
    medians "$peer" >"$out/$peer.med"
done

echo "medians of $runs alternating runs of $presses presses after a $pause ms pause, on core $core (ms)"
[ "$presses" -le "$stock_max" ] || echo "(stock not run: more than STOCK_MAX=$stock_max presses)"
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
        if (!("press_2" in ours) || ours["press_2"] <= 0) exit
        split("1000 " presses, flat, " ")
        for (i = 1; i <= 2; ++i) {
            if (("press_" flat[i]) in ours && (i == 1 || flat[2] != 1000)) {
                printf "derivplot press %d / press 2: %.2f\n", flat[i], ours["press_" flat[i]] / ours["press_2"]
            }
        }
    }' "$out/derivplot.med" "$out/stock.med" "$out/bare.med"

[ "$interact" = 1 ] || exit 0
echo
echo "interaction frames after $presses presses: median and largest of all frames of $runs runs (ms)"
awk '
    FILENAME ~ /derivplot.med$/ { ours[$1] = $2; oursMax[$1] = $3 }
    FILENAME ~ /stock.med$/ { stock[$1] = $2; stockMax[$1] = $3 }
    function cell(a, f) { return (f in a) ? sprintf("%10.3f", a[f]) : sprintf("%10s", "-") }
    END {
        n = split("zoom pan reset hover resize", steps, " ")
        printf "%-8s%10s%10s%10s%10s%10s\n", "step", "ours", "ours max", "stock", "stock max", "/stock"
        for (i = 1; i <= n; ++i) {
            f = "frame_" steps[i]
            r = (f in ours && f in stock && stock[f] > 0) ? sprintf("%10.2f", ours[f] / stock[f]) : sprintf("%10s", "-")
            printf "%-8s%s%s%s%s%s\n", steps[i], cell(ours, f), cell(oursMax, f), cell(stock, f), cell(stockMax, f), r
        }
    }' "$out/derivplot.med" "$out/stock.med"
