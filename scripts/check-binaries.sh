#!/usr/bin/env bash
# Checks the Windows binaries of a build folder with objdump -p:
# - scan.exe and wedgelog.exe are statically linked: they import only
#   Windows system DLLs;
# - scan.exe, and every further program named, imports neither CSP2.dll
#   nor Csp32.dll: scan loads the configured model's library at run time,
#   so a missing or wrong library is its own message, never a refusal of
#   the Windows loader;
# - the simulated CSP2.dll and Csp32.dll export exactly their names.
# Usage: check-binaries.sh <build-folder> <objdump> [program linked like scan...]
set -euo pipefail
dir=$1
objdump=$2
shift 2
system_dlls='^(kernel32|user32|gdi32|comctl32|advapi32|shell32|ole32|oleaut32|msvcrt|ws2_32|comdlg32|uxtheme|version|api-ms-win-.*)\.dll$'
csp2_names=(csp2Init csp2ReadData csp2GetPacket csp2ClearData csp2Restore)
csp32_names=(cspInit cspReadData cspGetBarcode cspClearBarCodes cspRestore cspPowerDown)
fail=0
checked=0

# A sorted list, one word a line.
lines() { printf '%s\n' "$@" | sed '/^$/d' | sort; }

# same_names <file> <what> <expected> <found>: fails the run when they differ.
same_names() {
  if [ "$3" != "$4" ]; then
    echo "FAIL: $1: $2 differ"
    echo "expected:"; printf '%s\n' "$3"
    echo "found:"; printf '%s\n' "$4"
    fail=1
  fi
}

# only_system_dlls <file>: every DLL imported is a Windows system DLL.
only_system_dlls() {
  local file=$1 d
  while read -r d; do
    if [[ ${d,,} =~ $system_dlls ]]; then continue; fi
    echo "FAIL: $file imports $d"
    fail=1
  done < <(sed -n 's/^\s*DLL Name: //p' <<<"$dump")
}

# no_driver_imports <file>: neither driver DLL is in the import table.
no_driver_imports() {
  local file=$1 d
  while read -r d; do
    if [[ ${d,,} == csp2.dll || ${d,,} == csp32.dll ]]; then
      echo "FAIL: $file imports $d at load time"
      fail=1
    fi
  done < <(sed -n 's/^\s*DLL Name: //p' <<<"$dump")
}

# dll_exports <file> <names...>: the export table holds exactly these names.
dll_exports() {
  local file=$1 found
  shift
  found=$(awk '/\[Ordinal\/Name Pointer\] Table/{f=1;next} f&&/^[[:space:]]*$/{f=0} f{print $NF}' <<<"$dump" | sort)
  same_names "$file" "exported names" "$(lines "$@")" "$found"
}

# check <file> <kind>: reads the file's headers once and runs its checks.
check() {
  local file=$1 kind=$2
  if [ ! -f "$file" ]; then
    echo "FAIL: $file missing"
    fail=1
    return
  fi
  dump=$("$objdump" -p "$file")
  case $kind in
    scan) only_system_dlls "$file"; no_driver_imports "$file" ;;
    wedgelog) only_system_dlls "$file" ;;
    probe) no_driver_imports "$file" ;;
    CSP2) dll_exports "$file" "${csp2_names[@]}" ;;
    Csp32) dll_exports "$file" "${csp32_names[@]}" ;;
  esac
  checked=$((checked + 1))
}

check "$dir/scan/scan.exe" scan
check "$dir/wedgelog/wedgelog.exe" wedgelog
check "$dir/simscanner/CSP2.dll" CSP2
check "$dir/simscanner/Csp32.dll" Csp32
for program in "$@"; do check "$program" probe; done

[ $fail -eq 0 ] && echo "binaries ok: $checked checked; programs statically linked, no driver DLL imported, driver exports undecorated"
exit $fail
