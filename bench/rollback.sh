#!/usr/bin/env bash
# What the rollback record costs: a silent update (no backup archive) of the installer benchmark's ~97 MB,
# 475-file product, with the record and without it, in paired rounds under Wine, the order alternating, each
# in a fresh prefix; every file's bytes checked after each update. Writes the table to out/bench-rollback.md.
# Usage: bench/rollback.sh [ROUNDS]   (default 5; VORN_BENCH_DIR for the work folder)
# Builds the product and Setup.exe as bench/installer.sh does (VORN_BENCH_REUSE=1 there keeps them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-5}
work=${VORN_BENCH_DIR:-$root/build/bench-installer}
mkdir -p "$work" "$root/out"

# shellcheck source=bench/installer_payload.sh
source "$root/bench/installer_payload.sh" SetupStubWithoutRollback
mkdir -p "$work/rollback/with" "$work/rollback/without"
# The same packages in both: only the program differs.
"$vornpack" release --stub "$root/build/win64/app/SetupStub.exe" --setup "$work/setup" --product "$work/product" \
  -o "$work/rollback/with/Setup.exe" >/dev/null
"$vornpack" release --stub "$root/build/win64/bench/SetupStubWithoutRollback.exe" --setup "$work/setup" \
  --product "$work/product" -o "$work/rollback/without/Setup.exe" >/dev/null

results=$work/rollback/results.txt
: >"$results"
run() {
  "$root/tests/wine/wine-run.sh" --template "$work/wine-template" --timeout 900 \
    bash "$root/bench/rollback_round.sh" "$1" "$work/rollback/with/Setup.exe" "$work/rollback/$1/Setup.exe" \
    "$work/product" "$results" "$2" ||
    echo "rollback.sh: round $2 $1 the record failed" >&2
}
"$root/tests/wine/wine-run.sh" --template "$work/wine-template" --boot
for round in $(seq "$rounds"); do
  if [ $((round % 2)) = 1 ]; then run with "$round"; run without "$round"; else run without "$round"; run with "$round"; fi
done

python3 - "$results" "$(du -sb "$work/product" | cut -f1)" "$(find "$work/product" -type f | wc -l)" \
  >"$root/out/bench-rollback.md" <<'PY'
import statistics, sys
results, payload, files = sys.argv[1:]
runs = [dict(kv.split("=", 1) for kv in line.split()) for line in open(results) if line.strip()]
def med(which, key):
    values = [float(r[key]) for r in runs if r["which"] == which and r["code"] == "0"]
    return statistics.median(values) if values else float("nan")
bad = [r for r in runs if r["verified"] != "yes" or r["code"] != "0"]
print("# What the rollback record costs\n")
print(f"A silent update without a backup archive of {int(payload) / 1e6:.1f} MB in {files} files; "
      f"{sum(r['which'] == 'with' for r in runs)} paired rounds, order alternating, each in a fresh copy of a booted "
      f"Wine prefix; medians. Every file checked after every update: "
      f"{'all in place' if not bad else 'FAILED in ' + str(len(bad)) + ' runs'}.\n")
print("| figure | with the record | without | cost |\n|---|---|---|---|")
for name, key in (("update, start until every process ended (s)", "wall"), ("Setup.exe's lifetime (s)", "lifetime")):
    a, b = med("with", key), med("without", key)
    print(f"| {name} | {a:.2f} | {b:.2f} | {(a / b - 1) * 100 if b else float('nan'):+.1f} % |")
print("\nRuns:\n")
for r in runs:
    print("    " + " ".join(f"{k}={v}" for k, v in r.items()))
PY
cat "$root/out/bench-rollback.md"
