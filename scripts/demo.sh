#!/usr/bin/env bash
# Demo: builds Setup.exe and runs it under Wine as a scripted installation would (/AUTO /SILENT), in a
# fresh Wine prefix under build/, then says what happened. `scripts/demo.sh ini` adds the INI demo: ini_echo
# prints a UTF-16 LE INI file as the INI document reads it. Exits with Setup.exe's exit code.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build="${VORN_DEMO_BUILD:-build/win64}"

scripts/deps.sh

# Windows need a display, even Setup's hidden message window: without one, run again under a virtual one.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

configure=(--preset win64 -B "$build")
# A native vornpack saves building one for the host inside the Windows build.
native_vornpack=$root/build/native/tools/vornpack/vornpack
[ -x "$native_vornpack" ] && configure+=("-DVORN_HOST_VORNPACK=$native_vornpack")
targets=(Setup vorndriver)
[ "${1:-}" = ini ] && targets+=(ini_echo)
echo "== Building Setup.exe ($build)"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake "${configure[@]}" && cmake --build "$build" --target "${targets[@]}"; } >"$log" 2>&1; then
  grep -E -A12 "FAILED|error|Error" "$log" | head -n 60
  echo "demo: the build failed"
  exit 1
fi

export WINEPREFIX=$root/$build/demo-wineprefix WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
echo "== Setup.exe /AUTO /SILENT in a fresh Wine prefix ($WINEPREFIX)"
wineserver -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
wineserver -w

# A silent run shows no window unless it fails; then its "Setup" box says why, and a watcher reads and
# answers it so that the demo never waits for a click.
box=$(mktemp)
trap 'rm -f "$log" "$box"' EXIT
wine "$build/tests/win/vorndriver.exe" answer --caption Setup --button OK --print-text --timeout 600 \
  >"$box" 2>/dev/null &
watcher=$!
code=0
wine "$build/app/Setup.exe" /AUTO /SILENT >/dev/null 2>&1 || code=$?
kill "$watcher" 2>/dev/null || true
wait "$watcher" 2>/dev/null || true
wineserver -w

case $code in
  0) meaning="done" ;;
  1) meaning="could not start" ;;
  2) meaning="declined or cancelled before the work began" ;;
  4) meaning="the installation failed" ;;
  5) meaning="cancelled while working" ;;
  *) meaning="unexpected" ;;
esac
echo "Setup.exe ended with exit code $code ($meaning)."
if [ -s "$box" ]; then
  echo "Its \"Setup\" box said:"
  tr -d '\r' <"$box" | sed 's/^/  /'
fi
dest="$WINEPREFIX/drive_c/Program Files/VORN"
if [ -d "$dest" ]; then
  echo "Installed into C:\\Program Files\\VORN:"
  (cd "$dest" && find . -type f | sort | sed 's|^\./|  |')
elif [ "$code" = 0 ]; then
  echo "Nothing was installed: the product's list of installation steps is still empty in this version,"
  echo "so the run opened its packages, chose the language and finished without work."
fi

if [ "${1:-}" = ini ]; then
  echo "== ini_echo: a UTF-16 LE INI file as the INI document reads it"
  # Through a pipe the program writes UTF-8 itself, whatever the locale of the terminal.
  wine "$build/tools/ini_echo/ini_echo.exe" tests/fixtures/ini/demo_utf16le.ini | cat
fi
exit "$code"
