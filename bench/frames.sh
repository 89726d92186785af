#!/usr/bin/env bash
# Rendering and packing a 30-scene 800x600 show with mixed transitions into an AVI, side by
# side with ffmpeg making an uncompressed AVI of the same length and size from the same
# stills. Prints both wall times (best of several runs), their ratio and our frames per
# second. Uses the release build of ./run.sh (made here when missing).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
runs=${RUNS:-3}
scenes=30

if [[ ! -x "$build/bin/frameweaver-cli" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFW_TESTS=OFF > /dev/null
  cmake --build "$build" --target frameweaver-cli > /dev/null
fi
cli=$build/bin/frameweaver-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ffmpeg -v error -f lavfi -i "testsrc2=s=800x600:r=1" -frames:v $scenes -q:v 2 "$work/still_%02d.jpg"

# The project: every scene 2 s with a 500 ms transition, effects cycling through 0..17.
perl -e '
  my ($dir, $count) = @ARGV;
  my $out = pack("l<6", 600, 800, $count, 0, 0, 0) . ("\0" x 28);
  for my $i (0 .. $count - 1) {
    my $image = sprintf("%s/still_%02d.jpg", $dir, $i + 1);
    $out .= pack("a64 l< a260 a260 l<4 a256 l<2 L< l<2",
                 "scene$i", 2000, $image, "", $i % 18, 500, 0, 0, "", 0, 0, 255, 0, 2);
  }
  $out .= pack("L<", 0);
  open(my $f, ">:raw", "$dir/show.fwb") or die; print $f $out; close $f;
' "$work" $scenes

now() { date +%s.%N; }
best() { sort -g | head -n 1; }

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
