#!/usr/bin/env bash
# Runs every test: the native unit tests (ASan + UBSan), a short run of the
# fuzzers, the i686 Windows
# build with its import check, and the x86_64 Windows build whose unit tests
# and end-to-end tests run under Wine in Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
export WINEDEBUG=-all
jobs=$(nproc)

echo "== native: build and unit tests (ASan + UBSan)"
cmake --preset native >/dev/null
cmake --build --preset native -j"$jobs"
ctest --preset native -j"$jobs"

echo "== fuzzers: command line, INI engine, barcode conversion (10 s each)"
scripts/fuzz.sh 10

echo "== win32 (i686): build, check the driver imports"
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j"$jobs"
scripts/check-binaries.sh build/win32 i686-w64-mingw32-objdump
simscanner/check_bindings.sh i686-w64-mingw32-objdump build/win32/simscanner

echo "== win64 (x86_64): build, unit and end-to-end tests under Wine"
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j"$jobs"
scripts/check-binaries.sh build/win64 x86_64-w64-mingw32-objdump
ctest --preset win64
