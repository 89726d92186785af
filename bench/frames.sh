#!/usr/bin/env bash
# Rendering and packing a 30-scene 800x600 show with mixed transitions into an AVI, side by
# side with ffmpeg making an uncompressed AVI of the same length and size from the same
# stills. Prints both wall times (best of several runs), their ratio and our frames per
# second. Uses the release build of ./run.sh (made here when missing).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/lib.sh"
build=${BUILD:-$root/build}
runs=${RUNS:-3}
scenes=30

bench_build "$build" frameweaver-cli
cli=$build/bin/frameweaver-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ffmpeg -v error -f lavfi -i "testsrc2=s=800x600:r=1" -frames:v $scenes -q:v 2 "$work/still_%02d.jpg"

# The project: every scene 2 s with a 500 ms transition, effects cycling through 0..17.
for i in $(seq 0 $((scenes - 1))); do
  printf '%s|%s|%d|2000|500|2\n' "$work/still_$(printf %02d $((i + 1))).jpg" "" $((i % 18))
done | write_project "$work/show.fwb" 800 600 0 0

ours=$(for _ in $(seq "$runs"); do
  start=$(now)
  frames=$("$cli" frames "$work/show.fwb" "$work/ours.avi" 2> /dev/null | cut -d' ' -f1)
  echo "$(echo "$(now) - $start" | bc -l) $frames"
done | sort -g | head -n 1)
ours_time=${ours% *}
frames=${ours#* }

# The same stills for the same number of frames each, as raw BGR video at 12 fps.
per_scene=$(echo "scale=6; $frames / $scenes / 12" | bc -l)
for i in $(seq -f "%02g" 1 $scenes); do
  printf "file '%s'\nduration %s\n" "$work/still_$i.jpg" "$per_scene"
done > "$work/list.txt"
printf "file '%s'\n" "$work/still_$scenes.jpg" >> "$work/list.txt"

theirs_time=$(for _ in $(seq "$runs"); do
  start=$(now)
  ffmpeg -v error -y -f concat -safe 0 -i "$work/list.txt" -vf fps=12 -frames:v "$frames" -s 800x600 \
    -c:v rawvideo -pix_fmt bgr24 "$work/theirs.avi"
  echo "$(now) - $start" | bc -l
done | best)

printf 'frames: %d (800x600)\n' "$frames"
printf 'frameweaver-cli frames: %.2f s (%.1f frames/s)\n' "$ours_time" "$(echo "$frames / $ours_time" | bc -l)"
printf 'ffmpeg rawvideo AVI:    %.2f s\n' "$theirs_time"
printf 'ratio (ours / ffmpeg):  %.2f\n' "$(echo "$ours_time / $theirs_time" | bc -l)"
