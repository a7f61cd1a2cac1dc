#!/bin/sh
# Checks the simulated drivers and the probe program of one build folder
# (build/<preset>/simscanner): both DLLs export exactly their undecorated
# names and the probe imports them by those names.
# Usage: check_bindings.sh <objdump> <simscanner build folder>
set -eu
here=$(dirname "$0")
objdump=$1
dir=$2
csp2="csp2Init csp2ReadData csp2GetPacket csp2ClearData csp2Restore"
csp32="cspInit cspReadData cspGetBarcode cspClearBarCodes cspRestore cspPowerDown"
# shellcheck disable=SC2086
"$here/check_imports.sh" "$objdump" "$dir/CSP2.dll" $csp2
# shellcheck disable=SC2086
"$here/check_imports.sh" "$objdump" "$dir/Csp32.dll" $csp32
# shellcheck disable=SC2086
"$here/check_imports.sh" "$objdump" "$dir/scanner_probe.exe" $csp2 $csp32
