#include "core/voice_shape/voice_shape.h"

#include <algorithm>
#include <cmath>

#include "core/voice_shape/pitch_track.h"

namespace core {

namespace {

// Speech is never quieter than this (RMS, dB relative to full scale), so a
// stretch of room noise alone holds no speech.
constexpr float kQuietestSpeechDb = -50.0f;
// The onset must be held: of the frames from it on, this many of the next
// kHoldFrames are above the threshold (a click or a breath is not speech).
constexpr std::size_t kHoldFrames = 8;
constexpr std::size_t kHoldAbove = 5;
// Pitch is searched in frames at most this far below the speech threshold.
constexpr float kPitchGateDb = 10.0f;

float percentile(std::vector<float> v, double p) {
  if (v.empty()) return VoiceShape::kSilentDb;
  const std::size_t k = std::min(v.size() - 1, std::size_t(p * double(v.size())));
  std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(k), v.end());
  return v[k];
}

// The level that speech rises above: an adaptive margin over the noise
// floor (the quiet tenth of the frames), never under kQuietestSpeechDb. A
// stretch without quiet parts (all speech or a steady tone) takes its floor
// 40 dB under its loud level.
float speechThresholdDb(const std::vector<float>& levels) {
  const float top = percentile(levels, 0.95);
  const float floor = std::min(percentile(levels, 0.10), top - 40.0f);
  const float margin = std::max(10.0f, 0.3f * (top - floor));
  return std::max(floor + margin, kQuietestSpeechDb);
}

std::int32_t findSpeechStartMs(const std::vector<float>& levels, float threshold) {
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (levels[i] < threshold) continue;
    std::size_t above = 0;
    const std::size_t end = std::min(levels.size(), i + kHoldFrames);
    for (std::size_t j = i; j < end; ++j) above += levels[j] >= threshold ? 1 : 0;
    // Near the end of the stretch, the frames that remain must all hold.
    if (above >= std::min(kHoldAbove, end - i)) return std::int32_t(i) * VoiceShape::kFrameMs;
  }
  return -1;
}

}  // namespace

VoiceShape analyzeVoice(const float* samples, std::size_t count, int rateHz) {
  VoiceShape shape;
  if (rateHz <= 0 || count == 0) return shape;
  const std::uint64_t rate = std::uint64_t(rateHz);
  shape.durationMs = std::int32_t(std::uint64_t(count) * 1000 / rate);
  const std::size_t frames = std::size_t((std::uint64_t(count) * 100 + rate - 1) / rate);
  shape.levelDb.resize(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const std::size_t from = std::size_t(std::uint64_t(i) * rate / 100);
    const std::size_t to = std::min(count, std::size_t(std::uint64_t(i + 1) * rate / 100));
    double energy = 0;
    for (std::size_t j = from; j < to; ++j) energy += double(samples[j]) * samples[j];
    const double mean = to > from ? energy / double(to - from) : 0.0;
    shape.levelDb[i] = std::max(VoiceShape::kSilentDb, float(10.0 * std::log10(mean + 1e-12)));
  }
  const float threshold = speechThresholdDb(shape.levelDb);
  shape.speechStartMs = findSpeechStartMs(shape.levelDb, threshold);
  std::vector<bool> gate(frames);
  for (std::size_t i = 0; i < frames; ++i) gate[i] = shape.levelDb[i] >= threshold - kPitchGateDb;
  shape.pitchHz = trackPitch(samples, count, rateHz, gate);
  return shape;
}

}  // namespace core
