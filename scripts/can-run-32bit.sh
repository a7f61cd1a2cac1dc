#!/usr/bin/env bash
# Exits 0 when this machine's kernel runs 32-bit x86 programs (what 32-bit
# Wine needs), 1 when it does not. The probe is a 96-byte i386 ELF program,
# written here byte for byte, whose only instructions are exit(42): no
# compiler or 32-bit library is needed to make or run it.
set -u
probe=$(mktemp)
trap 'rm -f "$probe"' EXIT
elf=7f454c46010101000000000000000000
elf+=02000300010000005480040834000000
elf+=00000000000000003400200001000000
elf+=00000000010000000000000000800408
elf+=00800408600000006000000005000000
elf+=00100000b801000000bb2a000000cd80
for ((i = 0; i < ${#elf}; i += 2)); do
  printf '%b' "\\x${elf:i:2}"
done >"$probe"
chmod +x "$probe"
"$probe" 2>/dev/null
[ $? -eq 42 ]
