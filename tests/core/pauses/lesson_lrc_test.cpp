/*
 * Checks how lesson lines are built from sentence start times and an optional transcript, and how
 * raw transcript bytes are split into sentences. It also checks how writeNewLrc creates a subtitle
 * file. lessonLines pairs texts with starts in order and reports how many transcript lines were
 * joined or how many lines were given numbers. writeNewLrc's output is loaded back through
 * SubtitleTable for comparison, and the function refuses any name that already exists, returning
 * an errno value.
 */
#include "core/pauses/lesson_lrc.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::vector<std::u16string> texts(const core::LessonLines& l) {
  std::vector<std::u16string> out;
  // Keeps only the texts so one expectation compares all lines; start times are checked
  // separately.
  for (const auto& line : l.lines) out.push_back(line.text);
  return out;
}

struct TranscriptCase {
  std::string name;
  std::vector<std::u16string> transcript;
  std::vector<std::u16string> expected;
  // extra counts transcript lines beyond the number of starts; numbered counts starts left with no
  // transcript line.
  int extra;
  int numbered;
};

class LessonTexts : public ::testing::TestWithParam<TranscriptCase> {};

TEST_P(LessonTexts, TranscriptLinesInOrderElseNumbers) {
  const std::vector<std::int32_t> starts{0, 1500, 4000};
  const core::LessonLines l = core::lessonLines(starts, GetParam().transcript);
  ASSERT_EQ(l.lines.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(l.lines[k].startMs, starts[k]);
  EXPECT_EQ(texts(l), GetParam().expected);
  EXPECT_EQ(l.extraTranscriptLines, GetParam().extra);
  EXPECT_EQ(l.numberedForMissing, GetParam().numbered);
}

// With three starts: five texts join the last three with spaces into "C. D. E." (extra 2); one
// text leaves lines two and three with their 1-based position as text (numbered 2).
INSTANTIATE_TEST_SUITE_P(
    Transcripts, LessonTexts,
    ::testing::Values(
        TranscriptCase{"none", {}, {u"1", u"2", u"3"}, 0, 0},
        TranscriptCase{"one_a_sentence", {u"A.", u"B.", u"C."}, {u"A.", u"B.", u"C."}, 0, 0},
        TranscriptCase{"longer_joins_the_rest_to_the_last",
                       {u"A.", u"B.", u"C.", u"D.", u"E."}, {u"A.", u"B.", u"C. D. E."}, 2, 0},
        TranscriptCase{"shorter_numbers_the_rest", {u"A."}, {u"A.", u"2", u"3"}, 0, 2}),
    [](const auto& info) { return info.param.name; });

TEST(LessonTexts, LongTextIsCutToALine) {
  const std::u16string longText(600, u'x');
  // Two starts but three texts, so the 600-unit text is joined onto the second line, which is then
  // cut to the limit.
  const core::LessonLines l = core::lessonLines({0, 10}, {u"a", u"b", longText});
  EXPECT_EQ(l.lines[1].text.size(), core::kMaxLineTextUnits);
}

TEST(TranscriptSentences, DecodedTrimmedAndBlankLinesSkipped) {
  const std::u16string expected[] = {u"Hello there.", u"你好。", u"Last"};
  // UTF-8 with signature, CR LF, blank and indented lines.
  auto utf8 = core::transcriptSentences("\xEF\xBB\xBF  Hello there.\r\n\r\n\xE4\xBD\xA0\xE5\xA5\xBD\xE3\x80\x82\n \t\nLast");
  EXPECT_EQ(utf8, std::vector<std::u16string>(std::begin(expected), std::end(expected)));
  // UTF-16LE with mark, lone CR breaks.
  std::string le = "\xFF\xFE";
  // Each UTF-16 unit is pushed low byte first, giving little-endian bytes after the FF FE mark.
  for (char16_t c : std::u16string(u"Hello there.\r你好。\r\rLast\r")) {
    le.push_back(static_cast<char>(c & 0xFF));
    le.push_back(static_cast<char>(c >> 8));
  }
  EXPECT_EQ(core::transcriptSentences(le),
            std::vector<std::u16string>(std::begin(expected), std::end(expected)));
  // Only CR LF and spaces: every line is blank, so no sentence results.
  EXPECT_TRUE(core::transcriptSentences("\r\n  \r\n").empty());
}

class NewLrcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("new_lrc_test_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  static std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

// The written file loads back with the same times and texts.
TEST_F(NewLrcTest, WrittenFileReadsBack) {
  const fs::path path = dir_ / "lesson.lrc";
  // Two texts for three starts, so the line at 61000 ms gets the number "3".
  const core::LessonLines l = core::lessonLines({0, 1230, 61000}, {u"One.", u"二。"});
  ASSERT_EQ(core::writeNewLrc(path, l.lines), 0);
  // The file begins with the UTF-16LE byte order mark.
  EXPECT_EQ(readAll(path).substr(0, 2), "\xFF\xFE");
  core::SubtitleTable table;
  ASSERT_EQ(table.load(path), core::kLoadOk);
  EXPECT_EQ(table.lines, l.lines);
  EXPECT_EQ(fs::directory_iterator(dir_)->path(), path);  // no temporary left
}

// An existing file, or a link of that name (even a dangling one), is never
// replaced, and nothing is left behind.
TEST_F(NewLrcTest, NeverOverAnExistingName) {
  const fs::path path = dir_ / "lesson.lrc";
  {
    std::ofstream(path, std::ios::binary) << "[00:01.00]mine\n";
  }
  EXPECT_EQ(core::writeNewLrc(path, core::lessonLines({0, 10}, {}).lines), EEXIST);
  EXPECT_EQ(readAll(path), "[00:01.00]mine\n");
  const fs::path link = dir_ / "dangling.lrc";
  // The link points to a name that does not exist, so writing through it would create nowhere.lrc.
  fs::create_symlink(dir_ / "nowhere.lrc", link);
  EXPECT_EQ(core::writeNewLrc(link, core::lessonLines({0, 10}, {}).lines), EEXIST);
  EXPECT_FALSE(fs::exists(dir_ / "nowhere.lrc"));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++entries;
  // Two entries, the original file and the link, so nothing else was left behind.
  EXPECT_EQ(entries, 2);
}

TEST_F(NewLrcTest, MissingFolderIsAnError) {
  EXPECT_EQ(core::writeNewLrc(dir_ / "no" / "lesson.lrc", core::lessonLines({0}, {}).lines), ENOENT);
}

}  // namespace
