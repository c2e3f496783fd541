// Fuzzes the time-value grammar of subtitle time tags (also the first check
// of a typed time). The input is read as UTF-16LE code units, so that any
// code unit can appear in a field.
//
// Properties: a value is -1 or a non-negative count; code units after the
// seconds field that cannot continue a number change nothing; leading blanks
// change nothing; every time the writer produces reads back exactly; and the
// check of a typed time takes back every time text the list shows, and only
// texts that the list would show for the time it takes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/subtitle/lrc_writer.h"
#include "core/subtitle/time_value.h"
#include "core/view/time_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string content;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    content.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  }
  const std::int32_t ms = core::parseTimeValue(content);
  if (ms < 0 && ms != core::kInvalidTimeMs) std::abort();
  if (core::parseTimeValue(content + u"x]") != ms) std::abort();
  if (core::parseTimeValue(u" \t" + content) != ms) std::abort();

  // A one-line table: the order check lets every time through.
  static const core::SubtitleTable oneLine = [] {
    core::SubtitleTable t;
    t.lines.push_back({0, u"x"});
    return t;
  }();
  const core::TimeCheck typed = core::checkLineTime(content, oneLine, 0);
  if (typed.refusal == core::TimeRefusal::None && core::formatLrcTime(typed.startMs) != content) {
    std::abort();
  }

  // The first four bytes as a time: the writer's text reads back to it,
  // milliseconds below 10 dropped.
  if (size >= 4) {
    const std::int32_t t = static_cast<std::int32_t>(
        (std::uint32_t{data[0]} | (std::uint32_t{data[1]} << 8) | (std::uint32_t{data[2]} << 16) |
         (std::uint32_t{data[3]} << 24)) & 0x7FFFFFFFu);
    if (core::parseTimeValue(core::formatLrcFileTime(t)) != t / 10 * 10) std::abort();
    if (t < 3600000 && core::parseTimeValue(core::formatLrcTime(t)) != t / 10 * 10) std::abort();
    const core::TimeCheck shown = core::checkLineTime(core::formatLrcTime(t), oneLine, 0);
    if (shown.refusal != core::TimeRefusal::None || shown.startMs != t / 10 * 10) std::abort();
  }
  return 0;
}
