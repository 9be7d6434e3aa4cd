#!/usr/bin/env bash
# End-to-end scenarios: Setup.exe run as a user would run it, each in a fresh copy of a booted Wine prefix,
# its windows read and answered through vorndriver. Usage: scenarios.sh SCENARIO
# ctest passes the programs and packages in the environment (tests/e2e/CMakeLists.txt); the prefix to copy
# is $WINEPREFIX when that one is booted (scripts/test.sh), else one booted once under $E2E_WORK.
set -euo pipefail

scenario=${1:?usage: scenarios.sh SCENARIO}

# Windows need a display: without one, run again under a virtual one. The screenshot gets a display of
# its own, so that no window of a test running beside it can cover the dialog.
if [ -z "${E2E_UNDER_XVFB:-}" ] && { [ -z "${DISPLAY:-}" ] || [ "$scenario" = LanguageDialogAnswered ]; }; then
  exec env E2E_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$E2E_WORK"

fail() {
  echo "FAIL [$scenario]: $*" >&2
  exit 1
}

template_prefix() {
  if [ -n "${WINEPREFIX:-}" ] && [ -f "$WINEPREFIX/system.reg" ]; then
    echo "$WINEPREFIX"
    return
  fi
  local template=$E2E_WORK/template-prefix
  (
    flock 9
    if [ ! -f "$template/.booted" ]; then
      rm -rf "$template"
      WINEPREFIX=$template wineboot -i >/dev/null 2>&1
      WINEPREFIX=$template wineserver -w
      touch "$template/.booted"
    fi
  ) 9>"$E2E_WORK/template.lock"
  echo "$template"
}

template=$(template_prefix)
rm -rf "$E2E_WORK/$scenario".*  # left by a run that was killed
prefix=$(mktemp -d "$E2E_WORK/$scenario.XXXXXX")
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT
# The template may be in use by other tests: files that vanish while copying do not matter.
cp -a "$template/." "$prefix/" 2>/dev/null || [ -f "$prefix/system.reg" ] || fail "cannot copy the prefix $template"
export WINEPREFIX=$prefix

drv() { wine "$VORNDRIVER" "$@"; }

# Starts a program of the prefix in the background; SETUP_PID is the Wine process that runs it.
start_setup() {
  timeout 240 wine "$@" >/dev/null 2>&1 &
  SETUP_PID=$!
}

# Waits for the started program and every other process of the prefix; EXIT_CODE is the program's.
wait_setup() {
  EXIT_CODE=0
  wait "$SETUP_PID" || EXIT_CODE=$?
  timeout 60 wineserver -w || fail "processes of the prefix still run after the program ended"
}

# Answers the "Setup" box with OK and prints its text.
answer_setup_box() {
  drv answer --caption Setup --button OK --print-text --timeout 120 || fail "no \"Setup\" box appeared"
}

expect_code() {
  [ "$1" = "$2" ] || fail "exit code $1, expected $2"
}

expect_text() {
  local text=$1
  shift
  for part in "$@"; do
    grep -qF -- "$part" <<<"$text" || fail "the box says: $text"$'\n'"expected: $part"
  done
}

# expect_box CODE TEXT... -- PROGRAM ARGUMENTS...: the program ends in the "Setup" box holding every TEXT
# and then with exit code CODE.
expect_box() {
  local code=$1 texts=()
  shift
  while [ "$1" != "--" ]; do
    texts+=("$1")
    shift
  done
  shift
  start_setup "$@"
  local text
  text=$(answer_setup_box)
  expect_text "$text" "${texts[@]}"
  wait_setup
  expect_code "$EXIT_CODE" "$code"
  echo "ok: \"$(head -n 1 <<<"$text" | tr -d '\r')\", exit code $code"
}

# corrupt_copy SOURCE TARGET PACKAGE OFFSET: copies SOURCE with one byte inverted, OFFSET bytes into the
# place where PACKAGE's bytes lie in it (into SOURCE itself when PACKAGE is empty).
corrupt_copy() {
  perl -e '
    my ($source, $target, $package, $offset) = @ARGV;
    local $/;
    open(my $in, "<:raw", $source) or die "$source: $!\n";
    my $data = <$in>;
    my $at = 0;
    if ($package ne "") {
      open(my $p, "<:raw", $package) or die "$package: $!\n";
      $at = index($data, <$p>);
      die "$package is not inside $source\n" if $at < 0;
    }
    $at += $offset;
    substr($data, $at, 1) = chr(ord(substr($data, $at, 1)) ^ 0xFF);
    open(my $out, ">:raw", $target) or die "$target: $!\n";
    print $out $data;
  ' "$@"
}

# The package header's checksum (bytes 4 to 7): a body that unpacks but does not match it.
readonly kChecksumOffset=4

case $scenario in
  SilentInstallSucceeds)
    # No window at all: the run ends by itself, with 0 (a failure would wait in its "Setup" box).
    start_setup "$SETUP_EXE" /AUTO /SILENT
    for _ in $(seq 240); do
      kill -0 "$SETUP_PID" 2>/dev/null || break
      sleep 0.5
    done
    if kill -0 "$SETUP_PID" 2>/dev/null; then
      fail "still running after 120 s; its box: $(drv answer --caption Setup --button OK --print-text --timeout 1 2>&1)"
    fi
    wait_setup
    expect_code "$EXIT_CODE" 0
    installed=$(find "$prefix/drive_c/Program Files/VORN" -type f 2>/dev/null | wc -l)
    echo "ok: /AUTO /SILENT ended with exit code 0 ($installed files in C:\Program Files\VORN)"
    ;;
  CorruptedSetupPackage | CorruptedProductPackage)
    package=$SETUP_PKG
    [ "$scenario" = CorruptedProductPackage ] && package=$PRODUCT_PKG
    corrupt_copy "$SETUP_EXE" "$prefix/drive_c/Setup.exe" "$package" $kChecksumOffset
    expect_box 1 "Package was corrupted" "Exception class: ESetupPackageReadError" "Call stack:" -- \
      "$prefix/drive_c/Setup.exe" /AUTO /SILENT
    ;;
  CorruptedUninstallData)
    folder="$prefix/drive_c/Program Files/VORN"
    mkdir -p "$folder"
    cp "$SETUP_EXE" "$folder/Uninstall.exe"
    corrupt_copy "$PRODUCT_PKG" "$folder/Uninstall.dat" "" $kChecksumOffset
    expect_box 1 "Package was corrupted" -- "$folder/Uninstall.exe" /AUTO /SILENT
    ;;
  MissingInstallScript)
    expect_box 1 'Cannot locate "Install.xml" file in setup archive' "EInstallerInstallError" -- \
      "$SETUP_WITHOUT_SCRIPT_EXE" /AUTO /SILENT
    ;;
  MissingEnglishLanguage)
    expect_box 1 'Cannot locate "English.lng" file in setup archive' -- "$SETUP_WITHOUT_ENGLISH_EXE" /AUTO /SILENT
    ;;
  UpdateWithoutInstalledCopy)
    expect_box 1 "Cannot install update on v0.00" "Exception class: EInstallerUpdateError" -- "$SETUP_EXE" /AUTO /UPDATE
    ;;
  UninstallerRelaunchesFromTemp)
    # The installed uninstaller never shows a window: it starts a copy from a new private temporary folder
    # with PATH naming its own folder and ends. Without a valid PATH the copy, running from the temporary
    # folder, would end in "Cannot start the Uninstaller" instead of reaching the language step.
    folder="$prefix/drive_c/Program Files/VORN"
    mkdir -p "$folder"
    cp "$SETUP_EXE" "$folder/Uninstall.exe"
    cp "$UNINSTALL_DAT" "$folder/Uninstall.dat"
    start_setup "$folder/Uninstall.exe" /AUTO
    EXIT_CODE=0
    wait "$SETUP_PID" || EXIT_CODE=$?
    expect_code "$EXIT_CODE" 0
    text=$(answer_setup_box)
    expect_text "$text" "no installation wizard"
    timeout 60 wineserver -w || fail "processes of the prefix still run"
    copy=$(find "$prefix/drive_c/users" -path "*/Temp/Vorn*/Uninstall.exe" | head -n 1)
    [ -n "$copy" ] || fail "no copy of the uninstaller in a private temporary folder"
    [ -f "$(dirname "$copy")/Uninstall.dat" ] || fail "the copy has no Uninstall.dat beside it"
    echo "ok: the uninstaller ended with 0 and its copy ran from ${copy#"$prefix/"}"
    ;;
  LanguageDialogAnswered)
    start_setup "$SETUP_EXE"
    drv wait-window --class TSetupLanguageDialog --timeout 120 >/dev/null || fail "no language dialog"
    mkdir -p "$E2E_SCREENS"
    drv screenshot --class TSetupLanguageDialog "$(winepath -w "$E2E_SCREENS/language_dialog.png")" ||
      fail "no screenshot of the language dialog"
    drv select --class TSetupLanguageDialog --child ComboBoxEx32 --item Deutsch || fail "no entry Deutsch"
    drv click --class TSetupLanguageDialog --button OK || fail "no OK button"
    text=$(answer_setup_box)
    expect_text "$text" "no installation wizard" "/AUTO /SILENT"
    wait_setup
    expect_code "$EXIT_CODE" 2
    echo "ok: language dialog answered (screenshot $E2E_SCREENS/language_dialog.png), exit code 2"
    ;;
  LanguageDialogSkippedWithAuto)
    # The dialog is modal: had it been shown, the box after it would never appear unanswered.
    start_setup "$SETUP_EXE" /AUTO
    text=$(answer_setup_box)
    expect_text "$text" "no installation wizard"
    wait_setup
    expect_code "$EXIT_CODE" 2
    echo "ok: no language dialog with /AUTO, exit code 2"
    ;;
  *)
    fail "unknown scenario"
    ;;
esac
