#!/usr/bin/env bash
# Runs every test: the native unit tests (ASan + UBSan), a short run of the
# fuzzers, the x86_64 and i686 Windows builds, the release packages (built
# twice on one architecture to prove they are reproducible) with their
# checksums and a signed package made with a throw-away certificate, then the
# unit and end-to-end tests under Wine in Xvfb, the two architectures side by
# side. The 32-bit scan, wedgelog and example-script scenarios run once,
# against the signed programs unpacked from the 32-bit package: what ships
# is what is tested. Where this machine runs no 32-bit x86 code,
# install-deps.sh sets up an i386 emulator for 32-bit Wine (docs/32bit.md).
# Only where even that fails are the i686 suites not run (the scenarios then
# take the 64-bit package), and the last line says so: they are never counted
# as passed. The run ends with one line per phase and its minutes.
set -euo pipefail
cd "$(dirname "$0")/.."

# phase NAME: ends the phase under way and starts the next; its heading
# line starts with "==". phase_report prints one line per phase ended and
# its minutes: at the end of the run, and on the way out after a failure.
phase_lines=()
phase_name=
phase_began=$SECONDS
phase_end() {
  if [ -n "$phase_name" ]; then
    phase_lines+=("$(awk -v s=$((SECONDS - phase_began)) -v n="$phase_name" 'BEGIN { printf "%5.1f min  %s", s / 60, n }')")
  fi
  phase_name=
}
phase() {
  phase_end
  phase_name=$1
  phase_began=$SECONDS
  echo "== $1"
}
phase_report() {
  phase_end
  [ ${#phase_lines[@]} -gt 0 ] || return 0
  echo "== where the time went ($(awk -v s=$SECONDS 'BEGIN { printf "%.1f", s / 60 }') min in all):"
  printf '   %s\n' "${phase_lines[@]}"
}
trap 'status=$?; if [ $status -ne 0 ]; then phase_report; fi' EXIT

phase "install: what the tests need (Debian packages)"
scripts/install-deps.sh
export WINEDEBUG=-all
jobs=$(nproc)
# Every build of the test command treats a compiler warning as an error.
werror=-DCMAKE_COMPILE_WARNING_AS_ERROR=ON

# wine_ctest PRESET [CTEST ARGS...]: runs a suite under Wine. Wine 8 now and
# then fails to start a Windows program at all: seen once in some hundreds of
# starts, a page fault inside Wine's own gdi32 (its GDI handle table not made)
# before any code of the program ran, so the test waited in vain for its
# window. The tests that failed run once more; those that pass then are named
# at the end of the run (in $retried), with the first run's log kept beside
# them. A test that fails twice fails the run.
retried=build/passed-on-second-run.txt
mkdir -p build
: >"$retried"
wine_ctest() {
  local preset=$1
  shift
  if ctest --preset "$preset" "$@"; then
    return 0
  fi
  local temporary=build/$preset/Testing/Temporary
  local failed first_log
  failed=$(cut -d: -f2 "$temporary/LastTestsFailed.log" | paste -sd' ')
  first_log=$temporary/LastTest.first-run-$(date +%s%N).log
  cp "$temporary/LastTest.log" "$first_log"
  echo "== $preset: running once more what failed: $failed (the first run's log: $first_log)"
  ctest --preset "$preset" --rerun-failed "$@" || return 1
  echo "$preset: $failed (the first run's log: $first_log)" >>"$retried"
}

phase "shell scripts: shellcheck"
mapfile -t scripts < <(find .ci scripts cmake bench tests -name run -o -name '*.sh' -type f | sort)
shellcheck "${scripts[@]}"
echo "shellcheck: ${#scripts[@]} scripts clean"

phase "native: build and unit tests (ASan + UBSan)"
cmake --preset native "$werror" >/dev/null
cmake --build --preset native -j"$jobs"
ctest --preset native -j"$jobs"

phase "fuzzers: command line, INI engine, barcode conversion, booked file (10 s each)"
scripts/fuzz.sh 10

run32=yes
scripts/can-run-32bit.sh || run32=no

phase "win64 (x86_64) and win32 (i686): builds"
cmake --preset win64 "$werror" >/dev/null
cmake --build --preset win64 -j"$jobs"
scripts/check-binaries.sh build/win64 x86_64-w64-mingw32-objdump build/win64/simscanner/scanner_probe.exe
cmake --preset win32 "$werror" >/dev/null
cmake --build --preset win32 -j"$jobs"
scripts/check-binaries.sh build/win32 i686-w64-mingw32-objdump build/win32/simscanner/scanner_probe.exe

phase "release packages: both architectures, the 32-bit one built twice, checksums"
scripts/release.sh
rm -rf build/repro
scripts/release.sh --arch win32 --build-root build/repro --dist build/repro/dist
for zip in build/repro/dist/*.zip; do
  cmp "$zip" "dist/$(basename "$zip")"
  echo "reproducible: $(basename "$zip") is the same, byte for byte, from a second build"
done
(cd dist && sha256sum -c SHA256SUMS)
[ "$(wc -l <dist/SHA256SUMS)" -eq 2 ] || { echo "FAIL: dist/SHA256SUMS does not list both zips" >&2; exit 1; }

# The architecture whose package runs under Wine here: the 32-bit one that
# tills run, or the 64-bit one where this machine cannot run 32-bit code.
if [ $run32 = yes ]; then arch=win32; else arch=win64; fi

# package_programs ZIP FOLDER: a test folder as an integrator makes one, the
# programs of the package with the simulated drivers and the simulated data
# collector of its simulator folder beside them, and its voorbeeld folder
# below them.
package_programs() {
  rm -rf "$2"
  python3 -m zipfile -e "$1" "$2/package"
  mkdir -p "$2/programs"
  cp "$2"/package/*/scan.exe "$2"/package/*/wedgelog.exe "$2"/package/*/simulator/*.dll \
    "$2"/package/*/simulator/*.exe "$2/programs"
  cp -r "$2"/package/*/voorbeeld "$2/programs"
}

phase "signing: a throw-away certificate, the signed $arch package and its signatures checked"
signing=build/signing
rm -rf "$signing"
mkdir -p "$signing"
echo "throw-away passphrase" >"$signing/passphrase"
openssl req -x509 -newkey rsa:3072 -sha256 -days 2 -subj "/CN=Collectors throw-away test certificate" \
  -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
  -passout "file:$signing/passphrase" -keyout "$signing/key.pem" -out "$signing/cert.pem" 2>/dev/null
COLLECT_SIGN_CERT="$signing/cert.pem" COLLECT_SIGN_KEY="$signing/key.pem" \
  scripts/release.sh --arch "$arch" --dist "$signing/dist" --sign-pass-file "$signing/passphrase"
package_programs "$signing"/dist/collectors-*-"$arch".zip "$signing/installed"
unsigned=$(awk -v arch="$arch" '$2 ~ "-" arch "\\.zip$" {print $2}' dist/SHA256SUMS)
python3 -m zipfile -e "dist/$unsigned" "$signing/unsigned"
for exe in scan.exe wedgelog.exe; do
  osslsigncode verify -CAfile "$signing/cert.pem" -in "$signing/installed/programs/$exe" >/dev/null
  # The signed program is the unsigned one of the package (the one the
  # reproducible rebuild compared) with a signature added, nothing else.
  osslsigncode remove-signature -in "$signing/installed/programs/$exe" -out "$signing/$exe.unsigned" >/dev/null
  cmp "$signing/$exe.unsigned" "$signing"/unsigned/*/"$exe"
  echo "signature verified: $exe; without it, the package's unsigned $exe byte for byte"
done
if osslsigncode verify -CAfile "$signing/cert.pem" -in "$signing"/unsigned/*/scan.exe >/dev/null 2>&1; then
  echo "FAIL: the unsigned scan.exe passes the signature check" >&2
  exit 1
fi

# wine_suite PRESET: the preset's unit and end-to-end tests under Wine. For
# the architecture whose package runs here, the scan, wedgelog and example
# script scenarios take the signed programs and scripts unpacked from the
# package (COLLECT_PROGRAM_DIR), the rest the build's own test programs.
# Two tests at a time (-j2): the long ones marked for the side prefix (the
# layout checks) run beside the rest, each in its own
# copy of the suite's prefix (tests/e2e/wintest.py); all others one at a
# time, as their resource lock says.
shipped_scenarios='^e2e_(scan|wedgelog|voorbeeld)_'
wine_suite() {
  local preset=$1 status=0
  side_prefix "${WINEPREFIX:-$HOME/.wine}"
  if [ "$preset" = "$arch" ]; then
    wine_ctest "$preset" -j2 -E "$shipped_scenarios" || status=1
    echo "== $preset: the scan, wedgelog and example-script scenarios against the signed programs of the $preset package"
    COLLECT_PROGRAM_DIR="$PWD/$signing/installed/programs" wine_ctest "$preset" -j2 -R "$shipped_scenarios" || status=1
  else
    wine_ctest "$preset" -j2 || status=1
  fi
  return $status
}

# copy_prefix FROM TO: TO becomes a copy of the Wine prefix FROM, unless it
# is one already made since FROM last changed.
copy_prefix() {
  if [ ! -f "$2/drive_c/windows/syswow64/kernel32.dll" ] || [ "$1/system.reg" -nt "$2/system.reg" ]; then
    WINEPREFIX=$1 wineserver -w
    rm -rf "$2"
    cp -a "$1" "$2"
  fi
}

# side_prefix PREFIX: the copy of PREFIX that the side tests take.
side_prefix() {
  copy_prefix "$1" "$1-side"
}

if [ $run32 = yes ]; then
  # The two suites run side by side: each runs its programs one at a time
  # and spends much of its time waiting for windows, files and process ends,
  # so together they take little longer than the slower one alone. Each has
  # its own Wine prefix (a copy of the one install-deps.sh made), and with it
  # its own wineserver and desktop. The win32 suite's output follows when both
  # are done.
  phase "win64 and win32 (i686, 32-bit Wine): unit and end-to-end tests under Wine, side by side"
  prefix=${WINEPREFIX:-$HOME/.wine}
  prefix32=$prefix-win32-suite
  copy_prefix "$prefix" "$prefix32"
  log32=build/win32-suite.log
  (WINEPREFIX=$prefix32 wine_suite win32 >"$log32" 2>&1) &
  suite32=$!
  status64=0
  wine_suite win64 || status64=$?
  status32=0
  wait $suite32 || status32=$?
  echo "== win32 (i686): the suite's output"
  cat "$log32"
  if [ $status64 -ne 0 ] || [ $status32 -ne 0 ]; then
    echo "FAIL: the win64 suite ended with $status64, the win32 suite with $status32" >&2
    exit 1
  fi
else
  phase "win64 (x86_64): unit and end-to-end tests under Wine"
  wine_suite win64
fi
phase_end

if [ -s "$retried" ]; then
  echo "== FAILED ONCE, PASSED ON A SECOND RUN (read the first run's log):"
  sed 's/^/   /' "$retried"
fi
phase_report
if [ $run32 = yes ]; then
  echo "== all suites passed, the 32-bit ones included"
else
  echo "== NOT RUN: the 32-bit Wine suites (this machine runs no 32-bit x86 code and the i386 emulator could not be set up: see scripts/install-deps.sh's output above); everything else passed"
fi
