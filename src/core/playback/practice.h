#pragma once
// Practice controls: the playback speed and the silence after each play of a
// sentence, in which the learner says it. Plain arithmetic on the settings;
// the player carries them out.

#include <array>
#include <cstdint>

namespace core {

// Speed in tenths of normal: 5 (half) .. 15, in steps of 1; 10 is normal.
inline constexpr int kMinSpeedTenths = 5;
inline constexpr int kMaxSpeedTenths = 15;
inline constexpr int kNormalSpeedTenths = 10;
int clampSpeedTenths(int tenths);
// One step slower (-1) or faster (+1), held at the ends.
int stepSpeedTenths(int tenths, int delta);
// The rate handed to the player: tenths / 10.
double speedRate(int tenths);

enum class PauseMode : int {
  None = 0,
  Fixed = 1,           // a fixed number of seconds
  SentenceLength = 2,  // the sentence's heard length times a factor
};
inline constexpr int kMinPauseSeconds = 1;
inline constexpr int kMaxPauseSeconds = 10;
// The factors offered, in tenths of the length.
inline constexpr std::array<int, 3> kPauseFactors{10, 15, 20};
bool isPauseFactor(int tenths);

struct PauseChoice {
  PauseMode mode = PauseMode::None;
  int seconds = 3;        // Fixed
  int factorTenths = 10;  // SentenceLength
  bool operator==(const PauseChoice&) const = default;
};

// Milliseconds of silence after a play of a sentence [startMs, endMs) heard
// at `speedTenths`: 0 for None and for an empty sentence; `seconds` for
// Fixed; for SentenceLength the length as heard (slower speed, longer
// sentence) times the factor, rounded to the nearest millisecond.
std::int32_t pauseAfterPlayMs(const PauseChoice& choice, std::int32_t startMs,
                              std::int32_t endMs, int speedTenths);

// The choice after `current` for the key that steps through them: none,
// the sentence's length x1.0, x1.5, x2.0, the fixed pause of `current`'s
// seconds, and back to none.
PauseChoice nextPauseChoice(const PauseChoice& current);

}  // namespace core
