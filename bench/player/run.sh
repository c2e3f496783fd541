#!/bin/sh
# Builds and runs the start-up and seek benchmark against a private sound server.
# Usage: bench/player/run.sh [player_bench options]   (e.g. --seeks 30 --encoding vbr)
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
export PULSE_RUNTIME_PATH=${PULSE_RUNTIME_PATH:-/tmp/pulse-bench}
SOUND=$("$ROOT/scripts/sound-server.sh" start)
trap '[ "$SOUND" = started ] && "$ROOT/scripts/sound-server.sh" stop' EXIT INT TERM
cmake -S "$ROOT" -B "$ROOT/build" -G Ninja >/dev/null
cmake --build "$ROOT/build" --target player_bench -j2
"$ROOT/build/bench/player/player_bench" "$@"
