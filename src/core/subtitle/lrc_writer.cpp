// Writing a SubtitleTable back as an LRC file: UTF-16LE with byte-order mark,
// the header as stored, then one "[mm:ss.xx]text\r\n" record per line
// ("[h:mm:ss.xx]" from one hour on).

#include "core/subtitle/lrc_writer.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "core/subtitle/subtitle_table.h"
#include "core/util/int32_range.h"
#include "core/util/atomic_file.h"

namespace core {
namespace {

void appendUtf16Le(std::string& out, std::u16string_view text) {
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
}

// The file's bytes for lines [first, last] (none when first > last), each
// written at startMs - baseMs plus both offsets: the time as it stood in
// the file, counted from baseMs.
std::string lrcBytes(const SubtitleTable& t, int first, int last, std::int64_t baseMs) {
  std::string out = "\xFF\xFE";
  appendUtf16Le(out, t.header);
  for (int i = first; i <= last; ++i) {
    const SubtitleLine& line = t.lineAt(i);
    const std::int64_t fileMs =
        std::int64_t{line.startMs} - baseMs + t.tagOffsetMs + t.userOffsetMs;
    appendUtf16Le(out, u"[");
    appendUtf16Le(out, formatLrcFileTime(saturate(fileMs)));
    appendUtf16Le(out, u"]");
    appendUtf16Le(out, line.text);
    appendUtf16Le(out, u"\r\n");
  }
  return out;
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
