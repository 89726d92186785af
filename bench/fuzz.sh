#!/usr/bin/env bash
# bench/fuzz.sh [MINUTES]: runs every fuzz target for MINUTES (10 unless given) in the fuzz
# build (build-fuzz/, or BUILD=DIR), going on after a failing input. The corpus grows in
# BUILD/fuzz-long/ from run to run; every input that crashed, leaked, timed out or ran out of
# memory is kept in tests/fuzz/regressions/<target>/ (FW_FUZZ_CRASHES=DIR elsewhere), where
# the unit tests replay it. Prints each target's executions per second and coverage.
set -euo pipefail
cd "$(dirname "$0")/.."
MINUTES=${1:-10}
BUILD=${BUILD:-build-fuzz}

[[ -n "${FW_FUZZ_NO_BUILD:-}" ]] || scripts/build-fuzzers.sh "$BUILD"
export FW_FUZZ_CRASHES=${FW_FUZZ_CRASHES:-$PWD/tests/fuzz/regressions}
FW_FUZZ_KEEP_GOING=1 scripts/run-fuzzers.sh "$BUILD" $((MINUTES * 60)) "$BUILD/fuzz-long"
