#!/usr/bin/env bash
# Package benchmarks, natively, in one run: package build (levels 4 and 7) and package read against xz
# with the same LZMA parameters, the peak memory of reading, and CRC-32 against memcpy (Google Benchmark).
# Builds what it needs in build/bench; the ~100 MB sample payload is generated there, the same bytes
# every time. Times are wall-clock and processor (user + system) seconds; on a shared machine the ratios
# are taken from processor time. Takes several minutes, mostly level 7.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${VORN_BENCH_DIR:-$root/build/bench}
data=$out/bench-data
runs=${VORN_BENCH_RUNS:-3}
payload_version=2  # bump when the payload generator changes

cmake --preset native -B "$out" >/dev/null
cmake --build "$out" --target package_bench crc_bench >/dev/null
pb=$out/bench/package_bench
mkdir -p "$data"
if [ "$(cat "$data/payload.done" 2>/dev/null)" != "$payload_version" ]; then
  rm -rf "$data/payload"
  "$pb" payload "$data/payload" 100000000 >/dev/null
  echo "$payload_version" >"$data/payload.done"
fi

value() { sed -n "s/^$1=//p" "$2"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
# "wall cpu" seconds of a command whose stdout is discarded; the run with the least processor time of $runs.
timed() {
  local n=$1 best_wall="" best_cpu=""
  shift
  for _ in $(seq "$n"); do
    /usr/bin/time -f '%e %U %S' -o "$data/time.txt" "$@" >"$data/stdout.tmp" 2>/dev/null || true
    read -r wall user sys <<<"$(tail -n 1 "$data/time.txt")"
    local cpu
    cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
    if [ -z "$best_cpu" ] || awk -v a="$cpu" -v b="$best_cpu" 'BEGIN { exit !(a < b) }'; then
      best_wall=$wall best_cpu=$cpu
    fi
  done
  echo "$best_wall $best_cpu"
}

declare -A xz_params=(
  [4]="lc=3,lp=0,pb=2,dict=4MiB,mode=fast,nice=32,mf=hc4,depth=16"
  [7]="lc=3,lp=0,pb=2,dict=64MiB,mode=normal,nice=64,mf=bt4,depth=48"
)
echo "== Package build ($(du -sb "$data/payload" | cut -f1) bytes of payload in $(find "$data/payload" -type f | wc -l) files)"
printf '%-6s %-9s %9s %9s %12s %7s\n' level tool wall-s cpu-s bytes ratio
for level in 4 7; do
  "$pb" build "$data/payload" "$data/level$level.pkg" "$level" "$data/inner.bin" >"$data/build$level.txt"
  inner=$(value inner "$data/build$level.txt")
  size=$(value bytes "$data/build$level.txt")
  printf '%-6s %-9s %9s %9s %12s %7s\n' "$level" vornpack "$(value seconds "$data/build$level.txt")" \
    "$(value cpu_seconds "$data/build$level.txt")" "$size" "$(ratio "$size" "$inner")"
  read -r wall cpu <<<"$(timed 1 xz --format=raw --lzma1="${xz_params[$level]}" -T1 -c "$data/inner.bin")"
  size=$(stat -c %s "$data/stdout.tmp")
  printf '%-6s %-9s %9s %9s %12s %7s\n' "$level" xz "$wall" "$cpu" "$size" "$(ratio "$size" "$inner")"
done
rm -f "$data/stdout.tmp"

echo "== Package read, level 4 (decode + unscramble + CRC + table; xz: decode), best of $runs"
"$pb" read "$data/level4.pkg" "$runs" >"$data/read.txt"
inner=$(value inner "$data/read.txt")
ours_cpu=$(value cpu_seconds "$data/read.txt")
"$pb" raw "$data/level4.pkg" "$data/body.raw"
xz_read=(xz --format=raw --lzma1=lc=3,lp=0,pb=2,dict=4MiB -d -c "$data/body.raw")
# The body has no end marker: xz decodes the encoder's final flush as one more byte and then reports the
# missing marker, having written everything.
decoded=$("${xz_read[@]}" 2>/dev/null | wc -c || true)
[ "$decoded" -ge "$inner" ] || echo "warning: xz decoded $decoded of $inner bytes"
read -r xz_wall xz_cpu <<<"$(timed "$runs" "${xz_read[@]}")"
mbs() { awk -v b="$inner" -v s="$1" 'BEGIN { printf "%.1f", b / s / 1e6 }'; }
printf '%-9s %9s %9s %10s\n' tool wall-s cpu-s "MB/s(cpu)"
printf '%-9s %9s %9s %10s\n' vornpack "$(value seconds "$data/read.txt")" "$ours_cpu" "$(mbs "$ours_cpu")"
printf '%-9s %9s %9s %10s\n' "xz -d" "$xz_wall" "$xz_cpu" "$(mbs "$xz_cpu")"
echo "throughput ratio vornpack / xz: $(ratio "$xz_cpu" "$ours_cpu") (target >= 0.9)"

peak=$(value peak_rss_kib "$data/read.txt")
bound=$(((inner + 4 * 1048576 + 16 * 1048576) / 1024))
echo "== Peak memory of reading"
echo "peak $peak KiB; bound inner + dictionary + 16 MiB = $bound KiB ($(ratio "$peak" "$bound") of the bound)"

echo "== CRC-32 vs memcpy on the same buffer (Google Benchmark, wall time)"
"$out/bench/crc_bench" --benchmark_format=csv 2>/dev/null >"$data/crc.csv"
awk -F, '/^"BM_/ { gsub(/"/, "", $1); split($1, n, "/"); rate[n[1] "/" n[2]] = $6; sizes[n[2]] = 1 }
  END {
    for (s in sizes) printf "%6d KiB  crc %6.2f GB/s  memcpy %6.2f GB/s  ratio %.2f (target >= 0.25)\n",
      s / 1024, rate["BM_CRC32/" s] / 1e9, rate["BM_Memcpy/" s] / 1e9, rate["BM_CRC32/" s] / rate["BM_Memcpy/" s]
  }' "$data/crc.csv" | sort -n
