#!/usr/bin/env bash
# Fuzzes one libFuzzer program for $FUZZ_SECONDS seconds (default 30).
#
#   run-fuzzer.sh <program> <work folder> <seed file or folder>... -- <libFuzzer flag>...
#
# The seeds are copied into <work folder>/corpus, which then grows with what
# the run finds; anything that fails lands in <work folder>/artifacts. The run
# fails (non-zero exit) on a crash, a leak, a sanitizer report, an input that
# takes longer than 10 s or more memory than 4 GiB.
set -euo pipefail

program=$1
work=$2
shift 2
seeds=()
while [[ $# -gt 0 && $1 != -- ]]; do
  seeds+=("$1")
  shift
done
[[ $# -gt 0 ]] && shift

mkdir -p "$work/corpus" "$work/artifacts"
for seed in "${seeds[@]}"; do
  if [[ -d $seed ]]; then
    find "$seed" -maxdepth 1 -type f -exec cp -f {} "$work/corpus/" \;
  else
    cp -f "$seed" "$work/corpus/"
  fi
done

exec "$program" \
  -max_total_time="${FUZZ_SECONDS:-30}" \
  -timeout=10 \
  -rss_limit_mb=4096 \
  -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" \
  "$@" \
  "$work/corpus"
