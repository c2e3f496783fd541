#!/bin/sh
# Configures and builds the program, the tests and the benchmarks in build/.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$ROOT" -B "$ROOT/build" -G Ninja "$@" >/dev/null
cmake --build "$ROOT/build"
