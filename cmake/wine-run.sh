#!/bin/sh
# Runs a Windows test program under 64-bit Wine, quietly.
export WINEDEBUG=${WINEDEBUG:--all}
exec wine "$@"
