#!/usr/bin/env bash
# The preview player on a 100-scene 800x600 movie (every effect code in turn, 500 ms
# transitions, 1 s scenes), beside the AVI path's frame renderer on the same show:
#   - every frame drawn in order by the player, against RenderSceneFrames writing the same
#     frames as BMP files (ratio player / renderer; goal at most 1.0);
#   - 200 jumps to random frames, each drawn, against drawing one frame whose pictures are
#     decoded (ratio jump / frame; goal at most 3).
# Prints the best of RUNS runs of each.
#
# usage: bench/swfplayer.sh            (BUILD=DIR picks a build; RUNS=N, default 3)
# Without the programs in BUILD, a Release build is made in build-bench/ first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/lib.sh"
build=${BUILD:-$root/build-bench}
runs=${RUNS:-3}
scenes=100
require_tools swfplayer.sh ffmpeg perl bc

bench_build "$build" frameweaver-cli swfplayer_bench
cli=$build/bin/frameweaver-cli
bench=$build/bin/swfplayer_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ffmpeg -v error -f lavfi -i "testsrc2=s=800x600:r=1,noise=alls=8:allf=t" -frames:v $scenes -q:v 2 \
  "$work/still_%03d.jpg"
for i in $(seq 0 $((scenes - 1))); do
  printf '%s||%d|1000|500|2\n' "$work/still_$(printf %03d $((i + 1))).jpg" $((i % 18))
done | write_project "$work/show.fwb" 800 600 0 0
(cd "$work" && "$cli" preview show.fwb show.swf > /dev/null)

mkdir -p "$work/frames"
raster=$(for _ in $(seq "$runs"); do
  rm -f "$work"/frames/*
  "$bench" frames "$work/show.fwb" "$work/frames" 2> /dev/null | awk '{print $2, $3}'
done | sort -g | head -n 1)
play=$(for _ in $(seq "$runs"); do "$bench" play "$work/show.swf" | awk '{print $2, $3}'; done | sort -g | head -n 1)
jumps=$(for _ in $(seq "$runs"); do "$bench" jumps "$work/show.swf" | awk '{print $2, $3}'; done | sort -g | head -n 1)

raster_time=${raster% *}
play_time=${play% *}
jump_ms=${jumps% *}
draw_ms=${jumps#* }
printf 'movie: %d scenes, 800x600, %d frames (the frame renderer writes %d)\n' "$scenes" "${play#* }" "${raster#* }"
printf 'player, every frame in order:      %.2f s\n' "$play_time"
printf 'RenderSceneFrames (BMP files):     %.2f s\n' "$raster_time"
printf 'ratio (player / frame renderer):   %.2f\n' "$(echo "$play_time / $raster_time" | bc -l)"
printf 'GotoFrame to a random frame:       %.2f ms (mean of 200)\n' "$jump_ms"
printf 'one frame drawn (pictures decoded): %.2f ms\n' "$draw_ms"
printf 'ratio (jump / frame):              %.2f\n' "$(echo "$jump_ms / $draw_ms" | bc -l)"
