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

// One step of a script run against a WrapLedger whose region ends at 1000 ms.
struct LedgerStep {
  enum Kind { Arm, Clear, Tick, Wrap } kind;
  TickStep decided = TickStep::Continue;  // Tick: the tick's own decision
  std::int32_t positionMs = 0;            // Tick
  bool atEnd = false;                     // Tick
  int wraps = 0;                          // Arm
  bool expected = false;                  // Tick: held back; Wrap: counted
  int repeat = 1;                         // the step is done this many times
};

LedgerStep arm(int wraps) { return {LedgerStep::Arm, TickStep::Continue, 0, false, wraps}; }
LedgerStep clear() { return {LedgerStep::Clear}; }
LedgerStep tick(TickStep step, std::int32_t pos, bool held, int times = 1, bool atEnd = false) {
  return {LedgerStep::Tick, step, pos, atEnd, 0, held, times};
}
LedgerStep wrap(bool counted) { return {LedgerStep::Wrap, TickStep::Continue, 0, false, 0, counted}; }

struct LedgerCase {
  const char* name;
  std::vector<LedgerStep> steps;
  bool owedAtEnd;
};

void PrintTo(const LedgerCase& c, std::ostream* os) { *os << c.name; }

class LedgerScript : public ::testing::TestWithParam<LedgerCase> {};

TEST_P(LedgerScript, Runs) {
  WrapLedger ledger;
  int index = 0;
  for (const LedgerStep& s : GetParam().steps) {
    for (int i = 0; i < s.repeat; ++i) {
      switch (s.kind) {
        case LedgerStep::Arm:
          ledger.armed(s.wraps, 1000);
          break;
        case LedgerStep::Clear:
          ledger.cleared();
          break;
        case LedgerStep::Tick:
          ASSERT_EQ(ledger.holdsBack({s.decided, {0, 1}, false}, s.positionMs, s.atEnd), s.expected)
              << "step " << index << " time " << i;
          break;
        case LedgerStep::Wrap:
          ASSERT_EQ(ledger.takeWrap(), s.expected) << "step " << index;
          break;
      }
    }
    ++index;
  }
  EXPECT_EQ(ledger.owed(), GetParam().owedAtEnd);
}

constexpr auto kRepeat = TickStep::Repeat;
constexpr auto kMoveOn = TickStep::MoveOn;
constexpr auto kStop = TickStep::Stop;
constexpr auto kContinue = TickStep::Continue;
constexpr int kMissed = core::kMissedWrapTicks;

INSTANTIATE_TEST_SUITE_P(
    Races, LedgerScript,
    ::testing::Values(
        // The report comes first; the ticks then see the position back at
        // the head: every repeat is counted once, by its report.
        LedgerCase{"ReportBeforeTick",
                   {arm(2), tick(kContinue, 900, false), wrap(true), tick(kContinue, 10, false),
                    wrap(true), tick(kContinue, 10, false), tick(kRepeat, 1000, false)},
                   false},
        // A tick that sees the end passed before the report arrives is held
        // back, so the repeat is not counted a second time by the tick.
        LedgerCase{"TickBeforeReport",
                   {arm(2), tick(kRepeat, 1000, true, 3), wrap(true), tick(kContinue, 5, false)},
                   true},
        // After the last report a tick whose position has not caught up yet
        // must not move on (or stop at the end of the stream) while the
        // last play has only just begun.
        LedgerCase{"StalePositionAfterLastWrap",
                   {arm(1), wrap(true), tick(kMoveOn, 1003, true), tick(kStop, 1003, true, 1, true),
                    tick(kContinue, 2, false), tick(kMoveOn, 1000, false)},
                   false},
        // Other decisions pass while wraps are owed: the head hands over to
        // its second line inside the region.
        LedgerCase{"SecondLineInsideRegion", {arm(-1), tick(kMoveOn, 500, false)}, true},
        LedgerCase{"EndlessKeepsOwing", {arm(-1), wrap(true), wrap(true), wrap(true)}, true},
        // A report of a region that was dropped (seek, stop, another
        // sentence) changes nothing, and the tick decides on its own.
        LedgerCase{"StaleReportAfterClear", {arm(3), clear(), wrap(false), tick(kRepeat, 1000, false)}, false},
        // A player that never wraps cannot hold the sentence for ever: the
        // tick's own repeat goes through after kMissedWrapTicks ticks.
        LedgerCase{"MissedWrap", {arm(1), tick(kRepeat, 1000, true, kMissed - 1), tick(kRepeat, 1000, false)}, false},
        // The held ticks must be consecutive: a report or an ordinary tick
        // starts the count again.
        LedgerCase{"MissedCountRestarts",
                   {arm(-1), tick(kRepeat, 1000, true, kMissed - 1), wrap(true), tick(kContinue, 0, false),
                    tick(kRepeat, 1000, true, kMissed - 1), tick(kContinue, 0, false),
                    tick(kRepeat, 1000, true, kMissed - 1)},
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
