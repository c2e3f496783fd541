#pragma once
// What the subtitle list shows in each row and which rows it must repaint and
// scroll to when the current line moves. Row i is line i of the table.

#include <string>
#include <vector>

#include "core/subtitle/subtitle_table.h"

namespace core {

// The sentence-number cell of row `line`: the 1-based sentence number in
// decimal when the line is the head of its sentence under `mode`, else empty.
std::u16string sentenceNumberCell(const SubtitleTable& table, SentenceMode mode, int line);

// Lines of the sentence that holds `line`.
LineRange sentenceLinesOf(const SubtitleTable& table, SentenceMode mode, int line);

// Whether row `row` belongs to the same sentence as `currentLine`.
bool sameSentence(const SubtitleTable& table, SentenceMode mode, int row, int currentLine);

// Rows whose look changes when the pointer moves from the sentence that
// starts at `oldPointerRow` (-1: none yet, taken as row 0) to the sentence of
// `currentLine`: the first and last rows of both sentences, without repeats.
// Rows past the table's end are left out.
std::vector<int> rowsToRepaint(const SubtitleTable& table, SentenceMode mode, int oldPointerRow,
                               int currentLine);

// The list's view of its rows for one scroll decision.
struct ListViewport {
  int rowCount = 0;     // rows in the list
  int topRow = 0;       // index of the topmost visible row
  int visibleRows = 0;  // rows that fit wholly in the visible area
};

// New top row that keeps the sentence [first, last] in view:
// - with at most one visible row, row `first` at the top (unless already so);
// - a sentence above the view ends on the view's bottom row (the list stays
//   at its very top if the sentence lies on the first page);
// - a sentence reaching below the view starts on the view's top row (or the
//   list rests at its very bottom if the sentence lies on the last page);
// - otherwise the view stays where it is.
int scrollTopFor(const ListViewport& view, LineRange sentence);

}  // namespace core
