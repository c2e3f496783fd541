#pragma once
// Finding the sentences of a spoken recording from the pauses between them.
//
// Works on the frame levels of LevelMeter (kLevelFrameMs frames, dBFS). The
// noise floor and the loudness of speech are measured in a sliding window so
// that a recording that grows louder, or noise that comes and goes, moves the
// thresholds with it. A frame is sound when it rises a margin above the floor
// and stays sound until it falls below a lower margin (hysteresis). Runs of
// sound closer than the minimum pause form one sentence; very short runs in a
// pause (clicks, breaths) are dropped. A sentence starts a little before its
// sound does, never before the previous sentence's sound has ended.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/pauses/level_meter.h"

namespace core {

struct PauseSettings {
  int minPauseMs = 300;      // quiet this long (or longer) separates sentences
  int minSoundMs = 60;       // a sound run shorter than this in a pause is dropped
  int minSentenceMs = 400;   // a shorter sentence joins the next one ...
  int joinGapMs = 700;       // ... when the pause between them is shorter than this
  int leadMs = 150;          // a start lies this far before its sound begins
  float onMarginDb = 10.0f;  // sound starts this far above the floor ...
  float offMarginDb = 6.0f;  // ... and ends below this
  // The margins grow to these shares of the window's range (loud speech
  // minus floor) when the range is wide, so that breaths and reverberation
  // in a quiet pause stay pause.
  float onRangeShare = 0.30f;
  float offRangeShare = 0.20f;
  int windowMs = 20000;        // span over which floor and range are measured
  float silenceDb = -55.0f;    // loudest sound below this: nothing to hear
  float floorMinDb = -80.0f;   // the floor is never taken below this
  int maxMedianSentenceMs = 30000;  // longer typical sentences: not speech with pauses
};

// The coarser or finer choice offered to the user.
enum class PauseFineness { Coarse, Normal, Fine };
PauseSettings pauseSettingsFor(PauseFineness fineness);

enum class SentenceOutcome {
  Found,     // startsMs holds at least two sentence starts
  NoSound,   // silence, or faint noise: the loudest sound is below silenceDb
  NoPauses,  // sound without the pauses of speech: music, an even noise with
             // nothing rising above it, one long run
};

struct SentenceStarts {
  SentenceOutcome outcome = SentenceOutcome::NoSound;
  // Ascending, strictly; milliseconds from the start of the recording,
  // multiples of kLevelFrameMs. Empty unless outcome is Found.
  std::vector<std::int32_t> startsMs;
};

// Decides over the levels of a whole recording (one per kLevelFrameMs frame).
SentenceStarts findSentences(const std::vector<float>& levelsDb,
                             const PauseSettings& settings = {});

// The whole detection over decoded sample blocks: feed mono blocks as they
// are decoded, then finish once.
class PauseDetector {
 public:
  PauseDetector(int sampleRate, const PauseSettings& settings = {})
      : meter_(sampleRate), settings_(settings) {}
  void feed(const std::int16_t* samples, std::size_t count) { meter_.feed(samples, count); }
  void feed(const float* samples, std::size_t count) { meter_.feed(samples, count); }
  SentenceStarts finish() {
    meter_.flush();
    return findSentences(meter_.levels(), settings_);
  }

 private:
  LevelMeter meter_;
  PauseSettings settings_;
};

}  // namespace core
