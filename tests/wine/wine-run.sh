#!/usr/bin/env bash
# Runs one command alone under Wine: its own copy of a booted template prefix, its own wineserver and its
# own X display, all removed afterwards. Every Windows test program (as the win64 build's
# CMAKE_CROSSCOMPILING_EMULATOR) and every end-to-end scenario runs through it, so tests run side by side
# without seeing each other's windows, processes, temporary files or pending renames.
#
# Usage: wine-run.sh [--template DIR] [--timeout SECONDS] COMMAND [ARGUMENTS...]
#        wine-run.sh [--template DIR] --boot      only boot the template (once; later calls return at once)
#        wine-run.sh [--template DIR] --sweep     only remove what runs that were killed left behind
#   A COMMAND ending in .exe runs through wine; anything else (a script) runs as it is, with WINEPREFIX and
#   DISPLAY naming the private prefix and display.
#   --template  the booted prefix to copy, booted here on first use (default: $VORN_WINE_TEMPLATE, else
#               build/win64/wine-template); its runs live beside it in wine-runs/.
#   --timeout   the command is ended after this many seconds (default: $VORN_WINE_TIMEOUT, else 280,
#               under ctest's 300 so that this script still cleans up).
# Exit code: the command's; 124 when it timed out.
set -uo pipefail

source "$(dirname "$0")/fixed_layout.sh"

here=$(cd "$(dirname "$0")" && pwd)
template=${VORN_WINE_TEMPLATE:-$here/../../build/win64/wine-template}
limit=${VORN_WINE_TIMEOUT:-280}
boot_only=""
sweep_only=""
while [ $# -gt 0 ]; do
  case $1 in
    --template) template=$2; shift 2 ;;
    --timeout) limit=$2; shift 2 ;;
    --boot) boot_only=1; shift ;;
    --sweep) sweep_only=1; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || [ -n "$boot_only$sweep_only" ] || { echo "usage: wine-run.sh [--template DIR] [--timeout SECONDS] COMMAND [ARGUMENTS...]" >&2; exit 2; }
mkdir -p "$(dirname "$template")"
template=$(cd "$(dirname "$template")" && pwd)/$(basename "$template")
runs=$(dirname "$template")/wine-runs

export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# One locale on every machine: Wine takes command lines and file names as UTF-8 (a scenario hands the driver
# Cyrillic captions), and the prefix's user locale does not depend on who runs the tests.
export LC_ALL=C.UTF-8

# The wineserver keeps a socket folder per prefix, named after the prefix folder's device and inode, below
# /tmp/.wine-UID (Debian's Wine: below a /tmp/wine-XXXXXX of the user's); it outlives the server.
server_folders() {
  local dev ino name
  read -r dev ino < <(stat -c '%d %i' "$1" 2>/dev/null) || return 0
  name=$(printf 'server-%x-%x' "$dev" "$ino")
  compgen -G "/tmp/.wine-$(id -u)/$name" || true
  compgen -G "/tmp/wine-*/$name" || true
}

# Ends what a run left (its processes, its wineserver, its display) and removes it.
remove_run() {
  local run=$1 xvfb folders command
  # timeout leads a process group of its own: the command and everything it started.
  command=$(cat "$run/command.pid" 2>/dev/null) && kill -9 -- -"$command" 2>/dev/null
  if [ -d "$run/prefix" ]; then
    folders=$(server_folders "$run/prefix")
    WINEPREFIX=$run/prefix wineserver -k >/dev/null 2>&1
    WINEPREFIX=$run/prefix timeout 10 wineserver -w >/dev/null 2>&1
    if [ -n "$folders" ]; then
      xargs -d '\n' rm -rf <<<"$folders"
      xargs -d '\n' dirname <<<"$folders" | xargs -d '\n' rmdir --ignore-fail-on-non-empty 2>/dev/null
    fi
  fi
  xvfb=$(cat "$run/xvfb.pid" 2>/dev/null) && kill "$xvfb" 2>/dev/null
  rm -rf "$run"
}

# Runs whose owner was killed (a ctest timeout sends SIGKILL) are removed by the next run.
sweep_stale_runs() {
  local run owner
  for run in "$runs"/run.*; do
    [ -d "$run" ] || continue
    owner=$(cat "$run/owner" 2>/dev/null) || owner=""
    if [ -z "$owner" ] || ! kill -0 "$owner" 2>/dev/null; then
      # A run being set up has no owner file yet: leave young ones alone.
      [ -z "$owner" ] && [ -n "$(find "$run" -maxdepth 0 -mmin -1)" ] && continue
      remove_run "$run"
    fi
  done
}

# Boots the template once per build tree. Without a window manager, unmanaged windows close at once instead
# of after Wine's two-second wait.
readonly kLinkedFiles='.*\.(dll|exe|drv|sys|ocx|tlb|msstyles|acm|cpl|ax|nls|ds|tsp|mui)'
readonly kTemplateVersion=2  # raised when a booted template must be made again
boot_template() {
  (
    flock 9
    [ "$(cat "$template/.booted" 2>/dev/null)" = "$kTemplateVersion" ] && exit 0
    rm -rf "$template"
    mkdir -p "$template"
    export WINEPREFIX=$template
    wineboot -i >/dev/null 2>&1 && wineserver -w &&
      wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 && wineserver -w ||
      { echo "wine-run.sh: cannot boot a Wine prefix in $template" >&2; exit 1; }
    # Wine links the user's Desktop, Documents and the like to this machine's home folder, which every run
    # would share (and a test's shortcut would land in it): each run gets folders of its own instead.
    find "$template/drive_c/users" -mindepth 2 -maxdepth 2 -type l -print0 |
      while IFS= read -r -d '' link; do rm "$link" && mkdir "$link"; done
    # Programs and libraries are nearly all of a prefix's bytes and are never written: runs link them.
    (cd "$template" && find . -type f -regextype posix-extended -iregex "$kLinkedFiles" -print0) >"$template.linked"
    tr '\0' '\n' <"$template.linked" >"$template.copied-apart"
    echo "$kTemplateVersion" >"$template/.booted"
  ) 9>"$template.lock"
}

# A run's prefix: hard links to the template's programs and libraries, copies of everything else (the
# registry, the users' folders, settings files that Wine rewrites in place).
copy_template() {
  local target=$1
  flock -s 9
  [ -f "$template/.booted" ] || return 1
  mkdir -p "$target"
  tar -C "$template" --no-wildcards --exclude-from="$template.copied-apart" -cf - . | tar -C "$target" -xf - &&
    (cd "$template" && xargs -0 -a "$template.linked" cp -l --parents -t "$target")
}

# A run that wrote into a linked file changed the template under every later run: it fails, and the next run
# boots a new template.
check_template_untouched() {
  local changed
  changed=$(find "$template" -type f -newer "$template/.booted" -print -quit)
  [ -z "$changed" ] && return 0
  echo "wine-run.sh: this run wrote into ${changed#"$template/"}, which every run shares; write to a copy" >&2
  rm -f "$template/.booted"
  return 1
}

if [ -n "$boot_only" ]; then
  boot_template
  exit
fi
mkdir -p "$runs"
sweep_stale_runs
[ -n "$sweep_only" ] && exit 0
run=$(mktemp -d "$runs/run.XXXXXX")
echo $$ >"$run/owner"
# The wineserver's end takes every Windows process with it.
cleanup() { remove_run "$run"; }
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# Under a shared lock, so that a template being booted again (after a run wrote into it) is never copied
# half-way; when it was unbooted in between, boot it again.
copied=""
for _ in 1 2 3; do
  boot_template || exit 1
  copy_template "$run/prefix" 9<"$template.lock" && copied=1 && break
  rm -rf "$run/prefix"
done
[ -n "$copied" ] || { echo "wine-run.sh: cannot copy $template" >&2; exit 1; }
export WINEPREFIX=$run/prefix VORN_WINE_RUN_PRIVATE=1

# Xvfb picks a free display itself and writes its number once it accepts clients.
start_display() {
  rm -f "$run/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$run/display" >/dev/null 2>&1 &
  echo $! >"$run/xvfb.pid"
  for _ in $(seq 200); do
    [ -s "$run/display" ] && break
    sleep 0.05
  done
  [ -s "$run/display" ] || return 1
  export DISPLAY=:$(head -n 1 "$run/display")
}

# The prefix's wineserver and desktop come up before the command's clock starts, and a desktop that does
# not come up (seldom, under load) is started again on a new display instead of failing the test.
# VORN_WINE_DESKTOP=0 leaves it out (the wrapper's own test, over a template that is no prefix).
start_desktop() {
  [ "${VORN_WINE_DESKTOP:-1}" = 0 ] && return 0
  timeout 30 wine rundll32.exe user32.dll,GetDesktopWindow >/dev/null 2>&1
}

for attempt in 1 2; do
  start_display || { echo "wine-run.sh: Xvfb did not start" >&2; exit 1; }
  start_desktop && break
  [ "$attempt" = 2 ] && { echo "wine-run.sh: the Wine desktop did not come up on display $DISPLAY" >&2; exit 1; }
  echo "wine-run.sh: the Wine desktop did not come up on display $DISPLAY; trying once more" >&2
  WINEPREFIX=$run/prefix wineserver -k >/dev/null 2>&1
  WINEPREFIX=$run/prefix timeout 10 wineserver -w >/dev/null 2>&1
  kill "$(cat "$run/xvfb.pid")" 2>/dev/null
done

command=("$@")
[[ $1 == *.[eE][xX][eE] ]] && command=(wine "$@")
# A unit-test program's watchdog ends it, naming the running test, a little before the limit below ends it
# without a word (tests/unit_main).
margin=$((limit > 60 ? 20 : limit / 3))
export VORN_TEST_DEADLINE=$(($(date +%s) + limit - margin))
# In the background, so that a signal to this script is handled at once and cleans up.
timeout --kill-after=5 "$limit" "${command[@]}" &
child=$!
echo "$child" >"$run/command.pid"
wait "$child"
code=$?
# What the command left running (a script's background jobs are in its process group) ends with it, and
# then every Windows process of the prefix: nothing may write through a link any more.
kill -9 -- -"$child" 2>/dev/null
rm -f "$run/command.pid"
WINEPREFIX=$run/prefix wineserver -k >/dev/null 2>&1
check_template_untouched || [ $code != 0 ] || code=1
[ $code = 124 ] && echo "wine-run.sh: $* ran longer than $limit s" >&2
exit $code
