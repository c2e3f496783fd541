/*
 * Computes the region to arm for the current sentence and keeps WrapLedger's count of owed wraps.
 * armed() sets the count and takeWrap() spends one and starts settling. holdsBack() swallows tick
 * decisions while a Repeat is owed, or until the position falls back before the region's end. It
 * gives up after kMissedWrapTicks ticks in a row.
 */
#include "core/playback/exact_repeat.h"

#include <algorithm>

#include "core/playback/sentence_moves.h"

namespace core {

RepeatRegion repeatRegionFor(const SubtitleTable& table, SentenceMode mode,
                             SentencePointer pointer, int totalCount,
                             std::int32_t durationMs) {
  const int n = table.lineCount();
  // An empty table or a pointer outside it arms nothing (all zeros).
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
    // Example: totalCount 3 and playCount 1 give 2 wraps; a playCount at or above totalCount gives
    // 0.
    region.wraps = std::max(totalCount - pointer.playCount, 0);
  }
  return region;
}

void WrapLedger::armed(int wraps, std::int32_t endMs) {
  owed_ = wraps;
  endMs_ = endMs;
  settling_ = false;
  heldTicks_ = 0;
}

void WrapLedger::cleared() {
  owed_ = 0;
  settling_ = false;
  heldTicks_ = 0;
}

bool WrapLedger::holdsBack(const TickDecision& decision, std::int32_t positionMs, bool atEnd) {
  const bool endPassed = atEnd || positionMs >= endMs_;
  // Settling ends on the first tick that sees the position back before endMs, that is, once the
  // wrap is heard.
  if (settling_ && !endPassed) settling_ = false;
  const bool hold = decision.step != TickStep::Continue &&
                    ((decision.step == TickStep::Repeat && owed_ != 0) || settling_);
  if (!hold) {
    heldTicks_ = 0;
    return false;
  }
  // The count runs over consecutive held ticks. Ticks 1 to 19 are held; the 20th clears the ledger
  // and lets its decision through.
  if (++heldTicks_ < kMissedWrapTicks) return true;
  cleared();
  return false;
}

bool WrapLedger::takeWrap() {
  if (owed_ == 0) return false;
  // A count of -1 (no end) is never decreased, so such a region keeps wrapping.
  if (owed_ > 0) --owed_;
  settling_ = true;
  heldTicks_ = 0;
  return true;
}

}  // namespace core
