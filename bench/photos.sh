#!/usr/bin/env bash
# A 30-scene 800x600 show of 24-megapixel photos (6000x4000 JPEGs, made here by ffmpeg): the
# AVI output and the preview's first build (the Flash movie), side by side with ffmpeg
# scaling the same JPEGs to 800x600 in one command for the picture set. Prints the wall times
# (best of RUNS), the ratios (ours / ffmpeg; the goal is 0.5 or less) and our peak memory.
#
# usage: bench/photos.sh            (BUILD=DIR picks a build; RUNS=N, default 3)
# Without a built frameweaver-cli in BUILD, a Release build is made in build-bench/ first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/lib.sh"
build=${BUILD:-$root/build-bench}
runs=${RUNS:-3}
scenes=30
require_tools photos.sh ffmpeg perl bc /usr/bin/time

bench_build "$build" frameweaver-cli
cli=$build/bin/frameweaver-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

write_photo_show "$work" $scenes 6000x4000

# Runs a command RUNS times; prints the best wall time and the peak memory (KiB) of that run.
# The movies of the run before are removed first, so that no run backs up an earlier output.
timed() {
  local run result best_time= best_kib=
  for run in $(seq "$runs"); do
    rm -f "$work/ours.avi" "$work/ours.avi.bak" "$work/ours.swf"
    /usr/bin/time -o "$work/time.txt" -f "%e %M" "$@" > /dev/null 2>&1
    result=$(tail -n 1 "$work/time.txt")
    if [[ -z $best_time ]] || (($(echo "${result% *} < $best_time" | bc -l))); then
      best_time=${result% *}
      best_kib=${result#* }
    fi
  done
  echo "$best_time $best_kib"
}

avi=$(cd "$work" && timed "$cli" output show.fwb ours.avi)
preview=$(cd "$work" && timed "$cli" preview show.fwb ours.swf)
theirs=$(timed ffmpeg -v error -y -i "$work/pic_%03d.jpg" -vf scale=800:600 -f rawvideo -pix_fmt bgr24 /dev/null)

mib() { echo "$1 / 1024" | bc -l; }
t() { echo "${1% *}"; }
k() { echo "${1#* }"; }
printf 'pictures: %d of 6000x4000 onto an 800x600 stage\n' "$scenes"
printf 'frameweaver-cli output AVI:     %6.2f s  peak %4.0f MiB  ratio %.2f\n' "$(t "$avi")" "$(mib "$(k "$avi")")" \
  "$(echo "$(t "$avi") / $(t "$theirs")" | bc -l)"
printf 'frameweaver-cli preview (SWF):  %6.2f s  peak %4.0f MiB  ratio %.2f\n' "$(t "$preview")" \
  "$(mib "$(k "$preview")")" "$(echo "$(t "$preview") / $(t "$theirs")" | bc -l)"
printf 'ffmpeg -vf scale=800:600:       %6.2f s  peak %4.0f MiB\n' "$(t "$theirs")" "$(mib "$(k "$theirs")")"
