#pragma once
// Aligns a recording with the straight decode it was played from, to the
// frame. A recording is cut into pieces: stretches that equal a stretch of
// the reference frame by frame (within a tolerance of a few LSB), stretches
// of digital silence, and anything else ("junk": sound that is not in the
// reference at that place, e.g. a decoder starting up cold).

#include <cstdint>
#include <optional>
#include <vector>

#include "pcm.h"

namespace audiotest {

struct Location {
  std::size_t refFrame = 0;  // reference frame that lines up with the probe's first
  double score = 0;          // normalised correlation, 1 = same wave
};

// Where `probe` (its left + right sum) fits best in reference frames
// [from, to), by cross-correlation through an FFT.
std::optional<Location> locate(PcmView ref, std::size_t from, std::size_t to, PcmView probe);

struct Piece {
  enum Kind { Match, Silence, Junk } kind = Junk;
  std::size_t capStart = 0, capEnd = 0;  // recording frames [capStart, capEnd)
  std::size_t refStart = 0;              // Match: reference frame at capStart
  std::size_t length() const { return capEnd - capStart; }
  std::size_t refEnd() const { return refStart + length(); }
};

struct TraceOptions {
  int toleranceLsb = 1;            // a frame matches when both channels are within this
  std::size_t probeFrames = 2048;  // stretch located at once (46 ms)
  double minScore = 0.6;           // a wrong place scores near 0, the right one near 1
  std::size_t silentRun = 8;       // zero frames that make silence rather than junk
  std::size_t searchFrom = 0;      // reference frames searched
  std::size_t searchTo = SIZE_MAX;
};

bool framesMatch(PcmView cap, std::size_t capFrame, PcmView ref, std::size_t refFrame, int tol);

// Cuts the recording [from, to) into pieces, in recording order; neighbouring
// pieces of one kind are merged.
std::vector<Piece> trace(PcmView cap, PcmView ref, const TraceOptions& options,
                         std::size_t from = 0, std::size_t to = SIZE_MAX);

// Match pieces of at least `minFrames`, in order.
std::vector<Piece> matches(const std::vector<Piece>& pieces, std::size_t minFrames);

// What was heard where playback jumped from the end of one stretch back to
// the start of a region: the figures that an exact repeat keeps at zero.
struct WrapFigures {
  std::int64_t overrunFrames = 0;   // heard past the region end (negative: cut short)
  std::size_t gapFrames = 0;        // silent frames at the wrap
  std::size_t junkFrames = 0;       // other unmatched frames at the wrap
  std::int64_t landingFrames = 0;   // where the restart landed, less the region start
  std::size_t differingFrames = 0;  // of the first `window` frames after the restart, those
                                    // that differ from the reference at the region start
};

// `before` is the Match piece heard before the wrap, `after` the next Match
// piece; the region is reference frames [regionStart, regionEnd).
WrapFigures measureWrap(PcmView cap, PcmView ref, const std::vector<Piece>& pieces,
                        const Piece& before, const Piece& after, std::size_t regionStart,
                        std::size_t regionEnd, int toleranceLsb, std::size_t window = 4410);

// Frames in [from, to) that lie in runs of at least `silentRun` frames whose
// two samples are both zero (digital silence).
std::size_t silentFrames(PcmView cap, std::size_t from, std::size_t to, std::size_t silentRun);

}  // namespace audiotest
