#!/bin/sh
# Makes the files that lie beside the program:
#   eg.mp3 + eg.lrc  a short spoken lesson: each English sentence followed by
#                    its Chinese translation, both spoken, with exact LRC times
#   chord.wav        the short error sound (a soft major chord)
# Needs espeak-ng, sox and lame. Usage: scripts/make-sample-lesson.sh [outdir]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${1:-$ROOT/assets/beside}
RATE=22050
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$OUT"

# One line per subtitle line: voice|text. English and Chinese alternate, so the
# two-lines-per-sentence modes pair each sentence with its translation.
cat > "$WORK/lines.txt" <<'LINES'
en-us|Good morning. My name is Anna.
cmn|早上好。我叫安娜。
en-us|I am a student at a small school.
cmn|我是一所小学校的学生。
en-us|Every day, I get up at seven o'clock.
cmn|我每天七点起床。
en-us|I have bread and milk for breakfast.
cmn|我早饭吃面包，喝牛奶。
en-us|Then I walk to school with my friend.
cmn|然后我和朋友一起走路去上学。
en-us|We learn English in the morning.
cmn|我们上午学英语。
en-us|After school, I read a book at home.
cmn|放学以后，我在家里看书。
LINES

# Each piece: 0.30 s of silence, the speech, 0.35 s of silence. A line's time
# tag is the start of its piece, so every sentence begins with a short pause.
printf '\357\273\277[ti:My Day]\r\n[al:Sample lesson]\r\n' > "$WORK/eg.lrc"
total=0   # samples so far
i=0
pieces=""
while IFS='|' read -r voice text; do
  i=$((i + 1))
  espeak-ng -v "$voice" -s 140 -w "$WORK/raw$i.wav" "$text"
  sox "$WORK/raw$i.wav" -r $RATE -c 1 -b 16 "$WORK/piece$i.wav" pad 0.30 0.35
  samples=$(soxi -s "$WORK/piece$i.wav")
  # Time tag in hundredths, rounded down, from the exact sample count.
  cs=$((total * 100 / RATE))
  printf '[%02d:%02d.%02d]%s\r\n' $((cs / 6000)) $((cs / 100 % 60)) $((cs % 100)) "$text" >> "$WORK/eg.lrc"
  total=$((total + samples))
  pieces="$pieces $WORK/piece$i.wav"
done < "$WORK/lines.txt"

# shellcheck disable=SC2086
sox $pieces "$WORK/eg.wav"
# Mono, constant bit rate; lame writes its header frame with the encoder delay,
# so that decoders drop the delay and the time tags stay exact.
lame --quiet -m m -b 48 --resample 22.05 "$WORK/eg.wav" "$OUT/eg.mp3"
cp "$WORK/eg.lrc" "$OUT/eg.lrc"

# Error sound: C major chord, 0.35 s, soft attack and release, mono 22.05 kHz.
sox -n -r $RATE -c 1 -b 16 "$WORK/c.wav" synth 0.35 sine 523.25 fade q 0.01 0.35 0.25
sox -n -r $RATE -c 1 -b 16 "$WORK/e.wav" synth 0.35 sine 659.25 fade q 0.01 0.35 0.25
sox -n -r $RATE -c 1 -b 16 "$WORK/g.wav" synth 0.35 sine 783.99 fade q 0.01 0.35 0.25
sox -m "$WORK/c.wav" "$WORK/e.wav" "$WORK/g.wav" "$OUT/chord.wav" vol 0.8
echo "wrote $OUT/eg.mp3 $OUT/eg.lrc $OUT/chord.wav"
