#!/usr/bin/env bash
# run-fuzzers.sh BUILD SECONDS OUT: runs every fuzz target of the build BUILD (those its
# fuzz-targets.txt names) for SECONDS each, from its seeds (BUILD/fuzz-seeds/<target>) and the
# corpus of earlier runs in OUT, under a 2 GiB memory limit and a time-out per input. Logs go
# to OUT/logs/<target>.log, new corpus inputs to OUT/corpora/<target>/, and every input that
# crashed, leaked, timed out or ran out of memory to $FW_FUZZ_CRASHES/<target>/ (OUT/crashes
# unless set).
#
# FW_FUZZ_KEEP_GOING=1: fork mode, in which a target goes on fuzzing after a failing input
# (for long runs); otherwise a target stops at its first, and the saved regression inputs
# (tests/fuzz/regressions/<target>/) are replayed first.
#
# FW_FUZZ_JOBS=N: N targets at once (1 unless set), each still for SECONDS.
#
# Prints each target's executions, executions per second and coverage (cov, ft); exits 1
# when any target failed.
set -uo pipefail

if (($# != 3)); then
  echo "usage: $0 BUILD SECONDS OUT" >&2
  exit 2
fi
BUILD=$(realpath "$1")
SECONDS_EACH=$2
OUT=$(realpath -m "$3")
SOURCE=$(realpath "$(dirname "$0")/..")
REGRESSIONS=$SOURCE/tests/fuzz/regressions
CRASHES=$(realpath -m "${FW_FUZZ_CRASHES:-$OUT/crashes}")
KEEP_GOING=${FW_FUZZ_KEEP_GOING:-0}

# The targets write their inputs into a scratch folder below TMPDIR, which a crashed target
# cannot remove: each run gets a TMPDIR of its own, removed afterwards.
export TMPDIR
TMPDIR=$(mktemp -d "${TMPDIR:-/tmp}/fw-fuzz-run.XXXXXX")
trap 'rm -rf "$TMPDIR"' EXIT
export ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

mkdir -p "$OUT/logs"

# Fuzzes one target; writes its line of the table to OUT/logs/<target>.line and fails when
# the target did.
fuzz_one() {
  local target=$1
  local program=$BUILD/bin/fuzz_$target
  mkdir -p "$OUT/corpora/$target" "$CRASHES/$target"
  local log=$OUT/logs/$target.log
  local before after status
  rm -f "$OUT/logs/$target.line"
  before=$(find "$CRASHES/$target" -type f | wc -l)
  local options=(-max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 -malloc_limit_mb=2048 -timeout=20
                 -max_len=65536 -print_final_stats=1 -artifact_prefix="$CRASHES/$target/")
  local inputs=("$OUT/corpora/$target" "$BUILD/fuzz-seeds/$target")
  if ((KEEP_GOING)); then
    options+=(-fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1)
  elif [[ -d "$REGRESSIONS/$target" ]]; then
    inputs+=("$REGRESSIONS/$target")
  fi
  "$program" "${options[@]}" "${inputs[@]}" > "$log" 2>&1
  status=$?
  after=$(find "$CRASHES/$target" -type f | wc -l)
  rmdir "$CRASHES/$target" 2> /dev/null
  # The last status line: "#N DONE cov: C ft: F ... exec/s: E" (fork mode: "#N: cov: ...").
  local line execs speed cov ft verdict=ok
  line=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
  execs=$(sed -nE 's/^#([0-9]+).*/\1/p' <<< "$line")
  speed=$(sed -nE 's/.*exec\/s:? ([0-9]+).*/\1/p' <<< "$line")
  cov=$(sed -nE 's/.*cov: ([0-9]+).*/\1/p' <<< "$line")
  ft=$(sed -nE 's/.*ft: ([0-9]+).*/\1/p' <<< "$line")
  if ((status != 0 || after > before)); then
    verdict="FAILED (exit $status, $((after - before)) new inputs in $CRASHES/$target, log $log)"
  fi
  printf '%-17s %11s %8s %7s %7s  %s\n' "$target" "${execs:--}" "${speed:--}" "${cov:--}" "${ft:--}" "$verdict" \
    > "$OUT/logs/$target.line"
  [[ $verdict == ok ]]
}

printf '%-17s %11s %8s %7s %7s  %s\n' target execs exec/s cov ft verdict
mapfile -t targets < "$BUILD/fuzz-targets.txt"
for target in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= ${FW_FUZZ_JOBS:-1})); do wait -n; done
  fuzz_one "$target" &
done
wait
failed=()
for target in "${targets[@]}"; do
  cat "$OUT/logs/$target.line"
  grep -q '  ok$' "$OUT/logs/$target.line" || failed+=("$target")
done

if ((${#failed[@]} > 0)); then
  echo "fuzz targets that failed: ${failed[*]}" >&2
  exit 1
fi
