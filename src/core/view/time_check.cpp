#include "core/view/time_check.h"

#include "core/subtitle/time_value.h"

namespace core {

TimeCheck checkLineTime(std::u16string_view text, const SubtitleTable& table, int row) {
  const std::int32_t t = parseTimeValue(text);
  if (t == kInvalidTimeMs) return {TimeRefusal::NotATime, 0};

  const int n = table.lineCount();
  if (row > 0 && !(t > table.lineAt(row - 1).startMs)) return {TimeRefusal::OutOfOrder, 0};
  if (row + 1 < n && !(t < table.lineAt(row + 1).startMs)) return {TimeRefusal::OutOfOrder, 0};

  // The reading above is exact, so the one text of the strict form that
  // stands for t is what formatLrcTime gives; anything else was typed in
  // another form (one digit, blanks, hours, three decimals ...).
  if (formatLrcTime(t) != text) return {TimeRefusal::NotStrictForm, 0};
  return {TimeRefusal::None, t};
}

}  // namespace core
