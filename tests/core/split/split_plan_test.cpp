/*
 * Checks the planning side of cutting audio into pieces by subtitle sentences: reading dialog
 * numbers, clamping them against the sentence count, counting pieces, formatting cut times and
 * piece names, trimming the output folder, choosing each piece's lines and times, and building the
 * splitter's argument list. The parameterised Pieces suite runs these steps in the order they
 * depend on each other: checkSplitNumbers with the table's sentence count, then pieceCount, then
 * planPiece for pieces numbered from 1.
 */
#include "core/split/split_plan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using core::PiecePlan;
using core::SentenceMode;
using core::SplitParams;
using core::SubtitleTable;

// Every line has the same text, so only the count and the start times matter to the cases that use
// this table.
SubtitleTable linesEverySecond(int count, std::int32_t firstMs = 1000) {
  SubtitleTable t;
  for (int i = 0; i < count; ++i) t.lines.push_back({firstMs + 1000 * i, u"x"});
  return t;
}

// The trimmed text must be all decimal digits and fit in 32 bits. A sign, trailing letters, a
// value past 4294967295 or a full-width digit reads as 0. Surrounding spaces and leading zeros are
// accepted.
TEST(SplitNumbers, DialogEditsReadAsUnsignedOrZero) {
  struct Case {
    std::u16string text;
    std::uint32_t value;
  } cases[] = {
      {u"3", 3},           {u" 12 ", 12},        {u"", 0},          {u"abc", 0},
      {u"12a", 0},         {u"-1", 0},           {u"+1", 0},        {u"4294967295", 4294967295u},
      {u"4294967296", 0},  {u"00012345", 12345}, {u"１", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(core::readDialogUnsigned(c.text), c.value)
        << std::string(c.text.begin(), c.text.end());
  }
}

// Clamping as traced in the cases: start, end and per below 1 each become 1; end is raised to
// start when it is smaller; both are then capped at the sentence count, so 20..30 with 10
// sentences gives 10..10. Inputs of 2^31 and above arrive as negative int32 values, so they count
// as below 1, and a negative start number becomes 0.
TEST(SplitNumbers, ClampedInTheDialogsOrder) {
  struct Case {
    const char* name;
    std::int32_t start, end, per, number;
    int sentences;
    std::int32_t wantStart, wantEnd, wantPer, wantNumber;
  } cases[] = {
      {"in range", 3, 10, 3, 0, 12, 3, 10, 3, 0},
      {"zeros read as one", 0, 0, 0, 0, 12, 1, 1, 1, 0},
      {"start above end moves end up", 7, 3, 1, 0, 12, 7, 7, 1, 0},
      {"both beyond the count", 20, 30, 2, 0, 10, 10, 10, 2, 0},
      {"end beyond the count", 2, 99, 4, 0, 10, 2, 10, 4, 0},
      {"values of 2^31 and up read negative", std::int32_t(0x80000000u), std::int32_t(0xFFFFFFFFu),
       std::int32_t(0x90000000u), std::int32_t(0xF0000000u), 10, 1, 1, 1, 0},
      {"five-digit start number kept", 1, 5, 1, 12345, 5, 1, 5, 1, 12345},
  };
  for (const Case& c : cases) {
    const SplitParams p = core::checkSplitNumbers(c.start, c.end, c.per, c.number, c.sentences);
    EXPECT_EQ(p.startSentence, c.wantStart) << c.name;
    EXPECT_EQ(p.endSentence, c.wantEnd) << c.name;
    EXPECT_EQ(p.perPiece, c.wantPer) << c.name;
    EXPECT_EQ(p.startNumber, c.wantNumber) << c.name;
  }
}

// The count is ceil((end - start + 1) / per): 3..10 holds 8 sentences, and 8 by 3 gives 3 pieces.
// The int64 result and the last case show that the arithmetic must not overflow at INT32_MAX
// sentences.
TEST(SplitNumbers, PieceCountIsTheCeiling) {
  struct Case {
    std::int32_t start, end, per;
    std::int64_t pieces;
  } cases[] = {
      {3, 10, 3, 3}, {1, 1, 1, 1}, {1, 10, 5, 2}, {1, 10, 3, 4}, {5, 5, 9, 1},
      {1, std::numeric_limits<std::int32_t>::max(), 1, std::numeric_limits<std::int32_t>::max()},
  };
  for (const Case& c : cases) {
    SplitParams p;
    p.startSentence = c.start;
    p.endSentence = c.end;
    p.perPiece = c.per;
    EXPECT_EQ(core::pieceCount(p), c.pieces) << c.start << ".." << c.end << " by " << c.per;
  }
}

// The format is minutes.seconds.hundredths with no padding. 65070 ms is 1 min 5.07 s, giving
// "1.5.7". Negative times print as zero, and INT32_MAX ms stays as 35791 minutes with no hour
// field.
TEST(SplitTimes, HundredthsTruncatedWithoutLeadingZeros) {
  struct Case {
    std::int32_t ms;
    const char* text;
  } cases[] = {
      {65070, "1.5.7"}, {3723450, "62.3.45"}, {999, "0.0.99"}, {0, "0.0.0"},
      {9, "0.0.0"},     {-5, "0.0.0"},        {-1500, "0.0.0"}, {60000, "1.0.0"},
      {std::numeric_limits<std::int32_t>::max(), "35791.23.64"},
  };
  for (const Case& c : cases) EXPECT_EQ(core::splitTimeText(c.ms), c.text) << c.ms;
}

// Numbers are padded to four digits and grow past them. The base name is used exactly as given,
// with spaces, dots and non-ASCII text.
TEST(SplitNames, FourDigitsAtLeast) {
  EXPECT_EQ(core::pieceName(u"eg", 0), u"eg_0000");
  EXPECT_EQ(core::pieceName(u"eg", 7), u"eg_0007");
  EXPECT_EQ(core::pieceName(u"第1课 a.b", 12345), u"第1课 a.b_12345");
  // The largest start number and later pieces do not wrap round.
  EXPECT_EQ(core::pieceName(u"x", std::int64_t{std::numeric_limits<std::int32_t>::max()} + 2),
            u"x_2147483649");
}

// Only one trailing separator is dropped, and a lone root stays as it is; the result is compared
// as a filesystem path.
TEST(SplitFolder, OneFinalSeparatorGoes) {
  EXPECT_EQ(core::trimOutputFolder(u"/tmp/out/"), "/tmp/out");
  EXPECT_EQ(core::trimOutputFolder(u"/tmp/out"), "/tmp/out");
  EXPECT_EQ(core::trimOutputFolder(u"/tmp/out//"), "/tmp/out/");
  EXPECT_EQ(core::trimOutputFolder(u"/"), "/");
  EXPECT_EQ(core::trimOutputFolder(u"/tmp/片段 $x/"), std::filesystem::path(u"/tmp/片段 $x"));
}

// Each expected PiecePlan holds the first and last zero-based line index, the start cut text, and
// the end cut text, which is the start of the following line or EOF, followed by the piece's
// number.
struct PieceCase {
  const char* name;
  int lines;
  SentenceMode mode;
  std::int32_t start, end, per, number;
  std::vector<PiecePlan> pieces;
};

// gtest calls PrintTo to report a parameter, so failures show the case name instead of a byte dump
// of the struct.
void PrintTo(const PieceCase& c, std::ostream* os) { *os << c.name; }

class Pieces : public ::testing::TestWithParam<PieceCase> {};

// Lines start at 1 s, 2 s, 3 s ...: line i at (i + 1) * 1000 ms.
TEST_P(Pieces, LinesTimesAndNumbers) {
  const PieceCase& c = GetParam();
  const SubtitleTable t = linesEverySecond(c.lines);
  const SplitParams p =
      core::checkSplitNumbers(c.start, c.end, c.per, c.number, t.sentenceCount(c.mode));
  // ASSERT stops the case on a wrong count, because the per-piece checks would then line up with
  // the wrong pieces.
  ASSERT_EQ(core::pieceCount(p), static_cast<std::int64_t>(c.pieces.size()));
  for (std::size_t i = 0; i < c.pieces.size(); ++i) {
    // planPiece takes a one-based piece index. The expected number is the start number plus the
    // index minus one, as in 12345 and 12346.
    EXPECT_EQ(core::planPiece(t, c.mode, p, static_cast<std::int64_t>(i) + 1), c.pieces[i])
        << "piece " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Split, Pieces,
    ::testing::Values(
        // Sentences 3-5, 6-8, 9-11: the last reaches one past the end sentence.
        PieceCase{"three by three from 3 to 10", 12, SentenceMode::OneLine, 3, 10, 3, 0,
                  {{2, 4, "0.3.0", "0.6.0", 0}, {5, 7, "0.6.0", "0.9.0", 1},
                   {8, 10, "0.9.0", "0.12.0", 2}}},
        // Only ten lines: the last piece stops at the table's end.
        PieceCase{"last piece runs past the table", 10, SentenceMode::OneLine, 3, 10, 3, 0,
                  {{2, 4, "0.3.0", "0.6.0", 0}, {5, 7, "0.6.0", "0.9.0", 1},
                   {8, 9, "0.9.0", "EOF", 2}}},
        PieceCase{"start above end gives one piece", 10, SentenceMode::OneLine, 6, 2, 4, 0,
                  {{5, 8, "0.6.0", "0.10.0", 0}}},
        PieceCase{"five-digit start number", 4, SentenceMode::OneLine, 1, 4, 2, 12345,
                  {{0, 1, "0.1.0", "0.3.0", 12345}, {2, 3, "0.3.0", "EOF", 12346}}},
        PieceCase{"two lines a sentence", 7, SentenceMode::TwoLinesOddHead, 1, 4, 2, 0,
                  {{0, 3, "0.1.0", "0.5.0", 0}, {4, 6, "0.5.0", "EOF", 1}}},
        PieceCase{"first line alone, then pairs", 7, SentenceMode::TwoLinesEvenHead, 1, 4, 1, 0,
                  {{0, 0, "0.1.0", "0.2.0", 0}, {1, 2, "0.2.0", "0.4.0", 1},
                   {3, 4, "0.4.0", "0.6.0", 2}, {5, 6, "0.6.0", "EOF", 3}}},
        PieceCase{"a single line", 1, SentenceMode::OneLine, 1, 1, 1, 0,
                  {{0, 0, "0.1.0", "EOF", 0}}},
        PieceCase{"huge piece size", 5, SentenceMode::OneLine, 2, 5,
                  std::numeric_limits<std::int32_t>::max(), 0, {{1, 4, "0.2.0", "EOF", 0}}}),
    [](const auto& info) {
      // gtest accepts only letters, digits and underscores in parameter names, so every other
      // character of the case name becomes an underscore.
      std::string n = info.param.name;
      for (char& ch : n) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// A start before zero prints as 0.0.0. With per 2, the first piece ends where the third line
// starts, 500 ms, shown as 0.0.50.
TEST(SplitPieces, NegativeFirstTimeCutsFromTheStart) {
  SubtitleTable t = linesEverySecond(3, -1500);  // -1500, -500, 500 after an offset
  const SplitParams p = core::checkSplitNumbers(1, 3, 2, 0, 3);
  const PiecePlan first = core::planPiece(t, SentenceMode::OneLine, p, 1);
  EXPECT_EQ(first.startText, "0.0.0");
  EXPECT_EQ(first.endText, "0.0.50");
}

// The order is source, start, end, then -d with the folder and -o with the suffix, and -f is
// appended only in frame mode. Spaces, quotes and $ are passed on unchanged, since each value is a
// separate list element.
TEST(SplitArguments, FrameModeAddsDashF) {
  const PiecePlan piece{0, 2, "0.1.0", "EOF", 0};
  EXPECT_EQ(core::splitArguments("/a b/$x.mp3", piece, "/out 'q'", ".part", true),
            (std::vector<std::string>{"/a b/$x.mp3", "0.1.0", "EOF", "-d", "/out 'q'", "-o",
                                      ".part", "-f"}));
  EXPECT_EQ(core::splitArguments("/a.mp3", piece, "/out", ".part", false),
            (std::vector<std::string>{"/a.mp3", "0.1.0", "EOF", "-d", "/out", "-o", ".part"}));
}

}  // namespace
