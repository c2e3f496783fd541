/*
 * Checks checkLineTime, which reads the time typed for one row and decides whether the row's start
 * may become that time. A refusal falls into one of three classes. NotATime covers text that
 * cannot be read as a time or has a field out of range. NotStrictForm covers a readable time that
 * is not written as two-digit minutes, two-digit seconds and two hundredths, with larger minute
 * counts written in full. OutOfOrder covers a time that is not strictly between the neighbouring
 * rows' start times. Only an accepted time carries a startMs.
 */
#include "core/view/time_check.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace core {
namespace {

// The table is built from the given start times only; the line text plays no part in the check.
SubtitleTable tableAt(std::initializer_list<std::int32_t> starts) {
  SubtitleTable t;
  for (std::int32_t ms : starts) t.lines.push_back({ms, u"x"});
  return t;
}

struct TimeCase {
  std::u16string text;
  TimeRefusal refusal;
  std::int32_t startMs;  // when accepted
};

void check(const SubtitleTable& table, int row, std::initializer_list<TimeCase> cases) {
  for (const auto& c : cases) {
    const TimeCheck r = checkLineTime(c.text, table, row);
    const std::string shown(c.text.begin(), c.text.end());
    EXPECT_EQ(r.refusal, c.refusal) << "row " << row << " text " << shown;
    // startMs is defined only for an accepted time, so refused cases leave it unchecked.
    if (c.refusal == TimeRefusal::None) {
      EXPECT_EQ(r.startMs, c.startMs) << shown;
    }
  }
}

TEST(TimeCheck, MiddleLineStrictlyBetweenNeighbours) {
  const SubtitleTable t = tableAt({1000, 2000, 3000});
  // Row 1 lies between 1000 and 3000, so 1010 through 2990 pass and both bounds are refused.
  // "00:02.01" giving 2010 shows that the hundredths come out exact.
  check(t, 1, {
      {u"00:02.50", TimeRefusal::None, 2500},
      {u"00:02.01", TimeRefusal::None, 2010},
      {u"00:02.00", TimeRefusal::None, 2000},
      {u"00:01.01", TimeRefusal::None, 1010},
      {u"00:02.99", TimeRefusal::None, 2990},
      {u"00:03.00", TimeRefusal::OutOfOrder, 0},
      {u"00:01.00", TimeRefusal::OutOfOrder, 0},
      {u"0:02.50", TimeRefusal::NotStrictForm, 0},
      {u"00:2.50", TimeRefusal::NotStrictForm, 0},
      {u"00:02.5", TimeRefusal::NotStrictForm, 0},
      {u"00:02.500", TimeRefusal::NotStrictForm, 0},
      {u" 00:02.50", TimeRefusal::NotStrictForm, 0},
      {u"00:02.50 ", TimeRefusal::NotStrictForm, 0},
      {u"00:00:02.50", TimeRefusal::NotStrictForm, 0},
      {u"", TimeRefusal::NotATime, 0},
      {u"abc", TimeRefusal::NotATime, 0},
      {u"0250", TimeRefusal::NotATime, 0},
      {u"00:60.00", TimeRefusal::NotATime, 0},
      {u"1:00:02:50", TimeRefusal::NotATime, 0},
  });
}

TEST(TimeCheck, FirstAndLastLines) {
  const SubtitleTable t = tableAt({1000, 2000, 3000});
  // The first row has no lower neighbour, so 0 passes, while the start of row 1 (2000) is still
  // refused.
  check(t, 0, {
      {u"00:00.00", TimeRefusal::None, 0},
      {u"00:01.99", TimeRefusal::None, 1990},
      {u"00:02.00", TimeRefusal::OutOfOrder, 0},
  });
  // The last row has no upper neighbour, so the largest two-digit minute time passes.
  check(t, 2, {
      {u"59:59.99", TimeRefusal::None, 3599990},
      {u"00:03.01", TimeRefusal::None, 3010},
      {u"00:02.00", TimeRefusal::OutOfOrder, 0},
  });
}

// Past the first hour the list shows total minutes ("75:00.00"); the dialog
// opens with that text and takes it, and only it, back.
TEST(TimeCheck, PastTheFirstHourInTotalMinutes) {
  // "75:00.00" reads as 75 * 60000 = 4500000 ms. A padded "075" or an hours field is
  // NotStrictForm, but a single-digit seconds or hundredths field is NotATime.
  const SubtitleTable t = tableAt({3500000, 4500000, 7300000});
  check(t, 1, {
      {u"75:00.00", TimeRefusal::None, 4500000},
      {u"60:00.00", TimeRefusal::None, 3600000},
      {u"121:39.99", TimeRefusal::None, 7299990},
      {u"58:20.01", TimeRefusal::None, 3500010},
      {u"58:20.00", TimeRefusal::OutOfOrder, 0},
      {u"121:40.00", TimeRefusal::OutOfOrder, 0},
      {u"1:15:00.00", TimeRefusal::NotStrictForm, 0},
      {u"075:00.00", TimeRefusal::NotStrictForm, 0},
      {u"75:0.00", TimeRefusal::NotATime, 0},
      {u"75:00.0", TimeRefusal::NotATime, 0},
      {u"75:60.00", TimeRefusal::NotATime, 0},
      {u"75:00,00", TimeRefusal::NotATime, 0},
      {u"-75:00.00", TimeRefusal::NotATime, 0},
  });
  // 35791 * 60000 + 23640 = 2147483640 ms passes. One hundredth more goes past the largest int32
  // value and is NotATime.
  check(t, 2, {
      {u"35791:23.64", TimeRefusal::None, 2147483640},
      {u"35791:23.65", TimeRefusal::NotATime, 0},
      {u"99999999:00.00", TimeRefusal::NotATime, 0},
  });
}

TEST(TimeCheck, OneLineFileTakesAnyWellFormedTime) {
  // With no neighbours, every well-formed time passes, and only the form can be refused.
  const SubtitleTable t = tableAt({5000});
  check(t, 0, {
      {u"00:00.00", TimeRefusal::None, 0},
      {u"00:05.00", TimeRefusal::None, 5000},
      {u"59:59.99", TimeRefusal::None, 3599990},
      {u"5:00.00", TimeRefusal::NotStrictForm, 0},
  });
}

// With a neighbour at the same start time even the line's own time is out of
// order: nothing lies strictly between equal times.
TEST(TimeCheck, EqualNeighbourRefusesEveryTime) {
  // Rows 1 and 2 both start at 2000, so each has a neighbour at 2000 and no time equal to it can
  // pass.
  const SubtitleTable t = tableAt({1000, 2000, 2000, 3000});
  check(t, 1, {
      {u"00:02.00", TimeRefusal::OutOfOrder, 0},
      {u"00:01.50", TimeRefusal::None, 1500},
  });
  check(t, 2, {
      {u"00:02.00", TimeRefusal::OutOfOrder, 0},
      {u"00:02.50", TimeRefusal::None, 2500},
  });
}

// Times with a user offset applied may be negative; the order check works on
// that scale, and a negative neighbour lets the first page of times pass.
TEST(TimeCheck, NegativeNeighbourTimes) {
  // The lower neighbour is -500, so 0 is above it and passes.
  const SubtitleTable t = tableAt({-1500, -500, 4000});
  check(t, 1, {
      {u"00:00.00", TimeRefusal::None, 0},
      {u"00:03.99", TimeRefusal::None, 3990},
  });
}

}  // namespace
}  // namespace core
