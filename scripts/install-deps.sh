#!/usr/bin/env bash
# Installs the tool chain the builds and tests need, from Debian's packages,
# and makes the Wine prefix. Quick when everything is already there.
#
# 32-bit Wine (wine32, architecture i386) is added only where this machine's
# kernel runs 32-bit programs (scripts/can-run-32bit.sh): where it cannot,
# installing wine32 would break the 64-bit `wine` command.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ googletest libgtest-dev libgmock-dev shellcheck
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  wine wine64 fonts-wine xvfb xdotool x11-utils imagemagick python3
  clang libclang-rt-14-dev
  libbenchmark-dev strace
  osslsigncode openssl
)
if scripts/can-run-32bit.sh; then
  packages+=(wine32:i386)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  case " ${missing[*]} " in
    *:i386*) dpkg --add-architecture i386 ;;
  esac
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

# A Wine prefix of our own kind: made once, then reused. A prefix made before
# wine32 was there cannot run 32-bit programs (it has no syswow64 folder):
# it is made anew, so one prefix runs both kinds.
export WINEDEBUG=-all
prefix=${WINEPREFIX:-$HOME/.wine}
if [ -f "$prefix/system.reg" ] && [ ! -d "$prefix/drive_c/windows/syswow64" ] \
   && dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q "install ok installed"; then
  echo "Making the Wine prefix $prefix anew, for 32-bit programs as well"
  wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
fi
if [ ! -f "$prefix/system.reg" ]; then
  wineboot --init >/dev/null 2>&1 || true
  wineserver -w || true
fi
