#pragma once
// What a recording of tone lessons sounded like, as runs of one tone (or of
// silence) in 10 ms windows, for tests that listen to the sentence player.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "media_fixtures.h"

namespace play_test {

struct ToneRun {
  double hz;  // 0: silence
  double ms;
};

// Where to judge the tone of the window [f, f + step): a window that is
// only partly sound (a tone starting or ending in it, on a grid that a pause
// or a seek has shifted) is judged on the step of sound next to it, since a
// few milliseconds of one tone are too short to tell it from the others.
inline std::size_t soundWindow(const std::vector<std::int16_t>& s, std::size_t f, std::size_t step) {
  constexpr int kQuiet = 100;
  std::size_t head = f, tail = f + step;
  while (head < tail && std::abs(int(s[2 * head])) <= kQuiet) ++head;
  while (tail > head && std::abs(int(s[2 * (tail - 1)])) <= kQuiet) --tail;
  constexpr std::size_t kSlack = 44;  // a zero crossing or two of a low tone
  if (head > f + kSlack) return head;
  if (tail + kSlack < f + step) return tail > step ? tail - step : 0;
  return f;
}

// The dominant tone (or silence) of each 10 ms window from the first sound
// to the last, merged into runs.
inline std::vector<ToneRun> toneRuns(const std::vector<std::int16_t>& s, const std::vector<double>& tones) {
  std::vector<ToneRun> runs;
  const std::size_t step = mediatest::framesAt(10);
  const std::size_t first = mediatest::firstSound(s);
  if (first == std::string::npos) return runs;
  std::size_t last = first;
  for (std::size_t f = first; f + step <= s.size() / 2; f += step) {
    if (mediatest::peak(s, f, step, 0) >= 500) last = f;
  }
  for (std::size_t f = first; f <= last; f += step) {
    const double hz = mediatest::peak(s, f, step, 0) < 500 ? 0 : mediatest::dominantTone(s, soundWindow(s, f, step), tones);
    if (!runs.empty() && runs.back().hz == hz) {
      runs.back().ms += 10;
    } else {
      runs.push_back({hz, 10});
    }
  }
  return runs;
}

inline std::string describe(const std::vector<ToneRun>& runs) {
  std::string out;
  for (const ToneRun& r : runs) out += std::to_string(int(r.hz)) + "Hz:" + std::to_string(int(r.ms)) + "ms ";
  return out;
}

}  // namespace play_test
