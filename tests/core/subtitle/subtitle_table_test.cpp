/*
 * Checks how SubtitleTable groups lines into sentences under each SentenceMode, finds a line by
 * time, works out where a line ends, and applies the user offset and edits. The grouping test
 * builds tables whose starts are 1000 ms apart and compares sentenceCount, linesOfSentence and
 * sentenceOfLine against each case's expected grouping. The other tests build tables from chosen
 * start times and read the results back through lineAt and the table's public fields. The user
 * offset replaces the previous one, moves every start earlier by its amount, and leaves `modified`
 * unset; setLineTime and setLineText set it.
 */
#include "core/subtitle/subtitle_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using core::SentenceMode;
using core::SubtitleTable;

// Only the start times matter to these tests, so every line gets the same one-character text.
SubtitleTable tableAt(std::vector<std::int32_t> starts) {
  SubtitleTable t;
  for (std::int32_t s : starts) t.lines.push_back({s, u"x"});
  return t;
}

struct GroupingCase {
  const char* name;
  SentenceMode mode;
  int lineCount;
  // Sentence k lists its line indices in order, so the front is the head line and the back is the
  // last line.
  std::vector<std::vector<int>> sentences;  // line indices of sentence 1, 2, ...
};

// Makes gtest print just the case name when a case fails, instead of the raw bytes of the struct.
void PrintTo(const GroupingCase& c, std::ostream* os) { *os << c.name; }

class Grouping : public ::testing::TestWithParam<GroupingCase> {};

// Every mapping must agree with the expected grouping: the count, the range
// of each sentence, and for every line its sentence number and head flag.
TEST_P(Grouping, MappingsAgreeWithTheGrouping) {
  const GroupingCase& c = GetParam();
  std::vector<std::int32_t> starts;
  // Evenly rising starts make the grouping depend on line indices alone.
  for (int i = 0; i < c.lineCount; ++i) starts.push_back(1000 * i);
  SubtitleTable t = tableAt(starts);

  // ASSERT rather than EXPECT, so the loop below never asks for a sentence number the table does
  // not have.
  ASSERT_EQ(t.sentenceCount(c.mode), static_cast<int>(c.sentences.size()));
  for (std::size_t k = 0; k < c.sentences.size(); ++k) {
    // Sentence numbers count from 1, while line indices count from 0.
    const int s = static_cast<int>(k) + 1;
    const std::vector<int>& ls = c.sentences[k];
    EXPECT_EQ(t.linesOfSentence(c.mode, s), (core::LineRange{ls.front(), ls.back()}))
        << "sentence " << s;
    for (int i : ls) {
      EXPECT_EQ(t.sentenceOfLine(c.mode, i), (core::SentenceOfLine{s, i == ls.front()}))
          << "line " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    SubtitleTable, Grouping,
    ::testing::Values(
        GroupingCase{"FiveOneLine", SentenceMode::OneLine, 5, {{0}, {1}, {2}, {3}, {4}}},
        GroupingCase{"FiveOddHead", SentenceMode::TwoLinesOddHead, 5, {{0, 1}, {2, 3}, {4}}},
        GroupingCase{"FiveEvenHead", SentenceMode::TwoLinesEvenHead, 5, {{0}, {1, 2}, {3, 4}}},
        GroupingCase{"FourOddHead", SentenceMode::TwoLinesOddHead, 4, {{0, 1}, {2, 3}}},
        GroupingCase{"FourEvenHead", SentenceMode::TwoLinesEvenHead, 4, {{0}, {1, 2}, {3}}},
        GroupingCase{"OneOneLine", SentenceMode::OneLine, 1, {{0}}},
        GroupingCase{"OneOddHead", SentenceMode::TwoLinesOddHead, 1, {{0}}},
        GroupingCase{"OneEvenHead", SentenceMode::TwoLinesEvenHead, 1, {{0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SubtitleTable, EmptyTableHasNoSentencesAndNoLineToFind) {
  SubtitleTable t;
  for (SentenceMode m : {SentenceMode::OneLine, SentenceMode::TwoLinesOddHead,
                         SentenceMode::TwoLinesEvenHead}) {
    EXPECT_EQ(t.sentenceCount(m), 0);
  }
  // With no lines there is no index to return, so the lookup gives -1.
  EXPECT_EQ(t.findLineAtOrAfter(0), -1);
}

TEST(SubtitleTable, FindLineAtOrAfter) {
  SubtitleTable t = tableAt({-300, 1000, 2500, 4000});
  struct {
    std::int32_t timeMs;
    int index;
  } cases[] = {{-1000, 0}, {-300, 0}, {-299, 1}, {1000, 1}, {2499, 2}, {4000, 3}, {99999, 3}};
  for (const auto& c : cases) EXPECT_EQ(t.findLineAtOrAfter(c.timeMs), c.index) << c.timeMs;
}

TEST(SubtitleTable, LineEndIsNextStartOrMediaDuration) {
  SubtitleTable t = tableAt({0, 1000, 2500});
  EXPECT_EQ(t.lineEndMs(0, 9000), 1000);
  EXPECT_EQ(t.lineEndMs(1, 9000), 2500);
  EXPECT_EQ(t.lineEndMs(2, 9000), 9000);
  // The last line, and an index past the end such as 5, end at the media duration.
  EXPECT_EQ(t.lineEndMs(5, 9000), 9000);
}

// Each offset replaces the previous one rather than adding to it, and a time
// pushed below zero keeps its negative value.
TEST(SubtitleTable, UserOffsetReplacesPreviousOffsetWithoutMarkingModified) {
  SubtitleTable t = tableAt({100, 1000, 2500});
  // The offset is subtracted from each start: 100 - 300 = -200. The next call works from the
  // unshifted times, so -200 gives 100 + 200 = 300.
  t.applyUserOffset(300);
  EXPECT_EQ(t.lineAt(0).startMs, -200);
  t.applyUserOffset(-200);
  EXPECT_EQ(t.userOffsetMs, -200);
  EXPECT_EQ(t.lineAt(0).startMs, 300);
  EXPECT_EQ(t.lineAt(1).startMs, 1200);
  EXPECT_EQ(t.lineAt(2).startMs, 2700);
  EXPECT_FALSE(t.modified);
  t.applyUserOffset(0);
  EXPECT_EQ(t.lineAt(2).startMs, 2500);
}

TEST(SubtitleTable, EditsMarkModifiedAndCutLongText) {
  SubtitleTable t = tableAt({0, 1000});
  t.setLineTime(1, 1500);
  EXPECT_TRUE(t.modified);
  EXPECT_EQ(t.lineAt(1).startMs, 1500);

  // The flag is cleared by hand so that the text edit below proves it sets the flag on its own.
  t.modified = false;
  std::u16string longText(600, u'字');
  t.setLineText(0, longText);
  EXPECT_TRUE(t.modified);
  // 600 code units are cut to the first 511.
  EXPECT_EQ(t.lineAt(0).text, longText.substr(0, 511));
  // The text ends at an embedded NUL, so "ab\0cd" is stored as "ab".
  t.setLineText(0, std::u16string_view(u"ab\0cd", 5));
  EXPECT_EQ(t.lineAt(0).text, u"ab");
}

}  // namespace
