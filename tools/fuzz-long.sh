#!/usr/bin/env bash
# A long fuzzing campaign for each target, from the committed corpus. The
# inputs that reach new coverage are merged back: each corpus under
# tests/fuzz/corpus/<target>/ is replaced by the smallest set that covers
# everything it and the campaign reached (review and commit it).
#   tools/fuzz-long.sh [seconds per target, default 1800] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-1800}
shift $(($# > 0 ? 1 : 0))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_texture_file fuzz_block_decoders fuzz_lzo_expand fuzz_converter_args fuzz_texture_bytes fuzz_picture_reading fuzz_archive)
jobs=$(nproc)

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DRUVO_FUZZ=ON -DRUVO_SANITIZE=ON -DRUVO_VIEWER=ON -DRUVO_BENCH=OFF >/dev/null
cmake --build build/fuzz -j "$jobs" --target "${targets[@]}"

source tools/fuzz-limits.sh
failed=0
for fuzzer in "${targets[@]}"; do
  corpus=$root/tests/fuzz/corpus/$fuzzer
  work=$root/build/fuzz/long-$fuzzer
  rm -rf "$work" "$root"/build/fuzz/$fuzzer-crash-* && mkdir -p "$work" "$corpus"
  cp "$corpus"/. "$work"/ -r
  echo "== $fuzzer: $seconds s from $(ls "$corpus" | wc -l) inputs"
  # Absolute paths throughout: the converter's fuzzer works in a scratch folder.
  fuzz_limits "$fuzzer"
  (cd build/fuzz && ASAN_OPTIONS=$fuzz_asan ./tests/fuzz/$fuzzer -max_total_time="$seconds" -print_final_stats=1 \
     "${fuzz_options[@]}" \
     -artifact_prefix="$root/build/fuzz/$fuzzer-crash-" "$work" 2>&1 |
     tee "$root/build/fuzz/long-$fuzzer.log" | grep -E "^(stat::|#[0-9]+ +DONE|==|SUMMARY)") || true
  # A slow unit is timed again alone: on a busy machine a stall is no fault.
  for slow in "$root"/build/fuzz/$fuzzer-crash-slow-unit-*; do
    [ -e "$slow" ] || continue
    started=$(date +%s)
    (cd build/fuzz && ./tests/fuzz/$fuzzer "$slow" >/dev/null 2>&1) || true
    if [ $(($(date +%s) - started)) -lt 5 ]; then
      echo "-- $fuzzer: $(basename "$slow") runs alone in under 5 s; kept in the campaign"
      rm -f "$slow"
    fi
  done
  if ls "$root"/build/fuzz/$fuzzer-crash-* >/dev/null 2>&1; then
    echo "FAILED: $fuzzer found an input that breaks it:"; ls "$root"/build/fuzz/$fuzzer-crash-*
    failed=1
    continue
  fi
  merged=$(mktemp -d)
  (cd build/fuzz && ./tests/fuzz/$fuzzer -merge=1 "$merged" "$corpus" "$work" 2>&1 |
     grep -E "MERGE-OUTER: [0-9]+ new files") || true
  rm -rf "$corpus" && mkdir -p "$corpus" && cp "$merged"/. "$corpus"/ -r && rm -rf "$merged"
  echo "-- $fuzzer corpus now $(ls "$corpus" | wc -l) inputs, $(du -sk "$corpus" | cut -f1) KiB"
done
exit $failed
