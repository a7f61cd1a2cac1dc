#!/usr/bin/env bash
# The main job: builds scan.exe with the simulated scanner drivers and runs a
# whole download from the example scanner state under Wine, then prints the
# export file, the messages of the run and LastError. It runs the 32-bit
# program, the one that ships, where this machine runs 32-bit code, and the
# 64-bit one elsewhere.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
export WINEDEBUG=-all

preset=win64
if scripts/can-run-32bit.sh; then preset=win32; fi
echo "== Building scan.exe ($preset)"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)" --target scan

work=build/demo
rm -rf "$work" && mkdir -p "$work"
cp build/"$preset"/scan/scan.exe build/"$preset"/scan/CSP2.dll build/"$preset"/scan/Csp32.dll "$work"/
cp simscanner/example/scanner.sim "$work"/scanner.sim
# Silent mode: the run's messages go to Scan_error.txt instead of boxes.
printf '[Scanner]\r\nDevice=CS1504\r\nPort=1\r\nSilent=1\r\n' > "$work"/scan.ini

echo "== Scanner state before the download (simulated, $work/scanner.sim)"
grep -vE '^\s*(#|$)' "$work"/scanner.sim
# xvfb-run gives scan.exe a display; Wine's own services may still hold a
# connection when it shuts down, which it reports as a broken X connection.
(cd "$work" && timeout 120 xvfb-run -a wine scan.exe) 2> >(grep -v "X connection to" >&2)

echo
echo "== DOWNLOAD.TXT (line ends shown as \$)"
cat -A "$work"/DOWNLOAD.TXT | sed 's/\^M\$$/$/'
echo
echo "== Scan_error.txt (messages of the run)"
if [ -f "$work"/Scan_error.txt ]; then tr -d '\r' < "$work"/Scan_error.txt; else echo "(none)"; fi
echo
echo "== scan.ini after the run"
tr -d '\r' < "$work"/scan.ini
echo
echo "LastError = $(tr -d '\r' < "$work"/scan.ini | sed -n 's/^LastError=//p')"
