#!/usr/bin/env bash
# Installs the tool chain the builds and tests need, from Debian's packages,
# and makes the Wine prefix. Quick when everything is already there.
#
# 32-bit Wine (wine32, architecture i386) runs the i686 programs that tills
# run. It needs a machine that runs 32-bit x86 programs
# (scripts/can-run-32bit.sh). Where the kernel cannot, an i386 CPU emulator is
# set up first (see set_up_i386_emulator); wine32 is installed only once the
# probe passes, since without a working 32-bit side it breaks the `wine`
# command for 64-bit programs too.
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

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# The i386 emulator: qemu-user from Debian's bookworm-backports suite (10.0,
# a static build). Debian 12's own 7.2 runs Wine correctly but takes about a
# minute to start each 32-bit program (32-bit Wine reserves the low address
# space in some 131,000 mmap calls, which 7.2 handles slowly); 8.1 and later
# start one in about 0.3 s.
backports=/etc/apt/sources.list.d/collectors-bookworm-backports.sources
emulator_ok() {
  installed qemu-user &&
    dpkg --compare-versions "$(dpkg-query -W -f='${Version}' qemu-user)" ge 1:8.1
}

# Hands every i386 ELF program to the emulator through the kernel's
# binfmt_misc, with the entry qemu-user ships (flags: P keeps the program's
# own argv[0], O opens the program for the emulator, F opens the emulator
# now, so it also works inside other mount namespaces). These machines boot
# without systemd, so nothing registers it at boot; Debian's
# qemu-user-binfmt package registers through systemd and leaves i386 out on
# amd64. Only called where the kernel does not run i386 itself: binfmt_misc
# is asked before the kernel's own loader, so on such a machine the entry
# would slow every 32-bit program for nothing.
register_i386_emulator() {
  local misc=/proc/sys/fs/binfmt_misc
  if [ ! -e "$misc/register" ]; then
    mount -t binfmt_misc binfmt_misc "$misc"
  fi
  if [ ! -e "$misc/qemu-i386" ]; then
    cat /usr/share/qemu/binfmt.d/qemu-i386.conf >"$misc/register"
    echo "Registered the i386 emulator: $(tr '\n' ' ' <"$misc/qemu-i386")"
  fi
}

run32=yes
scripts/can-run-32bit.sh || run32=no
if [ $run32 = no ]; then
  if [ ! -f "$backports" ]; then
    cat >"$backports" <<'SOURCES'
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm-backports
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  fi
  # Added before the one apt-get update below, so that wine32's lists are
  # there once the emulator works.
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
fi

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
emulator=()
if [ $run32 = no ] && ! emulator_ok; then
  emulator=(qemu-user)
fi
if [ ${#missing[@]} -gt 0 ] || [ ${#emulator[@]} -gt 0 ] || { [ $run32 = yes ] && ! installed wine32:i386; }; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
if [ $run32 = no ]; then
  if [ ${#emulator[@]} -gt 0 ]; then
    echo "Installing the i386 emulator: qemu-user from bookworm-backports"
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends -t bookworm-backports qemu-user
  fi
  register_i386_emulator || echo "The i386 emulator could not be registered in binfmt_misc" >&2
  scripts/can-run-32bit.sh && run32=yes
fi

# wine32 beside wine64: one Wine runs both kinds of program. Installing it
# also upgrades some amd64 libraries to bookworm's newest versions, since a
# library installed for both architectures must be of one version.
if [ $run32 = yes ] && ! installed wine32:i386; then
  echo "Installing: wine32:i386"
  dpkg --print-foreign-architectures | grep -qx i386 || { dpkg --add-architecture i386 && apt-get update; }
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends wine32:i386
fi

# A Wine prefix of our own kind: made once, then reused. A prefix made
# before wine32 was there cannot run 32-bit programs, and once wine32 is
# installed `wine` fails in it for every program ("could not load
# kernel32.dll"): its syswow64 folder lacks the 32-bit side's files. It is
# made anew, so one prefix runs both kinds.
export WINEDEBUG=-all
prefix=${WINEPREFIX:-$HOME/.wine}
if [ -f "$prefix/system.reg" ] && [ ! -f "$prefix/drive_c/windows/syswow64/kernel32.dll" ] \
   && installed wine32:i386; then
  echo "Making the Wine prefix $prefix anew, for 32-bit programs as well"
  wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
fi
if [ ! -f "$prefix/system.reg" ]; then
  wineboot --init >/dev/null 2>&1 || true
  wineserver -w || true
fi
