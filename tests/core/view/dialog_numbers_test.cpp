/*
 * Checks the number parsing behind the dialog fields. A total count takes bare digits only, with
 * spaces around them allowed, and is capped at 9; anything else reads as 0. An offset also takes a
 * sign and is clamped to ±2000 ms. describeOffset turns a signed offset into a direction and a
 * magnitude for display.
 */
#include "core/view/dialog_numbers.h"

#include <gtest/gtest.h>

#include <climits>

namespace core {
namespace {

struct Typed {
  std::u16string text;
  std::int32_t value;
};

TEST(DialogNumbers, TotalCount) {
  // "15" is capped to 9, but a value beyond the int32 range reads as 0, not as 9. Signs and
  // fractions are refused outright.
  const Typed cases[] = {
      {u"3", 3}, {u"0", 0}, {u"9", 9}, {u"15", 9}, {u" 4 ", 4},
      {u"", 0}, {u"abc", 0}, {u"2a", 0}, {u"-3", 0}, {u"+3", 0}, {u"1.5", 0},
      {u"2147483647", 9},
      // Beyond the signed range the value is not usable and reads as 0.
      {u"2147483648", 0}, {u"99999999999999999999999", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseTotalCount(c.text), c.value) << std::string(c.text.begin(), c.text.end());
  }
}

TEST(DialogNumbers, OffsetMs) {
  // Unlike the total count, an offset far beyond the int32 range still clamps to ±2000. Text
  // around the digits, or a space between them, gives 0.
  const Typed cases[] = {
      {u"500", 500}, {u"-300", -300}, {u"+20", 20}, {u"0", 0}, {u" -7 ", -7},
      {u"2500", 2000}, {u"-2001", -2000}, {u"2000", 2000}, {u"-2000", -2000},
      {u"99999999999999999999", 2000}, {u"-99999999999999999999", -2000},
      {u"", 0}, {u"-", 0}, {u"abc", 0}, {u"12ms", 0}, {u"1 2", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseOffsetMs(c.text), c.value) << std::string(c.text.begin(), c.text.end());
  }
}

// A positive offset shows as Earlier and a negative one as Later, both with the absolute value.
TEST(DialogNumbers, DescribeOffset) {
  const struct {
    std::int32_t offsetMs;
    OffsetShown shown;
  } cases[] = {
      {500, {OffsetDirection::Earlier, 500}},
      {2000, {OffsetDirection::Earlier, 2000}},
      {-300, {OffsetDirection::Later, 300}},
      {0, {OffsetDirection::Zero, 0}},
      // The magnitude of the lowest value does not overflow.
      {INT32_MIN, {OffsetDirection::Later, INT32_MAX}},
  };
  for (const auto& c : cases) EXPECT_EQ(describeOffset(c.offsetMs), c.shown) << c.offsetMs;
}

}  // namespace
}  // namespace core
