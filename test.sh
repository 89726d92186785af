#!/usr/bin/env bash
# Installs what is missing, builds the test build (warnings as errors, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test, then the threaded code's tests in a
# ThreadSanitizer build. The exit code is the verdict.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
./scripts/check-source-text.sh

BUILD=build-test
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFW_WERROR=ON -DFW_SANITIZE=ON -DFW_TESTS=ON
cmake --build "$BUILD" --parallel "$(nproc)"

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD" --output-on-failure --parallel "$(nproc)" --timeout 900

# The tests of the threaded code once more under ThreadSanitizer; a reported race fails them.
TSAN_BUILD=build-tsan
TSAN_TARGETS=(frame_stream_tests output_job_tests)
TSAN_TESTS='^(FrameStreamTest|OutputJobTest)\.'
cmake -S . -B "$TSAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFW_WERROR=ON -DFW_TSAN=ON -DFW_TESTS=ON
cmake --build "$TSAN_BUILD" --parallel "$(nproc)" --target "${TSAN_TARGETS[@]}"
TSAN_OPTIONS="halt_on_error=1:suppressions=$PWD/tests/tsan.supp" \
  ctest --test-dir "$TSAN_BUILD" --output-on-failure --parallel "$(nproc)" --timeout 900 -R "$TSAN_TESTS"
