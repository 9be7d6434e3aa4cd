#!/usr/bin/env bash
# The zip writer against Info-ZIP's `zip -6 -r` on the ~100 MB sample payload of bench/run.sh (the same
# bytes, generated once in build/bench): processor time (user + system) of the best of $runs runs, MB/s,
# archive sizes and the two ratios. Goals: at least 0.9x zip's speed, at most 1.02x its size.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${VORN_BENCH_DIR:-$root/build/bench}
data=$out/bench-data
runs=${VORN_BENCH_RUNS:-3}
payload_version=2  # as in bench/run.sh, which shares the payload

cmake --preset native -B "$out" >/dev/null
cmake --build "$out" --target package_bench zip_bench >/dev/null
mkdir -p "$data"
if [ "$(cat "$data/payload.done" 2>/dev/null)" != "$payload_version" ]; then
  rm -rf "$data/payload"
  "$out/bench/package_bench" payload "$data/payload" 100000000 >/dev/null
  echo "$payload_version" >"$data/payload.done"
fi

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
# "wall cpu" seconds of a command whose stdout is discarded; the run with the least processor time of $runs.
timed() {
  local n=$1 best_wall="" best_cpu=""
  shift
  for _ in $(seq "$n"); do
    /usr/bin/time -f '%e %U %S' -o "$data/time.txt" "$@" >/dev/null 2>"$data/stderr.txt" ||
      { cat "$data/stderr.txt" >&2; exit 1; }
    read -r wall user sys <<<"$(tail -n 1 "$data/time.txt")"
    local cpu
    cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
    if [ -z "$best_cpu" ] || awk -v a="$cpu" -v b="$best_cpu" 'BEGIN { exit !(a < b) }'; then
      best_wall=$wall best_cpu=$cpu
    fi
  done
  echo "$best_wall $best_cpu"
}

bytes=$(find "$data/payload" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
ours=$data/ours.zip
theirs=$data/zip6.zip
read -r ours_wall ours_cpu <<<"$(timed "$runs" "$out/bench/zip_bench" "$data/payload" "$ours")"
# zip adds to an existing archive, so each run starts without one.
read -r zip_wall zip_cpu <<<"$(timed "$runs" bash -c 'rm -f "$2" && cd "$1" && zip -6 -r -q "$2" .' _ \
  "$data/payload" "$theirs")"
unzip -tq "$ours" >/dev/null || { echo "unzip -t rejects $ours" >&2; exit 1; }

mbs() { awk -v b="$bytes" -v s="$1" 'BEGIN { printf "%.1f", b / s / 1e6 }'; }
echo "== Zip of the payload ($bytes bytes in $(find "$data/payload" -type f | wc -l) files), best of $runs"
printf '%-10s %8s %8s %10s %12s\n' tool wall-s cpu-s "MB/s(cpu)" bytes
printf '%-10s %8s %8s %10s %12s\n' TDUXZip "$ours_wall" "$ours_cpu" "$(mbs "$ours_cpu")" "$(stat -c %s "$ours")"
printf '%-10s %8s %8s %10s %12s\n' "zip -6" "$zip_wall" "$zip_cpu" "$(mbs "$zip_cpu")" "$(stat -c %s "$theirs")"
echo "speed ratio TDUXZip / zip -6: $(ratio "$zip_cpu" "$ours_cpu") (target >= 0.9)"
echo "size ratio TDUXZip / zip -6: $(ratio "$(stat -c %s "$ours")" "$(stat -c %s "$theirs")") (target <= 1.02)"
