#!/usr/bin/env bash
# Setup.exe may import only libraries that Windows takes from its system folder whatever lies beside the
# program: the known DLLs, and the common controls through the manifest's side-by-side assembly. The loader
# resolves imports before wWinMain restricts the library search, so any other import would be taken from
# the download or temporary folder first. Usage: check_imports.sh OBJDUMP PROGRAM
set -euo pipefail
objdump=$1
program=$2

allowed=" advapi32.dll comctl32.dll comdlg32.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll ole32.dll \
oleaut32.dll psapi.dll rpcrt4.dll setupapi.dll shell32.dll shlwapi.dll user32.dll ws2_32.dll "

imports=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | tr -d '\r')
[ -n "$imports" ] || { echo "no imports found in $program"; exit 1; }
bad=()
for dll in $imports; do
  case $dll in api-ms-win-*) continue ;; esac
  [[ $allowed == *" $dll "* ]] || bad+=("$dll")
done
if [ ${#bad[@]} -ne 0 ]; then
  echo "$(basename "$program") imports ${bad[*]}, which Windows looks for beside the program first."
  echo "Load such a library at run time (LoadLibraryExW with LOAD_LIBRARY_SEARCH_SYSTEM32), or use an"
  echo "equivalent of a known DLL (AlphaBlend: GdiAlphaBlend in gdi32.dll)."
  exit 1
fi
echo "$(basename "$program") imports only system libraries: $(echo $imports)"
