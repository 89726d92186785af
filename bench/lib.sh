# Shared pieces of the comparison scripts in bench/; sourced, not run.

# Makes a Release build of the targets in the build folder when a program is missing.
# usage: bench_build BUILD TARGET...
bench_build() {
  local build=$1
  shift
  local target missing=0
  for target in "$@"; do [[ -x "$build/bin/$target" ]] || missing=1; done
  if ((missing)); then
    cmake -S "$(dirname "${BASH_SOURCE[0]}")/.." -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFW_TESTS=OFF > /dev/null
    cmake --build "$build" --target "$@" > /dev/null
  fi
}

# Stops the script with a message when one of the programs is not installed.
# usage: require_tools SCRIPT_NAME PROGRAM...
require_tools() {
  local script=$1
  shift
  local tool
  for tool in "$@"; do
    command -v "$tool" > /dev/null || { echo "$script: $tool is not installed" >&2; exit 1; }
  done
}

# Waits up to 20 s for the first line of a file that a program started in the background
# writes to (the line fwservice prints once it is ready); prints it, or nothing.
# usage: line=$(first_line FILE)
first_line() {
  local line= i
  for ((i = 0; i < 200; ++i)); do
    IFS= read -r line < "$1" || true
    [[ -n $line ]] && break
    sleep 0.1
  done
  printf '%s\n' "$line"
}

now() { date +%s.%N; }
best() { sort -g | head -n 1; }

# Writes a local project file. Each line of standard input is one scene:
#   image|sound|effect|duration_ms|effect_ms|fit_mode
# usage: write_project OUT.fwb WIDTH HEIGHT BG_COLOR SERVER_CONVERTIBLE < scenes
write_project() {
  perl -e '
    my ($path, $width, $height, $background, $convertible) = @ARGV;
    my @scenes = map { chomp; [split /\|/, $_, -1] } <STDIN>;
    my $out = pack("l<6", $height, $width, scalar(@scenes), 0, $convertible, 0) . ("\0" x 28);
    for my $i (0 .. $#scenes) {
      my ($image, $sound, $effect, $duration, $effect_ms, $fit) = @{$scenes[$i]};
      $out .= pack("a64 l< a260 a260 l<4 a256 l<2 L< l<2",
                   "scene$i", $duration, $image, $sound, $effect, $effect_ms, 0, 0, "", 0, 0, 255, 0, $fit);
    }
    $out .= pack("L<", $background);
    open(my $f, ">:raw", $path) or die "$path: $!"; print $f $out; close $f;
  ' "$@"
}

# The show of the output comparisons: SCENES 800x600 stills (still_NN.jpg) with a tone each
# (tone_NN.mp3), every scene 2 s with a 500 ms transition, effects cycling through 0..17;
# written as WORK/show.fwb.
# usage: write_bench_show WORK SCENES
write_bench_show() {
  local work=$1 scenes=$2 i n
  ffmpeg -v error -f lavfi -i "testsrc2=s=800x600:r=1" -frames:v "$scenes" -q:v 2 "$work/still_%02d.jpg"
  for i in $(seq -f "%02g" 1 "$scenes"); do
    sox -n -r 44100 -c 2 "$work/tone_$i.wav" synth 1.5 sine $((200 + 10#$i * 20)) vol 0.4
    lame --quiet "$work/tone_$i.wav" "$work/tone_$i.mp3"
  done
  for i in $(seq 1 "$scenes"); do
    n=$(printf %02d "$i")
    printf '%s|%s|%d|2000|500|2\n' "$work/still_$n.jpg" "$work/tone_$n.mp3" $(((i - 1) % 18))
  done | write_project "$work/show.fwb" 800 600 0 1
}

# Makes SCENES photo-like JPEGs of SIZE (moving test patterns with grain, so that no two are
# alike) as WORK/pic_NNN.jpg and the project WORK/show.fwb of them: an 800x600 white stage,
# every scene 1 s, no transition, fit mode 0 (crop).
# usage: write_photo_show WORK SCENES SIZE
write_photo_show() {
  local work=$1 scenes=$2 size=$3 i
  ffmpeg -v error -f lavfi -i "testsrc2=s=$size:r=25,noise=alls=12:allf=t" -frames:v "$scenes" -q:v 2 \
    "$work/pic_%03d.jpg"
  for i in $(seq 1 "$scenes"); do
    printf '%s||0|1000|0|0\n' "$work/pic_$(printf %03d "$i").jpg"
  done | write_project "$work/show.fwb" 800 600 $((0xFFFFFF)) 0
}
