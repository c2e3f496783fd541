#pragma once
// Lessons made of plain tones, for what a stretched or paused playback
// cannot be aligned with sample by sample: each stretch of the lesson is a
// tone of its own frequency, so what is heard can be told apart by
// frequency (each tone's Goertzel power: a correlation with the tone), and
// the tone's measured frequency shows whether the pitch was kept.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pcm.h"

namespace audiotest {

struct ToneSpan {
  std::int64_t startMs = 0, endMs = 0;  // [startMs, endMs) of the lesson
  double hz = 440;
};

// Encodes the lesson [0, durationMs) with lame at 128 kbit/s: each span its
// tone (phase continuous across spans, half of full scale on both
// channels), silence where no span lies.
bool encodeTones(const std::filesystem::path& mp3, std::int64_t durationMs,
                 const std::vector<ToneSpan>& spans, std::string* error);

// A run of what was heard: silence (tone -1) or the tone `tone` (an index
// into the frequencies given) as the strongest.
struct ToneRun {
  std::size_t start = 0, end = 0;  // frames [start, end)
  int tone = -1;
  double ms() const { return msOfFrames(double(end - start)); }
};

// Splits `pcm` (left channel) into runs: windows of `windowFrames` whose
// samples stay within +-2 are silence, others the strongest of `hz`; equal
// neighbours merge. The edges between silence and sound are then moved to
// the exact first and last sample above 2. Sound too faint to tell (peaks
// under an eighth of the tones' half scale: fades, the encoder's smear at a
// tone change) and slivers of at most one window count with the sound beside
// them.
std::vector<ToneRun> toneRuns(PcmView pcm, const std::vector<double>& hz,
                              std::size_t windowFrames = 220);

// Joins silences shorter than `maxFrames` between two runs of the same tone
// into that tone (a stretcher's overlap search can leave a few milliseconds
// of silence where sound meets silence); counts them in *dropouts.
std::vector<ToneRun> joinDropouts(const std::vector<ToneRun>& runs, std::size_t maxFrames,
                                  int* dropouts);

// The frequency of the tone in frames [from, to) of the left channel, from
// its upward zero crossings (interpolated between samples). 0 when fewer
// than two crossings lie there.
double toneFrequency(PcmView pcm, std::size_t from, std::size_t to);

}  // namespace audiotest
