/*
 * Table tests for formatClock, which turns milliseconds into an hours:minutes:seconds clock, and
 * lrcPathFor, which turns an audio path into a lyrics path.
 */
#include "core/playback/playback_texts.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(FormatClock, Fields) {
  const struct {
    std::int32_t ms;
    const char* text;
  } cases[] = {
      {0, "00:00:00"},
      {999, "00:00:00"},
      {59999, "00:00:59"},
      {60000, "00:01:00"},
      {3723000, "01:02:03"},
      {3599999, "00:59:59"},
      {360000000, "100:00:00"},  // hours are not cut to two digits
      {std::numeric_limits<std::int32_t>::max(), "596:31:23"},
      {-1, "00:00:00"},
      {std::numeric_limits<std::int32_t>::min(), "00:00:00"},
  };
  // Seconds are cut, not rounded (999 ms gives 00:00:00), negatives give zero, and 2147483647 ms
  // is 596 h 31 min 23 s.
  for (const auto& c : cases) EXPECT_EQ(core::formatClock(c.ms), c.text) << c.ms;
}

TEST(LrcPath, LastThreeCharactersReplaced) {
  const struct {
    std::u16string mp3;
    std::u16string lrc;
  } cases[] = {
      {u"/d/英语/lesson1.mp3", u"/d/英语/lesson1.lrc"},
      {u"a.MP3", u"a.lrc"},
      {u"a.mp", u"alrc"},
      {u"/x/no_extension", u"/x/no_extenslrc"},
      {u"ab", u"lrc"},
      {u"", u"lrc"},
  };
  // The last three characters become lrc whatever they are, and a path shorter than three
  // characters becomes just lrc.
  for (const auto& c : cases) {
    EXPECT_EQ(core::lrcPathFor(c.mp3), c.lrc);
  }
}

}  // namespace
