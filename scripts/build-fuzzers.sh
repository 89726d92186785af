#!/usr/bin/env bash
# build-fuzzers.sh BUILD: configures and builds the fuzz build (clang, libFuzzer with
# AddressSanitizer and UndefinedBehaviorSanitizer) in BUILD: the fuzz_<target> programs and
# the seed corpus in BUILD/fuzz-seeds.
set -euo pipefail
SOURCE=$(realpath "$(dirname "$0")/..")
BUILD=$1

LAUNCHER=()
if command -v ccache > /dev/null; then
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$SOURCE" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DFW_FUZZ=ON -DFW_TESTS=OFF -DFW_WERROR=ON "${LAUNCHER[@]}" > /dev/null
cmake --build "$BUILD" --target fuzz_all --parallel "$(nproc)"
