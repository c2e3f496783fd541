#pragma once
// Reading the numbers typed into the repeat-count and offset dialogs.
// Invalid input is never an error: it reads as 0, and values are clamped.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/settings/offset_store.h"  // kMaxOffsetMs, clampOffsetMs

namespace core {

inline constexpr int kMaxTotalCount = 9;

// Plays per sentence, 0..9 (0 = without end). The text must be an unsigned
// decimal (blanks around it allowed, no sign); anything else reads as 0.
// Values above 9 become 9, except that a value beyond the signed 32-bit
// range reads as 0, like any other text that is not a usable number.
int parseTotalCount(std::u16string_view text);

// Subtitle offset in milliseconds, -2000..2000. The text must be a signed
// decimal (optional "+" or "-", blanks around it allowed); anything else
// reads as 0. Any number, however long, is clamped to the range.
std::int32_t parseOffsetMs(std::u16string_view text);

// How the offset is shown: Earlier with the value for a positive offset,
// Later with the magnitude for a negative one, Zero for 0.
enum class OffsetDirection { Zero, Earlier, Later };
struct OffsetShown {
  OffsetDirection direction = OffsetDirection::Zero;
  std::int32_t magnitudeMs = 0;
  bool operator==(const OffsetShown&) const = default;
};
OffsetShown describeOffset(std::int32_t offsetMs);

}  // namespace core
