#include "core/playback/tick_decision.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using core::SentenceMode;
using core::SentencePointer;
using core::TickDecision;
using core::TickInput;
using core::TickStep;

// Plays a file through the tick decision alone, as the polling player does:
// the position advances by `stepMs` per tick, a Repeat seeks to the start of
// the new current line, and the run ends at Stop. Returns the pointer after
// the start and after every change, as "line/playCount".
std::vector<std::string> playThrough(SentenceMode mode, const std::vector<std::int32_t>& starts,
                                     std::int32_t durationMs, int totalCount, int maxChanges = 40) {
  const int n = static_cast<int>(starts.size());
  SentencePointer p{0, 1};
  std::int32_t pos = starts[0];
  const std::int32_t stepMs = 10;
  std::vector<std::string> seen{"0/1"};
  for (int tick = 0; tick < 100000 && static_cast<int>(seen.size()) < maxChanges; ++tick) {
    pos = std::min(pos + stepMs, durationMs);
    TickInput in{mode, n, p, totalCount, pos >= durationMs, pos,
                 p.currentLine + 1 < n ? starts[p.currentLine + 1] : 0};
    const TickDecision d = core::decideTick(in);
    if (d.step == TickStep::Stop) {
      seen.push_back("stop");
      break;
    }
    if (d.step == TickStep::Continue) continue;
    p = d.next;
    if (d.step == TickStep::Repeat) pos = starts[p.currentLine];
    seen.push_back(std::to_string(p.currentLine) + "/" + std::to_string(p.playCount));
  }
  return seen;
}

struct PlayCase {
  const char* name;
  SentenceMode mode;
  std::vector<std::int32_t> starts;
  std::int32_t durationMs;
  int totalCount;
  std::vector<std::string> expected;
};

void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.name; }

class PlayThrough : public ::testing::TestWithParam<PlayCase> {};

TEST_P(PlayThrough, PointerRunsAsExpected) {
  const PlayCase& c = GetParam();
  EXPECT_EQ(playThrough(c.mode, c.starts, c.durationMs, c.totalCount), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sentences, PlayThrough,
    ::testing::Values(
        // Each sentence once: the pointer flows through and stops after the last.
        PlayCase{"OneLineOnce", SentenceMode::OneLine, {0, 1000, 2000}, 3000, 1,
                 {"0/1", "1/1", "2/1", "stop"}},
        PlayCase{"OneLineThrice", SentenceMode::OneLine, {0, 1000, 2000}, 3000, 3,
                 {"0/1", "0/2", "0/3", "1/1", "1/2", "1/3", "2/1", "2/2", "2/3", "stop"}},
        // Sentences {0,1} {2,3} {4}: 0,1,0,1,2,3,2,3,4,4; the count is per
        // sentence, kept while the second line plays.
        PlayCase{"OddHeadFiveLinesTwice", SentenceMode::TwoLinesOddHead,
                 {0, 1000, 2000, 3000, 4000}, 5000, 2,
                 {"0/1", "1/1", "0/2", "1/2", "2/1", "3/1", "2/2", "3/2", "4/1", "4/2", "stop"}},
        // Sentences {0} {1,2} {3}: line 0 alone is repeated before line 1 starts.
        PlayCase{"EvenHeadFourLinesTwice", SentenceMode::TwoLinesEvenHead,
                 {0, 1000, 2000, 3000}, 4000, 2,
                 {"0/1", "0/2", "1/1", "2/1", "1/2", "2/2", "3/1", "3/2", "stop"}},
        // The stream ends before line 2 starts: line 1 is finished by the end
        // of the stream and playback stops although a later line exists.
        PlayCase{"LineAfterTheAudio", SentenceMode::OneLine, {0, 1000, 5000}, 2000, 2,
                 {"0/1", "0/2", "1/1", "1/2", "stop"}},
        PlayCase{"OddHeadSecondLineAfterTheAudio", SentenceMode::TwoLinesOddHead,
                 {0, 1000, 2000, 5000}, 3000, 2,
                 {"0/1", "1/1", "0/2", "1/2", "2/1", "2/2", "stop"}},
        // One line alone, once, in each mode.
        PlayCase{"SingleLineEvenHead", SentenceMode::TwoLinesEvenHead, {0}, 1000, 1,
                 {"0/1", "stop"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayThrough, EndlessCountRepeatsTheSentenceAndKeepsCounting) {
  const auto seen = playThrough(SentenceMode::TwoLinesOddHead, {0, 1000, 2000, 3000}, 4000, 0, 7);
  EXPECT_EQ(seen, (std::vector<std::string>{"0/1", "1/1", "0/2", "1/2", "0/3", "1/3", "0/4"}));
}

struct StepCase {
  const char* name;
  TickInput in;
  TickDecision expected;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class TickStepTable : public ::testing::TestWithParam<StepCase> {};

TEST_P(TickStepTable, Decides) { EXPECT_EQ(core::decideTick(GetParam().in), GetParam().expected); }

constexpr auto kOne = SentenceMode::OneLine;
constexpr auto kOdd = SentenceMode::TwoLinesOddHead;
constexpr auto kEven = SentenceMode::TwoLinesEvenHead;

INSTANTIATE_TEST_SUITE_P(
    Boundaries, TickStepTable,
    ::testing::Values(
        // The line is over exactly at the next line's start, not a ms before.
        StepCase{"OneMsBeforeNextLine", {kOne, 3, {0, 1}, 2, false, 999, 1000}, {TickStep::Continue, {0, 1}}},
        StepCase{"AtNextLineStart", {kOne, 3, {0, 1}, 2, false, 1000, 1000}, {TickStep::Repeat, {0, 2}}},
        // The last line never ends by position, only by the end of the stream.
        StepCase{"LastLineFarOn", {kOne, 3, {2, 1}, 2, false, 99999, 0}, {TickStep::Continue, {2, 1}}},
        // The end of the stream comes first, whatever the position says.
        StepCase{"EndOfStreamOnSecondLine", {kOdd, 5, {3, 1}, 2, true, 99999, 4000}, {TickStep::Repeat, {2, 2}}},
        StepCase{"EndOfStreamLastPlay", {kOdd, 5, {3, 2}, 2, true, 99999, 4000}, {TickStep::Stop, {3, 2}}},
        // A sentence shifted past the end of the audio has nothing to repeat,
        // with a count or without end.
        StepCase{"SilentSentenceEndless", {kOne, 3, {2, 4}, 0, true, 24032, 0, true}, {TickStep::Stop, {2, 4}}},
        StepCase{"SilentSentenceFirstPlay", {kOne, 3, {2, 1}, 3, true, 24032, 0, true}, {TickStep::Stop, {2, 1}}},
        // A count already past the total (total lowered meanwhile) moves on.
        StepCase{"CountAboveTotal", {kOne, 3, {0, 5}, 2, false, 1000, 1000}, {TickStep::MoveOn, {1, 1}, true}},
        // Even-head mode: line 0 is a sentence of its own and plays again.
        StepCase{"EvenHeadLineZeroAgain", {kEven, 4, {0, 1}, 2, false, 1000, 1000}, {TickStep::Repeat, {0, 2}}},
        StepCase{"EvenHeadLineZeroDone", {kEven, 4, {0, 2}, 2, false, 1000, 1000}, {TickStep::MoveOn, {1, 1}, true}},
        // The head hands over to its second line even on the last play.
        StepCase{"HeadOnLastPlay", {kEven, 4, {1, 2}, 2, false, 2000, 2000}, {TickStep::MoveOn, {2, 2}}},
        StepCase{"SecondLineEndless", {kEven, 4, {2, 7}, 0, false, 3000, 3000}, {TickStep::Repeat, {1, 8}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
