#!/usr/bin/env bash
# Installs what is missing, builds the test build (clang, warnings as errors, AddressSanitizer
# and UndefinedBehaviorSanitizer, and the libFuzzer targets beside the tests) and runs every
# test; then builds the tests of the threaded code with ThreadSanitizer in a build of their own
# and runs them; then runs every fuzz target briefly. The exit code is the verdict.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
./scripts/check-source-text.sh

# A compiler cache, where the machine has one, makes rebuilds of unchanged files free.
LAUNCHER=()
if command -v ccache > /dev/null; then
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

# One clang build serves the tests and the fuzz targets: the libraries carry the fuzzer's
# coverage, and only the fuzz_<target> programs link libFuzzer.
# Line tables are all the sanitizers' reports need, and lld links the many test programs
# faster than ld: both builds use them. The code under test is optimised as the sanitizers
# advise (-O1: several times faster tests for half as much more compile time); the test
# programs' own code is not, which would cost more to compile than it saves. The clang build
# compiles each target's sources a few at a time as one unit (a unity build): the Qt and
# GoogleTest headers are then read, and their templates made, once for several files instead
# of once for each, which halves its compile time. The release and ThreadSanitizer builds
# compile every source on its own, so a file that leaves out an include it needs still fails.
FAST_BUILD=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld)
BUILD=build-test
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DFW_WERROR=ON \
  -DFW_SANITIZE=ON -DFW_FUZZ=ON -DFW_TESTS=ON "-DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -O1" \
  -DFW_TEST_CODE_OPTIONS=-O0 -DCMAKE_UNITY_BUILD=ON "${FAST_BUILD[@]}" "${LAUNCHER[@]}"
cmake --build "$BUILD" --parallel "$(nproc)" --target all fuzz_all

# Most tests wait on programs they start, on windows, sockets and files far more than they
# compute (a run keeps the cores busy about half the time at twice as many tests as cores), so
# four times as many run as there are cores; those that keep several cores busy say so
# themselves (PROCESSORS).
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD" --output-on-failure --parallel "$((4 * $(nproc)))" --timeout 900

# The threads of playback (audio devices and Tonesmith's player), of Tonesmith's effect chain
# worker, of the output job (frames drawn on workers and streamed into the AVI, the sound
# track beside them, the WMV read while reelpress writes it), of the stage pictures made
# ahead by workers, of reelpress and of the decoding ahead of the phone converter under
# ThreadSanitizer: only their test programs are built, so this stays short. The
# suppressions cover system libraries whose own locks it cannot see.
TSAN_BUILD=build-tsan
TSAN_TESTS=(platform_audio_tests platform_media_tests reelpress_tests tonesmith_player_tests tonesmith_effect_worker_tests frame_stream_tests output_job_tests wmv_being_written_tests picture_tests)
cmake -S . -B "$TSAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFW_WERROR=ON -DFW_TSAN=ON -DFW_TESTS=ON \
  -DCMAKE_CXX_FLAGS_DEBUG=-g1 "${FAST_BUILD[@]}" "${LAUNCHER[@]}"
cmake --build "$TSAN_BUILD" --parallel "$(nproc)" --target "${TSAN_TESTS[@]}"
# As many programs at once as there are cores; each one's output is shown when it fails.
run_tsan_test() {
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 allocator_may_return_null=1 suppressions=$PWD/tests/tsan.supp" \
    "$TSAN_BUILD/bin/$1" --gtest_brief=1 > "$TSAN_BUILD/$1.log" 2>&1 || { cat "$TSAN_BUILD/$1.log"; return 1; }
  echo "$1: passed"
}
export -f run_tsan_test
export TSAN_BUILD
printf '%s\n' "${TSAN_TESTS[@]}" | xargs -P "$(nproc)" -I {} bash -c 'run_tsan_test {}'

# Every reader of outside bytes under libFuzzer (the fuzz targets of the test build, with
# AddressSanitizer and UndefinedBehaviorSanitizer): each target replays its seeds and saved
# regression inputs, then fuzzes for a few seconds; any crash, leak, time-out or
# out-of-memory fails the run. bench/fuzz.sh runs them for as long as asked, in an optimised
# build of their own (scripts/build-fuzzers.sh).
rm -rf "$BUILD/fuzz-test"
FW_FUZZ_JOBS=$(nproc) scripts/run-fuzzers.sh "$BUILD" 6 "$BUILD/fuzz-test"
