#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time, starting from its committed seed corpus, and
# fails on any finding (libFuzzer's exit status).
#   run_fuzzer.sh FUZZER SEEDS WORKDIR SECONDS RSS_MB [DICTIONARY]
# New interesting inputs go to WORKDIR/corpus (kept between runs in the same build, so later
# runs start further on); the seeds are only read. A finding is written to WORKDIR/artifacts/;
# reproduce it with `FUZZER WORKDIR/artifacts/<file>`.
set -euo pipefail
fuzzer=$1 seeds=$2 work=$3 seconds=$4 rss=$5 dict=${6:-}

mkdir -p "$work/corpus" "$work/artifacts"
args=(
    -max_total_time="$seconds"
    -rss_limit_mb="$rss"
    -timeout=20
    -max_len=8192
    -print_final_stats=1
    -artifact_prefix="$work/artifacts/"
)
[ -n "$dict" ] && args+=(-dict="$dict")
exec "$fuzzer" "${args[@]}" "$work/corpus" "$seeds"
