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

# What the sample release installs for the English family, in the install script's order: installed path
# = name in the product package. Uninstall.ini lists these, then Uninstall.dat and Uninstall.exe.
readonly kComponents=(
  'VORN.exe=VORN.exe'
  'History.txt=History.txt'
  'Readme.txt=Readme\EN\Readme.txt'
  'Icons\audio.ico=Icons\audio.ico'
  'Icons\video.ico=Icons\video.ico'
  'Skins\Default\skin.ini=Skins\Default\skin.ini'
  'System\Data\genres.txt=System\Data\genres.txt'
  'System\Encoders\encoders.ini=System\Encoders\encoders.ini')
readonly kUninstallKey='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\VORN'
readonly kDefaultFolder="$prefix/drive_c/Program Files/VORN"

unix_path() { printf '%s' "${1//\\//}"; }

installed_names() {
  local entry
  for entry in "${kComponents[@]}"; do echo "${entry%%=*}"; done
  printf '%s\n' Uninstall.dat Uninstall.exe
}

# Waits for every process of the prefix to end; a "Setup" box that keeps one alive is read into the failure.
settle() {
  timeout 60 wineserver -w && return
  fail "processes of the prefix still run after 60 s; a \"Setup\" box: $(
    drv answer --caption Setup --button OK --print-text --timeout 2 2>&1)"
}

# run_silent CODE PROGRAM ARGUMENTS...: a run that shows no window unless it fails (then its "Setup" box is
# answered, so that the run ends at once, and its text goes into the failure). Ends when every process of
# the prefix has ended, the program with exit code CODE.
run_silent() {
  local code=$1 box=""
  shift
  start_setup "$@"
  while [ -z "$box" ] && kill -0 "$SETUP_PID" 2>/dev/null; do
    box=$(drv answer --caption Setup --button OK --print-text --timeout 1 2>/dev/null) || box=""
  done
  EXIT_CODE=0
  wait "$SETUP_PID" || EXIT_CODE=$?
  settle
  [ "$EXIT_CODE" = "$code" ] || fail "$(basename "$1") ended with $EXIT_CODE, expected $code; its box: ${box:-none}"
}

install_silently() { run_silent 0 "$SETUP_EXE" "$@"; }

# utf16_text FILE: the text of a UTF-16 LE file with its byte-order mark, as UTF-8 without CR.
utf16_text() {
  [ "$(head -c 2 "$1" | od -An -tx1 | tr -d ' \n')" = fffe ] || fail "$1 is not UTF-16 LE with a byte-order mark"
  iconv -f UTF-16LE -t UTF-8 "$1" | sed '1s/^\xef\xbb\xbf//' | tr -d '\r'
}

# ini_section TEXT SECTION: the section's "key=value" lines in file order.
ini_section() {
  awk -v want="[$2]" 'tolower($0) == tolower(want) { on = 1; next } /^\[/ { on = 0 } on && NF' <<<"$1"
}

# ini_value TEXT SECTION KEY
ini_value() {
  ini_section "$1" "$2" | awk -F= -v key="$3" 'tolower($1) == tolower(key) { sub(/^[^=]*=/, ""); print; exit }'
}

# The installed files are the packaged ones, and Uninstall.exe is a copy of the program that installed.
check_files() {
  local dest=$1 packaged=$prefix/.packaged entry
  [ -d "$packaged" ] || "$VORNPACK" --key "$PACKAGE_KEY" extract "$PRODUCT_PKG" -o "$packaged" >/dev/null ||
    fail "cannot unpack $PRODUCT_PKG"
  for entry in "${kComponents[@]}"; do
    cmp -s "$dest/$(unix_path "${entry%%=*}")" "$packaged/$(unix_path "${entry#*=}")" ||
      fail "${entry%%=*} is missing or differs from the package's ${entry#*=}"
  done
  cmp -s "$dest/Uninstall.exe" "$SETUP_EXE" || fail "Uninstall.exe is not a copy of Setup.exe"
}

# Uninstall.dat holds only Uninstall.ini, which lists every installed file relative to the program folder.
check_uninstall_data() {
  local dat=$1/Uninstall.dat names i=0 name text
  "$VORNPACK" --key "$PACKAGE_KEY" verify "$dat" >/dev/null || fail "Uninstall.dat does not verify"
  names=$("$VORNPACK" --key "$PACKAGE_KEY" list "$dat" | awk 'NR > 1 && $1 ~ /^[0-9]+$/ && $2 ~ /^[0-9]+$/ { print $3 }')
  [ "$names" = Uninstall.ini ] || fail "Uninstall.dat holds: $names"
  "$VORNPACK" --key "$PACKAGE_KEY" cat "$dat" Uninstall.ini >"$prefix/.uninstall.ini" || fail "cannot read Uninstall.ini"
  text=$(utf16_text "$prefix/.uninstall.ini")
  while read -r name; do
    [ "$(ini_value "$text" Uninstall "$i")" = "$name" ] || fail "Uninstall.ini entry $i is not $name:"$'\n'"$text"
    i=$((i + 1))
  done < <(installed_names)
  [ "$(ini_value "$text" Uninstall Count)" = "$i" ] || fail "Uninstall.ini has no Count=$i:"$'\n'"$text"
  UNINSTALL_INI=$text
}

# check_config FOLDER USERMODE: VORN.ini ends with its System section, exactly these keys in this order.
check_config() {
  local text system
  text=$(utf16_text "$1/VORN.ini")
  system=$(ini_section "$text" System)
  grep -qxE '\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\}' <<<"$(ini_value "$text" System ID)" ||
    fail "VORN.ini has no new GUID as its ID:"$'\n'"$text"
  [ "$(sed 's/=.*//' <<<"$system" | tr '\n' ' ')" = "ID DefaultLang UserMode Version " ] &&
    [ "$(ini_value "$text" System DefaultLang)" = English.lng ] &&
    [ "$(ini_value "$text" System UserMode)" = "$2" ] &&
    [ "$(ini_value "$text" System Version)" = 5402 ] &&
    [ "$(grep '^\[' <<<"$text" | tail -n 1)" = "[System]" ] ||
    fail "VORN.ini, expected UserMode=$2:"$'\n'"$text"
  CONFIG=$text
}

# reg_values KEY [/reg:32]: the key's values as "name=data" lines; fails when the key does not exist.
reg_values() {
  local out
  out=$(wine reg query "$@" 2>/dev/null) || return 1
  tr -d '\r' <<<"$out" | awk -F'    ' 'NF >= 4 { v = $4; for (i = 5; i <= NF; i++) v = v FS $i; print $2 "=" v }'
}

# check_uninstall_entry FOLDER: the entry names the uninstaller in FOLDER (a Windows path), in the native
# view only.
check_uninstall_entry() {
  local values expected
  values=$(reg_values "$kUninstallKey") || fail "no uninstall entry"
  expected=$(printf '%s\n' "NoModify=0x1" "NoRepair=0x1" "DisplayIcon=$1\\Uninstall.exe" "DisplayName=VORN" \
    "DisplayVersion=5.40.0.5402" "InstallPath=$1\\" "Publisher=VORN Software" \
    "UninstallString=\"$1\\Uninstall.exe\"" "URLInfoAbout=https://vorn.example.com/")
  [ "$(grep -v '^InstallDate=' <<<"$values" | sort)" = "$(sort <<<"$expected")" ] &&
    grep -qxE 'InstallDate=[0-9]{8}' <<<"$values" || fail "the uninstall entry holds:"$'\n'"$values"
  ! reg_values "$kUninstallKey" /reg:32 >/dev/null || fail "an uninstall entry in the 32-bit view"
}

check_no_uninstall_entry() {
  ! reg_values "$kUninstallKey" >/dev/null && ! reg_values "$kUninstallKey" /reg:32 >/dev/null ||
    fail "an uninstall entry exists"
}

# check_installed FOLDER WINDOWS_FOLDER: a complete per-user installation in FOLDER.
check_installed() {
  check_files "$1"
  check_uninstall_data "$1"
  check_config "$1" 1
  check_uninstall_entry "$2"
}

case $scenario in
  SilentInstallToDefaultFolder)
    install_silently /AUTO /SILENT
    check_installed "$kDefaultFolder" 'C:\Program Files\VORN'
    echo "ok: /AUTO /SILENT installed into C:\Program Files\VORN, with its uninstaller, entry and VORN.ini"
    ;;
  SilentInstallToChosenFolder)
    # The folder exactly as a user types it, quotes and all: the driver passes the command line unchanged.
    command_line="\"$(winepath -w "$SETUP_EXE")\" /AUTO=\"C:\\Apps X\\VORN\" /SILENT"
    pid=$(drv run "$command_line") || fail "cannot start $command_line"
    code=$(drv wait-exit "$pid" --timeout 120) || fail "still running; its box: $(
      drv answer --caption Setup --button OK --print-text --timeout 2 2>&1)"
    settle
    expect_code "$(tr -d '\r' <<<"$code")" 0
    check_installed "$prefix/drive_c/Apps X/VORN" 'C:\Apps X\VORN'
    [ ! -e "$kDefaultFolder" ] || fail "something was put into C:\Program Files\VORN"
    echo "ok: /AUTO=\"C:\\Apps X\\VORN\" /SILENT installed there"
    ;;
  SilentPortableInstall)
    install_silently '/AUTO=C:\Portable\VORN' /PORTABLE /SILENT
    dest="$prefix/drive_c/Portable/VORN"
    check_files "$dest"
    check_uninstall_data "$dest"
    check_config "$dest" 0
    check_no_uninstall_entry
    echo "ok: /AUTO=C:\Portable\VORN /PORTABLE /SILENT: UserMode=0, an uninstaller but no uninstall entry"
    ;;
  InstallClosesRunningProduct)
    # A running VORN.exe that differs from the packaged one: had it still held its file when the files were
    # unpacked, the old one would have been renamed to VORN.exe.bak or the run would have asked what to do.
    mkdir -p "$kDefaultFolder"
    { cat "$VORN_EXE" && echo "an older build"; } >"$kDefaultFolder/VORN.exe"
    wine "$kDefaultFolder/VORN.exe" >/dev/null 2>&1 &
    product=$!
    drv wait-window --class TVORNMainForm --timeout 60 >/dev/null || fail "VORN.exe shows no window"
    # A VORN.exe that still ran would keep the prefix busy: the run would not settle.
    install_silently /AUTO /SILENT
    wait "$product" || true
    [ ! -e "$kDefaultFolder/VORN.exe.bak" ] || fail "VORN.exe was still in use when it was replaced"
    check_installed "$kDefaultFolder" 'C:\Program Files\VORN'
    echo "ok: the running VORN.exe was closed, then replaced"
    ;;
  InstallTwiceUpdates)
    # The second run finds an updatable copy: it carries the copy's integration choices over, and the
    # configuration gets a new ID.
    install_silently /AUTO /SILENT
    check_config "$kDefaultFolder" 1
    first_id=$(ini_value "$CONFIG" System ID)
    printf '[Integration]\r\nShortcutDesktop=0\r\n%s\r\n' "$(sed 's/$/\r/' <<<"$CONFIG")" |
      iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe' && cat; } >"$kDefaultFolder/VORN.ini"
    install_silently /AUTO /SILENT
    check_installed "$kDefaultFolder" 'C:\Program Files\VORN'
    [ "$(ini_value "$CONFIG" System ID)" != "$first_id" ] || fail "the update kept the ID $first_id"
    [ "$(ini_value "$CONFIG" Integration ShortcutDesktop)" = 0 ] &&
      [ "$(ini_value "$UNINSTALL_INI" Integration ShortcutDesktop)" = 0 ] ||
      fail "the integration choices were not carried over:"$'\n'"$CONFIG"$'\n'"$UNINSTALL_INI"
    echo "ok: installed twice; the update kept the integration choices and wrote a new ID"
    ;;
  SilentUninstall)
    install_silently /AUTO /SILENT
    # User data that an unattended uninstallation keeps: the profile beside the program and the users' own
    # profiles. It removes the backups.
    appdata=$(find "$prefix/drive_c/users" -mindepth 3 -maxdepth 3 -path '*/AppData/Roaming' ! -path '*/Public/*' |
      head -n 1)
    [ -n "$appdata" ] || fail "no user's application-data folder in the prefix"
    mkdir -p "$kDefaultFolder/Profile" "$appdata/VORN" "$kDefaultFolder/!Backup"
    echo "[Player]" >"$kDefaultFolder/Profile/VORN.ini"
    echo "[Player]" >"$appdata/VORN/VORN.ini"
    echo "zip" >"$kDefaultFolder/!Backup/VORN-5.40.zip"
    run_silent 0 "$kDefaultFolder/Uninstall.exe" /AUTO /SILENT
    copy=$(find "$prefix/drive_c/users" -path "*/Temp/Vorn*/Uninstall.exe" | head -n 1)
    [ -n "$copy" ] || fail "the uninstaller did not run from a copy in a private temporary folder"
    left=$(cd "$kDefaultFolder" && find . -mindepth 1 | sed 's|^\./||' | sort | tr '\n' ' ')
    # VORN.ini is written after the files are listed, so it stays with the user's data.
    [ "$left" = "Profile Profile/VORN.ini VORN.ini " ] || fail "left in the program folder: $left"
    [ -f "$appdata/VORN/VORN.ini" ] || fail "the user's profile was deleted"
    check_no_uninstall_entry
    # Starting Wine again is the restart that deletes the temporary copies.
    [ ! -e "$(dirname "$copy")" ] || fail "the temporary copy is still there after a restart"
    echo "ok: uninstalled from ${copy#"$prefix/"}: program files, backups and entry gone, user data kept"
    ;;
  CorruptedSetupPackage | CorruptedProductPackage)
    package=$SETUP_PKG
    [ "$scenario" = CorruptedProductPackage ] && package=$PRODUCT_PKG
    corrupt_copy "$SETUP_EXE" "$prefix/drive_c/Setup.exe" "$package" $kChecksumOffset
    expect_box 1 "Package was corrupted" "Exception class: ESetupPackageReadError" "Call stack:" -- \
      "$prefix/drive_c/Setup.exe" /AUTO /SILENT
    ;;
  CorruptedUninstallData)
    install_silently /AUTO /SILENT
    dat=$kDefaultFolder/Uninstall.dat
    corrupt_copy "$dat" "$dat.new" "" $kChecksumOffset
    mv "$dat.new" "$dat"
    expect_box 1 "Package was corrupted" -- "$kDefaultFolder/Uninstall.exe" /AUTO /SILENT
    check_files "$kDefaultFolder"
    check_config "$kDefaultFolder" 1
    check_uninstall_entry 'C:\Program Files\VORN'
    echo "ok: nothing was removed"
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
