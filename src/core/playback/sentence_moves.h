#pragma once
// Where the pointer goes when the user moves between sentences. Pure
// arithmetic on line indices: `line` is a 0-based index below `lineCount`,
// and `lineCount` is at least 1 (an open file always has a line).

#include "core/subtitle/subtitle_table.h"

namespace core {

// The first line of the sentence that holds `line`.
int headLineOf(SentenceMode mode, int line);

// Whether line + 1 is the second line of the sentence that `line` begins.
// False in OneLine mode, for line 0 in TwoLinesEvenHead mode and for every
// line that is not a head; true even when line + 1 is past the table (the
// caller checks the count).
bool continuesSentence(SentenceMode mode, int line);

enum class Move {
  PreviousSentence,
  NextSentence,
  PageUp,    // five sentences back
  PageDown,  // five sentences on
};

// The new current line for `move` from `line`, within [0, lineCount - 1].
// In the two-line modes a move forward may land on the second line of the
// last sentence (the caller seeks to that line's own start).
int moveTarget(Move move, SentenceMode mode, int line, int lineCount);

}  // namespace core
