#!/usr/bin/env bash
# The long fuzzing run: every libFuzzer target for FUZZ_MINUTES minutes (10 by default), one after the
# other, each starting from its corpus in tests/fixtures/fuzz/<name>/. What a run discovers that adds
# coverage is merged back into that corpus (minimised by libFuzzer, so the folder keeps only what counts),
# and the seeds of the next run and of scripts/test.sh's short runs grow with it. A crash stops nothing:
# its input is kept in build/fuzz/findings/<name>/ and listed at the end, to become a test.
# Writes a table (target, executions, executions per second, coverage, features, corpus, findings) to
# out/fuzz.md.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
minutes=${FUZZ_MINUTES:-10}
work=$root/build/fuzz/long
findings=$root/build/fuzz/findings
mkdir -p "$root/out" "$work" "$findings"

cmake --preset fuzz >/dev/null && cmake --build --preset fuzz >/dev/null || { echo "cannot build the fuzz preset" >&2; exit 1; }

table=$root/out/fuzz.md
{
  echo "Fuzzing, $minutes minutes per target, $(date -u +%Y-%m-%d) on $(nproc) cores."
  echo
  echo "| target | executions | exec/s | coverage (cov) | features (ft) | corpus before -> after | findings |"
  echo "|---|---|---|---|---|---|---|"
} >"$table"

failed=0
for target in "$root"/build/fuzz/fuzz/*_fuzzer; do
  [ -x "$target" ] || continue
  name=$(basename "$target" _fuzzer)
  kept=$root/tests/fixtures/fuzz/$name
  scratch=$work/$name
  mkdir -p "$kept" "$findings/$name"
  rm -rf "$scratch" && mkdir -p "$scratch"
  cp -r "$kept"/. "$scratch"/
  before=$(find "$kept" -type f | wc -l)
  log=$work/$name.log
  echo "== $name: $minutes min"
  "$target" -max_total_time=$((minutes * 60)) -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    -fork=1 -ignore_crashes=1 -artifact_prefix="$findings/$name/" "$scratch" >"$log" 2>&1
  # Keep only what adds coverage to the corpus that is checked in.
  "$target" -merge=1 -rss_limit_mb=2048 -timeout=10 "$kept" "$scratch" >"$work/$name.merge.log" 2>&1
  after=$(find "$kept" -type f | wc -l)
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
  execs=$(sed -nE 's/^#([0-9]+).*/\1/p' <<<"$last")
  cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$last")
  ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$last")
  rate=$(awk -v e="${execs:-0}" -v s=$((minutes * 60)) 'BEGIN { printf "%d", e / s }')
  crashes=$(find "$findings/$name" -type f | wc -l)
  [ "$crashes" -eq 0 ] || failed=1
  echo "| $name | ${execs:-?} | $rate | ${cov:-?} | ${ft:-?} | $before -> $after | $crashes |" >>"$table"
  echo "$name: ${execs:-?} executions, cov ${cov:-?}, ft ${ft:-?}, corpus $before -> $after, findings $crashes"
done
cat "$table"
[ $failed -eq 0 ] || echo "findings are in $findings: each becomes a test before it is fixed"
exit $failed
