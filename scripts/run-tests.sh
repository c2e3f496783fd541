#!/bin/sh
# Installs what is missing, builds everything and runs every test:
#   1. the whole build's CTest suite (core, media and program tests) against a
#      private sound server and Qt's offscreen platform;
#   2. the core tests again, built with AddressSanitizer and UBSan;
#   3. each libFuzzer target for a bounded time from its seed corpus.
# Environment: FUZZ_SECONDS (default 35) per fuzz target.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
FUZZ_SECONDS=${FUZZ_SECONDS:-35}

"$ROOT/scripts/deps.sh"

echo "== build"
"$ROOT/scripts/build.sh"

echo "== sound server"
# A server of the test run's own, unless the caller chose one: tests that
# start, break and reconfigure sound servers then never touch the user's.
export PULSE_RUNTIME_PATH="${PULSE_RUNTIME_PATH:-/tmp/tivrano-test-pulse}"
SOUND=$("$ROOT/scripts/sound-server.sh" start)
echo "$SOUND"
cleanup() {
  if [ "$SOUND" = started ]; then "$ROOT/scripts/sound-server.sh" stop; fi
}
trap cleanup EXIT INT TERM

echo "== tests"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$ROOT/build" --output-on-failure -j2 --timeout 600

echo "== core tests with AddressSanitizer and UBSan"
SAN="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$ROOT" -B "$ROOT/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DTIVRANO_BUILD_MEDIA=OFF -DTIVRANO_BUILD_APP=OFF -DTIVRANO_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$SAN" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$ROOT/build-asan" --target core_tests
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 "$ROOT/build-asan/tests/core_tests" --gtest_brief=1

echo "== fuzzing"
# Every target for FUZZ_SECONDS from its seeds; one line each with its runs,
# coverage edges and corpus size. Fails on a crash, leak or sanitizer report.
FUZZ_BUILD=$("$ROOT/fuzz/build.sh")
"$ROOT/fuzz/run-targets.sh" "$FUZZ_BUILD" "$FUZZ_SECONDS" 0 "$(nproc)"

echo "== all tests passed"
