#pragma once
// The strict check of a start time that the user types for one subtitle line.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/subtitle/subtitle_table.h"

namespace core {

// Why a typed time was refused (the caller answers every reason the same
// way; the reason helps tests and nothing else).
enum class TimeRefusal { None, NotATime, OutOfOrder, NotStrictForm };

struct TimeCheck {
  TimeRefusal refusal = TimeRefusal::None;
  std::int32_t startMs = 0;  // the accepted time when refusal is None
};

// Checks `text` as the new start of line `row` of `table` (row below
// lineCount()). Accepted are exactly the texts that formatLrcTime gives:
// "mm:ss.xx" (two digits each, minutes and seconds 00..59) and, for an hour
// or more, total minutes from 60 without a leading zero ("75:00.00"), that
// lie strictly after the previous line's start and strictly before the next
// line's start (a line without that neighbour has no bound on that side).
// The time is mm*60000 + ss*1000 + xx*10 milliseconds, on the same
// offset-applied scale as the table's times.
TimeCheck checkLineTime(std::u16string_view text, const SubtitleTable& table, int row);

}  // namespace core
