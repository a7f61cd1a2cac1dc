#!/usr/bin/env bash
# The main job: builds scan.exe with the simulated scanner drivers and runs a
# whole download from the example scanner state under Wine, then prints the
# export file, the messages of the run and LastError.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
export WINEDEBUG=-all

cmake --preset win64 >/dev/null
cmake --build --preset win64 -j"$(nproc)" --target scan

work=build/demo
rm -rf "$work" && mkdir -p "$work"
cp build/win64/scan/scan.exe build/win64/scan/CSP2.dll build/win64/scan/Csp32.dll "$work"/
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
if [ -f "$work"/Scan_error.txt ]; then cat "$work"/Scan_error.txt | tr -d '\r'; else echo "(none)"; fi
echo
echo "== scan.ini after the run"
tr -d '\r' < "$work"/scan.ini
echo
echo "LastError = $(tr -d '\r' < "$work"/scan.ini | sed -n 's/^LastError=//p')"
