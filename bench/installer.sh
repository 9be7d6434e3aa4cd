#!/usr/bin/env bash
# The installer benchmark: our Setup.exe against NSIS (makensis, solid LZMA, with an uninstaller) on the same
# deterministic ~97 MB, 475-file product shaped like a media player's install folder. Paired rounds, the
# order alternating, each installer in a fresh copy of a booted Wine prefix: silent install, a check of
# every installed file's bytes, silent uninstall. Writes the table to out/bench.md.
# Usage: bench/installer.sh [ROUNDS]   (default 5; VORN_BENCH_DIR for the work folder, VORN_BENCH_REUSE below)
# Needs the win64 build's SetupStub.exe and sample programs (it builds them) and makensis (installed here).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-5}
work=${VORN_BENCH_DIR:-$root/build/bench-installer}
mkdir -p "$work" "$root/out"

if ! command -v makensis >/dev/null; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends nsis >/dev/null
fi

# Tools, the product and its setup folder.
# shellcheck source=bench/installer_payload.sh
source "$root/bench/installer_payload.sh"
stub=$root/build/win64/app/SetupStub.exe

mkdir -p "$work/ours" "$work/nsis"
# peak_of COMMAND...: runs it (output dropped) and prints its peak resident memory in KiB.
peak_of() {
  python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$@"
}
# VORN_BENCH_REUSE=1 keeps both Setup.exe files (and their build times) of an earlier run of the same inputs.
if [ "${VORN_BENCH_REUSE:-0}" = 1 ] && [ -f "$work/ours/build_kib" ] && [ -f "$work/nsis/build_kib" ]; then
  ours_build=$(cat "$work/ours/build_seconds") nsis_build=$(cat "$work/nsis/build_seconds")
  ours_build_kib=$(cat "$work/ours/build_kib") nsis_build_kib=$(cat "$work/nsis/build_kib")
else
  start=$(date +%s.%N)
  ours_build_kib=$(peak_of "$vornpack" release --stub "$stub" --setup "$work/setup" --product "$work/product" \
    -o "$work/ours/Setup.exe")
  ours_build=$(awk -v a="$(date +%s.%N)" -v b="$start" 'BEGIN { printf "%.2f", a - b }')
  # 64-bit, as ours (this machine's Wine runs only 64-bit programs).
  cat >"$work/nsis/vorn.nsi" <<NSI
Target amd64-unicode
SetCompressor /SOLID lzma
SetCompressorDictSize 64
Name "VORN"
OutFile "$work/nsis/Setup.exe"
InstallDir "C:\\VORN"
RequestExecutionLevel admin
Section
  SetOutPath "\$INSTDIR"
  File /r "$work/product/*"
  WriteUninstaller "\$INSTDIR\\Uninstall.exe"
SectionEnd
Section "Uninstall"
  RMDir /r "\$INSTDIR"
SectionEnd
NSI
  start=$(date +%s.%N)
  nsis_build_kib=$(peak_of makensis -V1 "$work/nsis/vorn.nsi")
  nsis_build=$(awk -v a="$(date +%s.%N)" -v b="$start" 'BEGIN { printf "%.2f", a - b }')
  echo "$ours_build" >"$work/ours/build_seconds"
  echo "$nsis_build" >"$work/nsis/build_seconds"
  echo "$ours_build_kib" >"$work/ours/build_kib"
  echo "$nsis_build_kib" >"$work/nsis/build_kib"
fi

# Paired rounds; each run in a fresh copy of this benchmark's own booted template.
results=$work/results.txt
: >"$results"
run() {
  "$root/tests/wine/wine-run.sh" --template "$work/wine-template" --timeout 600 \
    bash "$root/bench/installer_round.sh" "$1" "$work/$1/Setup.exe" "$work/product" "$results" "$2" ||
    echo "installer.sh: round $2 of $1 failed" >&2
}
"$root/tests/wine/wine-run.sh" --template "$work/wine-template" --boot
for round in $(seq "$rounds"); do
  if [ $((round % 2)) = 1 ]; then run ours "$round"; run nsis "$round"; else run nsis "$round"; run ours "$round"; fi
done

python3 - "$results" "$work" "$ours_build" "$nsis_build" "$ours_build_kib" "$nsis_build_kib" \
  "$(du -sb "$work/product" | cut -f1)" \
  "$(find "$work/product" -type f | wc -l)" "$(stat -c %s "$stub")" >"$root/out/bench.md" <<'PY'
import os, statistics, sys
results, work, ours_build, nsis_build, ours_build_kib, nsis_build_kib, payload, files, stub = sys.argv[1:]
runs = [dict(kv.split("=", 1) for kv in line.split()) for line in open(results) if line.strip()]
def med(which, key):
    values = [float(r[key]) for r in runs if r["which"] == which and r["code"] == "0"]
    return statistics.median(values) if values else float("nan")
def size(path):
    return os.path.getsize(os.path.join(work, path))
bad = [r for r in runs if r["which"] == "ours" and (r["verified"] != "yes" or r["code"] != "0")]
ours_n = sum(r["which"] == "ours" for r in runs)
print(f"# Installer benchmark: VORN Setup against NSIS\n")
print(f"Payload: {int(payload) / 1e6:.1f} MB in {files} files; {ours_n} paired rounds, order alternating, each run in a "
      f"fresh copy of a booted Wine prefix; medians. Every file of every run of ours was checked byte for byte: "
      f"{'all in place' if not bad else 'FAILED in ' + str(len(bad)) + ' runs'}.\n")
rows = [
    ("silent install, start until every process of the prefix ended (s)", med("ours", "wall"), med("nsis", "wall")),
    ("installer process lifetime (s)", med("ours", "lifetime"), med("nsis", "lifetime")),
    ("peak memory of the installer (MiB)", med("ours", "peak_kib") / 1024, med("nsis", "peak_kib") / 1024),
    ("Setup.exe size (MB)", size("ours/Setup.exe") / 1e6, size("nsis/Setup.exe") / 1e6),
    ("Uninstall.exe size (MB)", med("ours", "uninstaller") / 1e6, med("nsis", "uninstaller") / 1e6),
    ("silent uninstall, until every process ended and the files are gone (s)", med("ours", "uwall"), med("nsis", "uwall")),
    ("uninstaller processes' span: the first uninstaller process, start to end (s)", med("ours", "ulifetime"),
     med("nsis", "ulifetime")),
    ("building Setup.exe (s)", float(ours_build), float(nsis_build)),
    ("peak memory of building it (MiB)", int(ours_build_kib) / 1024, int(nsis_build_kib) / 1024),
    ("first window: our language dialog / NSIS column: Notepad, a trivial window program (s)", med("ours", "first"),
     med("nsis", "first")),
]
print("| figure | ours | NSIS | ratio |\n|---|---|---|---|")
for name, a, b in rows:
    print(f"| {name} | {a:.2f} | {b:.2f} | {a / b if b else float('nan'):.2f} |")
bound = (int(payload) + size("ours/Setup.exe")) / 2**20 + 32
print(f"\nMemory bound (raw payload + compressed payload + 32 MiB): {bound:.0f} MiB. Stub (SetupStub.exe): "
      f"{int(stub) / 1e6:.2f} MB.\n")
print("After the uninstallation ours leaves the product's configuration VORN.ini (user data, removed only on "
      "request); NSIS's script removes the whole folder.\n")
print("Runs:\n")
for r in runs:
    print("    " + " ".join(f"{k}={v}" for k, v in r.items()))
PY
cat "$root/out/bench.md"
