// Writing a SubtitleTable back as an LRC file: UTF-16LE with byte-order mark
// (UTF-8 with signature for a file the reader would otherwise cut, see
// lrcFileBytes), the header as stored, then one "[mm:ss.xx]text\r\n" record
// per line ("[h:mm:ss.xx]" from one hour on).

#include "core/subtitle/lrc_writer.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>

#include "core/subtitle/lrc_reader.h"
#include "core/subtitle/subtitle_table.h"
#include "core/util/atomic_file.h"
#include "core/util/int32_range.h"
#include "core/util/text_codec.h"

namespace core {
namespace {

// The file's text for lines [first, last] (none when first > last), each
// written at startMs - baseMs plus both offsets: the time as it stood in
// the file, counted from baseMs.
std::u16string lrcText(const SubtitleTable& t, int first, int last, std::int64_t baseMs) {
  std::u16string out = t.header;
  for (int i = first; i <= last; ++i) {
    const SubtitleLine& line = t.lineAt(i);
    const std::int64_t fileMs =
        std::int64_t{line.startMs} - baseMs + t.tagOffsetMs + t.userOffsetMs;
    out += u'[';
    out += formatLrcFileTime(saturate(fileMs));
    out += u']';
    out += line.text;
    out += u"\r\n";
  }
  return out;
}

// UTF-16LE with byte-order mark; when that is longer than the reader reads
// and UTF-8 with signature is shorter and holds every character (a lone
// surrogate has no UTF-8 form), the UTF-8 file. A plain-letter lesson of
// over ~51,000 characters thus opens whole again after a save, instead of
// losing its tail; every other file keeps the UTF-16 it always had.
std::string fileBytes(std::u16string_view text) {
  std::string utf16 = "\xFF\xFE";
  utf16.reserve(2 + text.size() * 2);
  for (char16_t c : text) {
    utf16.push_back(static_cast<char>(c & 0xFF));
    utf16.push_back(static_cast<char>(c >> 8));
  }
  if (utf16.size() <= kMaxLrcBytes) return utf16;
  std::optional<std::string> utf8 = encodeStrict("UTF-8", text);
  if (!utf8 || 3 + utf8->size() >= utf16.size()) return utf16;
  return "\xEF\xBB\xBF" + *utf8;
}

std::string lrcBytes(const SubtitleTable& t, int first, int last, std::int64_t baseMs) {
  return fileBytes(lrcText(t, first, last, baseMs));
}

}  // namespace

std::u16string formatLrcTime(std::int32_t ms) {
  if (ms < 0) ms = 0;
  const int minutes = ms / 60000;
  const int seconds = (ms - minutes * 60000) / 1000;
  const int hundredths = (ms - (minutes * 60 + seconds) * 1000) / 10;
  char buf[32];
  const int n = std::snprintf(buf, sizeof buf, "%.2d:%.2d.%.2d", minutes, seconds, hundredths);
  return std::u16string(buf, buf + n);
}

std::u16string formatLrcFileTime(std::int32_t ms) {
  constexpr std::int32_t kHourMs = 3600000;
  if (ms < kHourMs) return formatLrcTime(ms);
  const int hours = ms / kHourMs;
  char buf[16];
  const int n = std::snprintf(buf, sizeof buf, "%d:", hours);
  return std::u16string(buf, buf + n) + formatLrcTime(ms - hours * kHourMs);
}

std::string lrcFileBytes(const SubtitleTable& table) {
  return lrcBytes(table, 0, table.lineCount() - 1, 0);
}

int SubtitleTable::save() {
  if (!modified) return 0;
  const int rc = replaceFileContents(lrcPath, lrcFileBytes(*this));
  if (rc == 0) modified = false;
  return rc;
}

int SubtitleTable::savePiece(int first, int last, const std::filesystem::path& path) const {
  const std::int64_t baseMs = first <= last ? lineAt(first).startMs : 0;
  return replaceFileContents(path, lrcBytes(*this, first, last, baseMs));
}

int SubtitleTable::saveAsNew(const std::filesystem::path& path) const {
  return createFileContents(path, lrcBytes(*this, 0, lineCount() - 1, 0));
}

}  // namespace core
