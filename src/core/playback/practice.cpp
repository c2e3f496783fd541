/*
 * Pure arithmetic on the practice settings: a speed is clamped into its range before any use, the
 * silence after a sentence is derived from a PauseChoice and the sentence's span, and
 * nextPauseChoice walks the choices in a fixed cycle.
 */
#include "core/playback/practice.h"

#include <algorithm>
#include <cmath>

namespace core {

int clampSpeedTenths(int tenths) { return std::clamp(tenths, kMinSpeedTenths, kMaxSpeedTenths); }

// The input is clamped before the step, so an out-of-range 20 stepped by -1 gives 14, not 15.
int stepSpeedTenths(int tenths, int delta) { return clampSpeedTenths(clampSpeedTenths(tenths) + delta); }

double speedRate(int tenths) { return clampSpeedTenths(tenths) / 10.0; }

bool isPauseFactor(int tenths) {
  return std::find(kPauseFactors.begin(), kPauseFactors.end(), tenths) != kPauseFactors.end();
}

std::int32_t pauseAfterPlayMs(const PauseChoice& choice, std::int32_t startMs,
                              std::int32_t endMs, int speedTenths) {
  if (endMs <= startMs) return 0;
  switch (choice.mode) {
    case PauseMode::None:
      return 0;
    case PauseMode::Fixed:
      return std::clamp(choice.seconds, kMinPauseSeconds, kMaxPauseSeconds) * 1000;
    case PauseMode::SentenceLength: {
      const int factor = isPauseFactor(choice.factorTenths) ? choice.factorTenths : 10;
      // The played length is scaled by 10 / speed: 3000 ms at speed 5 is heard as 6000 ms, and
      // with factor 15 the pause is 9000 ms.
      const double heardMs = (double(endMs) - double(startMs)) * 10.0 / clampSpeedTenths(speedTenths);
      // A sentence of the whole lesson is held below the 32-bit limit.
      return std::int32_t(std::min(std::llround(heardMs * factor / 10.0), std::llround(2e9)));
    }
  }
  return 0;
}

PauseChoice nextPauseChoice(const PauseChoice& current) {
  PauseChoice next = current;
  switch (current.mode) {
    case PauseMode::None:
      next.mode = PauseMode::SentenceLength;
      next.factorTenths = kPauseFactors.front();
      break;
    case PauseMode::SentenceLength: {
      // A factor not in kPauseFactors, and the last one, both lead to Fixed; seconds is carried
      // over unchanged from current.
      const auto it = std::find(kPauseFactors.begin(), kPauseFactors.end(), current.factorTenths);
      if (it != kPauseFactors.end() && it + 1 != kPauseFactors.end()) {
        next.factorTenths = *(it + 1);
      } else {
        next.mode = PauseMode::Fixed;
      }
      break;
    }
    case PauseMode::Fixed:
      next.mode = PauseMode::None;
      break;
  }
  return next;
}

}  // namespace core
