#!/usr/bin/env bash
# Builds the release programs of both architectures and writes the packages
#   dist/collectors-<version>-win32.zip   (what a till runs: the scanner
#   dist/collectors-<version>-win64.zip    maker's DLLs are 32-bit)
# and dist/SHA256SUMS, the SHA-256 checksums of the zips this run wrote (the
# format `sha256sum -c` reads). Each zip holds one top folder with scan.exe
# and wedgelog.exe (static, stripped, at most 400 KB), an example scan.ini,
# the deployment text, the change log, the example scripts of the consuming
# side (voorbeeld/) and simulator/ with the simulated drivers, an example
# scanner.sim, the simulated data collector simcollector.exe with example
# lines (regels.txt) and a warning note. Two runs on the same commit give
# byte-identical zips, unless the programs are signed.
#
# Usage: scripts/release.sh [--arch win32|win64] [--build-root DIR] [--dist DIR]
#                           [--sign-cert FILE --sign-key FILE [--sign-pass-file FILE]
#                            [--timestamp URL]]
#   --arch        only this architecture (may be given twice); default both
#   --build-root  where the release builds go (default build)
#   --dist        where the zips go (default dist)
#   --sign-cert, --sign-key
#                 sign scan.exe and wedgelog.exe with Authenticode (SHA-256,
#                 osslsigncode) before packing: the certificate (PEM or DER,
#                 with its chain) and its private key; or the environment
#                 variables COLLECT_SIGN_CERT and COLLECT_SIGN_KEY. Without
#                 them nothing is signed.
#   --sign-pass-file  a file whose first line is the key's passphrase
#                 (COLLECT_SIGN_PASS_FILE)
#   --timestamp   an RFC 3161 time-stamp server to countersign the signature
#                 (COLLECT_TIMESTAMP_URL), so it stays valid after the
#                 certificate expires; none unless named. A signature holds
#                 its signing time, so signed zips differ from run to run.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: $0 [--arch win32|win64] [--build-root DIR] [--dist DIR]" \
       "[--sign-cert FILE --sign-key FILE [--sign-pass-file FILE] [--timestamp URL]]" >&2
  exit 2
}

arches=()
build_root=build
dist=dist
sign_cert=${COLLECT_SIGN_CERT:-}
sign_key=${COLLECT_SIGN_KEY:-}
sign_pass_file=${COLLECT_SIGN_PASS_FILE:-}
timestamp_url=${COLLECT_TIMESTAMP_URL:-}
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case $1 in
    --arch) arches+=("$2") ;;
    --build-root) build_root=$2 ;;
    --dist) dist=$2 ;;
    --sign-cert) sign_cert=$2 ;;
    --sign-key) sign_key=$2 ;;
    --sign-pass-file) sign_pass_file=$2 ;;
    --timestamp) timestamp_url=$2 ;;
    *) usage ;;
  esac
  shift 2
done
[ ${#arches[@]} -gt 0 ] || arches=(win32 win64)
signing=no
if [ -n "$sign_cert" ] || [ -n "$sign_key" ]; then
  if [ -z "$sign_cert" ] || [ -z "$sign_key" ]; then
    echo "signing needs both a certificate and its key (--sign-cert and --sign-key)" >&2
    exit 2
  fi
  for f in "$sign_cert" "$sign_key" ${sign_pass_file:+"$sign_pass_file"}; do
    [ -r "$f" ] || { echo "cannot read $f" >&2; exit 2; }
  done
  signing=yes
fi

scripts/install-deps.sh
# A bound on each program's size, to notice a library dragged in by mistake
# (iostreams or locales add far more than the margin): the i686 scan.exe is
# about 600 KB since 1.4.0 (490 KB before; the delivery run and its state
# file are the difference), the x86_64 one about 500 KB, wedgelog.exe about
# 320 KB.
max_program_bytes=$((704 * 1024))

# sign IN OUT: OUT is IN with an Authenticode signature (SHA-256).
sign() {
  local args=(sign -certs "$sign_cert" -key "$sign_key" -h sha256 -n "$(basename "$1" .exe)")
  [ -z "$sign_pass_file" ] || args+=(-readpass "$sign_pass_file")
  [ -z "$timestamp_url" ] || args+=(-ts "$timestamp_url")
  rm -f "$2"
  osslsigncode "${args[@]}" -in "$1" -out "$2" >/dev/null
}

zips=()
for arch in "${arches[@]}"; do
  case $arch in
    win32) objdump=i686-w64-mingw32-objdump ;;
    win64) objdump=x86_64-w64-mingw32-objdump ;;
    *) echo "unknown architecture: $arch" >&2; exit 2 ;;
  esac
  build="$build_root/release-$arch"
  echo "== release $arch: build in $build"
  cmake --preset "release-$arch" -B "$build" >/dev/null
  cmake --build "$build" -j"$(nproc)" --target scan wedgelog csp2_dll csp32_dll simcollector
  scripts/check-binaries.sh "$build" "$objdump"

  version=$(sed -n 's/^#define COLLECT_VERSION "\(.*\)"$/\1/p' "$build/generated/collect_version.h")
  name="collectors-$version-$arch"
  scan_exe="$build/scan/scan.exe"
  wedgelog_exe="$build/wedgelog/wedgelog.exe"
  if [ $signing = yes ]; then
    mkdir -p "$build/signed"
    sign "$scan_exe" "$build/signed/scan.exe"
    sign "$wedgelog_exe" "$build/signed/wedgelog.exe"
    scan_exe="$build/signed/scan.exe"
    wedgelog_exe="$build/signed/wedgelog.exe"
    echo "signed: scan.exe and wedgelog.exe (SHA-256${timestamp_url:+, time-stamped by $timestamp_url})"
  fi
  for exe in "$scan_exe" "$wedgelog_exe"; do
    size=$(stat -c %s "$exe")
    if [ "$size" -gt "$max_program_bytes" ]; then
      echo "FAIL: $exe is $size bytes, more than $max_program_bytes" >&2
      exit 1
    fi
  done

  examples=()
  for f in package/voorbeeld/*.cmd; do
    examples+=("voorbeeld/$(basename "$f")=$f")
  done
  mkdir -p "$dist"
  python3 scripts/make_package.py "$dist/$name.zip" "$name" \
    "scan.exe=$scan_exe" \
    "wedgelog.exe=$wedgelog_exe" \
    "scan.ini=package/scan.ini" \
    "LEESMIJ.txt=package/LEESMIJ.txt" \
    "README.txt=package/README.txt" \
    "docs/deploying.md=docs/deploying.md" \
    "docs/using.md=docs/using.md" \
    "docs/example-scripts.md=docs/example-scripts.md" \
    "WIJZIGINGEN.txt=package/WIJZIGINGEN.txt" \
    "${examples[@]}" \
    "simulator/CSP2.dll=$build/scan/CSP2.dll" \
    "simulator/Csp32.dll=$build/scan/Csp32.dll" \
    "simulator/scanner.sim=simscanner/example/scanner.sim" \
    "simulator/LEESMIJ.txt=package/simulator/LEESMIJ.txt" \
    "simulator/simcollector.exe=$build/simcollector/simcollector.exe" \
    "simulator/regels.txt=simcollector/example/regels.txt"
  zips+=("$name.zip")
done

(cd "$dist" && sha256sum -- "${zips[@]}" >SHA256SUMS.part && mv SHA256SUMS.part SHA256SUMS)
echo "wrote $dist/SHA256SUMS"
