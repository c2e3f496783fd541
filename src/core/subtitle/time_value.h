#pragma once
// The time value of a subtitle time tag, also the first check of a time that
// the user types.

#include <cstdint>
#include <string_view>

namespace core {

inline constexpr std::int32_t kInvalidTimeMs = -1;

// Reads "[hh:]mm:ss" (the content between "[" and "]") into milliseconds.
//
// The text is split at its ":" characters: one gives minutes and seconds, two
// give hours, minutes and seconds; none or more than two is invalid. Each
// field is a decimal number read from the field's first code unit like
// "%lf": leading white space, optional sign, digits with optional fraction
// and exponent; reading stops at the first code unit that cannot continue
// the number, so "01:02.5abc" is 62500. Seconds and minutes must each be
// present and in [0, 60); a missing hour number counts as 0, hours are
// unbounded above. The result is the exact decimal value times 1000,
// truncated toward zero ("00:02.01" is 2010). A value that is invalid, or
// that does not fit a signed 32-bit millisecond count, is kInvalidTimeMs.
std::int32_t parseTimeValue(std::u16string_view content);

}  // namespace core
