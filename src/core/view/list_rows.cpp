/*
 * Derives row cells, repaint sets and scroll positions from the table's sentenceOfLine and
 * linesOfSentence lookups under the given mode. Nothing is kept between calls.
 */
#include "core/view/list_rows.h"

#include <algorithm>

namespace core {

std::u16string sentenceNumberCell(const SubtitleTable& table, SentenceMode mode, int line) {
  const SentenceOfLine s = table.sentenceOfLine(mode, line);
  if (!s.head) return {};
  const std::string digits = std::to_string(s.sentence);
  return std::u16string(digits.begin(), digits.end());
}

LineRange sentenceLinesOf(const SubtitleTable& table, SentenceMode mode, int line) {
  return table.linesOfSentence(mode, table.sentenceOfLine(mode, line).sentence);
}

bool sameSentence(const SubtitleTable& table, SentenceMode mode, int row, int currentLine) {
  return table.sentenceOfLine(mode, row).sentence == table.sentenceOfLine(mode, currentLine).sentence;
}

std::vector<int> rowsToRepaint(const SubtitleTable& table, SentenceMode mode, int oldPointerRow,
                               int currentLine) {
  std::vector<int> rows;
  auto add = [&](int r) {
    if (r >= 0 && r < table.lineCount() && std::find(rows.begin(), rows.end(), r) == rows.end()) {
      rows.push_back(r);
    }
  };
  // Returning here means no sentence lookup is ever made on an empty table.
  if (table.lineCount() == 0) return rows;
  const LineRange before = sentenceLinesOf(table, mode, oldPointerRow < 0 ? 0 : oldPointerRow);
  const LineRange after = sentenceLinesOf(table, mode, currentLine);
  add(before.first);
  add(before.last);
  add(after.first);
  add(after.last);
  return rows;
}

int scrollTopFor(const ListViewport& view, LineRange sentence) {
  const int n = view.visibleRows;
  // maxTop is the last top row that still fills the view. With 50 rows and 10 visible rows it is
  // 40; with at most one visible row it is rowCount - 1.
  const int maxTop = std::max(0, view.rowCount - std::max(n, 1));
  // Scrolls as little as possible so that `row` is visible from `top`.
  auto ensureVisible = [&](int top, int row) {
    if (row < top) return row;
    if (n > 0 && row >= top + n) return std::min(row - n + 1, maxTop);
    if (n <= 0 && row != top) return std::min(row, maxTop);
    return top;
  };
  if (n <= 1) return ensureVisible(view.topRow, sentence.first);
  if (sentence.first < view.topRow) return ensureVisible(0, sentence.last);
  // Starting from maxTop, a first line above it becomes the new top; otherwise the list rests at
  // maxTop.
  if (sentence.last >= view.topRow + n) return ensureVisible(maxTop, sentence.first);
  return view.topRow;
}

}  // namespace core
