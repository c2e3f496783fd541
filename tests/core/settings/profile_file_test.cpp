#include "core/settings/profile_file.h"

#include <gtest/gtest.h>

#include "core/util/text_codec.h"
#include "store_sandbox.h"

namespace {

using core::ProfileFile;
using store_test::utf16File;

TEST(ProfileInt, DecimalDigitsUpToFirstOther) {
  struct Case {
    const char16_t* text;
    int32_t value;
  };
  const Case cases[] = {
      {u"0", 0},
      {u"9500", 9500},
      {u"  42", 42},
      {u"12abc", 12},
      {u"3.9", 3},
      {u"7 8", 7},
      {u"abc", 0},
      {u"-2", -2},
      {u"+15", 15},
      {u"-", 0},
      {u"--5", 0},
      {u"+-5", 0},
      {u"- 5", 0},
      {u"0x1F", 0},
      {u"007", 7},
      {u"2147483647", 2147483647},
      {u"-2147483648", INT32_MIN},
      {u"4294967295", -1},  // digits accumulate modulo 2^32
      {u"4294967296", 0},
      {u"\uFF11", 0},  // a full-width digit is not a decimal digit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(core::parseProfileInt(c.text), c.value) << core::utf16ToUtf8(c.text);
  }
}

TEST(ProfileFile, FindsKeysRegardlessOfCaseAndBlanks) {
  const ProfileFile f = ProfileFile::parse(utf16File(
      "; comment line\r\n"
      "[other]\r\n"
      "volume=1\r\n"
      "  [ OPTIONS ]  \r\n"
      "\r\n"
      "   VOLUME   =   9000   \r\n"
      "\tbmute\t=\t1\t\r\n"
      "fs=\r\n"
      "lrcMode = 2 ; two lines\r\n"
      "noequals\r\n"
      "path = \"  spaced  \" \r\n"
      "single='x'\r\n"
      "half=\"x\r\n"
      "volume=1234\r\n"
      "[options]\r\n"
      "totalCount=5\r\n"));
  struct Case {
    const char16_t* key;
    int32_t def;
    int32_t value;
  };
  const Case ints[] = {
      {u"volume", -1, 9000},   // first in the first matching section, not [other]
      {u"bMute", -1, 1},       // tabs around key and value
      {u"fs", 77, 77},         // present but empty: the default
      {u"lrcMode", -1, 2},     // trailing text after the digits
      {u"noequals", 5, 5},     // a line without '=' is no value
      {u"totalCount", 3, 3},   // only the first [options] section counts
      {u"w_text", 1000, 1000}, // missing
  };
  for (const Case& c : ints) {
    EXPECT_EQ(f.getInt(u"options", c.key, c.def), c.value) << core::utf16ToUtf8(c.key);
  }
  EXPECT_EQ(f.getString(u"options", u"path"), u"  spaced  ");
  EXPECT_EQ(f.getString(u"options", u"single"), u"x");
  EXPECT_EQ(f.getString(u"options", u"half"), u"\"x");
  EXPECT_EQ(f.getString(u"Other", u"VOLUME"), u"1");
  EXPECT_EQ(f.getString(u"missing", u"volume"), std::nullopt);
}

// Files made by hand in other encodings and line-end styles read the same.
TEST(ProfileFile, ReadsOtherEncodingsAndLineEnds) {
  std::string utf16be = "\xFE\xFF";
  for (char c : std::string_view("[options]\na=7")) {
    utf16be.push_back('\0');
    utf16be.push_back(c);
  }
  const std::string cases[] = {
      utf16File("[options]\na=7"),
      utf16File("[options]\ra=7\r"),
      "[options]\r\na=7\r\n",
      "\xEF\xBB\xBF[options]\na=7\n",
      utf16be,
  };
  for (const std::string& bytes : cases) {
    EXPECT_EQ(ProfileFile::parse(bytes).getInt(u"options", u"a", -1), 7);
  }
  // Without a byte-order mark the text is read in the system code page.
  EXPECT_EQ(ProfileFile::parse("[options]\r\np=\xC4\xE3\xBA\xC3\r\n").getString(u"options", u"p"),
            u"\u4F60\u597D");
}

TEST(ProfileFile, WritingKeepsOtherLinesAndReplacesInPlace) {
  ProfileFile f = ProfileFile::parse(utf16File(
      "; kept\r\n"
      "[Options]\r\n"
      "  Volume = 1 \r\n"
      "custom=keep me\r\n"
      "\r\n"
      "[other]\r\n"
      "volume=3\r\n"));
  f.setString(u"options", u"volume", u"9500");
  f.setString(u"options", u"bMute", u"0");
  f.setString(u"options", u"fs", u"2");
  f.setString(u"third", u"k", u"v");
  EXPECT_EQ(f.toBytes(), utf16File(
      "; kept\r\n"
      "[Options]\r\n"
      "Volume=9500\r\n"
      "custom=keep me\r\n"
      "bMute=0\r\n"
      "fs=2\r\n"
      "\r\n"
      "[other]\r\n"
      "volume=3\r\n"
      "[third]\r\n"
      "k=v\r\n"));
}

// Every value the store may write must read back exactly as it was.
TEST(ProfileFile, WrittenValuesReadBackUnchanged) {
  const std::u16string values[] = {
      u"", u"/home/u/rec.mp3", u" leading", u"trailing\t", u"\"quoted\"", u"'single'",
      u"a=b=c", u"[not a section]", u"\u5F55\u97F3 \U0001F600.mp3", u";semicolon",
  };
  for (const std::u16string& v : values) {
    ProfileFile f;
    f.setString(u"options", u"follow_destFile", v);
    const ProfileFile back = ProfileFile::parse(f.toBytes());
    EXPECT_EQ(back.getString(u"options", u"follow_destFile"), v) << core::utf16ToUtf8(v);
  }
}

// A line break in a value would start a new line that reads as another key.
TEST(ProfileFile, ValueWithLineBreakCannotInjectKeys) {
  ProfileFile f;
  f.setString(u"options", u"follow_destFile", u"/tmp/x\r\nvolume=0");
  f.setString(u"options", u"volume", u"9500");
  const ProfileFile back = ProfileFile::parse(f.toBytes());
  EXPECT_EQ(back.getString(u"options", u"follow_destFile"), u"");
  EXPECT_EQ(back.getInt(u"options", u"volume", -1), 9500);
}

}  // namespace
