#include "core/view/list_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace core {
namespace {

SubtitleTable linesTable(int n) {
  SubtitleTable t;
  for (int i = 0; i < n; ++i) t.lines.push_back({i * 1000, u"line"});
  return t;
}

std::vector<std::string> numberColumn(const SubtitleTable& t, SentenceMode mode) {
  std::vector<std::string> cells;
  for (int i = 0; i < t.lineCount(); ++i) {
    const std::u16string c = sentenceNumberCell(t, mode, i);
    cells.emplace_back(c.begin(), c.end());
  }
  return cells;
}

TEST(ListRows, SentenceNumbersByMode) {
  const SubtitleTable five = linesTable(5);
  EXPECT_EQ(numberColumn(five, SentenceMode::OneLine),
            (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(numberColumn(five, SentenceMode::TwoLinesOddHead),
            (std::vector<std::string>{"1", "", "2", "", "3"}));
  EXPECT_EQ(numberColumn(five, SentenceMode::TwoLinesEvenHead),
            (std::vector<std::string>{"1", "2", "", "3", ""}));
  // Numbers of several digits are written out in full.
  const SubtitleTable many = linesTable(24);
  EXPECT_EQ(numberColumn(many, SentenceMode::TwoLinesOddHead)[22], "12");
  EXPECT_EQ(numberColumn(many, SentenceMode::OneLine)[23], "24");
}

TEST(ListRows, HighlightFollowsTheCurrentSentence) {
  const SubtitleTable t = linesTable(5);
  struct Case {
    SentenceMode mode;
    int currentLine;
    std::vector<bool> green;
  };
  const Case cases[] = {
      {SentenceMode::OneLine, 3, {false, false, false, true, false}},
      {SentenceMode::TwoLinesOddHead, 3, {false, false, true, true, false}},
      {SentenceMode::TwoLinesOddHead, 4, {false, false, false, false, true}},
      {SentenceMode::TwoLinesEvenHead, 0, {true, false, false, false, false}},
      {SentenceMode::TwoLinesEvenHead, 2, {false, true, true, false, false}},
  };
  for (const auto& c : cases) {
    std::vector<bool> got;
    for (int r = 0; r < 5; ++r) got.push_back(sameSentence(t, c.mode, r, c.currentLine));
    EXPECT_EQ(got, c.green) << "mode " << static_cast<int>(c.mode) << " line " << c.currentLine;
  }
}

TEST(ListRows, RowsToRepaintAreTheEndsOfOldAndNewSentence) {
  const SubtitleTable t = linesTable(8);
  struct Case {
    SentenceMode mode;
    int oldPointer;
    int currentLine;
    std::vector<int> rows;
  };
  const Case cases[] = {
      // No pointer yet: sentence 1 is repainted as the old sentence.
      {SentenceMode::OneLine, -1, 3, {0, 3}},
      {SentenceMode::TwoLinesOddHead, -1, 3, {0, 1, 2, 3}},
      {SentenceMode::TwoLinesOddHead, 2, 4, {2, 3, 4, 5}},
      // Moving within one sentence repaints just that sentence.
      {SentenceMode::TwoLinesOddHead, 2, 3, {2, 3}},
      {SentenceMode::TwoLinesEvenHead, 0, 1, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rowsToRepaint(t, c.mode, c.oldPointer, c.currentLine), c.rows)
        << "mode " << static_cast<int>(c.mode) << " from " << c.oldPointer << " to "
        << c.currentLine;
  }
}

TEST(ListRows, ScrollDecision) {
  struct Case {
    ListViewport view;
    LineRange sentence;
    int top;
  };
  const Case cases[] = {
      // Forward past the view: the sentence starts on the top row.
      {{100, 10, 10}, {25, 26}, 25},
      // Back above the view: the sentence ends on the bottom row.
      {{100, 30, 10}, {23, 24}, 15},
      // Above the view but on the first page: the list goes to its top.
      {{100, 10, 10}, {3, 4}, 0},
      // Inside the view: nothing moves, also on the edges.
      {{100, 10, 10}, {10, 11}, 10},
      {{100, 10, 10}, {18, 19}, 10},
      // Half below the view counts as below.
      {{100, 10, 10}, {19, 20}, 19},
      // On the last page the list rests at its very bottom.
      {{100, 10, 10}, {95, 96}, 90},
      {{100, 10, 10}, {99, 99}, 90},
      // A list shorter than the view never scrolls.
      {{5, 0, 10}, {3, 4}, 0},
      // With one visible row (or none) the head row goes to the top.
      {{100, 10, 1}, {25, 26}, 25},
      {{100, 10, 1}, {3, 4}, 3},
      {{100, 10, 0}, {12, 13}, 12},
      {{100, 12, 0}, {12, 13}, 12},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scrollTopFor(c.view, c.sentence), c.top)
        << "top " << c.view.topRow << " n " << c.view.visibleRows << " sentence "
        << c.sentence.first << ".." << c.sentence.last;
  }
}

}  // namespace
}  // namespace core
