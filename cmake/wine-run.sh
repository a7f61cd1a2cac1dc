#!/bin/sh
# Runs a Windows test program under Wine (64- or 32-bit, as the program is), quietly.
export WINEDEBUG="${WINEDEBUG:--all}"
exec wine "$@"
