#!/usr/bin/env bash
# Runs every test: the native unit tests (ASan + UBSan), a short run of the
# fuzzers, the x86_64 and i686 Windows builds with their unit and end-to-end
# tests under Wine in Xvfb, the release packages (built twice on one
# architecture to prove they are reproducible), and the 32-bit scan and
# wedgelog end-to-end tests once more against the programs unpacked from the
# 32-bit package. Where this machine cannot run 32-bit code, the i686 suites are
# not run and the last line says so: they are never counted as passed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
export WINEDEBUG=-all
jobs=$(nproc)
# Every build of the test command treats a compiler warning as an error.
werror=-DCMAKE_COMPILE_WARNING_AS_ERROR=ON

echo "== shell scripts: shellcheck"
mapfile -t scripts < <(find .ci scripts cmake bench tests -name run -o -name '*.sh' -type f | sort)
shellcheck "${scripts[@]}"
echo "shellcheck: ${#scripts[@]} scripts clean"

echo "== native: build and unit tests (ASan + UBSan)"
cmake --preset native "$werror" >/dev/null
cmake --build --preset native -j"$jobs"
ctest --preset native -j"$jobs"

echo "== fuzzers: command line, INI engine, barcode conversion (10 s each)"
scripts/fuzz.sh 10

echo "== win64 (x86_64): build, unit and end-to-end tests under Wine"
cmake --preset win64 "$werror" >/dev/null
cmake --build --preset win64 -j"$jobs"
scripts/check-binaries.sh build/win64 x86_64-w64-mingw32-objdump build/win64/simscanner/scanner_probe.exe
ctest --preset win64

echo "== win32 (i686): build, unit and end-to-end tests under 32-bit Wine"
cmake --preset win32 "$werror" >/dev/null
cmake --build --preset win32 -j"$jobs"
scripts/check-binaries.sh build/win32 i686-w64-mingw32-objdump build/win32/simscanner/scanner_probe.exe
run32=yes
scripts/can-run-32bit.sh || run32=no
if [ $run32 = yes ]; then
  ctest --preset win32
fi

echo "== release packages: both architectures, the 32-bit one built twice"
scripts/release.sh
rm -rf build/repro
scripts/release.sh --arch win32 --build-root build/repro --dist build/repro/dist
for zip in build/repro/dist/*.zip; do
  cmp "$zip" "dist/$(basename "$zip")"
  echo "reproducible: $(basename "$zip") is the same, byte for byte, from a second build"
done

if [ $run32 = yes ]; then
  echo "== shipped: 32-bit scan and wedgelog end-to-end tests against the programs of the 32-bit package"
  shipped=build/shipped-win32
  rm -rf "$shipped"
  python3 -m zipfile -e dist/collectors-*-win32.zip "$shipped/package"
  # A test folder as an integrator makes one: the programs from the package
  # with the simulated drivers of its simulator folder beside them.
  mkdir -p "$shipped/programs"
  cp "$shipped"/package/*/scan.exe "$shipped"/package/*/wedgelog.exe "$shipped"/package/*/simulator/*.dll \
     "$shipped/programs"
  COLLECT_PROGRAM_DIR="$PWD/$shipped/programs" ctest --preset win32 -R '^e2e_(scan|wedgelog)_'
  echo "== all suites passed, the 32-bit ones included"
else
  echo "== NOT RUN: the 32-bit Wine suites (this machine's kernel does not run 32-bit programs); everything else passed"
fi
