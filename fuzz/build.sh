#!/bin/sh
# Configures and builds the fuzz targets with clang in build-fuzz/: the core
# library and the plain-code media sources are instrumented as the targets
# are (see fuzz/CMakeLists.txt). Prints the build folder.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$ROOT/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTIVRANO_BUILD_MEDIA=OFF -DTIVRANO_BUILD_APP=OFF -DTIVRANO_BUILD_TESTS=OFF \
  -DTIVRANO_BUILD_BENCH=OFF -DTIVRANO_BUILD_FUZZ=ON >/dev/null
cmake --build "$ROOT/build-fuzz" >&2
echo "$ROOT/build-fuzz"
