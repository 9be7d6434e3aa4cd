#!/usr/bin/env bash
# The layer order the build relies on: dux -> package -> core -> ui -> product -> app, tools. A file includes
# headers of its own layer folder and of the layers below it only, and a portable file (neither a `_win`
# twin nor under a `win/` folder, nor a test) names no Windows header and no _WIN32: the native build is what
# proves it portable. Tests may branch on the platform where what they check differs.
# Usage: check_layers.sh ROOT   Prints each offence as FILE:LINE: reason; exits 1 when there is one.
set -uo pipefail
root=${1:?usage: check_layers.sh ROOT}
cd "$root" || exit 2

rank() {
  case $1 in
    dux) echo 1 ;;
    package) echo 2 ;;
    core) echo 3 ;;
    ui) echo 4 ;;
    product) echo 5 ;;
    app | tools) echo 6 ;;
    *) echo 0 ;;
  esac
}

is_test() { [[ $1 == *_test.cpp || $1 == *_test_support.h || $1 == */testdata/* ]]; }
is_windows_only() { [[ $1 == */win/* || $1 == *_win.cpp || $1 == *_win.h ]]; }

offences=0
offence() {
  echo "$1: $2"
  offences=$((offences + 1))
}

for layer in dux package core ui product app tools; do
  [ -d "$layer" ] || continue
  own=$(rank "$layer")
  while IFS= read -r file; do
    while IFS=: read -r line text; do
      top=${text#*\"}
      top=${top%%/*}
      [ "$top" = "$layer" ] && continue
      [[ $layer == tools && $top == tools ]] && continue
      other=$(rank "$top")
      if [ "$other" = 0 ]; then
        is_test "$file" || offence "$file:$line" "includes \"$top/\", which is no layer"
      elif [ "$other" -ge "$own" ]; then
        offence "$file:$line" "includes \"$top/\", a layer not below $layer"
      fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' "$file" | sed -E 's/^([0-9]+):.*#[[:space:]]*include[[:space:]]*"/\1:"/')
    if ! is_test "$file" && ! is_windows_only "$file"; then
      while IFS=: read -r line text; do
        offence "$file:$line" "a portable file names Windows: $(echo "$text" | sed -E 's/^[[:space:]]+//')"
      done < <(grep -nE '<windows\.h>|\b_WIN32\b' "$file")
    fi
  done < <(find "$layer" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) | sort)
done

[ "$offences" = 0 ] || { echo "$offences offence(s) against the layer order"; exit 1; }
echo "layers: every include goes down, every portable file is portable"
