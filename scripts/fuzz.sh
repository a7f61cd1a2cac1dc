#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz", clang) and runs each one for
# a given number of seconds (default 20), starting from its seed corpus in
# fuzz/corpus/. Fails on the first target that finds a crash or a broken
# invariant; the input that did it is kept in build/fuzz/work/.
#   scripts/fuzz.sh [seconds] [target...]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-20}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_cmdline fuzz_inifile fuzz_convert fuzz_booked)

case "$seconds" in
  ''|*[!0-9]*) echo "fuzz.sh: seconds must be a whole number, not '$seconds'" >&2; exit 2 ;;
esac

# clang and its fuzzer runtime come with the project's tool chain.
need_install=0
command -v clang++ >/dev/null || need_install=1
compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null || need_install=1
if [ "$need_install" = 1 ]; then
  "$root/scripts/install-deps.sh"
fi

cd "$root"
[ -f build/fuzz/build.ninja ] || cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]}"

work="$root/build/fuzz/work"
status=0
for target in "${targets[@]}"; do
  # Inputs found in earlier runs are kept apart from the committed seeds.
  mkdir -p "$work/$target"
  log="$work/$target.log"
  echo "== $target: ${seconds}s"
  if (cd "$work" && "$root/build/fuzz/fuzz/$target" \
        -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$work/$target-" \
        "$work/$target" "$root/fuzz/corpus/$target") >"$log" 2>&1; then
    grep -a -E "^Done [0-9]+ runs" "$log" | tail -1 || true
  else
    echo "$target FAILED (log: $log)"
    grep -a -E "invariant broken|ERROR: |runtime error|SUMMARY" "$log" | head -5 || true
    ls "$work/$target-"* 2>/dev/null || true
    status=1
  fi
done
exit "$status"
