/*
 * Checks LRC subtitle loading from raw bytes to a sorted table of timed lines. decodeLrcBytes
 * picks the text encoding from a byte order mark, the UTF-8 signature or a UTF-8 test.
 * readLrcBytes splits the decoded text into lines, a header holding everything before the first
 * time tag, and an offset taken from an offset tag. SubtitleTable::load ties both steps to a file,
 * reading at most kMaxLrcBytes of it. The cases cover tag grouping, ordering, offsets, size
 * limits, line-ending normalisation and open failures.
 */
#include "core/subtitle/lrc_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "core/util/text_codec.h"

namespace fs = std::filesystem;

namespace {

using core::SubtitleLine;
using core::SubtitleTable;

// Fixture files are read from the lrc subfolder of the test data directory.
const fs::path kData = fs::path(TIVRANO_TEST_DATA_DIR) / "lrc";

// Comparing as UTF-8 makes gtest print readable text on a mismatch instead of raw UTF-16 code
// units.
std::string printable(std::u16string_view s) { return core::utf16ToUtf8(s); }

// result is the expected return of readLrcBytes. The other fields are checked only when it equals
// kLoadOk, and they default to no lines, a zero offset and an empty header.
struct ScanCase {
  const char* name;
  std::string file;  // UTF-8 bytes
  int result;
  std::vector<SubtitleLine> lines = {};
  std::int32_t tagOffsetMs = 0;
  std::u16string header = {};
};

// Test names stay short in CTest's listing.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class Scan : public ::testing::TestWithParam<ScanCase> {};

// Tags written back to back share the text that follows, giving one line per tag. A space ends the
// group, so any later tag becomes part of the text. Lines are sorted by time, and equal times keep
// their file order. A group whose second tag is not a valid time fails the whole read with 0.
TEST_P(Scan, ReadsLinesOffsetAndHeader) {
  const ScanCase& c = GetParam();
  SubtitleTable t;
  ASSERT_EQ(core::readLrcBytes(t, c.file), c.result);
  if (c.result != core::kLoadOk) return;  // the caller discards the table
  ASSERT_EQ(t.lines.size(), c.lines.size());
  for (std::size_t k = 0; k < c.lines.size(); ++k) {
    EXPECT_EQ(t.lines[k].startMs, c.lines[k].startMs) << "line " << k;
    EXPECT_EQ(printable(t.lines[k].text), printable(c.lines[k].text)) << "line " << k;
  }
  EXPECT_EQ(t.tagOffsetMs, c.tagOffsetMs);
  EXPECT_EQ(printable(t.header), printable(c.header));
  // A fresh read leaves the table unmodified with no user offset, whatever its offset tag says.
  EXPECT_FALSE(t.modified);
  EXPECT_EQ(t.userOffsetMs, 0);
}

// Inside brackets, 63 units is still accepted as a tag; one more space, as in TagOf64Units, makes
// the read fail.
const std::string k63 = "00:01.00" + std::string(55, ' ');  // 63 code units

// The offset is subtracted from each time, so [offset:500] with [00:02.00] gives 1500. -10000 is
// kept, while 20000 and a twenty-digit number read as 0. A plus sign is not read as a sign, and
// 5x9 reads as 5. Only the first offset tag before the first time tag counts. An unclosed offset
// tag runs to the next ']' and pulls the following time tag into the header. A bracket with digits
// but no valid time, such as [1], gives -1 minus the offset, so -501.
INSTANTIATE_TEST_SUITE_P(
    LrcReader, Scan,
    ::testing::Values(
        ScanCase{"SeveralTagsOneText", "[00:01.00][00:05.50]Hello", 1,
                 {{1000, u"Hello"}, {5500, u"Hello"}}},
        ScanCase{"SpaceEndsTheGroup", "[00:01.00] [00:05.50]Hello", 1,
                 {{1000, u" [00:05.50]Hello"}}},
        ScanCase{"TagInsideTextIsText", "[00:01.00]a [00:02.00] b\n[00:03.00]c", 1,
                 {{1000, u"a [00:02.00] b"}, {3000, u"c"}}},
        ScanCase{"EmptyTextsAndTrailingTags", "[00:01.00]\r\n[00:02.00][00:03.00]", 1,
                 {{1000, u""}, {2000, u""}, {3000, u""}}},
        ScanCase{"OutOfOrderIsSorted", "[00:03.00]C\n[00:01.00]A\n[1:00:00]H\n[00:02.00]B", 1,
                 {{1000, u"A"}, {2000, u"B"}, {3000, u"C"}, {3600000, u"H"}}},
        ScanCase{"EqualTimesKeepFileOrder", "[00:01.00]B\n[00:01.00]A\n[00:00.50]Z", 1,
                 {{500, u"Z"}, {1000, u"B"}, {1000, u"A"}}},
        ScanCase{"HeaderKeepsTagsAndBreaks", "[ti:Song]\n[ar:Someone]\n\n[00:01.00]A", 1,
                 {{1000, u"A"}}, 0, u"[ti:Song]\r\n[ar:Someone]\r\n\r\n"},
        ScanCase{"OffsetTag", "[offset:500]\n[00:02.00]A", 1, {{1500, u"A"}}, 500,
                 u"[offset:500]\r\n"},
        ScanCase{"NegativeOffsetTag", "[offset:-500]\n[00:02.00]A", 1, {{2500, u"A"}}, -500,
                 u"[offset:-500]\r\n"},
        ScanCase{"OffsetTagAnyCase", "[OFFSET:500][00:02.00]A", 1, {{1500, u"A"}}, 500,
                 u"[OFFSET:500]"},
        ScanCase{"OffsetTooLargeIsZero", "[offset:20000]\n[00:02.00]A", 1, {{2000, u"A"}}, 0,
                 u"[offset:20000]\r\n"},
        ScanCase{"OffsetLimitKept", "[offset:-10000]\n[00:02.00]A", 1, {{12000, u"A"}},
                 -10000, u"[offset:-10000]\r\n"},
        ScanCase{"OffsetHugeNumberIsZero", "[offset:99999999999999999999]\n[00:02.00]A", 1,
                 {{2000, u"A"}}, 0, u"[offset:99999999999999999999]\r\n"},
        ScanCase{"OffsetPlusIsNotASign", "[offset:+500]\n[00:02.00]A", 1, {{2000, u"A"}}, 0,
                 u"[offset:+500]\r\n"},
        ScanCase{"OffsetStopsAtNonDigit", "[offset:5x9]\n[00:02.00]A", 1, {{1995, u"A"}}, 5,
                 u"[offset:5x9]\r\n"},
        ScanCase{"OnlyFirstOffsetTagCounts", "[offset:100]\n[offset:200]\n[00:02.00]A", 1,
                 {{1900, u"A"}}, 100, u"[offset:100]\r\n[offset:200]\r\n"},
        ScanCase{"OffsetAfterFirstTimeTagIgnored", "[00:02.00]A\n[offset:500]\n[00:03.00]B", 1,
                 {{2000, u"A"}, {3000, u"B"}}},
        ScanCase{"OffsetTagClosesAtNextBracket", "[offset:300\n[00:01.00]A\n[00:02.00]B", 1,
                 {{1700, u"B"}}, 300, u"[offset:300\r\n[00:01.00]A\r\n"},
        ScanCase{"NonDigitBracketSkippedDigitBracketInvalid",
                 "[Chapter 2]\n[2 parts] of it\n[00:01.00]A", 1,
                 {{-1, u" of it"}, {1000, u"A"}}, 0, u"[Chapter 2]\r\n"},
        ScanCase{"InvalidFirstTagLessOffset", "[offset:500]\n[1]A", 1, {{-501, u"A"}}, 500,
                 u"[offset:500]\r\n"},
        ScanCase{"BracketBeforeTagStartsNothing", "[[00:01.00]A", 1, {{1000, u"A"}}, 0, u"["},
        ScanCase{"TagContentSpansLines", "[1\n]x\n[00:01.00]A", 1, {{-1, u"x"}, {1000, u"A"}}},
        ScanCase{"TagOf63Units", "[" + k63 + "]A", 1, {{1000, u"A"}}},
        // content in error, or no line
        ScanCase{"UnclosedTagAtEnd", "[00:01.00]A\n[00:01.00", 0},
        ScanCase{"UnclosedOffsetTag", "[offset:500\n", 0},
        ScanCase{"TagOf64Units", "[" + k63 + " ]A", 0},
        ScanCase{"InvalidSecondTag", "[00:01.00][1]A", 0},
        ScanCase{"InvalidSecondTagLater", "[00:01.00]A\n[00:02.00][00:61.00]B", 0},
        ScanCase{"NoTimeTag", "[ti:Song]\njust text", 0},
        ScanCase{"Empty", "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Each 字 is three UTF-8 bytes but a single UTF-16 unit, so 600 of them are cut to 511 units
// without disturbing the next line.
TEST(LrcReader, LongTextIsCutTo511Units) {
  std::string text;
  for (int k = 0; k < 600; ++k) text += "字";
  SubtitleTable t;
  ASSERT_EQ(core::readLrcBytes(t, "[00:01.00]" + text + "\n[00:02.00]B"), 1);
  EXPECT_EQ(t.lines[0].text, std::u16string(511, u'字'));
  EXPECT_EQ(t.lines[1].text, u"B");
}

// CR, LF and CR LF each become one CR LF. LF followed by CR is two breaks, and CR followed by CR
// LF is also two.
TEST(LrcReader, LineEndingsAreNormalisedToCrLf) {
  struct {
    std::u16string_view in, out;
  } cases[] = {
      {u"a\rb", u"a\r\nb"},     {u"a\nb", u"a\r\nb"},         {u"a\r\nb", u"a\r\nb"},
      {u"\n\r", u"\r\n\r\n"},   {u"a\r\r\nb", u"a\r\n\r\nb"}, {u"\r", u"\r\n"},
      {u"\n\n", u"\r\n\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(core::normaliseLineEnds(c.in), c.out);

  // Files that differ only in their break style must give identical lines and headers.
  SubtitleTable crlf, lf, cr;
  ASSERT_EQ(core::readLrcBytes(crlf, "[ti:x]\r\n[00:01.00]A\r\n[00:02.00]B\r\n"), 1);
  ASSERT_EQ(core::readLrcBytes(lf, "[ti:x]\n[00:01.00]A\n[00:02.00]B\n"), 1);
  ASSERT_EQ(core::readLrcBytes(cr, "[ti:x]\r[00:01.00]A\r[00:02.00]B\r"), 1);
  for (const SubtitleTable* t : {&lf, &cr}) {
    EXPECT_EQ(t->lines, crlf.lines);
    EXPECT_EQ(t->header, crlf.header);
  }
}

// A lead byte is checked only when its whole sequence lies within the bytes. "\xE4\x41\x42" fails
// because the second byte is not a continuation byte, while "ab\xE4\x41" passes because the lead
// sits in the last two bytes. Bytes that fail still decode, as the GB18030 case below shows.
TEST(LrcReader, Utf8Test) {
  struct {
    std::string_view bytes;
    bool passes;
  } cases[] = {
      {"plain ASCII", true},
      {"", true},
      {"\xE4\xBD\xA0\xE5\xA5\xBD", true},     // 你好
      {"\xC3\xA9", true},                     // é
      {"a\xBF", false},                       // continuation byte first
      {"\xC4\xE3\xBA\xC3", false},            // GBK 你好
      {"\xF0\x9F\x8E\xA7", false},            // four-byte sequences are refused
      {"\xC0\x80", true},                     // overlong forms are not examined
      {"ab\xC3", true},                       // cut off by the end
      {"ab\xE4\xBD", true},
      {"ab\xE4\x41", true},                   // among the last two: not examined
      {"\xE4\x41\x42", false},
      {"\xE4\xBD\x41x", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::passesUtf8Test(c.bytes), c.passes) << ::testing::PrintToString(c.bytes);
  }
}

// The same subtitles saved in five encodings and three line-break styles
// must read identically.
TEST(LrcReader, EveryEncodingReadsTheSame) {
  // The bracketed word in the third line stays part of the text, because it does not directly
  // follow the time tag.
  const std::vector<SubtitleLine> expected = {{1000, u"你好，世界"},
                                              {2500, u"我们学习英语"},
                                              {4000, u"再见 [吗]"},
                                              {6000, u"我们学习英语"}};
  for (const char* name : {"utf8_chinese_no_signature.lrc", "utf8_signature_crlf.lrc",
                           "gbk_fails_utf8_test.lrc", "utf16le_cr_only.lrc",
                           "utf16be_no_final_break.lrc"}) {
    SCOPED_TRACE(name);
    SubtitleTable t;
    ASSERT_EQ(t.load(kData / name), 1);
    EXPECT_EQ(t.lines, expected);
    EXPECT_EQ(t.header, u"[ti:课文一]\r\n[ar:某人]\r\n");
    // lrcPath keeps the path exactly as it was passed.
    EXPECT_EQ(t.lrcPath, kData / name);
  }
}

// Without a mark, the first zero byte ends the text, as the "ab\0cd" case below shows. This leaves
// no time tag, so load returns 0.
TEST(LrcReader, Utf16WithoutByteOrderMarkIsAShortText) {
  SubtitleTable t;
  EXPECT_EQ(t.load(kData / "utf16le_without_bom.lrc"), 0);
}

// A mark sets the byte order and is not part of the text. The signature is skipped once its first
// two bytes match, so "\xEF\xBB" alone decodes to nothing. Decoding stops at the first zero unit.
TEST(LrcReader, ByteOrderMarksAndSignature) {
  struct {
    std::string_view bytes;
    std::u16string_view text;
  } cases[] = {
      {std::string_view("\xFF\xFE" "A\0B\0\0\0C\0", 10), u"AB"},  // ends at a zero unit
      {std::string_view("\xFE\xFF\0A\0B", 6), u"AB"},
      // A lone last byte is half a unit: it makes no character.
      {std::string_view("\xFF\xFE" "A\0B", 5), u"A"},
      {std::string_view("\xFE\xFF\0A\x4E", 5), u"A"},              // not U+4E00
      {"\xEF\xBB\xBF\xE4\xBD\xA0", u"你"},
      {"\xEF\xBBX\xE4\xBD\xA0", u"你"},                            // third byte unseen
      {"\xEF\xBB", u""},
      {std::string_view("ab\0cd", 5), u"ab"},                       // ends at a zero byte
      {"\xD6\xD0\xCE\xC4", u"中文"},                                // GB18030
  };
  for (const auto& c : cases) {
    EXPECT_EQ(printable(core::decodeLrcBytes(c.bytes)), printable(c.text))
        << ::testing::PrintToString(c.bytes);
  }
}

// Only the first 102399 bytes count: a tag that straddles that byte keeps
// only the text before it, and nothing after it is read.
TEST(LrcReader, ReadsAtMost102399Bytes) {
  const std::string tail = "[00:09.00]ABCD\n[00:10.00]Z\n";
  std::string file = "[00:01.00]A\n";
  // The first line, the filler and its newline take kMaxLrcBytes - 12 bytes, which leaves exactly
  // the 12 bytes of "[00:09.00]AB" inside the limit.
  file += std::string(core::kMaxLrcBytes - file.size() - 13, 'x') + "\n";
  file += tail;  // "[00:09.00]AB" ends exactly at the limit
  ASSERT_EQ(file.substr(0, core::kMaxLrcBytes).substr(core::kMaxLrcBytes - 12), "[00:09.00]AB");

  // The process id keeps parallel test runs from sharing one file.
  const fs::path path = fs::temp_directory_path() / ("lrc_limit_" + std::to_string(getpid()));
  std::ofstream(path, std::ios::binary) << file;
  SubtitleTable t;
  ASSERT_EQ(t.load(path), 1);
  fs::remove(path);
  // Two lines remain: A at 1 s and the cut AB at 9 s. The line [00:10.00]Z lies wholly past the
  // limit.
  ASSERT_EQ(t.lines.size(), 2u);
  EXPECT_EQ(t.lines[1].startMs, 9000);
  EXPECT_EQ(t.lines[1].text, u"AB");
}

// A UTF-16 file of more than 102399 bytes is cut inside a code unit (the
// limit is odd): the half unit read must not turn into a stray character.
TEST(LrcReader, Utf16CutAtTheLimitEndsWithWholeUnits) {
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    std::string file = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    const std::string zhong = bigEndian ? "\x4E\x2D" : "\x2D\x4E";  // U+4E2D
    while (file.size() <= core::kMaxLrcBytes) file += zhong;
    const std::u16string text = core::decodeLrcBytes(file);
    // The limit minus the two mark bytes is odd, and halving drops the lone last byte: (102399 -
    // 2) / 2 = 51198 units.
    EXPECT_EQ(text.size(), (core::kMaxLrcBytes - 2) / 2);
    EXPECT_EQ(text.find_first_not_of(u'中'), std::u16string::npos);
  }
}

// A header longer than the field keeps its first 102399 code units.
TEST(LrcReader, LongHeaderIsCut) {
  // Each LF becomes CR LF, so 80000 breaks make 160000 header units, more than kMaxHeaderUnits.
  std::string file(80000, '\n');
  file += "[00:01.00]A";
  SubtitleTable t;
  ASSERT_EQ(core::readLrcBytes(t, file), 1);
  EXPECT_EQ(t.header.size(), core::kMaxHeaderUnits);
  EXPECT_EQ(t.header.substr(0, 4), u"\r\n\r\n");
}

// load returns -1, leaves errno as the failed open set it, and still records the path it tried.
TEST(LrcReader, OpenFailureKeepsErrnoAndPath) {
  struct {
    fs::path path;
    int err;
  } cases[] = {{kData / "no_such_file.lrc", ENOENT}, {kData, EISDIR}};
  for (const auto& c : cases) {
    SubtitleTable t;
    // errno is cleared first so that a value left over from an earlier call cannot pass the check.
    errno = 0;
    EXPECT_EQ(t.load(c.path), -1) << c.path;
    EXPECT_EQ(errno, c.err) << c.path;
    EXPECT_EQ(t.lrcPath, c.path);
  }
}

}  // namespace
