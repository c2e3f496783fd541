#!/bin/sh
# Builds and runs the open benchmark against a private sound server, the
# program's window offscreen. Usage: bench/open/run.sh [--opens N] [--cpu-seconds S]
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
export PULSE_RUNTIME_PATH=${PULSE_RUNTIME_PATH:-/tmp/pulse-bench}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
SOUND=$("$ROOT/scripts/sound-server.sh" start)
trap '[ "$SOUND" = started ] && "$ROOT/scripts/sound-server.sh" stop' EXIT INT TERM
cmake -S "$ROOT" -B "$ROOT/build" -G Ninja >/dev/null
cmake --build "$ROOT/build" --target open_bench -j2
"$ROOT/build/bench/open/open_bench" "$@"
