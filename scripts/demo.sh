#!/usr/bin/env bash
# Demo: builds Setup.exe and, in a fresh Wine prefix under build/, installs VORN as a scripted installation
# would (Setup.exe /AUTO /SILENT), shows what was installed (files, Uninstall.ini, the uninstall entry,
# VORN.ini, the shortcuts and the file types, verbs and default-programs entry that Elevator.exe registered),
# then uninstalls it silently (Uninstall.exe /AUTO /SILENT) and shows what is left. Last, it installs VORN
# again through the wizard, clicked through by the test driver as a user would, and saves every page as a
# picture under build/win64/out/screens/demo/. `scripts/demo.sh
# ini` adds the INI demo: ini_echo prints a UTF-16 LE INI file as the INI document reads it. Exits non-zero
# when a step fails (with Setup.exe's exit code when the installation fails).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build="${VORN_DEMO_BUILD:-build/win64}"

scripts/deps.sh

# Windows need a display, even Setup's hidden message window: without one, run again under a virtual one.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
source tests/wine/fixed_layout.sh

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
# Wine links the user's Desktop, Documents and the like to this machine's home folder, where the demo's
# shortcuts would land: the prefix gets folders of its own, as every test's prefix does (tests/wine).
find "$WINEPREFIX/drive_c/users" -mindepth 2 -maxdepth 2 -type l -print0 |
  while IFS= read -r -d '' link; do rm "$link" && mkdir "$link"; done

vornpack=$(sed -n 's/^VORN_VORNPACK:INTERNAL=//p' "$build/CMakeCache.txt")
key=$(sed -n 's/^SETUP_PACKAGE_KEY:STRING=//p' "$build/CMakeCache.txt")
driver=$build/tests/win/vorndriver.exe
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\VORN'
dest="$WINEPREFIX/drive_c/Program Files/VORN"
failed=()

indent() { tr -d '\r' | sed '/^ *$/d; s/^/  /'; }

# The Windows path of a file of the prefix's drive C.
windows_path() { local rel=${1#"$WINEPREFIX/drive_c/"}; printf 'C:\\%s' "${rel//\//\\}"; }

# A UTF-16 LE text (INI files as the installer writes them) for the terminal.
show_utf16() { iconv -f UTF-16 -t UTF-8 | indent; }

# The folder tree: folders end in a backslash, files show their size.
show_tree() {
  (cd "$1" && LC_ALL=C find . -mindepth 1 | LC_ALL=C sort | while read -r path; do
    local rest=${path#./} depth=0
    depth=$(tr -cd / <<<"$rest" | wc -c)
    if [ -d "$path" ]; then
      printf '%*s%s\\\n' $((2 + 2 * depth)) '' "${rest##*/}"
    else
      printf '%*s%-*s %8d bytes\n' $((2 + 2 * depth)) '' $((40 - 2 * depth)) "${rest##*/}" "$(stat -c %s "$path")"
    fi
  done)
}

# VORN's shell links in the prefix with their targets, read by the end-to-end tests' own reader of the format.
vorn_links() { find "$WINEPREFIX/drive_c" -iname '*.lnk' -ipath '*vorn*' | LC_ALL=C sort; }
show_links() {
  local link count=0
  while IFS= read -r link; do
    printf '  %s\n    -> %s\n' "$(windows_path "$link")" "$(python3 tests/e2e/lnk_target.py "$link" 2>&1)"
    count=$((count + 1))
  done < <(vorn_links)
  [ "$count" -gt 0 ] || echo "  (none)"
}

# What Elevator.exe registers, one example of each kind: the type .vrn, its ProgID, the context-menu verb,
# App Paths and the default-programs entry. Succeeds when any of it is there.
integration_keys=(
  'HKLM\Software\Classes\.vrn'
  'HKLM\Software\Classes\VORN.vrn\shell\open\command'
  'HKLM\Software\Classes\SystemFileAssociations\.vrn\shell\VORN.Play'
  'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\VORN.exe'
  'HKLM\Software\VORN\Capabilities')
show_integration() {
  local key out found=1
  for key in "${integration_keys[@]}"; do
    if out=$(wine reg query "$key" 2>/dev/null); then
      echo "  $key"
      tr -d '\r' <<<"$out" | grep -v '^HKEY_' | sed -E '/^ *$/d; s/^ +//; s/ {4,}/  /g; s/^/    /'
      found=0
    else
      echo "  $key: (none)"
    fi
  done
  if out=$(wine reg query 'HKLM\Software\RegisteredApplications' /v VORN 2>/dev/null); then
    echo "  HKLM\Software\RegisteredApplications"
    tr -d '\r' <<<"$out" | grep '^ *VORN ' | sed -E 's/^ +//; s/ {4,}/  /g; s/^/    /'
    found=0
  else
    echo "  HKLM\Software\RegisteredApplications: no VORN"
  fi
  return $found
}

show_uninstall_entry() {
  local out
  if out=$(wine reg query "$uninstall_key" 2>/dev/null); then
    indent <<<"$out"
  else
    echo "  (none)"
  fi
  if out=$(wine reg query "$uninstall_key" /reg:32 2>/dev/null); then
    echo "  and in the 32-bit view:"
    indent <<<"$out"
  fi
}

exit_meaning() {
  case $1 in
    0) echo "done" ;;
    1) echo "could not start" ;;
    2) echo "declined or cancelled before the work began" ;;
    4) echo "the installation failed" ;;
    5) echo "cancelled while working" ;;
    *) echo "unexpected" ;;
  esac
}

# A silent run shows no window unless it fails; then its "Setup" box says why, and a watcher reads and
# answers it so that the demo never waits for a click.
box=$(mktemp)
trap 'rm -f "$log" "$box"' EXIT
wine "$driver" answer --caption Setup --button OK --print-text --timeout 600 >"$box" 2>/dev/null &
watcher=$!
code=0
wine "$build/app/Setup.exe" /AUTO /SILENT >/dev/null 2>&1 || code=$?
kill "$watcher" 2>/dev/null || true
wait "$watcher" 2>/dev/null || true
wineserver -w

echo "Setup.exe ended with exit code $code ($(exit_meaning "$code"))."
if [ -s "$box" ]; then
  echo "Its \"Setup\" box said:"
  indent <"$box"
fi
if [ "$code" != 0 ] || [ ! -d "$dest" ]; then
  echo "demo: nothing to show, the installation failed"
  exit $((code == 0 ? 1 : code))
fi

echo
echo "== Installed into C:\\Program Files\\VORN"
show_tree "$dest"

echo
echo "== Uninstall.ini inside Uninstall.dat (vornpack cat Uninstall.dat Uninstall.ini)"
if ! "$vornpack" --key "$key" cat "$dest/Uninstall.dat" Uninstall.ini | show_utf16; then
  echo "  (cannot be read)"
  failed+=("Uninstall.dat")
fi

echo
echo "== The uninstall entry (wine reg query $uninstall_key)"
show_uninstall_entry
wine reg query "$uninstall_key" >/dev/null 2>&1 || failed+=("uninstall entry")

echo
echo "== VORN.ini"
if [ -f "$dest/VORN.ini" ]; then
  show_utf16 <"$dest/VORN.ini"
else
  echo "  (missing)"
  failed+=("VORN.ini")
fi

echo
echo "== Shortcuts (made through the shell's link objects; targets read from the .lnk files)"
show_links
vorn_links | grep -q . || failed+=("shortcuts")

echo
echo "== Registered by Elevator.exe /REG=L1 /REG=D1 /REG=R1 /REG=M1 /REG=R2 (wine reg query)"
show_integration || failed+=("integration")

# A user's profile, as the player would write it on its first start: an uninstallation keeps it unless the
# user asks for the user data to be removed.
appdata=$(find "$WINEPREFIX/drive_c/users" -mindepth 3 -maxdepth 3 -path '*/AppData/Roaming' ! -path '*/Public/*' |
  head -n 1)
mkdir -p "$appdata/VORN"
printf '[Player]\r\nVolume=80\r\n' >"$appdata/VORN/VORN.ini"

echo
echo "== Uninstall.exe /AUTO /SILENT (from the program folder)"
code=0
wine "$dest/Uninstall.exe" /AUTO /SILENT >/dev/null 2>&1 || code=$?
echo "Uninstall.exe ended with exit code $code ($(exit_meaning "$code")); it started a copy of itself:"
# The copy runs from a private temporary folder, so that it can delete the program folder; wait for it.
if ! timeout 120 wineserver -w; then
  echo "demo: the uninstaller still runs after 120 s; its \"Setup\" box said:"
  wine "$driver" answer --caption Setup --button OK --print-text --timeout 2 2>&1 | indent
  exit 1
fi
copy=$(find "$WINEPREFIX/drive_c/users" -path '*/Temp/Vorn*/Uninstall.exe' | head -n 1)
if [ -n "$copy" ]; then
  echo "  $(windows_path "$copy") (deleted at the next restart)"
else
  echo "  (no copy in the temporary folder)"
  failed+=("relaunch")
fi
[ "$code" = 0 ] || failed+=("Uninstall.exe")

echo
echo "== After uninstalling"
if [ ! -e "$dest" ]; then
  echo "C:\\Program Files\\VORN is gone."
else
  echo "Left in C:\\Program Files\\VORN:"
  show_tree "$dest"
  left=$(cd "$dest" && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ')
  if [ "$left" = "VORN.ini " ]; then
    echo "Every file that the installer unpacked is gone. VORN.ini, the installation's settings, is written"
    echo "after the list of installed files and stays with the user data, unless the uninstall wizard is told"
    echo "to remove the user data and the backups: then the whole folder goes."
  else
    failed+=("removal")
  fi
fi
if [ -f "$appdata/VORN/VORN.ini" ]; then
  echo "The user's profile $(windows_path "$appdata/VORN") is kept (user data)."
else
  echo "The user's profile was deleted."
  failed+=("profile")
fi
echo "The uninstall entry:"
show_uninstall_entry
! wine reg query "$uninstall_key" >/dev/null 2>&1 || failed+=("uninstall entry removal")
echo "The shortcuts:"
show_links
! vorn_links | grep -q . || failed+=("shortcut removal")
echo "The registration (Elevator.exe /REG=U):"
! show_integration || failed+=("integration removal")

echo
echo "== The wizard: Setup.exe without switches, clicked through by vorndriver"
# The VORN.ini that the uninstallation kept would make the wizard offer to update that copy (which skips the
# integration page); the demo shows a first installation.
echo "(the folder with the kept VORN.ini is removed first, so that the wizard installs afresh)"
rm -rf "$dest"
screens=$root/$build/out/screens/demo
rm -rf "$screens"
mkdir -p "$screens"
drive_wizard() {
  local pid=$1
  d() { wine "$driver" "$@" --pid "$pid" --timeout 60 >/dev/null; }
  shot() {
    d screenshot --class TWizardForm "$(printf 'Z:%s' "${screens//\//\\}/$1.png")" && echo "  page $1: $screens/$1.png"
  }
  page() { # waits until the page of that window class is on show (a page's name is its header's text)
    local i tree
    for i in $(seq 1 150); do
      tree=$(wine "$driver" tree --class TWizardForm --pid "$pid" 2>/dev/null | tr -d '\r')
      grep "^  \"TSetupPage$1\" " <<<"$tree" | grep -qv ' hidden$' && return 0
      sleep 0.2
    done
    echo "demo: the wizard did not show the page $1 within 30 s; it showed:" >&2
    printf '%s\n' "$tree" | grep '^  "TSetupPage' >&2
    return 1
  }
  d wait-window --class TSetupLanguageDialog &&
    d select --class TSetupLanguageDialog --child ComboBoxEx32 --item English &&
    d click --class TSetupLanguageDialog --button OK &&
    page Welcome && shot 1_welcome && d click --class TWizardForm --button "Next >" &&
    page License && shot 2_license &&
    d click --class TWizardForm --button "I accept the terms of the License Agreement" &&
    d click --class TWizardForm --button "Next >" &&
    page Setup && shot 3_setup && d click --class TWizardForm --button "Next >" &&
    page Integration && shot 4_integration && d click --class TWizardForm --button "Next >" &&
    page ReadyToInstall && shot 5_ready && d click --class TWizardForm --button Install &&
    page Finish && shot 6_finish &&
    d click --class TWizardForm --button "Run VORN now" && d click --class TWizardForm --button Finish
}
out=$(mktemp)
wine "$driver" run "\"$(printf 'Z:%s' "${root//\//\\}/${build//\//\\}/app/Setup.exe")\"" --wait --timeout 300 >"$out" 2>&1 &
runner=$!
pid=""
for _ in $(seq 1 100); do
  pid=$(head -n 1 "$out" | tr -d '\r')
  [ -n "$pid" ] && break
  sleep 0.1
done
if [ -n "$pid" ] && drive_wizard "$pid"; then
  wait "$runner" || true
  code=$(sed -n 2p "$out" | tr -d '\r')
  echo "Setup.exe ended with exit code $code ($(exit_meaning "$code"))."
  [ "$code" = 0 ] && [ -f "$dest/VORN.exe" ] || failed+=("wizard")
  echo "The wizard's pages are in $screens/ (the end-to-end tests save more, in light and dark mode and at"
  echo "144 DPI, under $build/out/screens/wizard/)."
else
  echo "demo: the wizard could not be driven: $(cat "$out")"
  kill "$runner" 2>/dev/null || true
  wineserver -k  # the wizard would wait for a user for ever
  failed+=("wizard")
fi
rm -f "$out"
wineserver -w

if [ "${1:-}" = ini ]; then
  echo "== ini_echo: a UTF-16 LE INI file as the INI document reads it"
  # Through a pipe the program writes UTF-8 itself, whatever the locale of the terminal.
  wine "$build/tools/ini_echo/ini_echo.exe" tests/fixtures/ini/demo_utf16le.ini | cat
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "demo: failed: ${failed[*]}"
  exit 1
fi
