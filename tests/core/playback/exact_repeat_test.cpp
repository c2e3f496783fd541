#include "core/playback/exact_repeat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using core::RepeatRegion;
using core::SentenceMode;
using core::SubtitleTable;
using core::TickDecision;
using core::TickStep;
using core::WrapLedger;

SubtitleTable tableAt(std::vector<std::int32_t> starts) {
  SubtitleTable t;
  for (std::int32_t s : starts) t.lines.push_back({s, u"x"});
  return t;
}

struct RegionCase {
  const char* name;
  SentenceMode mode;
  std::vector<std::int32_t> starts;
  int line;
  int playCount;
  int totalCount;
  RepeatRegion expected;
};

void PrintTo(const RegionCase& c, std::ostream* os) { *os << c.name; }

class RegionTable : public ::testing::TestWithParam<RegionCase> {};

TEST_P(RegionTable, Region) {
  const RegionCase& c = GetParam();
  const SubtitleTable t = tableAt(c.starts);
  EXPECT_EQ(core::repeatRegionFor(t, c.mode, {c.line, c.playCount}, c.totalCount, 9000), c.expected);
}

constexpr auto kOne = SentenceMode::OneLine;
constexpr auto kOdd = SentenceMode::TwoLinesOddHead;
constexpr auto kEven = SentenceMode::TwoLinesEvenHead;

INSTANTIATE_TEST_SUITE_P(
    Sentences, RegionTable,
    ::testing::Values(
        RegionCase{"OneLineFirstPlayOfThree", kOne, {100, 1000, 2000}, 1, 1, 3, {1000, 2000, 2}},
        RegionCase{"LastSentenceEndsAtTheStreamEnd", kOne, {100, 1000, 2000}, 2, 1, 2, {2000, 9000, 1}},
        RegionCase{"NoPlaysLeft", kOne, {100, 1000, 2000}, 0, 3, 3, {100, 1000, 0}},
        RegionCase{"EndlessCount", kOne, {100, 1000, 2000}, 0, 7, 0, {100, 1000, -1}},
        // Two-line sentences span both lines, from either of them.
        RegionCase{"OddHeadFromSecondLine", kOdd, {0, 1000, 2000, 3000, 4000}, 3, 1, 2, {2000, 4000, 1}},
        RegionCase{"OddHeadShortLastSentence", kOdd, {0, 1000, 2000, 3000, 4000}, 4, 2, 3, {4000, 9000, 1}},
        RegionCase{"EvenHeadLineZeroAlone", kEven, {0, 1000, 2000, 3000}, 0, 1, 2, {0, 1000, 1}},
        RegionCase{"EvenHeadPair", kEven, {0, 1000, 2000, 3000}, 2, 1, 4, {1000, 3000, 3}},
        // A start before the audio (a large offset) begins at 0.
        RegionCase{"NegativeStart", kOne, {-400, 1000}, 0, 1, 2, {0, 1000, 1}},
        // Lines at the same time make an empty sentence: nothing to arm.
        RegionCase{"EmptySentence", kOne, {0, 1000, 1000, 2000}, 1, 1, 3, {1000, 1000, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

const TickDecision kRepeat{TickStep::Repeat, {0, 2}, false};
const TickDecision kMoveOn{TickStep::MoveOn, {1, 1}, true};

// A tick that sees the end passed before the wrap report arrives is held
// back, so the repeat is counted once, by the report.
TEST(WrapLedger, TickBeforeReportIsHeldAndReportCountsOnce) {
  WrapLedger ledger;
  ledger.armed(2);
  EXPECT_TRUE(ledger.holdsBack(kRepeat));
  EXPECT_TRUE(ledger.holdsBack(kRepeat));
  EXPECT_TRUE(ledger.takeWrap());
  EXPECT_TRUE(ledger.owed());
  EXPECT_TRUE(ledger.takeWrap());
  // Both wraps made: the region runs on, and the ticks decide again.
  EXPECT_FALSE(ledger.owed());
  EXPECT_FALSE(ledger.takeWrap());
  EXPECT_FALSE(ledger.holdsBack(kRepeat));
}

TEST(WrapLedger, OtherDecisionsPassWhileWrapsAreOwed) {
  WrapLedger ledger;
  ledger.armed(-1);
  EXPECT_FALSE(ledger.holdsBack(kMoveOn));
  EXPECT_FALSE(ledger.holdsBack({TickStep::Continue, {0, 1}, false}));
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(ledger.takeWrap());
  EXPECT_TRUE(ledger.owed());
}

// A report of a region that was dropped (seek, stop, another sentence)
// changes nothing.
TEST(WrapLedger, StaleReportAfterClearDoesNotCount) {
  WrapLedger ledger;
  ledger.armed(3);
  ledger.cleared();
  EXPECT_FALSE(ledger.takeWrap());
  EXPECT_FALSE(ledger.holdsBack(kRepeat));
}

// A player that never wraps must not hold the sentence for ever: after
// kMissedWrapTicks ticks in a row the tick's own repeat goes through once.
TEST(WrapLedger, MissedWrapLetsTheTickRepeatThrough) {
  WrapLedger ledger;
  ledger.armed(1);
  for (int i = 1; i < core::kMissedWrapTicks; ++i) ASSERT_TRUE(ledger.holdsBack(kRepeat)) << i;
  EXPECT_FALSE(ledger.holdsBack(kRepeat));
  EXPECT_FALSE(ledger.owed());
}

// The ticks held back must be consecutive: a report, or a tick that no
// longer sees the end, starts the count again.
TEST(WrapLedger, MissedWrapCountRestartsAfterReportOrOrdinaryTick) {
  WrapLedger ledger;
  ledger.armed(-1);
  for (int round = 0; round < 3; ++round) {
    for (int i = 1; i < core::kMissedWrapTicks; ++i) ASSERT_TRUE(ledger.holdsBack(kRepeat));
    if (round % 2 == 0) {
      EXPECT_TRUE(ledger.takeWrap());
    } else {
      EXPECT_FALSE(ledger.holdsBack({TickStep::Continue, {0, 1}, false}));
    }
  }
  EXPECT_TRUE(ledger.owed());
}

}  // namespace
