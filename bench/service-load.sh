#!/usr/bin/env bash
# fwservice under load on loopback, driven by curl: UPLOADERS clients each upload, fetch back
# (compared byte for byte) and delete ROUNDS files of 5 MB, while 8 slow clients trickle their
# request bodies a byte at a time and one client keeps asking a 50 KB file for 2000 ranges.
# Prints the uploads per second, the largest ranges answer, what the tricklers were answered
# and the service's peak resident memory (VmHWM). Exits 1 when an upload went unanswered, a
# file did not come back whole, a ranges answer was larger than its file or the peak memory
# passed its bound. `BUILD=DIR` picks the build, `ROUNDS=N` the rounds per uploader (5),
# `UPLOADERS=N` their number (8), `BOUND_MIB=N` the memory bound (128 MiB).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/lib.sh"
build=${BUILD:-$root/build}
rounds=${ROUNDS:-5}
uploaders=${UPLOADERS:-8}
tricklers=8
bound_kib=$((${BOUND_MIB:-128} * 1024))
upload_path=/work/get_file.php

bench_build "$build" fwservice
work=$(mktemp -d)
service_pid=
cleanup() {
  jobs -p | xargs -r kill 2> /dev/null || true
  [[ -n $service_pid ]] && kill "$service_pid" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/data"

coproc SERVICE { exec "$build/bin/fwservice" --host 127.0.0.1 --port 0 --delete-port 0 --data "$work/data" \
  --exit-after 900 --request-timeout 20 2> /dev/null; }
service_pid=$SERVICE_PID
read -r -t 30 name service_url delete_word delete_url _ <&"${SERVICE[0]}"
[[ $name == fwservice && $delete_word == delete ]] || { echo "fwservice did not start" >&2; exit 1; }
port=${service_url##*:}

# One file per uploader, sent in each of its rounds: "name=a.swf&data=" and the file in Base64.
for ((u = 0; u < uploaders; ++u)); do
  head -c $((5 << 20)) /dev/urandom > "$work/file_$u"
  { printf 'name=a.swf&data='; base64 -w 0 "$work/file_$u"; } > "$work/body_$u"
done

# The address of an upload answered "SIZE,ADDRESS", or nothing.
upload() {
  curl -s --max-time 120 -H 'Content-Type: application/x-www-form-urlencoded' --data-binary "@$1" \
    "$service_url$upload_path" | sed -n 's/^[0-9]*,//p'
}

# Sends an upload head, then a byte every 200 ms until the service answers or 60 s pass; the
# first words of the answer go to the file named.
trickle() {
  exec 3<> "/dev/tcp/127.0.0.1/$port"
  printf 'POST %s HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\nname=a.swf&data=' \
    "$upload_path" >&3
  local answer= i
  for ((i = 0; i < 300; ++i)); do
    if IFS= read -r -t 0.2 answer <&3; then break; fi
    printf A >&3 2> /dev/null || break
  done
  printf '%s\n' "${answer%$'\r'}" > "$1"
}

# Asks for 2000 ranges of a 50 KB file until the uploads are done; the largest answer.
ask_ranges() {
  head -c 50000 /dev/urandom > "$work/small"
  { printf 'name=a.swf&data='; base64 -w 0 "$work/small"; } > "$work/small_body"
  local address ranges largest=0 size
  address=$(upload "$work/small_body")
  ranges="bytes=0-$(printf ',0-%.0s' $(seq 1999))"
  while [[ ! -e $work/done ]]; do
    size=$(curl -s --max-time 60 -H "Range: $ranges" -o /dev/null -w '%{size_download}' "$address" || echo 0)
    ((size > largest)) && largest=$size
  done
  echo "$largest" > "$work/ranges_largest"
}

# ROUNDS uploads, fetches and deletions of its file; one line per round: "whole", "differs" or "unanswered".
uploader() {
  local u=$1 r address
  for ((r = 0; r < rounds; ++r)); do
    address=$(upload "$work/body_$u")
    if [[ -z $address ]]; then
      echo unanswered
      continue
    fi
    if curl -s --max-time 120 -o "$work/back_$u" "$address" && cmp -s "$work/back_$u" "$work/file_$u"; then
      echo whole
    else
      echo differs
    fi
    curl -s --max-time 60 --data-binary "del=$address" "$delete_url$upload_path" > /dev/null || true
  done > "$work/result_$u"
}

trickler_pids=()
for ((t = 0; t < tricklers; ++t)); do
  trickle "$work/trickle_$t" &
  trickler_pids+=($!)
done
ask_ranges &
ranges_pid=$!
sleep 1  # the tricklers hold their connections before the uploads begin

start=$(now)
pids=()
for ((u = 0; u < uploaders; ++u)); do
  uploader "$u" &
  pids+=($!)
done
wait "${pids[@]}"
end=$(now)
touch "$work/done"
wait "$ranges_pid"
peak_kib=$(awk '/^VmHWM:/ { print $2 }' "/proc/$service_pid/status")
wait "${trickler_pids[@]}"

whole=$(cat "$work"/result_* | grep -c '^whole$' || true)
total=$((uploaders * rounds))
seconds=$(echo "$end - $start" | bc -l)
printf 'uploads of 5 MB that came back whole: %d of %d\n' "$whole" "$total"
printf 'uploads per second:                   %.2f (%d uploaders, %.1f s)\n' \
  "$(echo "$whole / $seconds" | bc -l)" "$uploaders" "$seconds"
printf 'largest answer to 2000 ranges:        %s bytes (file 50000 bytes)\n' "$(cat "$work/ranges_largest")"
printf 'tricklers answered:                   %s\n' "$(cat "$work"/trickle_* | sort | uniq -c | xargs)"
printf 'fwservice peak resident memory:       %d KiB (bound %d KiB)\n' "$peak_kib" "$bound_kib"
((whole == total && $(cat "$work/ranges_largest") <= 50000 && peak_kib < bound_kib))
