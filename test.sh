#!/usr/bin/env bash
# Installs what is missing, builds the test build (warnings as errors, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test; then builds the threaded playback tests
# with ThreadSanitizer in a build of their own and runs them. The exit code is the verdict.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
./scripts/check-source-text.sh

BUILD=build-test
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFW_WERROR=ON -DFW_SANITIZE=ON -DFW_TESTS=ON
cmake --build "$BUILD" --parallel "$(nproc)"

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD" --output-on-failure --parallel "$(nproc)" --timeout 900

# The playback threads (audio devices and Tonesmith's player) under ThreadSanitizer: only
# their two test programs are built, so this stays short.
TSAN_BUILD=build-tsan
TSAN_TESTS=(platform_audio_tests tonesmith_player_tests)
cmake -S . -B "$TSAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFW_WERROR=ON -DFW_TSAN=ON -DFW_TESTS=ON
cmake --build "$TSAN_BUILD" --parallel "$(nproc)" --target "${TSAN_TESTS[@]}"
for test in "${TSAN_TESTS[@]}"; do
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 allocator_may_return_null=1" \
    "$TSAN_BUILD/bin/$test" --gtest_brief=1
done
