#!/usr/bin/env bash
# Package benchmarks, natively, in one run: package build (levels 4 and 7) and package read against xz
# with the same LZMA parameters, the peak memory of reading, and CRC-32 against memcpy (Google Benchmark).
# Builds what it needs in build/bench; the ~100 MB sample payload is generated there, the same bytes
# every time. Takes a few minutes, mostly level 7.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${VORN_BENCH_DIR:-$root/build/bench}
data=$out/bench-data
runs=${VORN_BENCH_RUNS:-3}

cmake --preset native -B "$out" >/dev/null
cmake --build "$out" --target package_bench crc_bench >/dev/null
pb=$out/bench/package_bench
mkdir -p "$data"
if [ ! -f "$data/payload.done" ]; then
  rm -rf "$data/payload"
  "$pb" payload "$data/payload" 100000000 >/dev/null
  touch "$data/payload.done"
fi

value() { sed -n "s/^$1=//p" "$2"; }
# Elapsed seconds of a command (its stdout is discarded), best of $runs.
best_time() {
  local best=""
  for _ in $(seq "$runs"); do
    /usr/bin/time -f '%e' -o "$data/time.txt" "$@" >/dev/null 2>&1 || true
    local t
    t=$(tail -n 1 "$data/time.txt")
    best=$(awk -v a="$t" -v b="$best" 'BEGIN { print (b == "" || a < b) ? a : b }')
  done
  echo "$best"
}
mb_s() { awk -v b="$1" -v s="$2" 'BEGIN { printf "%.1f", b / s / 1e6 }'; }

declare -A xz_params=(
  [4]="lc=3,lp=0,pb=2,dict=4MiB,mode=fast,nice=32,mf=hc4,depth=16"
  [7]="lc=3,lp=0,pb=2,dict=64MiB,mode=normal,nice=64,mf=bt4,depth=48"
)
echo "== Package build ($(du -sb "$data/payload" | cut -f1) bytes of payload)"
printf '%-8s %-10s %10s %14s %8s\n' level tool seconds bytes ratio
for level in 4 7; do
  "$pb" build "$data/payload" "$data/level$level.pkg" "$level" "$data/inner.bin" >"$data/build$level.txt"
  inner=$(value inner "$data/build$level.txt")
  size=$(value bytes "$data/build$level.txt")
  printf '%-8s %-10s %10s %14s %8.3f\n' "$level" vornpack "$(value seconds "$data/build$level.txt")" "$size" \
    "$(awk -v a="$size" -v b="$inner" 'BEGIN { print a / b }')"
  /usr/bin/time -f '%e' -o "$data/time.txt" \
    xz --format=raw --lzma1="${xz_params[$level]}" -T1 -c "$data/inner.bin" >"$data/inner$level.xz"
  size=$(stat -c %s "$data/inner$level.xz")
  printf '%-8s %-10s %10s %14s %8.3f\n' "$level" xz "$(tail -n 1 "$data/time.txt")" "$size" \
    "$(awk -v a="$size" -v b="$inner" 'BEGIN { print a / b }')"
done

echo "== Package read, level 4 (decode + unscramble + CRC + table), best of $runs"
"$pb" read "$data/level4.pkg" "$runs" >"$data/read.txt"
ours=$(value seconds "$data/read.txt")
inner=$(value inner "$data/read.txt")
"$pb" raw "$data/level4.pkg" "$data/body.raw"
xz_read=(xz --format=raw --lzma1=lc=3,lp=0,pb=2,dict=4MiB -d -c "$data/body.raw")
# The body has no end marker: xz reports the missing marker only after it has written everything.
decoded=$("${xz_read[@]}" 2>/dev/null | wc -c || true)
[ "$decoded" -eq "$inner" ] || echo "warning: xz decoded $decoded of $inner bytes"
theirs=$(best_time "${xz_read[@]}")
printf 'vornpack   %8s s  %8s MB/s\n' "$ours" "$(mb_s "$inner" "$ours")"
printf 'xz -d      %8s s  %8s MB/s\n' "$theirs" "$(mb_s "$inner" "$theirs")"
printf 'ratio      %8.2f (target >= 0.9)\n' "$(awk -v a="$theirs" -v b="$ours" 'BEGIN { print a / b }')"

peak=$(value peak_rss_kib "$data/read.txt")
bound=$(((inner + 4 * 1048576 + 16 * 1048576) / 1024))
echo "== Peak memory of reading"
printf 'peak %d KiB, bound inner + dictionary + 16 MiB = %d KiB (%.2f of the bound)\n' "$peak" "$bound" \
  "$(awk -v a="$peak" -v b="$bound" 'BEGIN { print a / b }')"

echo "== CRC-32 vs memcpy (Google Benchmark)"
"$out/bench/crc_bench" --benchmark_format=csv 2>/dev/null >"$data/crc.csv"
awk -F, '/^"BM_/ { gsub(/"/, "", $1); split($1, n, "/"); rate[n[1] "/" n[2]] = $6; sizes[n[2]] = 1 }
  END {
    for (s in sizes) printf "%8d KiB  crc %7.2f GB/s  memcpy %7.2f GB/s  ratio %.2f (target >= 0.25)\n",
      s / 1024, rate["BM_CRC32/" s] / 1e9, rate["BM_Memcpy/" s] / 1e9, rate["BM_CRC32/" s] / rate["BM_Memcpy/" s]
  }' "$data/crc.csv" | sort -n
