#!/usr/bin/env bash
# Builds the release programs of both architectures and writes the packages
#   dist/collectors-<version>-win32.zip   (what a till runs: the scanner
#   dist/collectors-<version>-win64.zip    maker's DLLs are 32-bit)
# Each holds one top folder with scan.exe and wedgelog.exe (static, stripped,
# at most 400 KB), an example scan.ini, the deployment text, and simulator/
# with the simulated drivers, an example scanner.sim and a warning note.
# Two runs on the same commit give byte-identical zips.
#
# Usage: scripts/release.sh [--arch win32|win64] [--build-root DIR] [--dist DIR]
#   --arch        only this architecture (may be given twice); default both
#   --build-root  where the release builds go (default build)
#   --dist        where the zips go (default dist)
set -euo pipefail
cd "$(dirname "$0")/.."

arches=()
build_root=build
dist=dist
while [ $# -gt 0 ]; do
  case $1 in
    --arch) arches+=("$2"); shift 2 ;;
    --build-root) build_root=$2; shift 2 ;;
    --dist) dist=$2; shift 2 ;;
    *) echo "usage: $0 [--arch win32|win64] [--build-root DIR] [--dist DIR]" >&2; exit 2 ;;
  esac
done
[ ${#arches[@]} -gt 0 ] || arches=(win32 win64)

scripts/install-deps.sh
max_program_bytes=$((400 * 1024))

for arch in "${arches[@]}"; do
  case $arch in
    win32) objdump=i686-w64-mingw32-objdump ;;
    win64) objdump=x86_64-w64-mingw32-objdump ;;
    *) echo "unknown architecture: $arch" >&2; exit 2 ;;
  esac
  build="$build_root/release-$arch"
  echo "== release $arch: build in $build"
  cmake --preset "release-$arch" -B "$build" >/dev/null
  cmake --build "$build" -j"$(nproc)" --target scan wedgelog csp2_dll csp32_dll
  scripts/check-binaries.sh "$build" "$objdump"

  version=$(sed -n 's/^#define COLLECT_VERSION "\(.*\)"$/\1/p' "$build/generated/collect_version.h")
  name="collectors-$version-$arch"
  for exe in "$build/scan/scan.exe" "$build/wedgelog/wedgelog.exe"; do
    size=$(stat -c %s "$exe")
    if [ "$size" -gt "$max_program_bytes" ]; then
      echo "FAIL: $exe is $size bytes, more than $max_program_bytes" >&2
      exit 1
    fi
  done

  mkdir -p "$dist"
  python3 scripts/make_package.py "$dist/$name.zip" "$name" \
    "scan.exe=$build/scan/scan.exe" \
    "wedgelog.exe=$build/wedgelog/wedgelog.exe" \
    "scan.ini=package/scan.ini" \
    "LEESMIJ.txt=package/LEESMIJ.txt" \
    "README.txt=package/README.txt" \
    "simulator/CSP2.dll=$build/scan/CSP2.dll" \
    "simulator/Csp32.dll=$build/scan/Csp32.dll" \
    "simulator/scanner.sim=simscanner/example/scanner.sim" \
    "simulator/LEESMIJ.txt=package/simulator/LEESMIJ.txt"
done
