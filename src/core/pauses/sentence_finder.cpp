#include "core/pauses/sentence_finder.h"

#include <algorithm>
#include <cmath>

namespace core {
namespace {

constexpr int kBlockFrames = 100;  // thresholds are measured once per second

int framesOf(int ms) { return std::max(1, (ms + kLevelFrameMs / 2) / kLevelFrameMs); }

float percentile(std::vector<float>& values, double share) {
  const auto k = static_cast<std::ptrdiff_t>(share * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + k, values.end());
  return values[static_cast<std::size_t>(k)];
}

struct Thresholds {
  std::vector<float> on;   // per frame
  std::vector<float> off;  // per frame
};

// Floor (10th percentile) and loud speech (95th percentile) in a window
// around every one-second block, turned into on/off thresholds and
// interpolated linearly between the block centres.
Thresholds measureThresholds(const std::vector<float>& levels, const PauseSettings& s) {
  const std::size_t n = levels.size();
  const std::size_t blocks = (n + kBlockFrames - 1) / kBlockFrames;
  const std::size_t half = static_cast<std::size_t>(framesOf(s.windowMs) / 2);
  std::vector<float> blockOn(blocks), blockOff(blocks);
  std::vector<float> window;
  for (std::size_t b = 0; b < blocks; ++b) {
    const std::size_t centre = b * kBlockFrames + kBlockFrames / 2;
    const std::size_t first = centre > half ? centre - half : 0;
    const std::size_t last = std::min(n, centre + half);
    window.assign(levels.begin() + static_cast<std::ptrdiff_t>(first),
                  levels.begin() + static_cast<std::ptrdiff_t>(last));
    const float floor = std::max(percentile(window, 0.10), s.floorMinDb);
    const float loud = std::max(percentile(window, 0.95), floor);
    const float range = loud - floor;
    blockOn[b] = floor + std::max(s.onMarginDb, s.onRangeShare * range);
    blockOff[b] = floor + std::max(s.offMarginDb, s.offRangeShare * range);
  }
  Thresholds t;
  t.on.resize(n);
  t.off.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double pos = (static_cast<double>(i) - kBlockFrames / 2.0) / kBlockFrames;
    const double clamped = std::clamp(pos, 0.0, static_cast<double>(blocks - 1));
    const auto b0 = static_cast<std::size_t>(clamped);
    const std::size_t b1 = std::min(b0 + 1, blocks - 1);
    const auto w = static_cast<float>(clamped - static_cast<double>(b0));
    t.on[i] = blockOn[b0] + w * (blockOn[b1] - blockOn[b0]);
    t.off[i] = blockOff[b0] + w * (blockOff[b1] - blockOff[b0]);
  }
  return t;
}

struct Run {
  std::size_t first;  // first sound frame
  std::size_t end;    // one past the last sound frame
};

// Sound runs by hysteresis. A run's start is taken back over the frames
// just before it that are already above the off threshold (the rise of the
// sound), but not into the previous run.
std::vector<Run> soundRuns(const std::vector<float>& levels, const Thresholds& t) {
  std::vector<Run> runs;
  bool active = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (!active) {
      if (levels[i] > t.on[i]) {
        const std::size_t limit = runs.empty() ? 0 : runs.back().end;
        start = i;
        while (start > limit && levels[start - 1] > t.off[start - 1]) --start;
        active = true;
      }
    } else if (levels[i] < t.off[i]) {
      runs.push_back({start, i});
      active = false;
    }
  }
  if (active) runs.push_back({start, levels.size()});
  return runs;
}

std::size_t length(const Run& r) { return r.end - r.first; }

}  // namespace

PauseSettings pauseSettingsFor(PauseFineness fineness) {
  PauseSettings s;
  switch (fineness) {
    case PauseFineness::Coarse:
      s.minPauseMs = 500;
      s.minSentenceMs = 1000;
      s.joinGapMs = 1200;
      break;
    case PauseFineness::Normal: break;
    case PauseFineness::Fine:
      s.minPauseMs = 180;
      s.minSentenceMs = 250;
      s.joinGapMs = 400;
      break;
  }
  return s;
}

SentenceStarts findSentences(const std::vector<float>& levels, const PauseSettings& s) {
  SentenceStarts result;
  if (levels.empty()) return result;
  {
    std::vector<float> all = levels;
    if (percentile(all, 0.99) < s.silenceDb) return result;  // NoSound
  }
  const Thresholds t = measureThresholds(levels, s);
  const std::vector<Run> raw = soundRuns(levels, t);

  // Runs closer than the minimum pause belong to one sentence.
  const auto minPause = static_cast<std::size_t>(framesOf(s.minPauseMs));
  std::vector<Run> merged;
  for (const Run& r : raw) {
    if (!merged.empty() && r.first - merged.back().end < minPause) {
      merged.back().end = r.end;
    } else {
      merged.push_back(r);
    }
  }
  // Clicks and breaths alone in a pause are no sentence.
  const auto minSound = static_cast<std::size_t>(framesOf(s.minSoundMs));
  std::erase_if(merged, [&](const Run& r) { return length(r) < minSound; });
  result.outcome = SentenceOutcome::NoPauses;  // there is sound, but not of speech
  if (merged.empty()) return result;

  // A very short sentence close before the next one is its first word.
  const auto minSentence = static_cast<std::size_t>(framesOf(s.minSentenceMs));
  const auto joinGap = static_cast<std::size_t>(framesOf(s.joinGapMs));
  std::vector<Run> sentences;
  for (std::size_t k = 0; k < merged.size(); ++k) {
    Run r = merged[k];
    while (length(r) < minSentence && k + 1 < merged.size() &&
           merged[k + 1].first - r.end < joinGap) {
      r.end = merged[++k].end;
    }
    sentences.push_back(r);
  }

  if (sentences.size() < 2) return result;
  std::vector<std::size_t> lengths;
  for (const Run& r : sentences) lengths.push_back(length(r));
  std::nth_element(lengths.begin(), lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2),
                   lengths.end());
  if (lengths[lengths.size() / 2] > static_cast<std::size_t>(framesOf(s.maxMedianSentenceMs))) {
    return result;
  }

  const auto lead = static_cast<std::size_t>(framesOf(s.leadMs));
  std::size_t previousEnd = 0;
  for (const Run& r : sentences) {
    const std::size_t start = std::max(r.first > lead ? r.first - lead : 0, previousEnd);
    result.startsMs.push_back(static_cast<std::int32_t>(start * kLevelFrameMs));
    previousEnd = r.end;
  }
  result.outcome = SentenceOutcome::Found;
  return result;
}

}  // namespace core
