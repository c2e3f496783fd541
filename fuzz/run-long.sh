#!/bin/sh
# Runs every fuzz target for MINUTES (or until RUNS inputs, when given), by
# hand, each in a scratch copy of its seed corpus; targets run side by side,
# FUZZ_PARALLEL at a time (default: the number of processors). Prints runs,
# coverage, corpus size and crashes per target; inputs that crashed are kept
# under $FUZZ_OUT (default a temporary folder) and named in the output.
# Usage: fuzz/run-long.sh MINUTES [RUNS]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: $0 MINUTES [RUNS]" >&2; exit 2; }
MINUTES=$1
RUNS=${2:-0}
BUILD=$("$ROOT/fuzz/build.sh")
export FUZZ_OUT="${FUZZ_OUT:-$(mktemp -d /tmp/tivrano-fuzz-long.XXXXXX)}"
echo "fuzzing every target for $MINUTES minutes in $FUZZ_OUT"
exec "$ROOT/fuzz/run-targets.sh" "$BUILD" $((MINUTES * 60)) "$RUNS" "${FUZZ_PARALLEL:-$(nproc)}"
