#!/bin/sh
# Installs what is missing, builds everything and runs every test:
#   1. the whole build's CTest suite (core, media and program tests) against a
#      private sound server and Qt's offscreen platform;
#   2. the core tests again, built with AddressSanitizer and UBSan;
#   3. each libFuzzer target for a bounded time from its seed corpus.
# Environment: FUZZ_SECONDS (default 60) per fuzz target.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
FUZZ_SECONDS=${FUZZ_SECONDS:-60}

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
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$ROOT/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTIVRANO_BUILD_MEDIA=OFF -DTIVRANO_BUILD_APP=OFF -DTIVRANO_BUILD_TESTS=OFF \
  -DTIVRANO_BUILD_BENCH=OFF -DTIVRANO_BUILD_FUZZ=ON >/dev/null
cmake --build "$ROOT/build-fuzz"
for src in "$ROOT"/fuzz/*_fuzz.cpp; do
  [ -e "$src" ] || continue
  name=$(basename "$src" .cpp)
  corpus_name=${name%_fuzz}
  work=$(mktemp -d)
  if [ -d "$ROOT/fuzz/corpus/$corpus_name" ]; then cp -r "$ROOT/fuzz/corpus/$corpus_name/." "$work/"; fi
  echo "-- $name for ${FUZZ_SECONDS}s"
  (cd "$work" && ASAN_OPTIONS=detect_leaks=1 "$ROOT/build-fuzz/fuzz/$name" \
      -max_total_time="$FUZZ_SECONDS" -rss_limit_mb=2048 -print_final_stats=1 "$work" 2>"$work.log") || {
    tail -60 "$work.log"
    echo "fuzz target $name failed" >&2
    exit 1
  }
  grep -E "stat::number_of_executed_units|Done" "$work.log" | tail -2 || true
  rm -rf "$work" "$work.log"
done

echo "== all tests passed"
