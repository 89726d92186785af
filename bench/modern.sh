#!/usr/bin/env bash
# The MP4 and WebM outputs of the 30-scene 800x600 show of bench/output.sh (every effect, a
# sound per scene) through the real output job, side by side with one ffmpeg command making
# the same slideshow: the same stills for the same times, xfade transitions of the same
# lengths, the same sounds at the same places, the same codecs, rate factor, preset (cpu-used
# for VP9) and key interval. Prints for each kind and preset the median wall time of RUNS runs
# (5 unless given) of both, their ratio (goal at most 0.6), both file sizes and our peak
# memory (goal under 500 MiB).
#   PRESETS="veryfast faster" (default: the kinds' own presets) compares other presets;
#   KINDS="mp4" (default "mp4 webm") one kind only; BUILD=DIR picks the build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/lib.sh"
build=${BUILD:-$root/build}
runs=${RUNS:-5}
kinds=${KINDS:-mp4 webm}
scenes=30

require_tools modern.sh ffmpeg ffprobe sox lame
bench_build "$build" frameweaver-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program"
lame=$(command -v lame)

# Every scene 2 s with a 500 ms transition, effects cycling through 0..17, each with a sound.
write_bench_show "$work" $scenes
effect_of() { echo $((($1 - 1) % 18)); }

# The same show as one ffmpeg filter graph. Scene i shows for its 2 s and, when the next scene
# comes by a transition, for the 0.5 s that transition lasts; a scene without one cuts in.
# Its sound starts after its own transition, as on our timeline.
xfade_of() {
  case $1 in
    1) echo slideright ;; 2) echo slideleft ;; 3) echo slidedown ;; 4) echo slideup ;;
    5) echo smoothright ;; 6) echo smoothleft ;; 7) echo smoothdown ;; 8) echo smoothup ;;
    9) echo circleopen ;; 10) echo horzopen ;; 11) echo vertopen ;; 12) echo fade ;;
    13) echo diagtl ;; 14) echo diagtr ;; 15) echo diagbl ;; 16) echo diagbr ;; *) echo radial ;;
  esac
}
own_of() { (($(effect_of "$1") != 0)) && echo 500 || echo 0; }
inputs=()
graph=""
lengths=()
for i in $(seq 1 $scenes); do
  n=$(printf %02d "$i")
  next=0
  ((i < scenes)) && next=$(own_of $((i + 1)))
  length=$(($(own_of "$i") + 2000 + next))
  lengths[i]=$length
  inputs+=(-loop 1 -framerate 12 -t "${length}ms" -i "$work/still_$n.jpg")
  graph+="[$((i - 1)):v]format=yuv420p,setsar=1,settb=AVTB[v$i];"  # one time base for xfade and concat alike
done
for i in $(seq 1 $scenes); do
  inputs+=(-i "$work/tone_$(printf %02d "$i").mp3")
done
shown=0   # ms of the chained pictures so far
chain=""
sounds=""
for i in $(seq 1 $scenes); do
  own=$(own_of "$i")
  if ((i == 1)); then
    chain="[v1]"
  elif ((own > 0)); then
    graph+="${chain}[v$i]xfade=transition=$(xfade_of "$(effect_of "$i")"):duration=0.5:offset=$((shown - own))ms[x$i];"
    chain="[x$i]"
  else
    graph+="${chain}[v$i]concat=n=2:v=1:a=0[x$i];"
    chain="[x$i]"
  fi
  # The sound starts where the scene's transition ends.
  sound_at=$((i == 1 ? own : shown))
  shown=$((shown + lengths[i] - (i == 1 ? 0 : own)))
  graph+="[$((scenes + i - 1)):a]adelay=${sound_at}|${sound_at}[a$i];"
  sounds+="[a$i]"
done
graph+="${chain}null[video];${sounds}amix=inputs=$scenes:normalize=0:duration=longest,apad=whole_dur=${shown}ms[sound]"
printf '%s' "$graph" > "$work/graph.txt"

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for kind in $kinds; do
  if [[ $kind == mp4 ]]; then
    default=veryfast
  else
    default=faster
  fi
  for preset in ${PRESETS:-$default}; do
    if [[ $kind == mp4 ]]; then
      codecs=(-c:v libx264 -preset "$preset" -crf 20 -profile:v high -g 120 -c:a aac -b:a 160k -ar 44100
        -movflags +faststart)
    else
      # Our names for libvpx's cpu-used (frameweaver/output/ModernVideoOptions.cpp).
      case $preset in
        veryslow | placebo) cpu=0 ;; slower) cpu=1 ;; slow) cpu=2 ;; medium) cpu=3 ;; fast) cpu=4 ;; *) cpu=5 ;;
      esac
      codecs=(-c:v libvpx-vp9 -crf 32 -b:v 0 -row-mt 1 -deadline good -cpu-used "$cpu" -g 120 -c:a libopus -b:a 128k
        -ar 48000)
    fi
    ours=()
    theirs=()
    memory=()
    for _ in $(seq "$runs"); do
      rm -f "$work/ours.$kind" "$work/theirs.$kind"
      (cd "$work/program" && /usr/bin/time -o "$work/time" -f "%e %M" "$build/bin/frameweaver-cli" output \
        "$work/show.fwb" "$work/ours.$kind" --mp3-tool "$lame" --preset "$preset" 2> "$work/log" > /dev/null) ||
        { cat "$work/log" >&2; exit 1; }
      line=$(cat "$work/time")
      ours+=("${line% *}")
      memory+=("${line#* }")
      /usr/bin/time -o "$work/time" -f "%e %M" ffmpeg -nostdin -v error -y "${inputs[@]}" \
        -filter_complex_script "$work/graph.txt" -map "[video]" -map "[sound]" -pix_fmt yuv420p -r 12 -ac 2 \
        "${codecs[@]}" "$work/theirs.$kind"
      line=$(cat "$work/time")
      theirs+=("${line% *}")
    done
    ours_time=$(printf '%s\n' "${ours[@]}" | median)
    theirs_time=$(printf '%s\n' "${theirs[@]}" | median)
    peak_kib=$(printf '%s\n' "${memory[@]}" | sort -g | tail -n 1)
    printf '%s %s: ours %.2f s, ffmpeg %.2f s, ratio %.2f (goal <= 0.6); sizes %d KiB / %d KiB; peak %.0f MiB (goal < 500)\n' \
      "$kind" "$preset" "$ours_time" "$theirs_time" "$(echo "$ours_time / $theirs_time" | bc -l)" \
      $(($(stat -c %s "$work/ours.$kind") / 1024)) $(($(stat -c %s "$work/theirs.$kind") / 1024)) \
      "$(echo "$peak_kib / 1024" | bc -l)"
    printf '  durations: ours %s s, ffmpeg %s s\n' \
      "$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/ours.$kind")" \
      "$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/theirs.$kind")"
  done
done
