#!/usr/bin/env bash
# Checks the Windows programs of a build folder: they are statically linked
# (only Windows system DLLs, plus the two scanner driver DLLs for scan.exe),
# and their driver imports carry undecorated names (no "@N"), exactly the
# names the scanner maker's DLLs export.
# Usage: check-binaries.sh <build-folder> <objdump>
set -euo pipefail
dir=$1
objdump=$2
system_dlls='^(kernel32|user32|gdi32|comctl32|advapi32|shell32|ole32|oleaut32|msvcrt|ws2_32|comdlg32|uxtheme|version|api-ms-win-.*)\.dll$'
fail=0
checked=0

check() {
  local file=$1 allow_drivers=$2
  local dump dlls
  dump=$("$objdump" -p "$file")
  dlls=$(sed -n 's/^\s*DLL Name: //p' <<<"$dump")
  for d in $dlls; do
    local lower=${d,,}
    if [[ $lower =~ $system_dlls ]]; then continue; fi
    if [[ $allow_drivers == yes && ( $d == CSP2.dll || $d == Csp32.dll ) ]]; then continue; fi
    echo "FAIL: $file imports $d"
    fail=1
  done
  if awk '/DLL Name: (CSP2|Csp32)\.dll/{f=1;next} /DLL Name:/{f=0} f' <<<"$dump" | grep -E '^\s+[0-9a-f]+\s+[0-9]+\s+\S*@[0-9]+'; then
    echo "FAIL: $file imports decorated driver names"
    fail=1
  fi
  checked=$((checked + 1))
}

exe="$dir/scan/scan.exe"
if [ -f "$exe" ]; then
  check "$exe" yes
  imports=$("$objdump" -p "$exe")
  for f in csp2Init csp2ReadData csp2GetPacket csp2ClearData csp2Restore \
           cspInit cspReadData cspGetBarcode cspClearBarCodes cspRestore cspPowerDown; do
    grep -qE "^\s+[0-9a-f]+\s+[0-9]+\s+$f\$" <<<"$imports" || { echo "FAIL: $exe does not import $f"; fail=1; }
  done
else
  echo "FAIL: $exe missing"; fail=1
fi
exe="$dir/wedgelog/wedgelog.exe"
if [ -f "$exe" ]; then check "$exe" no; else echo "FAIL: $exe missing"; fail=1; fi

[ $fail -eq 0 ] && echo "binaries ok: $checked programs statically linked, driver imports undecorated"
exit $fail
