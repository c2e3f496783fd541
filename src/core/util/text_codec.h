#pragma once
// Conversions between byte encodings and the UTF-16 text the program keeps.
// Built on iconv (part of the C library here), no other dependency.

#include <optional>
#include <string>
#include <string_view>

namespace core {

// Decodes `bytes` from `charset` (an iconv name such as "GB18030",
// "UTF-16BE") into UTF-16. Strict: returns nullopt when the input holds a
// sequence that is invalid or incomplete in that charset, or when iconv does
// not know the charset.
std::optional<std::u16string> decodeStrict(const char* charset, std::string_view bytes);

// Decodes `bytes` from `charset` into UTF-16, never failing on the input:
// a byte that does not start a valid sequence, or an incomplete sequence at
// the end, becomes one U+FFFD and decoding goes on with the next byte. Empty
// when iconv does not know the charset.
std::u16string decodeReplacing(const char* charset, std::string_view bytes);

// Encodes UTF-16 text into `charset`. Strict: nullopt when a character has no
// representation there or the text holds a lone surrogate.
std::optional<std::string> encodeStrict(const char* charset, std::u16string_view text);

// UTF-8 <-> UTF-16 for paths and interface texts. Invalid input is replaced
// with U+FFFD ('?' when encoding), never rejected.
std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view utf16);

// The whole UTF-16 code units of `bytes` (no byte-order mark: the caller has
// taken it off), little- or big-endian, zero units included. A lone last byte
// is half of a unit whose other half is not there: it is dropped rather than
// made into a character.
std::u16string decodeUtf16(std::string_view bytes, bool bigEndian);

}  // namespace core
