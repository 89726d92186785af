#!/usr/bin/env bash
# Our QR encoder beside libqrencode on 10,000 varied texts (bench/qr/QrBench.cpp); prints both
# times and the ratio (ours / libqrencode; below 1.0 means ours is faster).
#
# usage: bench/qr.sh      (BUILD=DIR picks a build; without it a Release build is made in
#                          build-bench/)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$root/build-bench}"
if [[ -z "${BUILD:-}" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFW_TESTS=OFF > /dev/null
fi
cmake --build "$build" --target qr_bench > /dev/null
"$build/bin/qr_bench"
