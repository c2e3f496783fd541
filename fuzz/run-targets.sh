#!/bin/sh
# Runs every fuzz target of a fuzz build, each in a scratch copy of its seed
# corpus fuzz/corpus/<name>/, and prints one line per target:
#   <target>: runs N, cov E edges, corpus C inputs, crashes K
# Usage: fuzz/run-targets.sh BUILD_DIR SECONDS [RUNS] [PARALLEL]
#   SECONDS   most time per target; RUNS (0 = no limit) most inputs per target;
#   PARALLEL  targets run at once (default 1).
# FUZZ_ONLY, when set, names the targets to run (without "_fuzz", spaces between).
# FUZZ_SEEDS, when set, is a folder whose files are added to the seeds of every
# target that runs (for instance real subtitle files, with FUZZ_ONLY naming
# the subtitle targets).
# A crash, leak, sanitizer report, time-out (an input running longer than
# FUZZ_TIMEOUT seconds, default 60: generous, since a loaded machine can stall
# a process for seconds) or memory overrun of any target makes the exit status 1; its log tail and the input that caused it are kept
# under $FUZZ_OUT (default a temporary folder) and named in the output.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "$1" && pwd)
SECONDS_EACH=$2
RUNS=${3:-0}
PARALLEL=${4:-1}
KEEP_OUT=${FUZZ_OUT:+1}
OUT=${FUZZ_OUT:-$(mktemp -d /tmp/tivrano-fuzz.XXXXXX)}
mkdir -p "$OUT"

# Runs one target; writes its summary line to $OUT/<target>.summary.
run_one() {
  name=$1
  short=${name%_fuzz}
  work="$OUT/$name"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/crashes"
  if [ -d "$ROOT/fuzz/corpus/$short" ]; then cp -r "$ROOT/fuzz/corpus/$short/." "$work/corpus/"; fi
  if [ -n "${FUZZ_SEEDS:-}" ]; then cp -r "$FUZZ_SEEDS/." "$work/corpus/"; fi
  status=0
  (cd "$work" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
      "$BUILD/fuzz/$name" -max_total_time="$SECONDS_EACH" -runs="$([ "$RUNS" -gt 0 ] && echo "$RUNS" || echo -1)" \
      -timeout="${FUZZ_TIMEOUT:-60}" -report_slow_units=100000 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/crashes/" \
      "$work/corpus" >"$work/log" 2>&1) || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)
  last=$(grep -E '^#[0-9]+.*cov: ' "$work/log" | tail -1 || true)
  cov=$(echo "$last" | sed -n 's/.*cov: \([0-9]*\).*/\1/p')
  corp=$(ls "$work/corpus" | wc -l)
  crashes=$(ls "$work/crashes" | grep -c -E '^(crash|leak|timeout|oom)-' || true)
  line="$name: runs ${runs:-?}, cov ${cov:-?} edges, corpus $corp inputs, crashes $crashes"
  if [ "$status" -ne 0 ] || [ "$crashes" -ne 0 ]; then
    line="$line  FAILED (exit $status; log $work/log; inputs in $work/crashes)"
  fi
  echo "$line" >"$OUT/$name.summary"
  echo "$line"
}

targets=""
for exe in "$BUILD"/fuzz/*_fuzz; do
  name=$(basename "$exe")
  case " ${FUZZ_ONLY:-${name%_fuzz}} " in *" ${name%_fuzz} "*) ;; *) continue ;; esac
  [ -x "$exe" ] && targets="$targets $name"
done
[ -n "$targets" ] || { echo "no fuzz targets in $BUILD/fuzz" >&2; exit 1; }

running=0
for name in $targets; do
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$PARALLEL" ]; then wait; running=0; fi
done
wait

failed=0
for name in $targets; do
  if grep -q FAILED "$OUT/$name.summary"; then
    failed=1
    echo "== $name failed:" >&2
    grep -vE '^#[0-9]+' "$OUT/$name/log" | tail -40 >&2
  fi
done
if [ "$failed" -eq 0 ] && [ -z "$KEEP_OUT" ]; then rm -rf "$OUT"; fi
exit $failed
