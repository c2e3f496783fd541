#include "core/view/time_check.h"

#include <cstdint>

#include "core/subtitle/time_value.h"

namespace core {
namespace {

bool allDigits(std::u16string_view s) {
  for (char16_t c : s) {
    if (c < u'0' || c > u'9') return false;
  }
  return !s.empty();
}

int twoDigits(std::u16string_view s) { return (s[0] - u'0') * 10 + (s[1] - u'0'); }

// The time of a text of the form "m...m:ss.xx" with digits only and seconds
// below 60, minutes unbounded; kInvalidTimeMs for any other text or a time
// past the 32-bit range. This is how formatLrcTime shows an hour or more
// (total minutes), which the time-value grammar does not read: without it a
// line past a lesson's first hour could not be given even the time the
// dialog shows for it.
std::int32_t totalMinutesTime(std::u16string_view text) {
  const std::size_t colon = text.find(u':');
  if (colon == std::u16string_view::npos || colon > 7 || text.size() != colon + 6 ||
      text[colon + 3] != u'.') {
    return kInvalidTimeMs;
  }
  const std::u16string_view minutes = text.substr(0, colon);
  const std::u16string_view seconds = text.substr(colon + 1, 2);
  const std::u16string_view hundredths = text.substr(colon + 4, 2);
  if (!allDigits(minutes) || !allDigits(seconds) || !allDigits(hundredths) ||
      twoDigits(seconds) >= 60) {
    return kInvalidTimeMs;
  }
  std::int64_t ms = 0;
  for (char16_t c : minutes) ms = ms * 10 + (c - u'0');
  ms = ms * 60000 + twoDigits(seconds) * 1000 + twoDigits(hundredths) * 10;
  return ms <= INT32_MAX ? static_cast<std::int32_t>(ms) : kInvalidTimeMs;
}

}  // namespace

TimeCheck checkLineTime(std::u16string_view text, const SubtitleTable& table, int row) {
  std::int32_t t = parseTimeValue(text);
  if (t == kInvalidTimeMs) t = totalMinutesTime(text);
  if (t == kInvalidTimeMs) return {TimeRefusal::NotATime, 0};

  const int n = table.lineCount();
  if (row > 0 && !(t > table.lineAt(row - 1).startMs)) return {TimeRefusal::OutOfOrder, 0};
  if (row + 1 < n && !(t < table.lineAt(row + 1).startMs)) return {TimeRefusal::OutOfOrder, 0};

  // The reading above is exact, so the one text of the strict form that
  // stands for t is what formatLrcTime gives; anything else was typed in
  // another form (one digit, blanks, hours, three decimals, a leading zero
  // before total minutes ...).
  if (formatLrcTime(t) != text) return {TimeRefusal::NotStrictForm, 0};
  return {TimeRefusal::None, t};
}

}  // namespace core
