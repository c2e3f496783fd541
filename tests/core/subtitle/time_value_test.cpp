#include "core/subtitle/time_value.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using core::kInvalidTimeMs;
using core::parseTimeValue;

TEST(TimeValue, Grammar) {
  struct {
    std::u16string_view content;
    std::int32_t ms;
  } cases[] = {
      {u"00:12.34", 12340},
      {u"1:02:03.5", 3723500},
      {u"00:12", 12000},
      {u"01:02.5abc", 62500},
      {u"00:12.345", 12345},
      {u"00:12.3456", 12345},      // truncated, not rounded
      {u"00:12:34", 754000},       // two colons: hours, minutes, seconds
      {u" 01: 02.5", 62500},       // white space before each number
      {u"+1:+2", 62000},
      {u"-0:05", 5000},            // minus zero is not below zero
      {u"0.5:00", 30000},          // a fraction of a minute
      {u"00:1e1", 10000},
      {u"00:5.e0x", 5000},
      {u"00:.5", 500},
      {u"00:59.999", 59999},
      {u"00:59.9999999999999999999999", 59999},  // exact: not rounded up to 60
      {u"ab:01:02", 62000},        // an hour field without a number is 0
      {u":01:02", 62000},
      {u"100:00:00", 360000000},   // hours have no upper bound
      {u"596:31:23.647", 2147483647},
      // invalid
      {u"12", kInvalidTimeMs},
      {u"61:00.00", kInvalidTimeMs},
      {u"75:00.00", kInvalidTimeMs},  // minutes are limited without hours too
      {u"1:60:00", kInvalidTimeMs},
      {u"00:60.00", kInvalidTimeMs},
      {u"00:6e1", kInvalidTimeMs},
      {u"1:2:3:4", kInvalidTimeMs},
      {u"-1:05", kInvalidTimeMs},
      {u"00:-0.5", kInvalidTimeMs},
      {u"-1:00:00", kInvalidTimeMs},
      {u":12", kInvalidTimeMs},       // minutes without a number
      {u"00:", kInvalidTimeMs},
      {u"00:abc", kInvalidTimeMs},
      {u"00:.", kInvalidTimeMs},
      {u"2 parts", kInvalidTimeMs},
      {u"596:31:23.648", kInvalidTimeMs},  // beyond a 32-bit millisecond count
      {u"99999999999999999999:00:00", kInvalidTimeMs},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseTimeValue(c.content), c.ms) << std::string(c.content.begin(), c.content.end());
  }
}

// Every mm:ss.xx text must give exactly mm*60000 + ss*1000 + xx*10: binary
// floating point would turn 02.01 into 2009.
TEST(TimeValue, EveryHundredthIsExact) {
  for (int mm : {0, 7, 59}) {
    for (int ss = 0; ss < 60; ++ss) {
      for (int xx = 0; xx < 100; ++xx) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d:%02d.%02d", mm, ss, xx);
        std::u16string text(buf, buf + 8);
        ASSERT_EQ(parseTimeValue(text), mm * 60000 + ss * 1000 + xx * 10) << buf;
      }
    }
  }
}

}  // namespace
