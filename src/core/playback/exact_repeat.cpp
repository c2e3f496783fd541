#include "core/playback/exact_repeat.h"

#include <algorithm>

#include "core/playback/sentence_moves.h"

namespace core {

RepeatRegion repeatRegionFor(const SubtitleTable& table, SentenceMode mode,
                             SentencePointer pointer, int totalCount,
                             std::int32_t durationMs) {
  const int n = table.lineCount();
  if (n == 0 || pointer.currentLine < 0 || pointer.currentLine >= n) return {};
  const LineRange lines =
      table.linesOfSentence(mode, table.sentenceOfLine(mode, pointer.currentLine).sentence);
  RepeatRegion region;
  region.startMs = std::max<std::int32_t>(table.lineAt(lines.first).startMs, 0);
  region.endMs = table.lineEndMs(lines.last, durationMs);
  if (region.endMs <= region.startMs) return {region.startMs, region.endMs, 0};
  if (totalCount == 0) {
    region.wraps = -1;
  } else {
    region.wraps = std::max(totalCount - pointer.playCount, 0);
  }
  return region;
}

void WrapLedger::armed(int wraps) {
  owed_ = wraps;
  awaitingTicks_ = 0;
}

void WrapLedger::cleared() {
  owed_ = 0;
  awaitingTicks_ = 0;
}

bool WrapLedger::holdsBack(const TickDecision& decision) {
  if (decision.step != TickStep::Repeat || owed_ == 0) {
    awaitingTicks_ = 0;
    return false;
  }
  if (++awaitingTicks_ < kMissedWrapTicks) return true;
  cleared();
  return false;
}

bool WrapLedger::takeWrap() {
  if (owed_ == 0) return false;
  if (owed_ > 0) --owed_;
  awaitingTicks_ = 0;
  return true;
}

}  // namespace core
