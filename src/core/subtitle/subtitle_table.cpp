/*
 * Edits set `modified`, while the user offset shifts every startMs without setting it; the
 * remaining methods are read-only lookups and the sentence mapping, which is pure arithmetic on
 * indices and the line count per SentenceMode.
 */
#include "core/subtitle/subtitle_table.h"

#include <algorithm>
#include <limits>

#include "core/util/int32_range.h"

namespace core {
namespace {

}  // namespace

void SubtitleTable::setLineText(int i, std::u16string_view text) {
  // find gives npos when there is no NUL, so min falls back to the cap.
  text = text.substr(0, std::min(text.find(u'\0'), kMaxLineTextUnits));
  lineAt(i).text.assign(text);
  modified = true;
}

void SubtitleTable::setLineTime(int i, std::int32_t startMs) {
  lineAt(i).startMs = startMs;
  modified = true;
}

void SubtitleTable::applyUserOffset(std::int32_t offsetMs) {
  for (SubtitleLine& line : lines) {
    // Undoes the old user offset and applies the new one in 64 bits: 5000 with offset 200 moved to
    // 500 gives 4700.
    line.startMs = saturate(std::int64_t{line.startMs} + userOffsetMs - offsetMs);
  }
  userOffsetMs = offsetMs;
}

int SubtitleTable::findLineAtOrAfter(std::int32_t timeMs) const {
  for (int i = 0; i < lineCount(); ++i) {
    if (lineAt(i).startMs >= timeMs) return i;
  }
  return lineCount() - 1;
}

std::int32_t SubtitleTable::lineEndMs(int i, std::int32_t durationMs) const {
  if (i >= lineCount() - 1) return durationMs;
  return lineAt(i + 1).startMs;
}

SentenceOfLine SubtitleTable::sentenceOfLine(SentenceMode mode, int i) const {
  switch (mode) {
    case SentenceMode::TwoLinesOddHead:
      return {(i + 2) / 2, i % 2 == 0};
    case SentenceMode::TwoLinesEvenHead:
      if (i == 0) return {1, true};
      return {(i + 1) / 2 + 1, i % 2 == 1};
    case SentenceMode::OneLine:
      break;
  }
  return {i + 1, true};
}

LineRange SubtitleTable::linesOfSentence(SentenceMode mode, int s) const {
  const int lastLine = lineCount() - 1;
  switch (mode) {
    case SentenceMode::TwoLinesOddHead:
      return {2 * s - 2, std::min(2 * s - 1, lastLine)};
    case SentenceMode::TwoLinesEvenHead:
      if (s == 1) return {0, 0};
      return {2 * s - 3, std::min(2 * s - 2, lastLine)};
    case SentenceMode::OneLine:
      break;
  }
  return {s - 1, s - 1};
}

int SubtitleTable::sentenceCount(SentenceMode mode) const {
  const int n = lineCount();
  if (n == 0) return 0;
  switch (mode) {
    case SentenceMode::TwoLinesOddHead:
      return (n + 1) / 2;
    case SentenceMode::TwoLinesEvenHead:
      // Four lines give {0}, {1,2}, {3}: three sentences.
      return n / 2 + 1;
    case SentenceMode::OneLine:
      break;
  }
  return n;
}

}  // namespace core
