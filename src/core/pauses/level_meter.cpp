#include "core/pauses/level_meter.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace core {

LevelMeter::LevelMeter(int sampleRate)
    : rate_(std::max(sampleRate, 1000)), nextEnd_(frameEnd(0)) {
  // y[n] = a * (y[n-1] + x[n] - x[n-1]), corner at about 100 Hz.
  const double rc = 1.0 / (2.0 * 3.14159265358979 * 100.0);
  const double dt = 1.0 / rate_;
  alpha_ = static_cast<float>(rc / (rc + dt));
}

// Runs `count` samples, converted by `scale`, through the high-pass into the
// current frame, ending frames at their boundaries.
template <typename Sample>
void LevelMeter::run(const Sample* samples, std::size_t count, float scale) {
  float in = prevIn_, out = prevOut_;
  while (count > 0) {
    const auto room = static_cast<std::size_t>(nextEnd_ - pos_);
    const std::size_t n = std::min(room, count);
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      const float x = static_cast<float>(samples[i]) * scale;
      out = alpha_ * (out + x - in);
      in = x;
      sum += static_cast<double>(out) * out;
    }
    sum_ += sum;
    inFrame_ += static_cast<int>(n);
    pos_ += static_cast<std::int64_t>(n);
    samples += n;
    count -= n;
    if (pos_ == nextEnd_) flush();
  }
  prevIn_ = in;
  prevOut_ = out;
}

// Frame k covers samples [k * rate / 100, (k + 1) * rate / 100): at rates not
// divisible by 100 the frames alternate in length and never drift.
std::int64_t LevelMeter::frameEnd(std::size_t frame) const {
  return (static_cast<std::int64_t>(frame) + 1) * rate_ * kLevelFrameMs / 1000;
}

void LevelMeter::feed(const std::int16_t* samples, std::size_t count) {
  run(samples, count, 1.0f / 32768.0f);
}

void LevelMeter::feed(const float* samples, std::size_t count) { run(samples, count, 1.0f); }

void LevelMeter::feedInterleaved(const std::int16_t* samples, std::size_t frames, int channels) {
  if (channels <= 1) {
    feed(samples, frames);
    return;
  }
  const float scale = 1.0f / (32768.0f * static_cast<float>(channels));
  float mono[1024];
  while (frames > 0) {
    const std::size_t n = std::min<std::size_t>(frames, std::size(mono));
    for (std::size_t i = 0; i < n; ++i) {
      int sum = 0;
      for (int ch = 0; ch < channels; ++ch) sum += samples[i * static_cast<std::size_t>(channels) + ch];
      mono[i] = static_cast<float>(sum) * scale;
    }
    run(mono, n, 1.0f);
    samples += n * static_cast<std::size_t>(channels);
    frames -= n;
  }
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
