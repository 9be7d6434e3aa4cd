#!/usr/bin/env bash
# wine-run.sh keeps runs apart and leaves nothing behind. It works here on a stand-in template (a folder
# marked booted, with one "library" to link), so that no Wine prefix is booted or changed.
# Usage: wine_run_test.sh SCRATCH_DIR
set -u
wine_run=$(cd "$(dirname "$0")" && pwd)/wine-run.sh
scratch=$1
rm -rf "$scratch"
mkdir -p "$scratch"
template=$scratch/template
runs=$scratch/wine-runs
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

make_template() {
  rm -rf "$template"
  mkdir -p "$template/drive_c/windows/system32"
  echo library >"$template/drive_c/windows/system32/shared.dll"
  echo settings >"$template/system.reg"
  printf './drive_c/windows/system32/shared.dll\0' >"$template.linked"
  printf './drive_c/windows/system32/shared.dll\n' >"$template.copied-apart"
  sleep 0.01
  # Marked booted as the wrapper marks the templates it boots.
  sed -n 's/^readonly kTemplateVersion=\([0-9]*\).*/\1/p' "$wine_run" >"$template/.booted"
}

export VORN_WINE_DESKTOP=0  # the stand-in is no prefix to start a desktop in
run() { "$wine_run" --template "$template" "$@"; }

left_runs() { find "$runs" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l; }

make_template

# The command's exit code comes back; a run leaves nothing behind.
run bash -c 'exit 3'
[ $? = 3 ] || fail "the exit code 3 did not come back"
[ "$(left_runs)" = 0 ] || fail "a finished run left $(ls "$runs")"

# Runs side by side: each its own prefix (with the template's files, the library linked and the registry
# copied) and its own display.
for i in 1 2; do
  run bash -c 'echo "$WINEPREFIX $DISPLAY $VORN_WINE_RUN_PRIVATE"
    [ "$(stat -c %i "$WINEPREFIX/drive_c/windows/system32/shared.dll")" = "$1" ] || echo "library not linked"
    [ "$(stat -c %i "$WINEPREFIX/system.reg")" != "$2" ] && [ "$(cat "$WINEPREFIX/system.reg")" = settings ] ||
      echo "registry not copied"
    [ -S "/tmp/.X11-unix/X${DISPLAY#:}" ] || echo "no display"
    sleep 1' _ "$(stat -c %i "$template/drive_c/windows/system32/shared.dll")" "$(stat -c %i "$template/system.reg")" \
    >"$scratch/side$i" 2>&1 &
done
wait
read -r prefix1 display1 private1 rest1 <"$scratch/side1"
read -r prefix2 display2 private2 rest2 <"$scratch/side2"
[ "$prefix1" != "$prefix2" ] && [ "$display1" != "$display2" ] && [ "$private1$private2" = 11 ] ||
  fail "runs side by side shared: $(cat "$scratch/side1" "$scratch/side2")"
[ "$(wc -l <"$scratch/side1")$(wc -l <"$scratch/side2")" = 11 ] ||
  fail "a run's prefix or display was not its own: $(cat "$scratch/side1" "$scratch/side2")"

# A command that runs too long is ended; its run is removed with its display.
start=$(date +%s)
run --timeout 1 bash -c 'echo "${DISPLAY#:}" >"$1/timed-out-display"; sleep 60' _ "$scratch" 2>/dev/null
code=$?
[ $code = 124 ] || fail "a timed-out run ended with $code, not 124"
[ $(($(date +%s) - start)) -lt 20 ] || fail "the timeout did not end the command"
[ "$(left_runs)" = 0 ] || fail "a timed-out run was left behind"
[ ! -e "/tmp/.X$(cat "$scratch/timed-out-display")-lock" ] || fail "the display of a timed-out run still runs"

# A run killed outright (ctest's timeout sends SIGKILL) is removed by the next run.
"$wine_run" --template "$template" bash -c 'sleep 60' &
victim=$!
for _ in $(seq 100); do [ -n "$(ls "$runs" 2>/dev/null)" ] && [ -s "$(ls -d "$runs"/run.* | head -n 1)/display" ] && break; sleep 0.1; done
display=$(head -n 1 "$(ls -d "$runs"/run.* | head -n 1)/display")
kill -9 "$victim"
wait "$victim" 2>/dev/null
[ "$(left_runs)" = 1 ] || fail "the killed run was not there to sweep"
run true
[ "$(left_runs)" = 0 ] || fail "the next run did not remove the killed one: $(ls "$runs")"
sleep 0.5
[ ! -e "/tmp/.X$display-lock" ] || fail "the display of the killed run still runs"
pgrep -f "bash -c sleep 60" >/dev/null && fail "the command of the killed run still runs"

# A run that writes through a link into the shared template fails, and the template is booted again.
run bash -c 'echo changed >>"$WINEPREFIX/drive_c/windows/system32/shared.dll"' 2>"$scratch/write.err"
code=$?
[ $code = 1 ] || fail "a run that changed the template ended with $code"
grep -q "wrote into drive_c/windows/system32/shared.dll" "$scratch/write.err" || fail "no word of the change: $(cat "$scratch/write.err")"
[ ! -e "$template/.booted" ] || fail "the changed template is still marked booted"

[ "$failures" = 0 ] && echo "wine-run.sh: runs kept apart and removed"
exit $((failures != 0))
