/*
 * Builds subtitle lines for sentence starts found from pauses. transcriptSentences splits a
 * decoded transcript into trimmed, non-empty lines. lessonLines pairs start k with transcript line
 * k, or with its 1-based number, and folds any surplus transcript lines into the last line.
 * writeNewLrc saves the result through SubtitleTable.
 */
#include "core/pauses/lesson_lrc.h"

#include <string>

#include "core/subtitle/lrc_reader.h"

namespace core {
namespace {

bool isBlank(char16_t c) {
  // The ideographic space and the byte-order mark count as blanks too, so neither survives at the
  // ends of a line.
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\u3000' ||
         c == u'\uFEFF';
}

std::u16string_view trimmed(std::u16string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::u16string cut(std::u16string text) {
  if (text.size() > kMaxLineTextUnits) text.resize(kMaxLineTextUnits);
  return text;
}

std::u16string numberText(std::size_t number) {
  const std::string digits = std::to_string(number);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

std::vector<std::u16string> transcriptSentences(std::string_view bytes) {
  const std::u16string text = decodeLrcBytes(bytes);
  std::vector<std::u16string> out;
  std::size_t from = 0;
  // The comparison is <= so that the text after the last line break is read as well. A CR LF pair
  // yields an empty piece between its two characters, which is skipped.
  while (from <= text.size()) {
    std::size_t to = text.find_first_of(u"\r\n", from);
    if (to == std::u16string::npos) to = text.size();
    const std::u16string_view line = trimmed(std::u16string_view(text).substr(from, to - from));
    if (!line.empty()) out.emplace_back(line);
    from = to + 1;
  }
  return out;
}

LessonLines lessonLines(const std::vector<std::int32_t>& startsMs,
                        const std::vector<std::u16string>& transcript) {
  LessonLines out;
  const std::size_t n = startsMs.size();
  for (std::size_t k = 0; k < n; ++k) {
    // Example: with 3 starts and a 1-line transcript, the texts are that line, "2" and "3", and
    // numberedForMissing is 2.
    std::u16string text = k < transcript.size() ? transcript[k] : numberText(k + 1);
    out.lines.push_back({startsMs[k], std::move(text)});
  }
  if (!transcript.empty() && transcript.size() < n) {
    out.numberedForMissing = static_cast<int>(n - transcript.size());
  }
  if (n > 0 && transcript.size() > n) {
    out.extraTranscriptLines = static_cast<int>(transcript.size() - n);
    std::u16string& last = out.lines.back().text;
    for (std::size_t k = n; k < transcript.size(); ++k) last += u' ' + transcript[k];
  }
  // Cutting happens after the joining, so the appended surplus text may be cut off.
  for (SubtitleLine& line : out.lines) line.text = cut(std::move(line.text));
  return out;
}

int writeNewLrc(const std::filesystem::path& path, const std::vector<SubtitleLine>& lines) {
  SubtitleTable table;
  table.lines = lines;
  table.lrcPath = path;
  return table.saveAsNew(path);
}

}  // namespace core
