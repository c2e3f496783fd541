#include "core/playback/sentence_moves.h"

#include <algorithm>

namespace core {

namespace {

// The line parity of the heads of two-line sentences: even in
// TwoLinesOddHead, odd in TwoLinesEvenHead (where line 0 stands alone).
bool pairHead(SentenceMode mode, int line) {
  if (mode == SentenceMode::TwoLinesOddHead) return line % 2 == 0;
  if (mode == SentenceMode::TwoLinesEvenHead) return line % 2 == 1;
  return true;
}

}  // namespace

int headLineOf(SentenceMode mode, int line) {
  if (mode == SentenceMode::OneLine || pairHead(mode, line)) return line;
  return std::max(line - 1, 0);
}

bool continuesSentence(SentenceMode mode, int line) {
  return mode != SentenceMode::OneLine && pairHead(mode, line);
}

int moveTarget(Move move, SentenceMode mode, int line, int lineCount) {
  const int last = lineCount - 1;
  const bool backward = move == Move::PreviousSentence || move == Move::PageUp;
  if (backward && line == 0) return 0;
  if (!backward && line >= last) return last;

  // One sentence is one line in OneLine mode and two lines otherwise; from
  // the second line of a pair the head is one line nearer going back and
  // one line nearer going forward.
  const int sentences = (move == Move::PageUp || move == Move::PageDown) ? 5 : 1;
  int step = 0;
  if (mode == SentenceMode::OneLine) {
    step = sentences;
  } else {
    step = 2 * sentences + (pairHead(mode, line) ? 0 : (backward ? 1 : -1));
  }
  const int target = backward ? line - step : line + step;
  return std::clamp(target, 0, last);
}

}  // namespace core
