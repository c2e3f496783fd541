#include "core/playback/sentence_moves.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using core::Move;
using core::SentenceMode;

// One navigation case: starting from line, in a file of lineCount lines, move under mode should
// land on expected.
struct MoveCase {
  const char* name;
  Move move;
  SentenceMode mode;
  int line;
  int lineCount;
  int expected;
};

// Lets gtest name a failing case by its name rather than dumping its raw bytes.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class MoveTable : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveTable, Target) {
  const MoveCase& c = GetParam();
  EXPECT_EQ(core::moveTarget(c.move, c.mode, c.line, c.lineCount), c.expected);
}

constexpr auto kOne = SentenceMode::OneLine;
constexpr auto kOdd = SentenceMode::TwoLinesOddHead;
constexpr auto kEven = SentenceMode::TwoLinesEvenHead;

// Page moves jump five sentences from the current head and clamp to 0 or to the last line. Under
// OneLine, 12 goes to 7. Under TwoLinesOddHead, 13 (head 12) goes to 2. Under TwoLinesEvenHead, 0
// goes to 9, past heads 1, 3, 5 and 7. Next on the last sentence lands on its second line, as 4
// goes to 5 in six lines.
INSTANTIATE_TEST_SUITE_P(
    Navigation, MoveTable,
    ::testing::Values(
        // One line per sentence.
        MoveCase{"OnePrevFromZero", Move::PreviousSentence, kOne, 0, 5, 0},
        MoveCase{"OnePrev", Move::PreviousSentence, kOne, 3, 5, 2},
        MoveCase{"OneNextOnLast", Move::NextSentence, kOne, 4, 5, 4},
        MoveCase{"OneNext", Move::NextSentence, kOne, 3, 5, 4},
        MoveCase{"OnePageUpClamped", Move::PageUp, kOne, 3, 20, 0},
        MoveCase{"OnePageUp", Move::PageUp, kOne, 12, 20, 7},
        MoveCase{"OnePageDownClamped", Move::PageDown, kOne, 17, 20, 19},
        MoveCase{"OnePageDown", Move::PageDown, kOne, 2, 20, 7},
        // Heads even: from a head two lines, from a second line three back, one on.
        MoveCase{"OddPrevFromZero", Move::PreviousSentence, kOdd, 0, 6, 0},
        MoveCase{"OddPrevFromHead", Move::PreviousSentence, kOdd, 4, 6, 2},
        MoveCase{"OddPrevFromSecond", Move::PreviousSentence, kOdd, 3, 6, 0},
        MoveCase{"OddPrevFromFirstSecond", Move::PreviousSentence, kOdd, 1, 6, 0},
        MoveCase{"OddNextFromHead", Move::NextSentence, kOdd, 2, 6, 4},
        MoveCase{"OddNextFromSecond", Move::NextSentence, kOdd, 3, 6, 4},
        MoveCase{"OddNextOnLast", Move::NextSentence, kOdd, 5, 6, 5},
        MoveCase{"OddNextToSecondOfLast", Move::NextSentence, kOdd, 4, 6, 5},
        MoveCase{"OddPageUpFromHead", Move::PageUp, kOdd, 12, 20, 2},
        MoveCase{"OddPageUpFromSecond", Move::PageUp, kOdd, 13, 20, 2},
        MoveCase{"OddPageUpClamped", Move::PageUp, kOdd, 9, 20, 0},
        MoveCase{"OddPageDownFromHead", Move::PageDown, kOdd, 2, 20, 12},
        MoveCase{"OddPageDownFromSecond", Move::PageDown, kOdd, 3, 20, 12},
        MoveCase{"OddPageDownToSecondOfLast", Move::PageDown, kOdd, 4, 6, 5},
        // Heads odd, line 0 alone: 2 - 3 = -1 is raised to 0.
        MoveCase{"EvenPrevFromZero", Move::PreviousSentence, kEven, 0, 6, 0},
        MoveCase{"EvenPrevFromSecond", Move::PreviousSentence, kEven, 2, 6, 0},
        MoveCase{"EvenPrevFromHead", Move::PreviousSentence, kEven, 3, 6, 1},
        MoveCase{"EvenNextFromZero", Move::NextSentence, kEven, 0, 6, 1},
        MoveCase{"EvenNextFromHead", Move::NextSentence, kEven, 1, 6, 3},
        MoveCase{"EvenNextFromSecond", Move::NextSentence, kEven, 2, 6, 3},
        MoveCase{"EvenNextOnLast", Move::NextSentence, kEven, 5, 6, 5},
        MoveCase{"EvenPageUpFromHead", Move::PageUp, kEven, 13, 20, 3},
        MoveCase{"EvenPageUpFromSecond", Move::PageUp, kEven, 14, 20, 3},
        MoveCase{"EvenPageDownFromZero", Move::PageDown, kEven, 0, 20, 9},
        MoveCase{"EvenPageDownFromHead", Move::PageDown, kEven, 1, 20, 11},
        MoveCase{"EvenPageDownClamped", Move::PageDown, kEven, 15, 20, 19},
        // A file of one line: every move stays on it.
        MoveCase{"SingleLineNext", Move::NextSentence, kOdd, 0, 1, 0},
        MoveCase{"SingleLinePageDown", Move::PageDown, kEven, 0, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Expected grouping for one line: the head of its sentence, and whether it is a head that the next
// line continues.
struct HeadCase {
  SentenceMode mode;
  int line;
  int head;
  bool continues;
};

TEST(SentenceHead, HeadAndSecondLineByMode) {
  const HeadCase cases[] = {
      {kOne, 0, 0, false},  {kOne, 3, 3, false},  {kOdd, 0, 0, true},   {kOdd, 1, 0, false},
      {kOdd, 4, 4, true},   {kOdd, 5, 4, false},  {kEven, 0, 0, false}, {kEven, 1, 1, true},
      {kEven, 2, 1, false}, {kEven, 3, 3, true},
  };
  for (const HeadCase& c : cases) {
    // The mode is cast to int so that the failure message shows it as a number.
    EXPECT_EQ(core::headLineOf(c.mode, c.line), c.head)
        << "mode " << static_cast<int>(c.mode) << " line " << c.line;
    EXPECT_EQ(core::continuesSentence(c.mode, c.line), c.continues)
        << "mode " << static_cast<int>(c.mode) << " line " << c.line;
  }
}

}  // namespace
