#pragma once
// The sentence player's decision on each playback tick: whether the current
// sentence is over, plays again, runs on into the next one, or whether the
// stream has ended for good. Pure arithmetic; the caller does the seeking,
// stopping and drawing.

#include <cstdint>

#include "core/subtitle/subtitle_table.h"

namespace core {

// The pointer: a 0-based line index and how many times the current sentence
// has been started since the count was last reset, the running start included.
struct SentencePointer {
  int currentLine = 0;
  int playCount = 0;
  bool operator==(const SentencePointer&) const = default;
};

struct TickInput {
  SentenceMode mode = SentenceMode::OneLine;
  int lineCount = 1;            // at least 1
  SentencePointer pointer;
  int totalCount = 1;           // plays per sentence, 0 without end
  bool atEnd = false;           // the stream is at or past its stop position
  std::int32_t positionMs = 0;  // the position being heard
  std::int32_t nextLineStartMs = 0;  // start of line currentLine + 1; unused on the last line
  // The current sentence starts at or after the end of the stream (a line
  // shifted past the audio): none of it can be heard, so playing it again
  // would only meet the end again.
  bool sentenceSilent = false;
};

enum class TickStep {
  Continue,  // nothing changes; refresh the clock
  Stop,      // the last play of a sentence (or a silent one) met the end of the stream: stop (and loop)
  Repeat,    // the sentence is over and plays again from its head: seek there
  MoveOn,    // the pointer moved forward, playback runs on without a seek
};

struct TickDecision {
  TickStep step = TickStep::Continue;
  SentencePointer next;       // the pointer after the step (unchanged for Continue and Stop)
  bool newSentence = false;   // MoveOn entered the next sentence (playCount back to 1)
  bool operator==(const TickDecision&) const = default;
};

TickDecision decideTick(const TickInput& in);

// The pointer after the end of the current sentence was reached with plays
// still to go: back to the sentence's head, one more play counted.
SentencePointer afterSentenceRepeat(SentenceMode mode, SentencePointer pointer);

// Whether the sentence of the pointer still has plays to go after the
// running one (always for totalCount 0).
bool playsLeft(int totalCount, int playCount);

}  // namespace core
