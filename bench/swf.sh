#!/usr/bin/env bash
# The Flash movie of a 100-scene 800x600 show whose pictures are 1600x1200 JPEGs (fit mode 0:
# each is decoded, scaled to the stage and encoded again at quality 100), side by side with
# the least work any tool must do for it: libjpeg-turbo's djpeg and cjpeg -quality 100 making
# each stage-sized JPEG. Two floors are timed:
#   - djpeg -scale 1/2 | cjpeg: the decoder scales in the DCT, skipping most of its work (its
#     pixels are not those of a nearest-neighbour scale, so a movie maker cannot do this);
#   - djpeg | cjpeg of the decoded picture cut to the stage: a whole decode, as ours does.
# Prints the wall times (best of RUNS) and the ratios (ours / floor).
#
# usage: bench/swf.sh            (BUILD=DIR picks a build; RUNS=N, default 3)
# Without a built frameweaver-cli in BUILD, a Release build is made in build-bench/ first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/lib.sh"
build=${BUILD:-$root/build-bench}
runs=${RUNS:-3}
scenes=100
require_tools swf.sh djpeg cjpeg ffmpeg perl bc

bench_build "$build" frameweaver-cli
cli=$build/bin/frameweaver-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

write_photo_show "$work" $scenes 1600x1200

ours=$(for _ in $(seq "$runs"); do
  start=$(now)
  (cd "$work" && "$cli" preview show.fwb ours.swf > /dev/null)
  echo "$(now) - $start" | bc -l
done | best)

scaled=$(for _ in $(seq "$runs"); do
  start=$(now)
  for pic in "$work"/pic_*.jpg; do
    djpeg -scale 1/2 "$pic" | cjpeg -quality 100 > "$work/scaled.jpg"
  done
  echo "$(now) - $start" | bc -l
done | best)

# The whole decode, and the encode of a stage-sized picture (the cut itself is not timed).
djpeg -scale 1/2 "$work/pic_001.jpg" > "$work/stage.ppm"
whole=$(for _ in $(seq "$runs"); do
  start=$(now)
  for pic in "$work"/pic_*.jpg; do
    djpeg "$pic" > /dev/null
    cjpeg -quality 100 "$work/stage.ppm" > "$work/whole.jpg"
  done
  echo "$(now) - $start" | bc -l
done | best)

printf 'pictures: %d of 1600x1200 onto an 800x600 stage; movie %d bytes\n' "$scenes" "$(stat -c %s "$work/ours.swf")"
printf 'frameweaver-cli preview:          %.2f s\n' "$ours"
printf 'djpeg -scale 1/2 | cjpeg -q 100:  %.2f s   ratio %.2f\n' "$scaled" "$(echo "$ours / $scaled" | bc -l)"
printf 'djpeg; cjpeg -q 100 (stage):      %.2f s   ratio %.2f\n' "$whole" "$(echo "$ours / $whole" | bc -l)"
