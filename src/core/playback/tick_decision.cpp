#include "core/playback/tick_decision.h"

#include "core/playback/sentence_moves.h"

namespace core {

bool playsLeft(int totalCount, int playCount) {
  return totalCount == 0 || playCount < totalCount;
}

SentencePointer afterSentenceRepeat(SentenceMode mode, SentencePointer pointer) {
  return {headLineOf(mode, pointer.currentLine), pointer.playCount + 1};
}

TickDecision decideTick(const TickInput& in) {
  const SentencePointer p = in.pointer;
  const int c = p.currentLine;
  const bool more = playsLeft(in.totalCount, p.playCount);

  // The end of the stream ends the sentence that plays, whichever it is
  // (also one whose following line starts after the audio ends). A sentence
  // with nothing of it in the stream ends there for good, also without end
  // of plays: repeating it would be an endless silence shown as playing.
  if (in.atEnd) {
    if (!more || in.sentenceSilent) return {TickStep::Stop, p, false};
    return {TickStep::Repeat, afterSentenceRepeat(in.mode, p), false};
  }

  if (c >= in.lineCount - 1 || in.positionMs < in.nextLineStartMs) {
    return {TickStep::Continue, p, false};
  }

  // Line c is over.
  if (continuesSentence(in.mode, c)) {
    // The second line of the same sentence begins, whatever the count.
    return {TickStep::MoveOn, {c + 1, p.playCount}, false};
  }
  if (!more) return {TickStep::MoveOn, {c + 1, 1}, true};
  return {TickStep::Repeat, afterSentenceRepeat(in.mode, p), false};
}

}  // namespace core
