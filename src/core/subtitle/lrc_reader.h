#pragma once
// The steps of reading an LRC file, exposed for the tests and the fuzzer.
// SubtitleTable::load runs them in order on the file's first bytes.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/subtitle/subtitle_table.h"

namespace core {

// Most bytes of a subtitle file that are read; anything after is ignored.
inline constexpr std::size_t kMaxLrcBytes = 102399;
// Most code units between "[" and "]" of a time tag.
inline constexpr std::size_t kMaxTimeTagUnits = 63;
// Offset tag values beyond this magnitude count as 0.
inline constexpr std::int32_t kMaxTagOffsetMs = 10000;

// True when `bytes` (already cut at the first zero byte) look like UTF-8:
// only one- to three-byte sequences with the right continuation bytes. A
// sequence cut off by the end passes; overlong forms are not examined.
bool passesUtf8Test(std::string_view bytes);

// Decodes the first kMaxLrcBytes of `bytes` by the first of these tests that
// matches: FF FE (UTF-16LE), FE FF (UTF-16BE), EF BB (UTF-8 after a 3-byte
// signature), passesUtf8Test (UTF-8), else GB18030. UTF-16 ends at the first
// zero code unit or the last whole unit (a lone last byte is dropped), the
// others at the first zero byte. Never fails: bad sequences become U+FFFD.
std::u16string decodeLrcBytes(std::string_view bytes);

// Makes every line break CR LF: a lone CR and a lone LF each become CR LF.
std::u16string normaliseLineEnds(std::u16string_view text);

// Scans normalised text for the offset tag and time-tag groups and fills the
// table's header, tagOffsetMs and lines (sorted). Returns kLoadOk when at
// least one line was read, else kLoadBadContent (also for content in error).
int readLrcText(SubtitleTable& table, std::u16string_view text);

// decodeLrcBytes, normaliseLineEnds and readLrcText in one.
int readLrcBytes(SubtitleTable& table, std::string_view bytes);

}  // namespace core
