#!/usr/bin/env bash
# The benchmark (not a test): builds what it needs in build/bench/ (Release,
# no sanitizers: natively, x86_64 and i686 Windows) and prints one table.
# Every figure stands beside its floor, measured in the same run, and the
# ratio of the two is the result; no bare time means anything on its own.
#
#   scripts/bench.sh           the full run (some minutes)
#   scripts/bench.sh --quick   every measurement once, at small sizes: shows
#                              that the benchmark still works, not how fast
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

quick=0
case "${1:-}" in
  --quick) quick=1 ;;
  "") ;;
  *) echo "usage: scripts/bench.sh [--quick]" >&2; exit 2 ;;
esac

scripts/install-deps.sh >/dev/null
export WINEDEBUG=-all
jobs=$(nproc)

if [ "$quick" = 1 ]; then
  repeats=1; sizes=(empty example 1000); write_records=1000; typed_lines=40; typing_runs=1; min_time=0.01
else
  repeats=9; sizes=(empty example 10000 65000); write_records=10000; typed_lines=1000; typing_runs=5; min_time=0.5
fi

build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCOLLECT_TESTS=OFF -DCOLLECT_BENCH=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs" >/dev/null
}
echo "== building in build/bench/ (native, win64, win32)" >&2
build build/bench/native
build build/bench/win64 -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw.cmake" -DCOLLECT_MINGW_ARCH=x86_64
build build/bench/win32 -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw.cmake" -DCOLLECT_MINGW_ARCH=i686

rows=$(mktemp)
work=$(mktemp -d)
trap 'rm -rf "$rows" "$work"' EXIT

# Wine's own services may still hold a connection when a session's Xvfb
# ends, which they report as a broken X connection: that line is dropped.
echo "== scan start to exit under Wine" >&2
bench/wine_bench.py scan build/bench/win64 win64 "$repeats" "${sizes[@]}" >>"$rows" 2> >(grep -v "X connection to" >&2)
if scripts/can-run-32bit.sh; then
  # Where the kernel does not run 32-bit code itself, the i386 emulator of
  # scripts/install-deps.sh runs it: the row says so. Its floor runs under the
  # same emulator, so the ratio still compares the code; the times do not
  # tell how fast a till is.
  label=win32
  [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ] && label="win32 (32-bit code emulated)"
  bench/wine_bench.py scan build/bench/win32 "$label" "$repeats" "${sizes[@]}" >>"$rows" 2> >(grep -v "X connection to" >&2)
else
  echo "== win32 not measured: this machine's kernel does not run 32-bit programs" >&2
fi

echo "== conversion and line handler (native)" >&2
# Each benchmark runs $repeats times and the fastest run counts, for the
# figure and its floor alike: what other work on the machine (the disk's
# write-back of the last run's 12 MB, say) adds to a run is not the code's.
(cd "$work" && "$root"/build/bench/native/bench/core_bench --benchmark_min_time="$min_time" \
  --benchmark_repetitions="$repeats" --benchmark_format=json >core.json 2>/dev/null)
python3 - "$work/core.json" >>"$rows" <<'PY'
import json, sys
benchmarks = json.load(open(sys.argv[1]))["benchmarks"]
for b in benchmarks:
    if b.get("error_occurred"):
        sys.exit("%s: %s" % (b["name"], b.get("error_message")))
runs = {}  # name -> its fastest run
for b in benchmarks:
    if b.get("run_type", "iteration") == "iteration":
        if b["name"] not in runs or b["real_time"] < runs[b["name"]]["real_time"]:
            runs[b["name"]] = b
def per_item_ns(name):  # wall time per item, in nanoseconds
    return 1e9 / runs[name]["items_per_second"] * (runs[name]["real_time"] / runs[name]["cpu_time"])
conv, floor = runs["Conversion"]["real_time"], runs["BufferedWrite"]["real_time"]
print("conversion, 1,000,000 records, minimal driver\t%.0f ms\t%.0f ms\t%.2f" % (conv, floor, conv / floor))
line, lfloor = per_item_ns("WedgeLines"), per_item_ns("WedgeWrite")
print("wedgelog line handler, per line\t%.0f ns\t%.0f ns\t%.2f" % (line, lfloor, line / lfloor))
PY

echo "== write calls of the export file (strace)" >&2
bench/wine_bench.py writes build/bench/win64 "$write_records" >>"$rows" 2> >(grep -v "X connection to" >&2)

echo "== wedgelog: lines typed at full speed" >&2
bench/wine_bench.py typing build/bench/win64 "$typed_lines" "$typing_runs" >>"$rows" 2> >(grep -v "X connection to" >&2)

echo "== program sizes, stripped" >&2
for arch in win64:x86_64 win32:i686; do
  name=${arch%%:*}
  strip="${arch##*:}-w64-mingw32-strip"
  "$strip" -o "$work/floor.exe" "build/bench/$name/bench/timer_floor.exe"
  floor=$(stat -c %s "$work/floor.exe")
  for program in scan/scan.exe wedgelog/wedgelog.exe; do
    "$strip" -o "$work/program.exe" "build/bench/$name/$program"
    size=$(stat -c %s "$work/program.exe")
    printf '%s\t%d KB\t%d KB\t%s\n' "size of ${program#*/}, $name" $((size / 1024)) $((floor / 1024)) \
      "$(awk -v a="$size" -v b="$floor" 'BEGIN { printf "%.1f", a / b }')" >>"$rows"
  done
done

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), ${cpu:-unknown CPU}, $(nproc) cores, $(wine --version)$([ "$quick" = 1 ] && echo ', --quick')"
echo
echo "| measurement | value | floor | ratio |"
echo "| --- | --- | --- | --- |"
awk -F'\t' '{ printf "| %s | %s | %s | %s |\n", $1, $2, $3, $4 }' "$rows"
