/*
 * Formats a play position as a clock text and derives a subtitle path from an MP3 path.
 */
#include "core/playback/playback_texts.h"

#include <cstdio>

namespace core {

std::string formatClock(std::int32_t ms) {
  if (ms < 0) return "00:00:00";
  const std::int32_t h = ms / 3600000;
  // Seconds past the whole hours: 3725000 ms gives h 1 and s 125, shown as 01:02:05.
  const std::int32_t s = ms / 1000 - h * 3600;
  char text[32];
  std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d", static_cast<int>(h), static_cast<int>(s / 60),
                static_cast<int>(s % 60));
  return text;
}

std::u16string lrcPathFor(std::u16string_view mp3Path) {
  const std::size_t keep = mp3Path.size() >= 3 ? mp3Path.size() - 3 : 0;
  std::u16string out(mp3Path.substr(0, keep));
  out += u"lrc";
  return out;
}

}  // namespace core
