#!/usr/bin/env bash
# A whole fwservice cluster on this machine, for trying it and for tests: Redis (Debian's
# redis-server) on a Unix socket in a new temporary folder, its append-only file beside it;
# two front ends sharing one data folder, the first on PORT and PORT+1 (uploads and
# downloads, deletions), the second on PORT+2 and PORT+3, both giving out addresses of the
# first as a load balancer in front of them would; and WORKERS conversion workers. Prints a
# line for each, then "ready", and runs until Ctrl-C or SIGTERM; then stops them all and
# removes the temporary folder (and the data folder when it made it).
#
# usage: scripts/service-cluster.sh [--port PORT] [--workers N] [--data DIR] [--fwservice PATH]
#   --port 8080 unless given; 0 lets each front end take free ports.
#   --workers 3 unless given.
#   --data: a folder in the temporary folder unless given.
#   --fwservice: build/bin/fwservice unless given (a Release build is made when it is missing).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

port=8080
workers=3
data=
fwservice=
while (($#)); do
  case $1 in
    --port) port=$2 ;;
    --workers) workers=$2 ;;
    --data) data=$2 ;;
    --fwservice) fwservice=$2 ;;
    *) sed -n '2,/^set /p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
  esac
  shift 2
done
source "$root/bench/lib.sh"
if [[ -z $fwservice ]]; then
  bench_build "$root/build" fwservice
  fwservice=$root/build/bin/fwservice
fi
command -v redis-server > /dev/null || { echo "service-cluster.sh: redis-server is not installed" >&2; exit 1; }

work=$(mktemp -d)
[[ -n $data ]] || data=$work/data
mkdir -p "$data"
socket=$work/redis.sock
redis_pid=
member_pids=()
stop_all() {
  trap - INT TERM EXIT
  # The members first, so that none meets Redis gone; each stops on SIGTERM.
  ((${#member_pids[@]})) && kill "${member_pids[@]}" 2> /dev/null || true
  ((${#member_pids[@]})) && wait "${member_pids[@]}" 2> /dev/null || true
  if [[ -n $redis_pid ]]; then
    kill "$redis_pid" 2> /dev/null || true
    wait "$redis_pid" 2> /dev/null || true
  fi
  rm -rf "$work"
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

redis-server --port 0 --unixsocket "$socket" --unixsocketperm 700 --dir "$work" --appendonly yes \
  --appendfsync always --save '' --daemonize no > "$work/redis.log" 2>&1 &
redis_pid=$!
for ((i = 0; i < 100; ++i)); do
  [[ $(redis-cli -s "$socket" ping 2> /dev/null) == PONG ]] && break
  sleep 0.1
done
[[ $(redis-cli -s "$socket" ping 2> /dev/null) == PONG ]] || { echo "redis-server did not start" >&2; exit 1; }
echo "redis unix:$socket"

# Starts a member with its standard output and error in files named NAME.out and NAME.log;
# member_line gets its first line once it has printed it, else the script ends.
start_member() {
  local name=$1
  shift
  : > "$work/$name.out"
  "$fwservice" "$@" > "$work/$name.out" 2> "$work/$name.log" &
  member_pids+=($!)
  member_line=$(first_line "$work/$name.out")
  [[ -n $member_line ]] || { echo "$name did not start: $(cat "$work/$name.log")" >&2; exit 1; }
}

front_ports() { (($1 == 0)) && echo "0 0" || echo "$1 $(($1 + 1))"; }
read -r first_port first_delete <<< "$(front_ports "$port")"
start_member frontend-1 --port "$first_port" --delete-port "$first_delete" --data "$data" --redis "unix:$socket"
read -r _ public _ delete _ <<< "$member_line"
echo "frontend $public delete $delete log $work/frontend-1.log"
read -r second_port second_delete <<< "$(front_ports "$((port == 0 ? 0 : port + 2))")"
start_member frontend-2 --port "$second_port" --delete-port "$second_delete" --data "$data" \
  --redis "unix:$socket" --public-url "$public"
read -r _ service _ delete _ <<< "$member_line"
echo "frontend $service delete $delete log $work/frontend-2.log"
for ((w = 1; w <= workers; ++w)); do
  start_member "worker-$w" --worker --redis "unix:$socket" --data "$data"
  read -r _ _ id _ <<< "$member_line"
  echo "worker $id log $work/worker-$w.log"
done
echo "data $data"
echo "status: $fwservice --status --redis unix:$socket"
echo ready

while true; do
  sleep 1 &
  wait $! || true
done
