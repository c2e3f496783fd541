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

}  // namespace core
