#!/usr/bin/env bash
# Demo: builds the Windows program ini_echo and runs it under Wine on a UTF-16 LE INI file,
# which it loads with the INI document and prints back.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${VORN_DEMO_BUILD:-build/win64}"

scripts/deps.sh
cmake --preset win64 -B "$build" >/dev/null
cmake --build "$build" --target ini_echo >/dev/null

export WINEPREFIX="$PWD/$build/demo-wineprefix" WINEDEBUG=-all
[ -d "$WINEPREFIX" ] || wineboot -i >/dev/null 2>&1
# Through a pipe the program writes UTF-8 itself, whatever the locale of the terminal.
wine "$build/tools/ini_echo/ini_echo.exe" tests/fixtures/ini/demo_utf16le.ini | cat
