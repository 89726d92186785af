#!/usr/bin/env bash
# fwservice past one machine, measured on this one (clusters started by
# scripts/service-cluster.sh: Redis on a Unix socket, two front ends, the workers):
#
# - conversions per minute with 1 and with 2 workers, from 4 clients through both front ends,
#   for two kinds of job: a conversion-bound one (a 120 s show of small pictures made a
#   352x288 3G2: a small upload, a second or more of encoding) and a 10 s 320x240 show with
#   its sound (29 MB of AVI, as much work to take in as to convert); with the Redis commands
#   and the processor seconds of a worker and of the front ends each conversion took, and the
#   conversions per minute those allow on this machine when nothing else runs on it;
# - uploads per second of 8 clients sending 5 MB files (each deleted after) through the two
#   front ends, against fwservice on its own.
#
# Each figure is the median of RUNS runs (3). The clients (curl) run on the same machine and
# take their share of it. `BUILD=DIR` picks the build (a Release build in build/ unless given),
# `RUNS=N` the runs, `CONVERSIONS=N` the conversions per client and run (3), `ROUNDS=N` the
# uploads per client and run (5).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/lib.sh"
build=${BUILD:-$root/build}
runs=${RUNS:-3}
conversions=${CONVERSIONS:-3}
rounds=${ROUNDS:-5}
clients=4
uploaders=8
convert_path=/Cadenza/Convert/avi23gp/convert.php
upload_path=/work/get_file.php

require_tools service-scale.sh redis-server redis-cli curl ffmpeg bc
bench_build "$build" fwservice
fwservice=$build/bin/fwservice
work=$(mktemp -d)
cluster_pid=
service_pid=
cleanup() {
  stop_cluster
  [[ -n $service_pid ]] && kill "$service_pid" 2> /dev/null && wait "$service_pid" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A cluster with the workers given: fronts[] and deletes[] get its front ends' service and
# deletion hosts, socket its Redis.
start_cluster() {
  "$root/scripts/service-cluster.sh" --port 0 --workers "$1" --fwservice "$fwservice" > "$work/cluster.out" \
    2> "$work/cluster.err" &
  cluster_pid=$!
  local i
  for ((i = 0; i < 600; ++i)); do
    grep -qx ready "$work/cluster.out" && break
    sleep 0.1
  done
  grep -qx ready "$work/cluster.out" || { cat "$work/cluster.err" >&2; exit 1; }
  mapfile -t fronts < <(awk '$1 == "frontend" { print $2 }' "$work/cluster.out")
  mapfile -t deletes < <(awk '$1 == "frontend" { print $4 }' "$work/cluster.out")
  socket=$(awk '$1 == "redis" { print substr($2, 6) }' "$work/cluster.out")
}

stop_cluster() {
  if [[ -n $cluster_pid ]]; then
    kill "$cluster_pid" 2> /dev/null || true
    wait "$cluster_pid" 2> /dev/null || true
    cluster_pid=
  fi
}

# fwservice on its own: fronts[] and deletes[] get its hosts.
start_service() {
  : > "$work/alone.out"
  "$fwservice" --host 127.0.0.1 --port 0 --delete-port 0 --data "$work/alone" --exit-after 3600 \
    > "$work/alone.out" 2> /dev/null &
  service_pid=$!
  read -r _ service _ delete _ <<< "$(first_line "$work/alone.out")"
  fronts=("$service")
  deletes=("$delete")
}

stop_service() {
  kill "$service_pid" 2> /dev/null || true
  wait "$service_pid" 2> /dev/null || true
  service_pid=
}

# Posts the body file to the address; prints the answer and, on a line of its own, the status.
post() {
  curl -s --max-time 900 -H 'Expect:' -H 'Content-Type: application/x-www-form-urlencoded' -X POST -T "$1" \
    -w '\n%{http_code}' "$2" || echo 000
}

# COUNT exchanges of BODY to PATH by each of PARALLEL clients, through the front ends in turn,
# each result deleted after; the exchanges per second. An "@" in BODY's name stands for the
# client's number. Fails when one was not answered 200.
rate() {
  local body=$1 path=$2 parallel=$3 count=$4
  local start end c pids=()
  start=$(now)
  for ((c = 0; c < parallel; ++c)); do
    (
      for ((r = 0; r < count; ++r)); do
        front=$(((c + r) % ${#fronts[@]}))
        answer=$(post "${body//@/$c}" "${fronts[$front]}$path")
        echo "${answer##*$'\n'}"
        address=${answer%$'\n'*}
        curl -s --max-time 60 --data-binary "del=${address#*,}" "${deletes[$front]}$path" > /dev/null || true
      done > "$work/answers_$c"
    ) &
    pids+=($!)
  done
  wait "${pids[@]}"
  end=$(now)
  if grep -vqx 200 "$work"/answers_*; then
    echo "service-scale.sh: not every exchange was answered 200: $(sort "$work"/answers_* | uniq -c | xargs)" >&2
    exit 1
  fi
  rm -f "$work"/answers_*
  echo "$parallel * $count / ($end - $start)" | bc -l
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The processor seconds (user and system, their conversion children included) the cluster's
# processes whose command line matches the pattern have taken so far.
cpu_seconds() {
  local pid ticks=0
  for pid in $(pgrep -f -- "$1"); do
    ticks=$((ticks + $(awk '{ print $14 + $15 + $16 + $17 }' "/proc/$pid/stat")))
  done
  echo "$ticks / $(getconf CLK_TCK)" | bc -l
}

# The bodies: the two shows as Frameweaver sends them, and a 5 MB file for each uploader.
ffmpeg -v error -f lavfi -i testsrc=s=32x32:r=12:d=120 -c:v rawvideo -pix_fmt bgr24 -r 12 "$work/small.avi"
{ printf 'name=show.avi&type=3g2&s=352x288&data='; base64 -w 0 "$work/small.avi"; } > "$work/bound_body"
ffmpeg -v error -f lavfi -i testsrc=s=320x240:r=12:d=10 -f lavfi -i sine=f=440:r=44100:d=10 \
  -c:v rawvideo -pix_fmt bgr24 -r 12 -c:a pcm_s16le -ar 44100 -ac 2 "$work/qvga.avi"
{ printf 'name=show.avi&type=3gp&s=320x240&data='; base64 -w 0 "$work/qvga.avi"; } > "$work/qvga_body"
for ((u = 0; u < uploaders; ++u)); do
  head -c $((5 << 20)) /dev/urandom > "$work/file"
  { printf 'name=a.swf&data='; base64 -w 0 "$work/file"; } > "$work/upload_$u"
done
mkdir -p "$work/alone"

redis_commands() { redis-cli -s "$socket" info stats | awk -F: '/^total_commands_processed/ { print $2 + 0 }'; }

# Conversions per minute of a kind of job with 1 and 2 workers; the Redis commands and the
# processor seconds of workers and front ends each conversion took, and what those bound.
conversions_per_minute() {
  local kind=$1 body=$2 workers run per_second commands worker_cpu front_cpu jobs=$((clients * conversions))
  local workers_pattern front_pattern
  for workers in 1 2; do
    for ((run = 0; run < runs; ++run)); do
      start_cluster "$workers"
      workers_pattern="--worker --redis unix:$socket"
      front_pattern="--delete-port .* --redis unix:$socket"
      commands=$(redis_commands)
      worker_cpu=$(cpu_seconds "$workers_pattern")
      front_cpu=$(cpu_seconds "$front_pattern")
      per_second=$(rate "$body" "$convert_path" "$clients" "$conversions")
      echo "$per_second * 60" | bc -l >> "$work/${kind}_$workers"
      echo "($(redis_commands) - $commands) / $jobs" | bc -l >> "$work/${kind}_commands"
      echo "($(cpu_seconds "$workers_pattern") - $worker_cpu) / $jobs" | bc -l >> "$work/${kind}_worker_cpu"
      echo "($(cpu_seconds "$front_pattern") - $front_cpu) / $jobs" | bc -l >> "$work/${kind}_front_cpu"
      stop_cluster
    done
  done
  local one two worker front
  one=$(median < "$work/${kind}_1")
  two=$(median < "$work/${kind}_2")
  worker=$(median < "$work/${kind}_worker_cpu")
  front=$(median < "$work/${kind}_front_cpu")
  printf '  1 worker:  %6.1f per minute\n' "$one"
  printf '  2 workers: %6.1f per minute (%.2f times)\n' "$two" "$(echo "$two / $one" | bc -l)"
  printf '  per conversion: %.0f Redis commands (all members, the waiting included)\n' \
    "$(median < "$work/${kind}_commands")"
  printf '  processor seconds per conversion: %.2f in a worker (its child included), %.2f in the front ends\n' \
    "$worker" "$front"
  # Each worker converts one job at a time, and everything shares the 2 cores.
  awk -v w="$worker" -v f="$front" 'BEGIN {
    shared = 120 / (w + f)
    one = 60 / w < shared ? 60 / w : shared
    two = 120 / w < shared ? 120 / w : shared
    printf "  bound on an idle 2-core machine: 1 worker %.0f, 2 workers %.0f per minute (%.2f times)\n", one, two, two / one
  }'
}

echo "conversion-bound jobs: a 120 s show of 32x32 pictures made a 352x288 3G2" \
  "($(stat -c %s "$work/bound_body") bytes sent), $clients clients, median of $runs runs:"
conversions_per_minute bound "$work/bound_body"
echo "10 s 320x240 shows with sound as 3GP ($(stat -c %s "$work/qvga_body") bytes sent), $clients clients," \
  "median of $runs runs:"
conversions_per_minute qvga "$work/qvga_body"

for ((run = 0; run < runs; ++run)); do
  start_service
  per_second=$(rate "$work/upload_@" "$upload_path" "$uploaders" "$rounds")
  echo "$per_second" >> "$work/uploads_alone"
  stop_service
  start_cluster 0
  per_second=$(rate "$work/upload_@" "$upload_path" "$uploaders" "$rounds")
  echo "$per_second" >> "$work/uploads_cluster"
  stop_cluster
done
alone=$(median < "$work/uploads_alone")
cluster=$(median < "$work/uploads_cluster")
echo "uploads of 5 MB by $uploaders clients, $rounds each, median of $runs runs:"
printf '  fwservice on its own:      %5.2f per second\n' "$alone"
printf '  two front ends over Redis: %5.2f per second (%.0f%% of it)\n' "$cluster" "$(echo "100 * $cluster / $alone" | bc -l)"
