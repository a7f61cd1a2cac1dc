#!/bin/sh
# Runs a Windows test program under Wine, quietly: a 64-bit (PE32+) program
# with wine64 itself, a 32-bit one with `wine`. Debian's `wine` starts the
# 32-bit loader first whenever wine32 is installed, which then hands a 64-bit
# program over to wine64: half a second more per start where the 32-bit side
# runs under the i386 emulator.
export WINEDEBUG="${WINEDEBUG:--all}"
wine=wine
wine64=/usr/lib/wine/wine64
if [ -x "$wine64" ] && [ -f "$1" ]; then
  # The PE header's offset is at 0x3c; its machine field 4 bytes into it.
  pe=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
  machine=$(od -An -tx2 -j$((pe + 4)) -N2 "$1" | tr -d ' ')
  [ "$machine" = 8664 ] && wine=$wine64
fi
exec "$wine" "$@"
