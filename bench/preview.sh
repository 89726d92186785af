#!/usr/bin/env bash
# The main window's preview on a 50-scene 800x600 show of large JPEGs (3200x2400, fit to
# cover), the window driven offscreen by bench/preview/PreviewBench.cpp (preview_bench):
#   - from one character added to a caption to the rebuilt preview shown (the window's
#     120 ms gathering of keystrokes included), beside one `frameweaver-cli preview` of the
#     same project (ratio window / cli; goal at most 0.5);
#   - the longest stall of the window thread while 20 characters are typed into the caption
#     (one every MS milliseconds, default 150) and the preview is rebuilt, as the worst gap of
#     a 1 ms timer (goal under 50 ms).
# Prints the median of RUNS runs of each (default 3).
#
# usage: bench/preview.sh            (BUILD=DIR picks a build; RUNS=N; MS=N)
# Without the programs in BUILD, a Release build is made in build-bench/ first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/lib.sh"
build=${BUILD:-$root/build-bench}
runs=${RUNS:-3}
interval=${MS:-150}
scenes=50
require_tools preview.sh ffmpeg perl bc

bench_build "$build" frameweaver-cli preview_bench
cmake --build "$build" --target fw_skin_bitmaps fw_data_files > /dev/null
cli=$build/bin/frameweaver-cli
bench=$build/bin/preview_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

ffmpeg -v error -f lavfi -i "testsrc2=s=3200x2400:r=1,noise=alls=12:allf=t" -frames:v $scenes -q:v 2 \
  "$work/still_%03d.jpg"
for i in $(seq 0 $((scenes - 1))); do
  printf '%s||%d|1000|500|0\n' "$work/still_$(printf %03d $((i + 1))).jpg" $((i % 18))
done | write_project "$work/show.fwb" 800 600 0 0

# The program folder: the window's data files and the show as its work project.
program=$work/program
mkdir -p "$program"
cp "$build/dist-data/damy.swf" "$build/dist-data/damy.jpg" "$program/"
ln -s "$build/dist-data/skin" "$program/skin"

cli_times=$(for _ in $(seq "$runs"); do
  start=$(now)
  (cd "$work" && "$cli" preview show.fwb cli.swf > /dev/null)
  echo "$(now) - $start" | bc -l
done)
rebuild_times=$(for _ in $(seq "$runs"); do
  cp "$work/show.fwb" "$program/work.fwb"
  QT_QPA_PLATFORM=offscreen "$bench" rebuild "$program" 1 | awk '$1 == "rebuild" { print $2 }'
done)
stalls=$(for _ in $(seq "$runs"); do
  cp "$work/show.fwb" "$program/work.fwb"
  QT_QPA_PLATFORM=offscreen "$bench" typing "$program" 20 "$interval" | awk '$1 == "stall" { print $2 }'
done)

cli_time=$(echo "$cli_times" | median)
rebuild_time=$(echo "$rebuild_times" | median)
stall=$(echo "$stalls" | median)
printf 'show: %d scenes, 800x600, pictures 3200x2400 (%s MB of JPEG)\n' "$scenes" \
  "$(du -cm "$work"/still_*.jpg | tail -n 1 | cut -f 1)"
printf 'frameweaver-cli preview:                %.3f s\n' "$cli_time"
printf 'caption change to rebuilt preview:      %.3f s\n' "$rebuild_time"
printf 'ratio (window rebuild / cli preview):   %.2f\n' "$(echo "$rebuild_time / $cli_time" | bc -l)"
printf 'longest window-thread stall, 20 chars:  %.1f ms (one every %d ms)\n' "$stall" "$interval"
