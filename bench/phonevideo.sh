#!/usr/bin/env bash
# A 60-second 800x600 show AVI at 12 fps made into a 320x240 3GP phone video our way
# (reelpress to WMV, then frameweaver-cli phonevideo) and, side by side, by one ffmpeg
# command doing the same (-r 15 -s 320x240 -c:v mpeg4 -b:v 200k -an). Prints the wall times
# (best of several runs) and their ratio. Our way is timed twice: with reelpress making the
# WMV at 320x240, and with a full-size WMV that the phone converter scales down.
# Uses the release build of ./run.sh (made here when missing); BUILD=DIR picks another.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
runs=${RUNS:-3}
seconds=${SECONDS_OF_VIDEO:-60}

if [[ ! -x "$build/bin/frameweaver-cli" || ! -x "$build/bin/reelpress" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFW_TESTS=OFF > /dev/null
  cmake --build "$build" --target frameweaver-cli reelpress > /dev/null
fi
cli=$build/bin/frameweaver-cli
reelpress=$build/bin/reelpress
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The AVI as Frameweaver writes it: raw bottom-up BGR at 12 fps with 44.1 kHz stereo PCM.
ffmpeg -v error -f lavfi -i "testsrc2=s=800x600:r=12:d=$seconds" -f lavfi -i "sine=f=440:r=44100:d=$seconds" \
  -c:v rawvideo -pix_fmt bgr24 -r 12 -c:a pcm_s16le -ar 44100 -ac 2 "$work/show.avi"

now() { date +%s.%N; }
best() { sort -g | head -n 1; }

# ours WMV_WIDTH WMV_HEIGHT: reelpress, then the phone converter to 320x240.
ours() {
  local start mid end
  start=$(now)
  "$reelpress" "$work/show.avi" "$work/show.wmv" 800 600 "$1" "$2"
  mid=$(now)
  "$cli" phonevideo "$work/show.wmv" "$work/ours.3gp" 320 240 2> /dev/null
  end=$(now)
  echo "$(echo "$end - $start" | bc -l) $(echo "$mid - $start" | bc -l) $(echo "$end - $mid" | bc -l)"
}

small=$(for _ in $(seq "$runs"); do ours 320 240; done | sort -g | head -n 1)
full=$(for _ in $(seq "$runs"); do ours 800 600; done | sort -g | head -n 1)
read -r small_time small_reel small_conv <<< "$small"
read -r full_time full_reel full_conv <<< "$full"

theirs_time=$(for _ in $(seq "$runs"); do
  start=$(now)
  ffmpeg -v error -y -i "$work/show.avi" -r 15 -s 320x240 -c:v mpeg4 -b:v 200k -an "$work/theirs.3gp"
  echo "$(now) - $start" | bc -l
done | best)

frames=$(ffprobe -v error -select_streams v:0 -show_entries stream=nb_frames -of csv=p=0 "$work/ours.3gp")
printf 'source: %d s of 800x600 at 12 fps; ours: %s frames of 320x240 at 15 fps\n' "$seconds" "$frames"
printf 'ours, WMV at 320x240:  %.2f s (reelpress %.2f + phonevideo %.2f)\n' "$small_time" "$small_reel" "$small_conv"
printf 'ours, WMV at 800x600:  %.2f s (reelpress %.2f + phonevideo %.2f)\n' "$full_time" "$full_reel" "$full_conv"
printf 'ffmpeg mpeg4 3gp:      %.2f s\n' "$theirs_time"
printf 'ratio (ours / ffmpeg): %.2f with the small WMV, %.2f with the full-size WMV\n' \
  "$(echo "$small_time / $theirs_time" | bc -l)" "$(echo "$full_time / $theirs_time" | bc -l)"
