#!/bin/sh
# Makes spoken lessons whose sentence starts are known and measures how well
# the sentences are found from the pauses, and how fast.
#
# Each lesson: sentences spoken by espeak-ng at one rate and voice, the
# silence around each cut off, joined with pauses of 0.3 to 2 s (fixed
# pseudo-random sequence), optionally mixed with pink noise at a given
# signal-to-noise ratio (speech power over noise power), encoded to MP3 with
# lame. A long file of over two hours (the lessons' MP3s joined) measures the
# time per hour. Usage: bench/pauses/run.sh [--fineness coarse|normal|fine]
# [--min-pause MS]. With PAUSES_BENCH_WORK=dir the lessons are kept in dir
# and made only once (for trying settings).
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
if [ -n "${PAUSES_BENCH_WORK:-}" ]; then
  WORK=$PAUSES_BENCH_WORK; mkdir -p "$WORK"
else
  WORK=$(mktemp -d /tmp/pauses-bench.XXXXXX)
  trap 'rm -rf "$WORK"' EXIT INT TERM
fi
cmake -S "$ROOT" -B "$ROOT/build" -G Ninja >/dev/null
cmake --build "$ROOT/build" --target pauses_bench -j2 >/dev/null

RATE=22050
cat > "$WORK/sentences.txt" <<'TEXT'
Good morning, everyone, and welcome to lesson one.
Today we are going to talk about daily routines.
I usually get up at seven o'clock.
Then I have a quick shower and get dressed.
My sister always makes breakfast for the whole family.
We eat bread, eggs and a little fruit.
After breakfast, I walk to the bus stop.
The bus is often late on rainy days.
It takes about forty minutes to get to work.
I start work at nine.
In the afternoon I have a short break.
Sometimes I go for a walk in the park near my office.
What do you do in your free time?
I like reading, and I also enjoy playing tennis with my friends.
On Saturdays, we often go to the market.
The market is busy, but the vegetables are very fresh.
How much are these apples?
They are two dollars a kilo.
Could you speak a little more slowly, please?
Of course.
Thank you very much.
Let's listen to the dialogue again.
Please repeat after me.
Where is the nearest train station?
Go straight ahead, and turn left at the second corner.
It's next to the post office.
My brother lives in a small town by the sea.
He has worked there for ten years.
The weather was lovely last summer.
We will meet again next week.
TEXT

# Sentence recordings, silence trimmed, for each speaking rate and voice.
make_sentences() {  # name rate voice
  dir="$WORK/$1"; mkdir -p "$dir"; n=0
  while IFS= read -r text; do
    n=$((n + 1))
    espeak-ng -v "$3" -s "$2" -w "$dir/raw$n.wav" "$text"
    sox "$dir/raw$n.wav" -r $RATE -c 1 "$dir/s$n.wav" \
      silence 1 0.01 -50d reverse silence 1 0.01 -50d reverse
    rm "$dir/raw$n.wav"
  done < "$WORK/sentences.txt"
}

# Joins the sentences with pauses; writes the lesson wav and its truth (ms).
join_lesson() {  # name seed
  dir="$WORK/$1"; files=""; at=0; : > "$dir/truth.txt"
  n=$(wc -l < "$WORK/sentences.txt")
  pauses=$(awk -v n="$n" -v seed="$2" 'BEGIN { srand(seed); for (i = 0; i <= n; i++) printf "%.3f\n", 0.3 + 1.7 * rand() }')
  i=0
  for p in $pauses; do
    sox -n -r $RATE -c 1 "$dir/p$i.wav" trim 0 "$p"
    files="$files $dir/p$i.wav"
    at=$(echo "$at + $p" | bc -l)
    i=$((i + 1))
    [ $i -gt "$n" ] && break
    echo "$at" | awk '{ printf "%d\n", $1 * 1000 + 0.5 }' >> "$dir/truth.txt"
    files="$files $dir/s$i.wav"
    at=$(echo "$at + $(soxi -D "$dir/s$i.wav")" | bc -l)
  done
  # shellcheck disable=SC2086
  sox $files "$dir/lesson.wav"
  # shellcheck disable=SC2086
  sox $(for k in $(seq 1 "$n"); do echo "$dir/s$k.wav"; done) "$dir/speech.wav"
}

rms() { sox "$1" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }'; }

# Adds pink noise at `snr` dB below the speech's power.
add_noise() {  # name snr out.wav
  dir="$WORK/$1"
  len=$(soxi -D "$dir/lesson.wav")
  sox -n -r $RATE -c 1 "$dir/noise.wav" synth "$len" pinknoise
  gain=$(echo "$(rms "$dir/speech.wav") / $(rms "$dir/noise.wav") / e($2 / 20 * l(10))" | bc -l)
  sox -m -v 1 "$dir/lesson.wav" -v "$gain" "$dir/noise.wav" "$3"
}

MANIFEST="$WORK/manifest.txt"
if [ -s "$MANIFEST" ]; then
  exec "$ROOT/build/bench/pauses/pauses_bench" "$MANIFEST" "$@"
fi
: > "$MANIFEST.new"; MANIFEST_NEW="$MANIFEST.new"
echo "making lessons in $WORK ..." >&2
seed=1
for spec in "slow 120 en-us" "normal 160 en" "fast 200 en+f3"; do
  set -- $spec
  make_sentences "$1" "$2" "$3"
  join_lesson "$1" "$seed"; seed=$((seed + 1))
  for level in clean 30 20 10; do
    if [ "$level" = clean ]; then src="$WORK/$1/lesson.wav"
    else src="$WORK/$1/noisy$level.wav"; add_noise "$1" "$level" "$src"; fi
    lame --quiet -t -b 64 -m m "$src" "$WORK/$1-$level.mp3"
    group=$([ "$level" = clean ] && echo clean || echo "snr_${level}dB")
    printf '%s\t%s\t%s\n' "$group" "$WORK/$1-$level.mp3" "$WORK/$1/truth.txt" >> "$MANIFEST_NEW"
  done
done
# Over two hours at the common 128 kbit/s stereo: one lesson encoded so, its
# frames joined over and over (no Xing tag, so the result is one plain
# stream).
sox "$WORK/normal/noisy20.wav" -r 44100 -c 2 "$WORK/stereo.wav"
lame --quiet -t -b 128 -m j "$WORK/stereo.wav" "$WORK/stereo.mp3"
long="$WORK/long.mp3"; : > "$long"
while [ $(($(stat -c %s "$long") / 16000)) -lt 7300 ]; do cat "$WORK/stereo.mp3" >> "$long"; done
printf 'two_hours\t%s\t-\n' "$long" >> "$MANIFEST_NEW"
mv "$MANIFEST_NEW" "$MANIFEST"
"$ROOT/build/bench/pauses/pauses_bench" "$MANIFEST" "$@"
