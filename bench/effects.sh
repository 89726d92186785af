#!/usr/bin/env bash
# The effect chain of tonesmith-cli side by side with the nearest SoX command, on the same
# generated 10-second 44.1 kHz mono sound: pitch +300 cents, length 120 %, repeat 3 rising,
# mid-range emphasis and the strong reverb. Prints the mean wall times and their ratio
# (ours / SoX; below 1.0 means ours is faster).
#
# usage: bench/effects.sh [TONESMITH_CLI] [RUNS]
# Without TONESMITH_CLI, a Release build is made in build-bench/ first.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${2:-10}"
if [[ $# -ge 1 && -n "$1" ]]; then
  cli="$1"
else
  cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFW_TESTS=OFF > /dev/null
  cmake --build "$root/build-bench" --target tonesmith-cli > /dev/null
  cli="$root/build-bench/bin/tonesmith-cli"
fi
command -v sox > /dev/null || { echo "effects.sh: sox is not installed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A sweep with an overtone: every effect has something to work on.
sox -n -r 44100 -b 16 -c 1 "$work/in.wav" synth 10 sine 200-2000 sine 400-4000 remix 1,2 vol 0.5

ours=("$cli" "$work/in.wav" "$work/ours.wav" --pitch 300 --length 120 --repeat 3 --pattern 0 --eq mid --reverb strong)
# pitch: +300 cents keeping the length; tempo 1/1.2: 120 % long; repeat 2: three times in all;
# sinc: the 1-3 kHz band; echos: four taps 0.2 s apart, each at 0.7 / tap number.
theirs=(sox "$work/in.wav" "$work/sox.wav" pitch 300 tempo 0.8333 repeat 2 sinc 1000-3000
        echos 0.8 0.9 200 0.7 400 0.35 600 0.2333 800 0.175)

# Mean wall time in seconds of a command over the runs, after one warm-up run.
mean_time() {
  "$@" > /dev/null 2>&1
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do "$@" > /dev/null 2>&1; done
  end=$(date +%s%N)
  awk -v ns=$((end - start)) -v n="$runs" 'BEGIN { printf "%.4f", ns / n / 1e9 }'
}

t_ours=$(mean_time "${ours[@]}")
t_sox=$(mean_time "${theirs[@]}")
printf 'input: 10 s, 44100 Hz, 16-bit mono; %d runs each\n' "$runs"
printf '%-13s %8.4f s  (%s)\n' "tonesmith-cli" "$t_ours" "$(sox --i -d "$work/ours.wav")"
printf '%-13s %8.4f s  (%s)\n' "sox" "$t_sox" "$(sox --i -d "$work/sox.wav")"
awk -v a="$t_ours" -v b="$t_sox" 'BEGIN { printf "ratio tonesmith-cli / sox: %.3f\n", a / b }'
