#include "core/pauses/level_meter.h"

#include <algorithm>
#include <cmath>

namespace core {

LevelMeter::LevelMeter(int sampleRate)
    : rate_(std::max(sampleRate, 1000)), nextEnd_(frameEnd(0)) {
  // y[n] = a * (y[n-1] + x[n] - x[n-1]), corner at about 100 Hz.
  const double rc = 1.0 / (2.0 * 3.14159265358979 * 100.0);
  const double dt = 1.0 / rate_;
  alpha_ = static_cast<float>(rc / (rc + dt));
}

inline void LevelMeter::add(float x) {
  const float y = alpha_ * (prevOut_ + x - prevIn_);
  prevIn_ = x;
  prevOut_ = y;
  sum_ += static_cast<double>(y) * y;
  ++inFrame_;
  if (++pos_ == nextEnd_) flush();
}

// Frame k covers samples [k * rate / 100, (k + 1) * rate / 100): at rates not
// divisible by 100 the frames alternate in length and never drift.
std::int64_t LevelMeter::frameEnd(std::size_t frame) const {
  return (static_cast<std::int64_t>(frame) + 1) * rate_ * kLevelFrameMs / 1000;
}

void LevelMeter::feed(const std::int16_t* samples, std::size_t count) {
  constexpr float kScale = 1.0f / 32768.0f;
  for (std::size_t i = 0; i < count; ++i) add(samples[i] * kScale);
}

void LevelMeter::feed(const float* samples, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) add(samples[i]);
}

void LevelMeter::flush() {
  if (inFrame_ == 0) return;
  const double power = sum_ / inFrame_;
  // Full-scale sine has power 0.5; report power relative to 1 (square wave).
  const double db = power > 1e-10 ? 10.0 * std::log10(power) : kSilenceDb;
  levels_.push_back(static_cast<float>(std::clamp(db, double{kSilenceDb}, 0.0)));
  sum_ = 0.0;
  inFrame_ = 0;
  nextEnd_ = frameEnd(levels_.size());
  if (nextEnd_ <= pos_) nextEnd_ = pos_ + std::max<std::int64_t>(1, rate_ * kLevelFrameMs / 1000);
}

std::vector<float> LevelMeter::takeLevels() {
  std::vector<float> out;
  out.swap(levels_);
  return out;
}

}  // namespace core
