#pragma once
// Small texts and paths of the sentence player and of opening a file.

#include <cstdint>
#include <string>

namespace core {

// "hh:mm:ss" of a time in ms, each field at least two digits; hours are not
// limited to two digits. Negative times give "00:00:00".
std::string formatClock(std::int32_t ms);

// The subtitle path of an MP3 path: its last three characters replaced by
// "lrc" whatever they are ("a.MP3" -> "a.lrc", "a.mp" -> "alrc"). A path
// shorter than three characters becomes "lrc".
std::u16string lrcPathFor(std::u16string_view mp3Path);

// The offset label: which text of the string table (kOffsetEarlierText with
// the value, kOffsetLaterText with its magnitude) or, for 0, the text "0"
// (textId 0).
inline constexpr int kOffsetEarlierText = 1053;  // "提前%d毫秒"
inline constexpr int kOffsetLaterText = 1054;    // "延后%d毫秒"
struct OffsetLabel {
  int textId = 0;
  std::int64_t value = 0;  // the magnitude shown; 0 for textId 0
  bool operator==(const OffsetLabel&) const = default;
};
OffsetLabel offsetLabel(std::int32_t offsetMs);

}  // namespace core
