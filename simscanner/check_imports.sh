#!/bin/sh
# Checks the driver names of a Windows binary with objdump -p. For a DLL:
# its export table holds exactly the expected names. For a program: every
# expected name is imported from its DLL (csp2* from CSP2.dll, csp* from
# Csp32.dll) and nothing else is imported from them, so no "@N" names.
# Usage: check_imports.sh <objdump> <exe-or-dll> <expected names...>
set -eu
objdump=$1
file=$2
shift 2
[ -f "$file" ] || { echo "FAIL: $file missing"; exit 1; }
dump=$("$objdump" -p "$file")
expected=$(printf '%s\n' "$@" | sort)

case "$file" in
  *.dll|*.DLL)
    found=$(printf '%s\n' "$dump" |
      awk '/\[Ordinal\/Name Pointer\] Table/{f=1;next} f&&/^[[:space:]]*$/{f=0} f{print $NF}' | sort)
    ;;
  *)
    # "<dll> <name>" for every name imported from the two driver DLLs.
    found=$(printf '%s\n' "$dump" |
      awk '/DLL Name:/{dll=$NF;next} /^[[:space:]]*$/{dll=""} (dll=="CSP2.dll"||dll=="Csp32.dll")&&NF==3&&$1!="vma:"{print dll, $3}' | sort)
    want=""
    for name in "$@"; do
      case "$name" in csp2*) want="$want
CSP2.dll $name" ;; *) want="$want
Csp32.dll $name" ;; esac
    done
    expected=$(printf '%s\n' "$want" | sed '/^$/d' | sort)
    ;;
esac

if [ "$found" != "$expected" ]; then
  echo "FAIL: $file driver names differ"
  echo "expected:"; printf '%s\n' "$expected"
  echo "found:"; printf '%s\n' "$found"
  exit 1
fi
echo "ok: $file: $(printf '%s\n' "$found" | wc -l) driver names, undecorated"
