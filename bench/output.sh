#!/usr/bin/env bash
# The 3GP output of a 30-scene 800x600 show with sounds through the real output job (frames,
# AVI, reelpress, the phone converter), side by side with one ffmpeg command making a 3GP
# slideshow of the same stills, durations and size. Prints both wall times, their ratio, our
# peak memory and the time of each of our steps. Uses the release build of ./run.sh (made
# here when missing).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/lib.sh"
build=${BUILD:-$root/build}
scenes=30

bench_build "$build" frameweaver-cli reelpress
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program"
ln -s "$build/bin/reelpress" "$work/program/reelpress"
lame=$(command -v lame)

# Every scene 2 s with a 500 ms transition, effects cycling through 0..17, each with a sound.
write_bench_show "$work" $scenes

# The same stills for the same times: a scene with a transition lasts 2.5 s, without 2 s.
for i in $(seq 1 $scenes); do
  seconds=2.5
  (((i - 1) % 18 == 0)) && seconds=2
  printf "file '%s'\nduration %s\n" "$work/still_$(printf %02d "$i").jpg" "$seconds"
done > "$work/list.txt"
printf "file '%s'\n" "$work/still_$scenes.jpg" >> "$work/list.txt"

log=$(cd "$work/program" && /usr/bin/time -f "%e %M" "$build/bin/frameweaver-cli" output "$work/show.fwb" \
  "$work/movie.3gp" --server-conversion off --mp3-tool "$lame" --step-times 2>&1 > /dev/null)
ours=$(tail -n 1 <<< "$log")
theirs=$(/usr/bin/time -f "%e %M" ffmpeg -v error -y -f concat -safe 0 -i "$work/list.txt" -vf fps=15 -s 800x600 \
  -c:v mpeg4 -b:v 200k -an "$work/theirs.3gp" 2>&1 | tail -n 1)

ours_time=${ours% *}
ours_kib=${ours#* }
theirs_time=${theirs% *}
printf 'frameweaver-cli output movie.3gp: %.2f s, peak %.0f MiB\n' "$ours_time" "$(echo "$ours_kib / 1024" | bc -l)"
printf 'ffmpeg 3GP slideshow:             %.2f s\n' "$theirs_time"
printf 'ratio (ours / ffmpeg):            %.2f\n' "$(echo "$ours_time / $theirs_time" | bc -l)"
# Where our time goes; the sound track is built while the frames render.
grep '^step ' <<< "$log"
ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/movie.3gp" | sed 's/^/our duration: /'
ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/theirs.3gp" | sed 's/^/their duration: /'
