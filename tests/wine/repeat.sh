#!/usr/bin/env bash
# Runs each Windows test program COUNT times as fresh processes, JOBS side by side, each through
# wine-run.sh (a prefix, wineserver and display of its own), and prints per program how many runs failed;
# the output of every failed run is kept in OUT/. Warm repeats inside one process (--gtest_repeat) hide the
# races of a fresh process's first window; this does not.
# Usage: tests/wine/repeat.sh [--count N] [--jobs J] [--out DIR] PROGRAM.exe...
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
count=20 jobs=4 out=build/win64/repeat
while [ $# -gt 0 ]; do
  case $1 in
    --count) count=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: repeat.sh [--count N] [--jobs J] [--out DIR] PROGRAM.exe..." >&2; exit 2; }
mkdir -p "$out"
template=${VORN_WINE_TEMPLATE:-$here/../../build/win64/wine-template}
status=0
for program in "$@"; do
  name=$(basename "$program" .exe)
  rm -f "$out/$name".*
  started=$(date +%s)
  # From the program's folder, as ctest runs it.
  seq "$count" | xargs -P "$jobs" -I{} bash -c '
    cd "$(dirname "$2")" && "$0" --template "$1" "$2" --gtest_brief=1 >"$3.{}.log" 2>&1 && rm -f "$3.{}.log"' \
    "$here/wine-run.sh" "$template" "$(realpath "$program")" "$(realpath "$out")/$name"
  failed=$(find "$out" -name "$name.*.log" | wc -l)
  echo "$name: $((count - failed)) of $count passed, $jobs side by side, $(($(date +%s) - started)) s"
  [ "$failed" -eq 0 ] || status=1
done
exit $status
