#!/usr/bin/env bash
# Every test: the suite plainly, the suite under ASan+UBSan, the texture model,
# its workers, the thumbnail cache and the converter's jobs under
# ThreadSanitizer, and each fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
tools/install-deps.sh

jobs=$(nproc)
# Each stage says how long it took, so that a slow one shows in CI's log.
stage() { echo "== [$((SECONDS / 60))m$((SECONDS % 60))s] $*"; }
fuzz_seconds=${RUVO_FUZZ_SECONDS:-20}

# A test that skips for want of a desktop tool or a part of the build would
# count as passed: the plain and sanitized suites must run every test
# (tests/support/SkipUnlessRequired.h), and install-deps.sh installs the tools.
export RUVO_REQUIRE_ALL_TESTS=1

stage "Release build and tests"
# Every plugin is built and tested: a missing host's files fail the configure.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRUVO_REQUIRE_PLUGINS=ON
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

stage "AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
# -O1, as the sanitizers' own guides advise: their checks stay, the build
# takes less time than at -O2.
sanitized_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -DNDEBUG"
                 "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -DNDEBUG")
cmake -S . -B build/sanitize -G Ninja "${sanitized_flags[@]}" -DRUVO_SANITIZE=ON -DRUVO_BENCH=OFF \
  -DRUVO_REQUIRE_PLUGINS=ON
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions=$root/tests/lsan.supp \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

stage "ThreadSanitizer build and the tests of the model, its workers, the thumbnail cache, the platform, the converter, the encoder and the plugins"
# Qt is not built for ThreadSanitizer, so the window tests and the Qt image
# plugin stay out (the converter runs no Qt; its tests read files back with it
# on one thread; the plugins' entry point and the GdkPixbuf module are driven
# from two threads by plugins_tests); the codec's own tests are
# single-threaded and far too slow under it.
# ThreadSanitizer's suites spend their time in the encoder and the codec: -O2.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUVO_TSAN=ON -DRUVO_VIEWER=OFF -DRUVO_CLI=ON \
  -DRUVO_BENCH=OFF
cmake --build build/tsan -j "$jobs" --target library_tests platform_tests cli_tests encoder_tests plugins_tests
# This build leaves the desktop files out, so the thumbnailer entry's tests skip here.
unset RUVO_REQUIRE_ALL_TESTS
for suite in library_tests platform_tests cli_tests encoder_tests plugins_tests; do
  # A hung suite fails the run instead of holding it until CI's limit.
  # GLib's slice caches (the GdkPixbuf module's tests) lock where
  # ThreadSanitizer cannot see; plain malloc it sees.
  G_SLICE=always-malloc TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    timeout 600 build/tsan/tests/$suite --gtest_brief=1
done

stage "Fuzzers (${fuzz_seconds} s each, from the committed corpus)"
# Each run starts where the last long campaign (tools/fuzz-long.sh) ended.
source tools/fuzz-limits.sh
fuzzers=(fuzz_texture_file fuzz_block_decoders fuzz_lzo_expand fuzz_converter_args fuzz_texture_bytes fuzz_picture_reading fuzz_archive)
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DRUVO_FUZZ=ON -DRUVO_SANITIZE=ON -DRUVO_VIEWER=ON -DRUVO_BENCH=OFF
cmake --build build/fuzz -j "$jobs" --target "${fuzzers[@]}"
for fuzzer in "${fuzzers[@]}"; do
  corpus=build/fuzz/corpus-$fuzzer
  rm -rf "$corpus" build/fuzz/$fuzzer-* && mkdir -p "$corpus"
  cp tests/fuzz/corpus/$fuzzer/. "$corpus"/ -r
  echo "-- $fuzzer"
  fuzz_limits "$fuzzer"
  # Absolute paths: the converter's fuzzer works in a scratch folder.
  (cd build/fuzz && ASAN_OPTIONS=$fuzz_asan ./tests/fuzz/$fuzzer -max_total_time="$fuzz_seconds" -print_final_stats=1 "${fuzz_options[@]}" \
     -artifact_prefix="$root/build/fuzz/$fuzzer-" "$root/$corpus" 2>&1 | grep -E "^(stat::|Done|==|SUMMARY)" )
  if ls build/fuzz/$fuzzer-* >/dev/null 2>&1; then
    echo "FAILED: $fuzzer found an input that breaks it:"; ls build/fuzz/$fuzzer-*
    exit 1
  fi
done

stage "All tests passed: plain, sanitized, thread-sanitized, fuzzed."
