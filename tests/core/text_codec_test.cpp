/*
 * Checks the conversions between UTF-8 and UTF-16 and the decoding and encoding in named charsets.
 * Bad UTF-8 input is replaced, not rejected. The strict calls return an empty optional for bad
 * bytes or an unknown charset. The replacing decoder gives an empty string for an unknown charset.
 */
#include "core/util/text_codec.h"

#include <gtest/gtest.h>

namespace {

TEST(TextCodec, Utf8RoundTripKeepsChineseAndAstralCharacters) {
  const std::string utf8 = "Tivrano英语复读机 \xF0\x9F\x8E\xA7";  // ends with U+1F3A7
  std::u16string text = core::utf8ToUtf16(utf8);
  EXPECT_EQ(text.substr(0, 9), u"Tivrano英语");
  EXPECT_EQ(text.size(), 7u + 5u + 1u + 2u);  // surrogate pair at the end
  EXPECT_EQ(core::utf16ToUtf8(text), utf8);
}

TEST(TextCodec, InvalidUtf8IsReplacedNotRejected) {
  // A truncated multi-byte sequence at the end becomes one replacement character for each leftover
  // byte.
  EXPECT_EQ(core::utf8ToUtf16("a\xFF" "b\xE4\xB8"), u"a\uFFFDb\uFFFD\uFFFD");
  // Going the other way, a lone surrogate becomes "?" rather than U+FFFD.
  EXPECT_EQ(core::utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "?");
}

TEST(TextCodec, StrictDecodingRejectsInvalidSequences) {
  EXPECT_EQ(core::decodeStrict("GB18030", "\xD6\xD0\xCE\xC4"), u"中文");
  EXPECT_FALSE(core::decodeStrict("UTF-8", "\xD6\xD0\xCE").has_value());
  EXPECT_FALSE(core::decodeStrict("NO-SUCH-CHARSET", "abc").has_value());
  EXPECT_EQ(core::encodeStrict("UTF-16LE", u"A中"), std::string("A\0\x2D\x4E", 4));
}

// An orphan lead byte must not swallow the ASCII byte after it.
TEST(TextCodec, ReplacingDecodingKeepsWhatFollowsABadByte) {
  EXPECT_EQ(core::decodeReplacing("GB18030", "\xD6\xD0\x81 [\xFF]\xCE\xC4\xD6"),
            u"中\uFFFD [\uFFFD]文\uFFFD");
  EXPECT_EQ(core::decodeReplacing("GB18030", ""), u"");
  // An unknown charset yields an empty string rather than an error.
  EXPECT_EQ(core::decodeReplacing("NO-SUCH-CHARSET", "abc"), u"");
}

}  // namespace
