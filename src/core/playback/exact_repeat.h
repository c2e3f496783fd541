#pragma once
// Exact sentence repeats. Instead of noticing on a tick that the sound has
// passed the end of the sentence and seeking back (which lets the start of
// the next sentence through and cuts the start of the repeat), the sentence
// is handed to the player as a region that wraps back to its head sample for
// sample, once per play still to go. Each wrap the player reports then
// stands for "the end of the sentence was reached" of the tick decision.
//
// This file holds the bookkeeping: which region to arm, and how a tick's
// decision and the wrap reports fit together without counting a repeat twice.

#include <cstdint>

#include "core/playback/tick_decision.h"
#include "core/subtitle/subtitle_table.h"

namespace core {

// A region [startMs, endMs) of the media time line and the number of wraps
// back to startMs the player is to make at endMs (-1 without end). wraps 0:
// nothing to arm.
struct RepeatRegion {
  std::int32_t startMs = 0;
  std::int32_t endMs = 0;
  int wraps = 0;
  bool operator==(const RepeatRegion&) const = default;
};

// The region of the sentence that holds the pointer's line: from its head
// line's start (not below 0) to the next sentence's first line start, or
// `durationMs` for the last sentence. wraps = plays still to go after the
// running one, -1 for totalCount 0, 0 when none are left or the sentence is
// empty (an end not after its start).
RepeatRegion repeatRegionFor(const SubtitleTable& table, SentenceMode mode,
                             SentencePointer pointer, int totalCount,
                             std::int32_t durationMs);

// How many consecutive ticks may see the end of the sentence passed while a
// wrap is owed before the wrap is taken as missed and the tick's own repeat
// (a seek) is done instead. The position is that of the sound being heard,
// so a real wrap moves it back as soon as the wrap is heard: only a player
// that failed to wrap lets the count grow this far. 20 ticks are 200 ms at
// the 10 ms period (more when ticks come late): that much of the next
// sentence is heard before the seek back when a wrap is missed.
inline constexpr int kMissedWrapTicks = 20;

// Wraps the player owes for the armed region, and the reconciling of ticks
// with wrap reports. One instance per open file.
class WrapLedger {
 public:
  // A region ending at `endMs` was armed with `wraps` (> 0, or -1 without end).
  void armed(int wraps, std::int32_t endMs);
  // The region was dropped (seek, stop, another sentence, close).
  void cleared();
  // Whether the player still owes at least one wrap.
  bool owed() const { return owed_ != 0; }

  // Whether a tick's decision is to be held back (taken as Continue), given
  // what the tick saw (`positionMs`, `atEnd`):
  // - a Repeat while a wrap is owed: the player is about to wrap (or has
  //   wrapped and its report is on the way), and the report applies it;
  // - any step after a wrap report while the tick still sees the end of the
  //   region passed: the position has not caught up with the wrap yet.
  // After kMissedWrapTicks such ticks in a row the decision is let through
  // and the ledger is cleared, so a player that fails to wrap cannot hold
  // the sentence for ever.
  bool holdsBack(const TickDecision& decision, std::int32_t positionMs, bool atEnd);

  // A wrap report. True when it counts (a wrap was owed); a report of a
  // region already dropped returns false and changes nothing.
  bool takeWrap();

 private:
  int owed_ = 0;  // -1 without end
  std::int32_t endMs_ = 0;
  bool settling_ = false;  // a wrap was reported; the ticks may not see it yet
  int heldTicks_ = 0;
};

}  // namespace core
