#pragma once
// The shape of a spoken stretch of sound, for drawing a reference sentence
// and a learner's recording side by side: a loudness envelope, the pitch
// line where the sound is voiced, and where the speech starts.
//
// Input is mono float samples (full scale +-1.0) at a known rate. Frames are
// 10 ms long: frame i covers samples [i * rate / 100, (i + 1) * rate / 100);
// a last partial frame is kept.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace core {

struct VoiceShape {
  static constexpr int kFrameMs = 10;
  static constexpr float kSilentDb = -100.0f;  // level of digital silence

  // Per frame: RMS level in dB relative to full scale, at least kSilentDb.
  std::vector<float> levelDb;
  // Per frame: the fundamental frequency in Hz where voiced, 0 where not.
  std::vector<float> pitchHz;
  // Start of the first sustained sound above the noise floor, in ms from
  // the first sample; -1 when the stretch holds no such sound.
  std::int32_t speechStartMs = -1;
  // Length of the input in ms, truncated.
  std::int32_t durationMs = 0;

  std::size_t frames() const { return levelDb.size(); }
};

// Pitch is searched between these (the range of adult and child voices).
inline constexpr float kMinPitchHz = 60.0f;
inline constexpr float kMaxPitchHz = 600.0f;

// Analyses `count` samples at `rateHz` (at least 8000). Pure function of
// its input; safe to run on any thread.
VoiceShape analyzeVoice(const float* samples, std::size_t count, int rateHz);

}  // namespace core
