#include "core/subtitle/lrc_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <vector>

#include "core/subtitle/time_value.h"
#include "core/util/int32_range.h"
#include "core/util/text_codec.h"

namespace core {
namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The text of a UTF-16 file after its two-byte mark, up to the first zero
// unit. A lone last byte (an odd-sized file, or a large one cut at
// kMaxLrcBytes) is dropped by decodeUtf16.
std::u16string decodeUtf16Text(std::string_view bytes, bool bigEndian) {
  std::u16string out = decodeUtf16(bytes.substr(2), bigEndian);
  const std::size_t zero = out.find(u'\0');
  if (zero != std::u16string::npos) out.resize(zero);
  return out;
}

std::string_view upToZeroByte(std::string_view bytes) {
  return bytes.substr(0, bytes.find('\0'));
}

bool startsWithOffsetTag(std::u16string_view t, std::size_t at) {
  static constexpr std::u16string_view kTag = u"offset:";
  if (t.size() - at < kTag.size()) return false;
  for (std::size_t k = 0; k < kTag.size(); ++k) {
    char16_t c = t[at + k];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != kTag[k]) return false;
  }
  return true;
}

}  // namespace

bool passesUtf8Test(std::string_view bytes) {
  const std::size_t n = bytes.size();
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  auto isCont = [&](std::size_t k) { return (at(k) & 0xC0) == 0x80; };
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = at(i);
    if (b < 0x80) {
      i += 1;
    } else if (b < 0xC0 || b >= 0xF0) {
      return false;
    } else if (b < 0xE0) {
      if (i + 1 >= n) return true;  // cut off by the end
      if (!isCont(i + 1)) return false;
      i += 2;
    } else {
      if (i + 2 >= n) return true;  // cut off by the end
      if (!isCont(i + 1) || !isCont(i + 2)) return false;
      i += 3;
    }
  }
  return true;
}

std::u16string decodeLrcBytes(std::string_view bytes) {
  bytes = bytes.substr(0, kMaxLrcBytes);
  auto at = [&](std::size_t k) -> unsigned {
    return k < bytes.size() ? static_cast<unsigned char>(bytes[k]) : 0u;
  };
  if (at(0) == 0xFF && at(1) == 0xFE) return decodeUtf16Text(bytes, false);
  if (at(0) == 0xFE && at(1) == 0xFF) return decodeUtf16Text(bytes, true);
  if (at(0) == 0xEF && at(1) == 0xBB) {
    // The third byte of the signature is skipped unseen.
    return utf8ToUtf16(upToZeroByte(bytes.substr(std::min<std::size_t>(3, bytes.size()))));
  }
  const std::string_view text = upToZeroByte(bytes);
  if (passesUtf8Test(text)) return utf8ToUtf16(text);
  return decodeReplacing("GB18030", text);
}

std::u16string normaliseLineEnds(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() + text.size() / 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')) {
      out += u"\r\n";
    } else if (c == u'\n' && (i == 0 || text[i - 1] != u'\r')) {
      out += u"\r\n";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

int readLrcText(SubtitleTable& table, std::u16string_view t) {
  const std::size_t n = t.size();
  bool timeTagSeen = false;
  bool offsetTagSeen = false;
  std::int32_t offsetMs = 0;
  std::vector<std::int32_t> tagValues;

  // Reads the time tag whose "[" is at `open`; the index of its "]", or npos
  // when the tag is unclosed or too long.
  auto readTimeTag = [&](std::size_t open) {
    const std::size_t close = t.find(u']', open + 1);
    if (close == std::u16string_view::npos || close - open - 1 > kMaxTimeTagUnits) {
      return std::u16string_view::npos;
    }
    tagValues.push_back(parseTimeValue(t.substr(open + 1, close - open - 1)));
    return close;
  };

  std::size_t i = 0;
  while (i < n) {
    if (t[i] != u'[') {
      ++i;
      continue;
    }

    if (!timeTagSeen && !offsetTagSeen && startsWithOffsetTag(t, i + 1)) {
      std::size_t j = i + 8;
      const bool negative = j < n && t[j] == u'-';
      if (negative) ++j;
      std::int32_t magnitude = 0;
      for (; j < n && isDigit(t[j]); ++j) {
        magnitude = std::min(magnitude * 10 + (t[j] - u'0'), kMaxTagOffsetMs + 1);
      }
      const std::size_t close = t.find(u']', j);
      if (close == std::u16string_view::npos) return kLoadBadContent;
      if (magnitude > kMaxTagOffsetMs) magnitude = 0;
      offsetMs = negative ? -magnitude : magnitude;
      table.tagOffsetMs = offsetMs;
      offsetTagSeen = true;
      i = close + 1;
      continue;
    }

    if (i + 1 < n && isDigit(t[i + 1])) {
      if (!timeTagSeen) {
        table.header.assign(t.substr(0, std::min(i, kMaxHeaderUnits)));
        timeTagSeen = true;
      }
      tagValues.clear();
      std::size_t close = readTimeTag(i);
      if (close == std::u16string_view::npos) return kLoadBadContent;
      // Further tags only when they follow directly.
      while (close + 2 < n && t[close + 1] == u'[' && isDigit(t[close + 2])) {
        close = readTimeTag(close + 1);
        if (close == std::u16string_view::npos) return kLoadBadContent;
      }
      const std::size_t textStart = close + 1;
      const std::size_t textEnd = std::min(t.find_first_of(u"\r\n", textStart), n);
      const std::u16string_view text =
          t.substr(textStart, std::min(textEnd - textStart, kMaxLineTextUnits));

      // The first tag counts even when invalid (a line at -1 less the
      // offset); an invalid further tag makes the content in error.
      for (std::size_t k = 0; k < tagValues.size(); ++k) {
        if (k > 0 && tagValues[k] == kInvalidTimeMs) return kLoadBadContent;
        table.lines.push_back(
            {saturate(std::int64_t{tagValues[k]} - offsetMs), std::u16string(text)});
      }
      // Go on at the line break, so a "[" inside the text is never a tag.
      i = textEnd;
      continue;
    }

    ++i;  // a "[" that starts no tag
  }

  if (!timeTagSeen) table.header.assign(t.substr(0, std::min(n, kMaxHeaderUnits)));
  std::stable_sort(table.lines.begin(), table.lines.end(),
                   [](const SubtitleLine& a, const SubtitleLine& b) { return a.startMs < b.startMs; });
  return table.lines.empty() ? kLoadBadContent : kLoadOk;
}

int readLrcBytes(SubtitleTable& table, std::string_view bytes) {
  return readLrcText(table, normaliseLineEnds(decodeLrcBytes(bytes)));
}

int SubtitleTable::load(const std::filesystem::path& path) {
  lrcPath = path;
#ifdef _WIN32
  std::FILE* f = _wfopen(path.c_str(), L"rb");
#else
  std::FILE* f = std::fopen(path.c_str(), "rb");
#endif
  if (f == nullptr) return kLoadOpenFailed;
  std::string bytes(kMaxLrcBytes, '\0');
  errno = 0;
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
  // A read that fails (a folder, an I/O error) is reported like a failed open.
  const int readErrno = std::ferror(f) ? (errno != 0 ? errno : EIO) : 0;
  std::fclose(f);
  if (readErrno != 0) {
    errno = readErrno;
    return kLoadOpenFailed;
  }
  bytes.resize(got);
  return readLrcBytes(*this, bytes);
}

}  // namespace core
