#pragma once
// The loudness of decoded sound in short frames: the first step of finding
// sentences from the pauses between them. Fed block by block, so a long
// recording never needs to be held whole; only one level per frame is kept.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace core {

// Length of one level frame in milliseconds.
inline constexpr int kLevelFrameMs = 10;
// The level of a frame of digital silence, in dB below full scale.
inline constexpr float kSilenceDb = -100.0f;

class LevelMeter {
 public:
  // `sampleRate` in Hz (mono samples per second), at least 1000.
  explicit LevelMeter(int sampleRate);

  // Appends mono samples: int16 at full scale 32768, or float at full scale 1.
  // A block may have any length; frames run on across blocks.
  void feed(const std::int16_t* samples, std::size_t count);
  void feed(const float* samples, std::size_t count);
  // Appends `frames` frames of `channels` interleaved int16 samples, mixed
  // to mono by their mean.
  void feedInterleaved(const std::int16_t* samples, std::size_t frames, int channels);
  // Ends the last, partial frame (if it holds any sample) as a frame of its
  // own. Further feeds start a new frame.
  void flush();

  // One level per whole frame so far, in dBFS (kSilenceDb..0): the mean
  // power over the frame after a high-pass that removes hum and rumble
  // below about 100 Hz, which carry no speech but lift the pauses.
  const std::vector<float>& levels() const { return levels_; }
  std::vector<float> takeLevels();
  int sampleRate() const { return rate_; }
  // Samples consumed so far.
  std::int64_t sampleCount() const { return pos_; }

 private:
  template <typename Sample>
  void run(const Sample* samples, std::size_t count, float scale);

  std::int64_t frameEnd(std::size_t frame) const;

  int rate_;
  std::int64_t nextEnd_;  // sample position that ends the current frame
  float alpha_;           // one-pole high-pass coefficient
  float prevIn_ = 0.0f;   // high-pass state
  float prevOut_ = 0.0f;
  double sum_ = 0.0;      // power sum of the current frame
  int inFrame_ = 0;       // samples in the current frame
  std::int64_t pos_ = 0;  // samples added
  std::vector<float> levels_;
};

}  // namespace core
